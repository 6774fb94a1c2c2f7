#pragma once
// The mapping engine of one entity class on one side (Pg: the local PostgreSQL
// database; My: the platform's MySQL database). From the entity's description it
// renders the SQL fragments statements are made of, the parameter (and, for the batch
// insert and the tests, the literal) of any property value, copies result rows into entities and an entity into an edited
// row, and handles keys and the tenant column. TvtRTTIBase is written once against
// ClassInfo; TvtRTTI<T> only names the class.
//
// Fragment conventions: properties in declaration order (arrays in their own order);
// a fragment is appended to the text given; list items carry their separator and,
// however the loop ends, the last separator is cut and one blank appended, so an empty
// list gives " ". Fragments that depend only on the class and side are kept in
// TCacheMetaRTTI under ChaveMeta keys, when the text given was empty.

#include "DTO.CampoAgrupado.h"
#include "DTO.CampoOrder.h"
#include "DTO.CampoValor.h"
#include "vtEntidade.h"

#include <QMap>
#include <QList>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <cstdint>
#include <vector>
#include <memory>

namespace plat {
class TDBField;
class TDBQuery;
}

namespace vt {

class TvtExcelReader;
class TvtRTTILiterais;

enum class TTipoAddWhere { tAddAnd, tAddOr };

// One property and the result column it is read from, worked out once per result set.
struct TvtParPropCampo {
    const PropInfo* Prop = nullptr;
    plat::TDBField* Campo = nullptr;
    bool Nullable = false;
    bool FotoBytea = false;
    bool Pfx = false; // PfxPg on PostgreSQL, PfxMy on MySQL
};

// The integer primary key of the PostgreSQL side; nullptr when there is none.
const PropInfo* ChaveInteiraPg(const ClassInfo& tipo);

class TvtRTTIBase {
public:
    TvtRTTIBase(const ClassInfo& type, bool pg);
    virtual ~TvtRTTIBase() = default;

    bool Fpg() const { return FPg; }
    const ClassInfo& Tipo() const { return FType; }

    // Qualified class name, "|", "True" or "False" for the side, "|", the operation.
    QString ChaveMeta(const QString& AOperacao) const;
    QString NomeDoTipo() const;
    bool TemEmpresaID() const;

    // --- values
    // The value as a parameter value, with the type it is bound with.
    Variant ValorDoCampo(const PropInfo& prpRtti, const TvtEntidade& Item, TFieldType& ATipo) const;
    // Appends the parameter "p_<count>" to AParams and answers ":p_<count>".
    QString NovoParamDeCampo(const PropInfo& prpRtti, const TvtEntidade& Item, TvtParams& AParams) const;
    // The display text of the property named aNome; empty when there is none.
    QString GetValueFromName(const TvtEntidade& aEntity, const QString& aNome) const;
    // The side's bare column of the property named aCampo, else aCampo lower-cased. A name
    // that maps no property must be a plain identifier, or this raises: callers put it
    // into statement text.
    QString GetNomeCampo(const QString& aCampo) const;

    // --- fragments (appended to the text given; the mapper is returned for chaining)
    const TvtRTTIBase& FieldsSelect(QString& aFields) const;
    const TvtRTTIBase& FieldsSelect(const QStringList& aCampos, QString& aFields) const;
    const TvtRTTIBase& FieldsSelect(const TCamposAgrupado& aCampos, QString& aFields) const;
    // Replaces the text with the side's table name (and alias); left alone without Tabela.
    const TvtRTTIBase& TableName(QString& aTableName, bool SetAlias) const;
    // Replaces the text with the side's join text.
    const TvtRTTIBase& JoinTables(QString& aJoinTables) const;
    const TvtRTTIBase& FieldsInsert(bool IgnoreAutoInc, QString& aFields) const;
    int QtdCamposInsert(bool IgnoreAutoInc) const;
    const TvtRTTIBase& FieldsChave(QString& aFields) const;
    // Replaces the text with the key columns.
    const TvtRTTIBase& OrderByPKs(QString& aOrder) const;
    // MySQL's ON DUPLICATE KEY UPDATE list; on PostgreSQL the text is emptied.
    const TvtRTTIBase& FieldsUpsert(bool IgnoreAutoInc, QString& aUpsert) const;
    const TvtRTTIBase& FieldsUpdate(const TvtEntidade& aValue, QString& aFieldsUpdate, TvtParams& AParams) const;
    const TvtRTTIBase& FieldsUpdate(const TvtEntidade& aValue, const QStringList& aCampos, QString& aFieldsUpdate,
                                    TvtParams& AParams) const;
    const TvtRTTIBase& FieldsUpdate(const TCamposValor& aCampos, QString& aFieldsUpdate, TvtParams& AParams) const;
    // One row "(...)" (no trailing blank), or rows "(...), (...) "; each value a parameter.
    const TvtRTTIBase& ValuesInsert(bool IgnoreAutoInc, const TvtEntidade& Item, QString& aValues,
                                    TvtParams& AParams) const;
    const TvtRTTIBase& ValuesInsert(bool IgnoreAutoInc, const TEntityList& Lista, QString& aValues,
                                    TvtParams& AParams) const;
    const TvtRTTIBase& WhereChave(const TvtEntidade& aEntity, bool AliasTable, QString& aWhereChave,
                                  TvtParams& AParams) const;
    const TvtRTTIBase& WhereUpdate(const TCamposValor& aCampos, QString& aWhereUpdate, TvtParams& AParams) const;
    // The criteria between parentheses; "()" when none applies.
    const TvtRTTIBase& AddWhere(const TCamposValor& aCampos, TTipoAddWhere aTipo, QString& aWhere,
                                TvtParams& AParams) const;
    // Empty (no blank) when no item applies. A raw item's name must map a property or be
    // a plain identifier, or this raises.
    const TvtRTTIBase& FieldsOrder(const TCamposOrder& aCampos, QString& aOrder) const;
    const TvtRTTIBase& GroupFields(const TCamposAgrupado& aCampos, QString& aGroup) const;

    // --- rows and entities
    // The result column the property is read from; null when the result has none.
    plat::TDBField* GetField(plat::TDBQuery& aDataSet, const PropInfo& prpRtti) const;
    // Empties the list, then one new entity per row. A row that fails to copy is
    // dropped and the error passes on; the rows before it stay in the list.
    void DataSetToEntityList(plat::TDBQuery& aDataSet, TEntityList& aList) const;
    void DataSetToEntity(plat::TDBQuery& aDataSet, TvtEntidade& aEntity) const;
    // Writes the entity into the current row, which the caller put in insert or edit state.
    void EntityToDataSet(plat::TDBQuery& aDataSet, const TvtEntidade& aEntity, bool IgnorePKPg) const;
    // The value the edited row gets for the property, in a column of type tipoCampo
    // (a QMetaType id): texts cut, zero keys, zero dates and the marked empties as NULL.
    // AParametro: for a statement's parameter, whose date-time goes as its written
    // digits; the date-time then carries no time zone, which costs a zone lookup.
    QVariant ValorGravado(const PropInfo& p, const TvtEntidade& aEntity, int tipoCampo,
                          bool AParametro = false) const;
    // PostgreSQL: one statement inserting the row the upsert writes for a new entity
    // (the same columns and values, the generated key drawn from its sequence in the
    // statement) and answering the stored row with its joined columns.
    // Parameters :p_0, :p_1 ... take AValores in order. With ASoChave the statement
    // answers only the integer key.
    void InsertNovoPg(const TvtEntidade& aEntity, QString& aSQL, QList<QVariant>& AValores,
                      bool ASoChave = false) const;
    // The same for several new entities whose keys are all drawn, in one
    // statement whose rows answer in the order of aEntities (the order the
    // keys are drawn in).
    void InsertNovoPg(const std::vector<const TvtEntidade*>& aEntities, QString& aSQL,
                      QList<QVariant>& AValores) const;
    // PostgreSQL: the key columns of the current row (empresa_id aside) back into the entity.
    void SetPKPgNaEntidade(plat::TDBQuery& aDataSet, TvtEntidade& aEntity) const;
    // Every value property; between different classes, those of equal name and kind.
    // Child lists and nested entities stay as they are in Dest.
    static void CopyObject(const TvtEntidade& Source, TvtEntidade& Dest);
    void SetEmpresaID(int32_t EmpresaID, TvtEntidade& aEntity) const;
    int64_t GetAutoIncMy(const TvtEntidade& aEntity) const;
    void SetAutoIncMY(int64_t idItem, TvtEntidade& aEntity) const;
    // PostgreSQL: true when the first integer PKPg property holds 0, with the table
    // (no alias) and column its sequence belongs to.
    bool PKPgParaGerar(const TvtEntidade& aEntity, QString& aTabela, QString& aColuna) const;
    // PostgreSQL: the first integer PKPg property when it holds 0 (its key is to be
    // drawn); nullptr otherwise.
    const PropInfo* ChavePgAGerar(const TvtEntidade& aEntity) const;
    void SetPKPg(TvtEntidade& aEntity, int64_t AId) const;
    // aMapFields: column name (or AliasCampo alias) -> spreadsheet header.
    void ExcelToEntityList(TvtExcelReader& Excel, const QMap<QString, QString>& aMapFields, TEntityList& aList) const;
    void ExcelToEntity(TvtExcelReader& Excel, const QMap<QString, QString>& aMapFields, TvtEntidade& aEntity) const;

    // The columns a row editor writes back by: the side's bare key columns.
    QStringList ColunasChave() const;

private:
    // Each property read from the result and the column it comes from, with its flags.
    std::vector<TvtParPropCampo> MapaDoResultado(plat::TDBQuery& aDataSet) const;
    // The current row into the entity, through the map above.
    void LinhaParaEntidade(const std::vector<TvtParPropCampo>& mapa, TvtEntidade& aEntity) const;
    friend class TvtSQLBase; // builds statements with the forms below
    friend class TvtRTTILiterais;

    // --- literal forms: values written into the text. Statements bind parameters; only
    // the batch insert (through TvtSQLBase) and the statement-text tests (through
    // vtLiterais.h) write values as literals.
    // The value as an SQL literal, or as display text with aRelatorio. A text is cut to
    // its size before it is cleaned, so the cut never falls inside an escape.
    QString GetStrField(const PropInfo& prpRtti, const TvtEntidade& Item, bool aRelatorio) const;
    // The literal of an INSERT row, then ", ". Texts are quoted without loss here (quotes
    // doubled, and backslashes too on MySQL): these rows carry whole batches of data.
    QString GetStrFieldInsert(const PropInfo& prpRtti, const TvtEntidade& Item) const;
    const TvtRTTIBase& FieldsUpdate(const TvtEntidade& aValue, QString& aFieldsUpdate) const;
    const TvtRTTIBase& FieldsUpdate(const TvtEntidade& aValue, const QStringList& aCampos, QString& aFieldsUpdate) const;
    const TvtRTTIBase& FieldsUpdate(const TCamposValor& aCampos, QString& aFieldsUpdate) const;
    const TvtRTTIBase& ValuesInsert(bool IgnoreAutoInc, const TvtEntidade& Item, QString& aValues) const;
    const TvtRTTIBase& ValuesInsert(bool IgnoreAutoInc, const TEntityList& Lista, QString& aValues) const;
    const TvtRTTIBase& WhereChave(const TvtEntidade& aEntity, bool AliasTable, QString& aWhereChave) const;
    const TvtRTTIBase& WhereUpdate(const TCamposValor& aCampos, QString& aWhereUpdate) const;
    const TvtRTTIBase& AddWhere(const TCamposValor& aCampos, TTipoAddWhere aTipo, QString& aWhere) const;

    bool ColunaDoInsertNovoPg(const PropInfo& p) const;
    void MontaInsertNovoPg(const QString& colunaGerada, bool ASoChave, int ALinhas, QString& aSQL) const;
    // The text of one insert of these entities (chave: the key they draw, or
    // null) and its values, row after row.
    void MontaInsertNovoPg(const std::vector<const TvtEntidade*>& aEntities, const PropInfo* chave, bool ASoChave,
                           QString& aSQL, QList<QVariant>& AValores) const;

    // Raises for an entity of another class: its values would be read through the wrong
    // description.
    void Confere(const TvtEntidade& aEntity) const;
    // Looks up (and afterwards stores) a fragment that depends only on class and side.
    template <typename F>
    void ComCache(QString& aTexto, const QString& AOperacao, F monta) const;
    // Each criterion whose column maps a property the side does not ignore.
    template <typename F>
    void PorCriterio(const TCamposValor& aCampos, F f) const;
    QString LiteralDeTexto(const PropInfo& p, const Variant& valor, bool aRelatorio) const;
    void ListaDeChaves(QString& aTexto) const;

    // The literal and parameter forms in one: values become parameters in AParams when
    // it is given, literals otherwise.
    QString Valor(const PropInfo& p, const TvtEntidade& Item, TvtParams* AParams) const;
    QString Condicao(const TCampoValor& cv, const PropInfo& p, bool AliasTable, TvtParams* AParams) const;
    const TvtRTTIBase& SetDaEntidade(const TvtEntidade& aValue, const QStringList* aCampos, QString& aTexto,
                                     TvtParams* AParams) const;
    const TvtRTTIBase& SetDosCriterios(const TCamposValor& aCampos, QString& aTexto, TvtParams* AParams) const;
    const TvtRTTIBase& LinhaInsert(bool IgnoreAutoInc, const TvtEntidade& Item, QString& aValues,
                                   TvtParams* AParams) const;
    const TvtRTTIBase& LinhasInsert(bool IgnoreAutoInc, const TEntityList& Lista, QString& aValues,
                                    TvtParams* AParams) const;
    const TvtRTTIBase& ChaveDaEntidade(const TvtEntidade& aEntity, bool AliasTable, QString& aTexto,
                                       TvtParams* AParams) const;
    const TvtRTTIBase& CondicoesDeUpdate(const TCamposValor& aCampos, QString& aTexto, TvtParams* AParams) const;
    const TvtRTTIBase& CondicoesDeSelect(const TCamposValor& aCampos, TTipoAddWhere aTipo, QString& aTexto,
                                         TvtParams* AParams) const;

    const ClassInfo& FType;
    bool FPg;
};

template <typename T>
class TvtRTTI final : public TvtRTTIBase {
public:
    explicit TvtRTTI(bool pg) : TvtRTTIBase(T::StaticClassInfo(), pg) {}
    static std::unique_ptr<TvtRTTI> New(bool pg) { return std::make_unique<TvtRTTI>(pg); }
};

} // namespace vt
