#pragma once
// The text of every statement the data-access object sends for one entity class, in
// the dialect of its side, assembled from its own mapper's fragments. It keeps no state
// between calls and runs nothing. Builders take the output text by reference and
// return the builder; those documented as "adds" append, the others replace the text.
// Forms with a parameter list write values as ":p_n" references and append one
// TvtParam per value. The forms that write SQL literals are private (see below).

#include "vtRTTI.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace vt {

class TvtDAOBase;
class TvtSQLLiterais;

class TvtSQLBase {
public:
    // Rows of a sync page.
    static constexpr int kLinhasPorPagina = 300;

    TvtSQLBase(const ClassInfo& type, bool Pg);
    virtual ~TvtSQLBase() = default;

    bool Pg() const { return FPg; }
    const TvtRTTIBase& Rtti() const { return FRtti; }

    // --- selects
    const TvtSQLBase& Select(QString& aSQL) const;
    const TvtSQLBase& Select(const QStringList& aCampos, QString& aSQL) const;
    const TvtSQLBase& SelectAgrupado(const TCamposAgrupado& aCampos, QString& aSQL) const;
    const TvtSQLBase& SelectItem(const TvtEntidade& aValue, QString& aSQL, TvtParams& AParams) const;
    // Adds the page Pagina (from 1) of the rows in key order; a page below 1 raises.
    const TvtSQLBase& SelectPaginado(int32_t Pagina, QString& aSQL) const;
    const TvtSQLBase& Count(QString& aSQL) const;
    const TvtSQLBase& MaxUpdate(QString& aSQL) const;
    // Adds.
    const TvtSQLBase& UltimoUpdate(QString& aSQL) const;

    // --- key-filtered selects of the upserts
    // The insertable columns (auto-increment included) of the row with aValue's key.
    const TvtSQLBase& MontaTable(const TvtEntidade& aValue, QString& aSQL, TvtParams& AParams) const;
    const TvtSQLBase& MontaVerificaExiste(const TvtEntidade& aValue, QString& aSQL, TvtParams& AParams) const;

    // --- inserts (add); on MySQL with the duplicate-key clause that makes them upserts
    const TvtSQLBase& InsertList(bool IgnoreAutoInc, const TEntityList& Lista, QString& aSQL,
                                 TvtParams& AParams) const;
    const TvtSQLBase& InsertItem(bool IgnoreAutoInc, const TvtEntidade& Item, QString& aSQL,
                                 TvtParams& AParams) const;

    // --- updates (add)
    const TvtSQLBase& Update(const TvtEntidade& aValue, QString& aSQL, TvtParams& AParams) const;
    const TvtSQLBase& Update(const TvtEntidade& aValue, const QStringList& aCampos, QString& aSQL,
                             TvtParams& AParams) const;
    // SET from the aCampos criteria, WHERE from the aChaves criteria.
    const TvtSQLBase& Update(const TCamposValor& aCampos, const TCamposValor& aChaves, QString& aSQL,
                             TvtParams& AParams) const;

    // --- deletes; on MySQL an Empresa_Id above 0 also filters by company
    // aField must map a property or be a plain identifier (GetNomeCampo), or this raises.
    const TvtSQLBase& Delete(const QString& aField, int64_t aValue, int32_t Empresa_Id, QString& aSQL) const;
    const TvtSQLBase& Delete(const TCamposValor& aCampos, int32_t Empresa_Id, QString& aSQL, TvtParams& AParams) const;

    // The order list, without the words order by.
    const TvtSQLBase& Order(const TCamposOrder& aCampos, QString& aSQL) const;

private:
    // The batch insert writes rows too many to bind as literals; the statement-text tests
    // reach these forms through vtLiterais.h. Everything else binds parameters.
    friend class TvtDAOBase;
    friend class TvtSQLLiterais;

    // --- literal forms: the values written into the text
    const TvtSQLBase& SelectItem(const TvtEntidade& aValue, QString& aSQL) const;
    const TvtSQLBase& MontaTable(const TvtEntidade& aValue, QString& aSQL) const;
    const TvtSQLBase& MontaVerificaExiste(const TvtEntidade& aValue, QString& aSQL) const;
    const TvtSQLBase& InsertList(bool IgnoreAutoInc, const TEntityList& Lista, QString& aSQL) const;
    const TvtSQLBase& InsertItem(bool IgnoreAutoInc, const TvtEntidade& Item, QString& aSQL) const;
    const TvtSQLBase& Update(const TvtEntidade& aValue, QString& aSQL) const;
    const TvtSQLBase& Update(const TvtEntidade& aValue, const QStringList& aCampos, QString& aSQL) const;
    const TvtSQLBase& Update(const TCamposValor& aCampos, const TCamposValor& aChaves, QString& aSQL) const;
    const TvtSQLBase& Delete(const TCamposValor& aCampos, int32_t Empresa_Id, QString& aSQL) const;

    QString Tabela(bool SetAlias) const;
    // The join text framed by blanks, or nothing.
    QString Juncoes() const;
    QString EmpresaMy(int32_t Empresa_Id) const;
    QString Inserir(bool IgnoreAutoInc, const QString& valores) const;
    // The literal and parameter forms in one: parameters when AParams is given.
    const TvtSQLBase& SelecaoPorChave(const TvtEntidade& aValue, bool chave, QString& aSQL, TvtParams* AParams) const;
    const TvtSQLBase& AtualizaEntidade(const TvtEntidade& aValue, const QStringList* aCampos, QString& aSQL,
                                       TvtParams* AParams) const;
    const TvtSQLBase& AtualizaPorCriterios(const TCamposValor& aCampos, const TCamposValor& aChaves, QString& aSQL,
                                           TvtParams* AParams) const;
    const TvtSQLBase& ApagaPorCriterios(const TCamposValor& aCampos, int32_t Empresa_Id, QString& aSQL,
                                        TvtParams* AParams) const;

    TvtRTTIBase FRtti;
    bool FPg;
};

template <typename T>
class TvtSQL final : public TvtSQLBase {
public:
    explicit TvtSQL(bool Pg) : TvtSQLBase(T::StaticClassInfo(), Pg) {}
    static std::unique_ptr<TvtSQL> New(bool Pg) { return std::make_unique<TvtSQL>(Pg); }
};

} // namespace vt
