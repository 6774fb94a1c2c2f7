#pragma once
// ivtDAO<T>: the one interface through which controllers read and write the rows of an
// entity class. It is held as a std::shared_ptr and released when the last holder lets
// go. Calls chain: criteria, order and column choices collect inside the object and
// return it; a terminal call (Find, FindOffset, FindPage, Count, FindField) builds one
// statement in the connection's dialect, runs it and forgets the criteria.
//
// Ownership: criteria handed over belong to the object (freed when the call ends, also
// on failure). Itens() is the object's list, refilled by its next Find/FindOffset; the
// handle shares it, so the rows outlive the object (a range-for over a chain on a
// temporary object is safe); what First, ItensCopia, FindPage and LoadFromExcel
// return belongs to the caller. A field from FindField belongs to the
// object's own query and is valid until its next statement.
// Errors of Find and FindOffset come back as vt::Exception with the server's message;
// every other operation lets the database layer's errors pass unchanged.

#include "DTO.AtualizacaoApp.h"
#include "DTO.CampoAgrupado.h"
#include "DTO.CampoOrder.h"
#include "DTO.CampoValor.h"
#include "DTO.PageResult.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class TDBConnection;
class TDBField;
}

namespace vt {

template <typename T>
class ivtDAO {
public:
    virtual ~ivtDAO() = default;

    virtual bool IsPg() const = 0;
    // The connection statements run on: the caller's, or the object's private MySQL copy.
    virtual plat::TDBConnection* Conn() const = 0;

    // --- results of the last Find or FindOffset (no query runs)
    // A copy of the first row; a new T with its initial values when there was none.
    virtual std::unique_ptr<T> First() = 0;
    virtual QString FirstGzip() = 0;
    virtual QString FirstJson() = 0;
    virtual TItens<T> Itens() = 0;
    virtual std::unique_ptr<TObjectList<T>> ItensCopia() = 0;
    virtual QString ItensGzip() = 0;
    virtual QString ItensJson() = 0;

    // --- criteria, joined with "and"; names that T does not map are dropped
    // MySQL only: the company of entities with an empresa_id column.
    virtual ivtDAO& AddEmpresaID(int32_t aValue) = 0;
    virtual ivtDAO& AddWhere(std::unique_ptr<TCampoValor> aCampos) = 0;
    virtual ivtDAO& AddWhere(TCamposValor aCampos) = 0;
    virtual ivtDAO& AddWhere(const QString& aCampo, const QString& aValue, TCVWhere aTipoWhere) = 0;
    // A text literal, kept from becoming the Boolean form.
    virtual ivtDAO& AddWhere(const QString& aCampo, const char* aValue, TCVWhere aTipoWhere) = 0;
    virtual ivtDAO& AddWhere(const QString& aCampo, int32_t aValue, TCVWhere aTipoWhere) = 0;
    virtual ivtDAO& AddWhere(const QString& aCampo, double aValue, TCVWhere aTipoWhere) = 0;
    virtual ivtDAO& AddWhere(const QString& aCampo, TDate aValue, TCVWhere aTipoWhere) = 0;
    virtual ivtDAO& AddWhere(const QString& aCampo, TDateTime aValue, TCVWhere aTipoWhere) = 0;
    virtual ivtDAO& AddWhere(const QString& aCampo, bool aValue, TCVWhere aTipoWhere) = 0;
    virtual ivtDAO& AddWhere(const QString& aCampo, int64_t aValue, TCVWhere aTipoWhere) = 0;
    virtual ivtDAO& AddWhere(const QString& aCampo, Currency aValue, TCVWhere aTipoWhere) = 0;
    virtual ivtDAO& AddWhere(const QString& aCampo, TTime aValue, TCVWhere aTipoWhere) = 0;
    virtual ivtDAO& AddWhere(const QString& aCampo, const QDate& aValue, TCVWhere aTipoWhere) = 0;
    virtual ivtDAO& AddWhere(const QString& aCampo, const QDateTime& aValue, TCVWhere aTipoWhere) = 0;
    // Empty: "is null" for twIgual, "is not null" for twDiferente (see CampoValor).
    template <typename V>
    ivtDAO& AddWhere(const QString& aCampo, const Nullable<V>& aValue, TCVWhere aTipoWhere)
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    virtual ivtDAO& AddWhereIn(const QString& aCampo, const QStringList& aValues) = 0;
    virtual ivtDAO& AddWhereIn(const QString& aCampo, const QList<int32_t>& aValues) = 0;
    virtual ivtDAO& AddWhereNotIn(const QString& aCampo, const QStringList& aValues) = 0;
    virtual ivtDAO& AddWhereNotIn(const QString& aCampo, const QList<int32_t>& aValues) = 0;
    // The criteria joined with "or", as one more condition.
    virtual ivtDAO& AddWhereOr(TCamposValor aCampos) = 0;
    virtual ivtDAO& AddWhereIsNull(const QString& aCampo) = 0;
    virtual ivtDAO& AddWhereIsNotNull(const QString& aCampo) = 0;

    // --- reads. Limit 0 or below reads every row.
    virtual ivtDAO& Find(int32_t Limit) = 0;
    virtual ivtDAO& FindOffset(int32_t Limit, int32_t Offset) = 0;
    // A Limit below 1 counts as 1 and an Offset below 0 as 0.
    virtual std::unique_ptr<TPageResult<T>> FindPage(int32_t Limit, int32_t Offset) = 0;
    // The rows the criteria select; the criteria and order stay for a following read.
    virtual int32_t Count() = 0;

    // --- writes
    // Inserts or updates the row of aValue's key; aValue then holds the row as stored.
    // A mapping without a key on the object's side raises before anything is sent.
    virtual void InsertOrUpdate(T& aValue, int32_t Empresa_Id) = 0;
    // Rows changed after the date-time text aValue; "todos" or a blank text adds nothing.
    virtual ivtDAO& AddWhereUpdateAt(const QString& aValue) = 0;
    virtual QString UltimoUpdate(int32_t Empresa_Id) = 0;
    virtual QString UltimoUpdateData(int32_t Empresa_Id) = 0;
    virtual QString UltimoUpdateCl(const QString& CnpjEmitente) = 0;
    // One multi-row statement; on MySQL each row is an upsert. Keys do not come back.
    virtual ivtDAO& Insert(bool IgnoreAutoInc, TObjectList<T>& Lista, int32_t Empresa_Id) = 0;
    // PostgreSQL only: the database gives the key; nothing is read back. Refused,
    // like InsertOrUpdate, for a mapping without a key.
    virtual void InsertSemPkERetorno(const T& Item) = 0;
    // PostgreSQL: writes a new entity in one statement, the row InsertOrUpdate would
    // write for it, and fills the entity from the stored row with its key and joined
    // columns. A row already stored under its key is an error.
    virtual void Inserir(T& aValue) = 0;
    // The same row in one statement, for a caller that keeps nothing of it but
    // its key: only the generated integer key is set in the entity.
    virtual void InserirChave(T& aValue) = 0;
    // Several new entities whose keys are to be drawn, in one statement: each
    // row written and each entity filled as Inserir writes and fills it.
    virtual void InserirVarios(const std::vector<T*>& aValues) = 0;

    // --- column choices: each replaces the statement and forgets criteria given before
    virtual ivtDAO& Campos(const QStringList& aCampos) = 0;
    virtual ivtDAO& CamposAgrupado(TCamposAgrupado aCampos) = 0;

    virtual ivtDAO& Delete(const QString& aField, int32_t aValue, int32_t Empresa_Id) = 0;
    virtual ivtDAO& Delete(TCamposValor aCampos, int32_t Empresa_Id) = 0;
    // One page of 300 rows changed after att.DataInicio; page 1 also counts them and
    // moves DataInicio to the newest change. Pages follow the key: a mapping without
    // one raises before anything is sent.
    virtual ivtDAO& FindUpdate(TAtualizacaoApp<T>& att) = 0;
    // Updates by key raise when no key column applies, and do nothing when no column
    // to set applies.
    virtual ivtDAO& Update(const T& aValue) = 0;
    virtual ivtDAO& Update(const QStringList& aCampos, const T& aValue) = 0;
    virtual ivtDAO& Update(TCamposValor aCampos, TCamposValor aChaves) = 0;

    // --- order, replacing any earlier one
    virtual ivtDAO& Order(TCamposOrder aCampos) = 0;
    virtual ivtDAO& Order(std::unique_ptr<TCampoOrder> aCampos) = 0;
    // Ascending, qualified with the table alias.
    virtual ivtDAO& Order(const QString& aCampo) = 0;

    // The column of one field of the filtered select; null when the result has none.
    virtual plat::TDBField* FindField(const QString& aField) = 0;
    virtual void ExecuteQuery(const QString& aQuery) = 0;
    // aMapFields: column name (or AliasCampo alias) -> spreadsheet header.
    virtual std::unique_ptr<TObjectList<T>> LoadFromExcel(const QString& aFileName,
                                                         const QMap<QString, QString>& aMapFields) = 0;
};

} // namespace vt
