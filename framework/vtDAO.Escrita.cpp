// The data-access object's writes (upserts per dialect, batch inserts, updates,
// deletes), its sync pages and the spreadsheet import.
#include "DBComponents.h"
#include "vtDAO.Comum.h"
#include "vtDAO.h"
#include "vtEditorRegistro.h"
#include "vtException.h"
#include "vtExcelReader.h"
#include "vtFormatSettings.h"
#include "vtFuncoesSQL.h"
#include "vtPoolQuery.h"
#include "vtRTTIHelper.h"

#include <algorithm>

namespace vt {

namespace {

// A NULL date comes back as 0, which the sync code below takes as "no date": FiltrosSync adds no
// date condition for it and MaxUpdate falls back to the start date.
double DataDoCampo(const plat::TDBField& campo)
{
    return campo.IsNull() ? 0 : FromQDateTime(campo.AsDateTime());
}

QString TextoDaData(double data)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), data, TCacheMetaRTTI::FmtSql());
}

// ---------------------------------------------------------------- secrets in failures

// The secret values (Sigiloso) an entity carries into a write.
QStringList SegredosDe(const TvtEntidade& e)
{
    // Object properties and null or empty values are left out. The rest become text with the SQL
    // format settings, the same that ValorParaBind uses for string parameters, so that the search
    // in the message looks for the text that was sent.
    QStringList segredos;
    for (const PropInfo& p : e.classInfo().properties())
        if (p.has(Sigiloso) && !IsObjectKind(p.kind()))
            if (const Variant v = p.getValue(e); !v.isNullOrEmpty())
                segredos << v.toString(TCacheMetaRTTI::FmtSql());
    return segredos;
}

// The values criteria give to secret columns.
QStringList SegredosDe(const ClassInfo& tipo, const TCamposValor& criterios)
{
    // Null entries and names that match no property of the type are passed over, and of the secret
    // columns the string criteria alone are collected.
    QStringList segredos;
    for (const auto& cv : criterios)
        if (const PropInfo* p = cv ? GetPropriedade(tipo, cv->Nome) : nullptr;
            p && p->has(Sigiloso) && cv->Tipo == TCVType::TCVTString)
            segredos << cv->AsString;
    return segredos;
}

// The text with every secret replaced by "***", longest first, so no part of a secret
// that holds another is left.
QString SemSegredos(QString texto, QStringList segredos)
{
    // With the secrets "abc" and "abcdef", replacing "abc" first would turn "abcdef" into
    // "***def", and the longer one would then no longer be found.
    std::sort(segredos.begin(), segredos.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // QString::replace with an empty search text matches between all characters and would scatter
    // "***" over the whole message, hence the test.
    for (const QString& segredo : std::as_const(segredos))
        if (!segredo.isEmpty())
            texto.replace(segredo, QStringLiteral("***"));
    return texto;
}

// Runs a write. The server may quote the row it refused whole (PostgreSQL's "Failing
// row contains"), so a failure whose message carries one of the write's secrets is
// raised again, of the same kind, without them.
template <typename Escrita, typename Segredos>
void SemSegredosNaFalha(Escrita escrita, Segredos segredos)
{
    // `segredos` is a callable, run after a failure and not before, so a write that succeeds never
    // pays for collecting them. Exceptions that are not a plat::Exception pass through untouched.
    try {
        escrita();
    } catch (const plat::Exception& e) {
        const QString texto = SemSegredos(e.message(), segredos());
        // A bare throw keeps the original object with its full type; a new exception is built just
        // when the text really changed.
        if (texto == e.message())
            throw;
        // The lost connection is tested before the general database error: callers tell the two
        // apart, and were it also an EDatabaseError, the next test would turn it into a refused
        // statement.
        if (dynamic_cast<const plat::EConexaoPerdida*>(&e))
            throw plat::EConexaoPerdida(texto);
        // The SQL state goes along, so a caller that decides by it still can after the text was
        // replaced.
        if (const auto* refusa = dynamic_cast<const plat::EDatabaseError*>(&e))
            throw plat::EDatabaseError(texto, refusa->SqlState());
        throw Exception(texto);
    }
}

// The same for a write of one entity.
template <typename Escrita>
void SemSegredosNaFalhaDe(const TvtEntidade& e, Escrita escrita)
{
    // The entity is read after the write has failed, so values that the write itself set in it
    // meanwhile are looked for too.
    SemSegredosNaFalha(escrita, [&] { return SegredosDe(e); });
}

} // namespace

// ---------------------------------------------------------------- upserts

void TvtDAOBase::InsertOrUpdate(TvtEntidade& aValue, int32_t Empresa_Id)
{
    // Its look-up of the row is by key: without one it would find any row.
    ExigeChave(TemChave(), QStringLiteral("InsertOrUpdate"));
    // Empresa_Id counts on the MySQL path alone; the PostgreSQL path takes the company as the
    // entity already carries it.
    SemSegredosNaFalhaDe(aValue, [&] {
        if (FMysql)
            InsertOrUpdatemy(aValue, Empresa_Id);
        else
            InsertOrUpdatePg(aValue);
    });
}

// Opens the entity's row through the statement of MontaTable, inserts or edits it in the dataset
// and applies the change, then reads the row back with a second query. The entity may therefore
// change in two places: the key before the write and the remaining fields after it.
void TvtDAOBase::InsertOrUpdatePg(TvtEntidade& aValue)
{
    TvtParams params;
    QString sql;
    FSQl.MontaTable(aValue, sql, params);
    {
        // The block ends this lease before the read-back takes its own. The editor is declared
        // after the query and so is destroyed first, while the query it works on is still held.
        auto q = TvtPoolQuery::Alugar(Conn(), sql, FQuery->ConexaoEfemera());
        TvtEditorRegistro editor(*q, FRtti);
        AplicaParamsEm(*q, params);
        q->Open();
        // Noted before the editor starts its insert or edit, since it must tell whether the row
        // was there beforehand. A row that was found needs no new key from the sequence.
        const bool existe = q->RecordCount() > 0;
        editor.InsertOrEdit();
        if (!existe)
            GarantePKPg(aValue);
        FRtti.SetPKPgNaEntidade(*q, aValue);
        FRtti.EntityToDataSet(*q, aValue, false);
        editor.ApplyUpdates();
    }
    // Read back, so defaults and joined columns reach the entity.
    params.clear();
    // The statement is built from the entity as it now stands, including a key that GarantePKPg
    // has just set.
    sql.clear();
    FSQl.SelectItem(aValue, sql, params);
    auto q = TvtPoolQuery::Alugar(Conn(), sql, FQuery->ConexaoEfemera());
    AplicaParamsEm(*q, params);
    q->Open();
    // If no row comes back, the entity keeps the values it was written with.
    if (!q->IsEmpty())
        FRtti.DataSetToEntity(*q, aValue);
}

// Gives a new entity its key before the row is written, by asking the column's sequence.
// PKPgParaGerar answers whether there is a key to generate and fills in table and column; on false
// the entity stays as it is.
void TvtDAOBase::GarantePKPg(TvtEntidade& aValue)
{
    QString tabela, coluna;
    if (!FRtti.PKPgParaGerar(aValue, tabela, coluna))
        return;
    // pg_get_serial_sequence yields null for a column that owns no sequence, and nextval of null
    // is null again, not an error. The check on the result below is what reports that case. A
    // number drawn here is not given back if the write later fails, so gaps in the keys are
    // normal.
    const QString sql = QStringLiteral("select nextval(pg_get_serial_sequence(") + TvtFuncoesSQL::Citado(tabela, true) +
                        QStringLiteral(", ") + TvtFuncoesSQL::Citado(coluna, true) + QStringLiteral("))");
    auto q = TvtPoolQuery::Alugar(Conn(), sql, FQuery->ConexaoEfemera());
    q->Open();
    const int64_t id = q->IsEmpty() ? 0 : q->Fields().front()->AsLargeInt();
    // A key of 0 would be written as it is and clash with the next row that gets it.
    if (id <= 0)
        throw Exception(QStringLiteral("Não foi possível gerar a chave de %1: a coluna %2 não tem sequência")
                            .arg(tabela, coluna));
    FRtti.SetPKPg(aValue, id);
}

// Runs three statements one after the other on the object's own query: does the row exist, insert
// or update it, read it back. Each reuses FQuery, so each closes it, sets the new text and binds
// again.
void TvtDAOBase::InsertOrUpdatemy(TvtEntidade& aValue, int32_t Empresa_Id)
{
    // Declared first and so run last, also after an exception. With FBase empty, the next read
    // makes MontaSelect build the full select again.
    Finalmente limpa{[&] {
        FQuery->Close();
        FQuery->SetSQL(QString());
        FBase.clear();
    }};
    // Set in the entity before any statement is built, so that the look-up, the write and the
    // read-back all work with the same company. Zero or less leaves the entity's own value.
    if (Empresa_Id > 0)
        FRtti.SetEmpresaID(Empresa_Id, aValue);
    TvtParams params;
    QString sql;
    FSQl.MontaVerificaExiste(aValue, sql, params);
    FQuery->Close();
    FQuery->SetSQL(sql);
    AplicaParamsEm(FQuery->DataSet(), params);
    FQuery->Open();
    // Must be read now: the Close and SetSQL that follow discard the result of the look-up.
    const bool novo = FQuery->DataSet().IsEmpty();

    // A new row leaves its auto-increment column to the server.
    params.clear();
    sql.clear();
    FSQl.InsertItem(novo, aValue, sql, params);
    FQuery->Close();
    FQuery->SetSQL(sql);
    AplicaParamsEm(FQuery->DataSet(), params);
    FQuery->ExecSQL();
    // A new row takes the id the server has just given, asked for before FQuery receives another
    // statement; an existing row gets its own value again. It has to be in the entity before
    // SelectItem builds the read-back from it.
    FRtti.SetAutoIncMY(novo ? FQuery->UltimoId() : FRtti.GetAutoIncMy(aValue), aValue);

    params.clear();
    sql.clear();
    FSQl.SelectItem(aValue, sql, params);
    FQuery->Close();
    FQuery->SetSQL(sql);
    AplicaParamsEm(FQuery->DataSet(), params);
    FQuery->Open();
    if (!FQuery->DataSet().IsEmpty())
        FRtti.DataSetToEntity(FQuery->DataSet(), aValue);
}

// For PostgreSQL only. The entity is const, so the caller gets neither a generated key nor column
// defaults back; use Inserir or InserirChave where those are needed.
void TvtDAOBase::InsertSemPkERetorno(const TvtEntidade& Item)
{
    if (FMysql)
        throw Exception(QStringLiteral("Função não suportada para Mysql"));
    ExigeChave(TemChave(), QStringLiteral("InsertSemPkERetorno"));
    SemSegredosNaFalhaDe(Item, [&] { InsereSemPk(Item); });
}

// Follows the same open, edit and apply steps as InsertOrUpdatePg, but on the object's own query,
// with no call to GarantePKPg and no read-back.
void TvtDAOBase::InsereSemPk(const TvtEntidade& Item)
{
    // The editor below is created later and therefore destroyed earlier, so FQuery is closed after
    // the editor has finished with it.
    Finalmente limpa{[&] {
        FQuery->Close();
        FQuery->SetSQL(QString());
        FBase.clear();
    }};
    TvtParams params;
    QString sql;
    FSQl.MontaTable(Item, sql, params);
    FQuery->SetSQL(sql);
    AplicaParamsEm(FQuery->DataSet(), params);
    FQuery->Open();
    TvtEditorRegistro editor(FQuery->DataSet(), FRtti);
    editor.InsertOrEdit();
    FRtti.EntityToDataSet(FQuery->DataSet(), Item, true);
    editor.ApplyUpdates();
}

// The insert itself returns the row, so the entity is filled from its result without a second
// select.
void TvtDAOBase::Inserir(TvtEntidade& aValue)
{
    SemSegredosNaFalhaDe(aValue, [&] {
        const auto q = InsereNovo(aValue, false);
        if (!q->IsEmpty())
            FRtti.DataSetToEntity(*q, aValue);
    });
}

// Asks the insert for the key alone and takes it from the first field. Values that the server
// filled in for other columns do not reach the entity; Inserir brings those.
void TvtDAOBase::InserirChave(TvtEntidade& aValue)
{
    SemSegredosNaFalhaDe(aValue, [&] {
        const auto q = InsereNovo(aValue, true);
        if (!q->IsEmpty() && !q->Fields().empty())
            FRtti.SetPKPg(aValue, q->Fields()[0]->Value().toLongLong());
    });
}

// Writes all the entities with one PostgreSQL statement, so a refused row means that none is
// inserted. Each entity is then filled from its returned row.
void TvtDAOBase::InserirVarios(const std::vector<TvtEntidade*>& aValues)
{
    // An empty list does nothing on either database, and a single entity takes the plain path
    // through Inserir.
    if (aValues.size() <= 1) {
        for (TvtEntidade* e : aValues)
            Inserir(*e);
        return;
    }
    if (FMysql)
        throw Exception(QStringLiteral("Função não suportada para Mysql"));
    SemSegredosNaFalha(
        [&] {
            QList<QVariant> valores;
            QString sql;
            FRtti.InsertNovoPg(std::vector<const TvtEntidade*>(aValues.begin(), aValues.end()), sql, valores);
            const auto q = TvtPoolQuery::Alugar(Conn(), sql, FQuery->ConexaoEfemera());
            QList<plat::TDBParam>& params = q->Params();
            // Values are bound by position, so differing counts would shift or miss some. The
            // check stops before anything is sent.
            if (params.size() != valores.size())
                throw Exception(
                    QStringLiteral("Inserção com %1 valores para %2 parâmetros").arg(valores.size()).arg(params.size()));
            for (qsizetype i = 0; i < valores.size(); ++i)
                params[i].Value = valores[i];
            q->Open();
            // The loop below takes one entity for each returned row; with more rows than entities,
            // aValues[i++] would run past the end of the vector.
            if (q->RecordCount() != qsizetype(aValues.size()))
                throw Exception(QStringLiteral("Inserção de %1 linhas devolveu %2")
                                    .arg(aValues.size())
                                    .arg(q->RecordCount()));
            // Rows and entities are paired by position: the first returned row fills aValues[0],
            // the second aValues[1]. This needs the rows back in the order in which the entities
            // were listed.
            size_t i = 0;
            for (q->First(); !q->Eof(); q->Next())
                FRtti.DataSetToEntity(*q, *aValues[i++]);
        },
        [&] {
            // The server may quote any of the rows, so the secrets of all of them are gathered.
            QStringList segredos;
            for (const TvtEntidade* e : aValues)
                segredos += SegredosDe(*e);
            return segredos;
        });
}

// Returns the lease with its result open. The caller reads from it while it holds the lease, and
// letting it go ends its use of the query.
TvtPoolQuery::TAluguel TvtDAOBase::InsereNovo(const TvtEntidade& aValue, bool ASoChave)
{
    if (FMysql)
        throw Exception(QStringLiteral("Função não suportada para Mysql"));
    QList<QVariant> valores;
    QString sql;
    FRtti.InsertNovoPg(aValue, sql, valores, ASoChave);
    auto q = TvtPoolQuery::Alugar(Conn(), sql, FQuery->ConexaoEfemera());
    // The text names its values p_0, p_1, ... in the order it lists them, the
    // order in which the query lists its parameters.
    QList<plat::TDBParam>& params = q->Params();
    if (params.size() != valores.size())
        throw Exception(QStringLiteral("Inserção com %1 valores para %2 parâmetros").arg(valores.size()).arg(params.size()));
    for (qsizetype i = 0; i < valores.size(); ++i)
        params[i].Value = valores[i];
    // Opened rather than executed, because the insert hands rows back.
    q->Open();
    return q;
}

// ---------------------------------------------------------------- batch insert

void TvtDAOBase::Insert(bool IgnoreAutoInc, TEntityList& Lista, int32_t Empresa_Id)
{
    // Without rows there would be an insert with no values to write.
    if (Lista.size() == 0)
        return;
    Finalmente limpa{[&] {
        FQuery->SetSQL(QString());
        FBase.clear();
    }};
    // The company is written into the caller's entities themselves and stays there after the
    // insert.
    if (Empresa_Id > 0)
        for (qsizetype i = 0; i < Lista.size(); ++i)
            FRtti.SetEmpresaID(Empresa_Id, Lista.at(i));
    // Columns times rows, widened to 64 bits before multiplying. With 20 columns, 2,999 rows make
    // 59,980 values and are bound as parameters; 3,000 rows make 60,000 and go as literals.
    const int64_t valores = int64_t(FRtti.QtdCamposInsert(IgnoreAutoInc)) * Lista.size();
    QString sql;
    SemSegredosNaFalha(
        [&] {
            if (valores < kValoresLiterais) {
                TvtParams params;
                params.reserve(valores);
                FSQl.InsertList(IgnoreAutoInc, Lista, sql, params);
                // Binding does not mean pooling: 10 rows of 20 columns make 200 parameters and may
                // keep a place in the pool, while 11 rows make 220, which ForaDoPool keeps out.
                ExecutaPeloPool(sql, params);
            } else {
                // Run unprepared: a statement this size is never repeated, and preparing it
                // only makes the server keep a plan of every row.
                FSQl.InsertList(IgnoreAutoInc, Lista, sql);
                FQuery->SetSQL(QString());
                Conn()->ExecSQL(sql);
            }
        },
        [&] {
            QStringList segredos;
            for (qsizetype i = 0; i < Lista.size(); ++i)
                segredos += SegredosDe(Lista.at(i));
            return segredos;
        });
}

// ---------------------------------------------------------------- updates and deletes

bool TvtDAOBase::TemCriterio(const TCamposValor& aCampos) const
{
    // One criterion that names a usable column is enough. Null entries, unknown names and columns
    // the mapper ignores for this database do not count, so a list made up of those is the same as
    // an empty one.
    for (const auto& cv : aCampos)
        if (const PropInfo* p = cv ? GetPropriedade(FRtti.Tipo(), cv->Nome) : nullptr; p && !IgnorarCampo(*p, !FMysql))
            return true;
    return false;
}

bool TvtDAOBase::TemChave() const
{
    // Asks whether the type has key columns, not whether an entity has a key value filled in.
    return !FRtti.ColunasChave().isEmpty();
}

QString TvtDAOBase::NomeDaTabela() const
{
    QString tabela;
    FRtti.TableName(tabela, false);
    return tabela;
}

// The caller supplies the test that fits its statement: TemChave() for writes by entity,
// TemCriterio() of the key list for updates by criteria.
void TvtDAOBase::ExigeChave(bool temChave, const QString& operacao) const
{
    // Without a condition the statement would reach every row of the table.
    if (!temChave)
        throw Exception(QStringLiteral("%1 em %2 sem condição de chave: nenhuma linha foi alterada")
                            .arg(operacao, NomeDaTabela()));
}

void TvtDAOBase::Update(const TvtEntidade& aValue)
{
    AtualizaEntidade(aValue, nullptr);
}

void TvtDAOBase::Update(const QStringList& aCampos, const TvtEntidade& aValue)
{
    AtualizaEntidade(aValue, &aCampos);
}

// A null `aCampos` means all updatable columns, while an empty list means none and so writes
// nothing. In a given list, a single updatable name is enough to go on.
void TvtDAOBase::AtualizaEntidade(const TvtEntidade& aValue, const QStringList* aCampos)
{
    bool temSet = false;
    if (!aCampos) {
        for (const PropInfo& p : FRtti.Tipo().properties())
            temSet = temSet || PodeUpdate(p, !FMysql);
    } else {
        for (const QString& nome : *aCampos)
            if (const PropInfo* p = GetPropriedade(FRtti.Tipo(), nome); p && PodeUpdate(*p, !FMysql))
                temSet = true;
    }
    // With nothing to set there is no valid update, so the call ends quietly. This comes before
    // the key check: a type without a key does not throw here if it has nothing to update.
    if (!temSet)
        return;
    ExigeChave(TemChave(), QStringLiteral("Update"));
    SemSegredosNaFalhaDe(aValue, [&] {
        TvtParams params;
        QString sql;
        if (aCampos)
            FSQl.Update(aValue, *aCampos, sql, params);
        else
            FSQl.Update(aValue, sql, params);
        ExecutaPeloPool(sql, params);
    });
}

void TvtDAOBase::Update(TCamposValor aCampos, TCamposValor aChaves)
{
    // The two lists are treated differently: no usable column to set is a quiet no-op, but no
    // usable key column throws, since the update would then have no condition.
    if (!TemCriterio(aCampos))
        return;
    ExigeChave(TemCriterio(aChaves), QStringLiteral("Update"));
    SemSegredosNaFalha(
        [&] {
            TvtParams params;
            QString sql;
            FSQl.Update(aCampos, aChaves, sql, params);
            ExecutaPeloPool(sql, params);
        },
        [&] { return SegredosDe(FRtti.Tipo(), aCampos) + SegredosDe(FRtti.Tipo(), aChaves); });
}

void TvtDAOBase::Delete(const QString& aField, int32_t aValue, int32_t Empresa_Id)
{
    Finalmente limpa{[&] {
        FQuery->SetSQL(QString());
        FBase.clear();
    }};
    QString sql;
    FSQl.Delete(aField, aValue, Empresa_Id, sql);
    FQuery->ExecSQL(sql);
}

void TvtDAOBase::Delete(TCamposValor aCampos, int32_t Empresa_Id)
{
    TvtParams params;
    QString sql;
    FSQl.Delete(aCampos, Empresa_Id, sql, params);
    ExecutaPeloPool(sql, params);
}

// ---------------------------------------------------------------- change dates and sync pages

void TvtDAOBase::AddWhereUpdateAt(const QString& aValue)
{
    if (aValue != QStringLiteral("todos") && !aValue.trimmed().isEmpty())
        AddWhere(CamposValor(CampoValor(QStringLiteral("updated_at"), aValue, TCVWhere::twMaior)));
}

// Expects the caller to have set the base statement and its filters, and leaves FQuery open; the
// callers clear both with Esvazia.
QString TvtDAOBase::DataDoUltimoUpdate()
{
    AbreComFiltros(SQLComWhere());
    return TextoDaData(DataDoCampo(FQuery->DataSet().FieldByName(QStringLiteral("updated_at"))));
}

QString TvtDAOBase::UltimoUpdateData(int32_t Empresa_Id)
{
    Finalmente limpa{[&] { Esvazia(); }};
    QString sql;
    FSQl.UltimoUpdate(sql);
    // NovaBase drops the collected filters, so the company must be added after it. Criteria the
    // caller gathered before this call are dropped too.
    NovaBase(sql);
    AddEmpresaID(Empresa_Id);
    return DataDoUltimoUpdate();
}

QString TvtDAOBase::UltimoUpdate(int32_t Empresa_Id)
{
    return TvtFuncoesSQL::ToGZIP(UltimoUpdateData(Empresa_Id));
}

QString TvtDAOBase::UltimoUpdateCl(const QString& CnpjEmitente)
{
    Finalmente limpa{[&] { Esvazia(); }};
    QString sql;
    FSQl.UltimoUpdate(sql);
    NovaBase(sql);
    AddWhere(CamposValor(CampoValor(QStringLiteral("cnpjemitente"), CnpjEmitente, TCVWhere::twIgual)));
    return TvtFuncoesSQL::ToGZIP(DataDoUltimoUpdate());
}

// Shared by the count and the page read, so that both see the same rows. A start date of 0 means
// all rows, and the company narrows them on MySQL alone.
void TvtDAOBase::FiltrosSync(TDateTime DataInicio, int32_t Empresa_ID)
{
    if (DataInicio.value > 0)
        AddWhere(CamposValor(CampoValor(QStringLiteral("updated_at"), DataInicio, TCVWhere::twMaior)));
    if (FMysql && Empresa_ID > 0)
        AddEmpresaID(Empresa_ID);
}

void TvtDAOBase::GetDadosPaginacao(int32_t Empresa_ID, TPaginaSync& att)
{
    att.QtdPagina = 0;
    Finalmente limpa{[&] { Esvazia(); }};
    QString sql;
    FSQl.Count(sql);
    NovaBase(sql);
    FiltrosSync(att.DataInicio, Empresa_ID);
    AbreComFiltros(SQLComWhere());
    att.QtdRegistros = FQuery->DataSet().FieldByName(QStringLiteral("qtd")).AsInteger();
    // Division rounded up. With 100 rows a page, for example, 250 rows give (250 + 99) / 100 = 3
    // pages, 200 give 2 and none give 0.
    att.QtdPagina = (att.QtdRegistros + TvtSQLBase::kLinhasPorPagina - 1) / TvtSQLBase::kLinhasPorPagina;
}

void TvtDAOBase::MaxUpdate(int32_t Empresa_ID, TPaginaSync& att)
{
    Finalmente limpa{[&] { Esvazia(); }};
    QString sql;
    FSQl.MaxUpdate(sql);
    NovaBase(sql);
    if (FMysql && Empresa_ID > 0)
        AddEmpresaID(Empresa_ID);
    AbreComFiltros(SQLComWhere());
    att.MaxDate = TDateTime(DataDoCampo(FQuery->DataSet().FieldByName(QStringLiteral("max"))));
    // With no rows, or no dates in them, the maximum is 0; the start date then stays where it was
    // instead of falling back to the beginning.
    if (att.MaxDate.value == 0)
        att.MaxDate = att.DataInicio;
    att.DataInicio = att.MaxDate;
}

void TvtDAOBase::FindUpdate(TPaginaSync att, TEntityList& aDados)
{
    // Pages are ordered by the key; without one their order, and so which rows a page
    // holds, would be the server's whim.
    if (!TemChave())
        throw Exception(QStringLiteral("FindUpdate em %1 sem chave que ordene as páginas: nenhuma linha foi lida")
                            .arg(NomeDaTabela()));
    // The totals are worked out with the first page alone; later pages skip both extra queries.
    if (att.Pagina == 1)
        GetDadosPaginacao(att.Empresa_id, att);
    {
        Finalmente limpa{[&] { Esvazia(); }};
        QString sql;
        FSQl.SelectPaginado(att.Pagina, sql);
        NovaBase(sql);
        FiltrosSync(att.DataInicio, att.Empresa_id);
        AbreComFiltros(SQLComWhere());
        FRtti.DataSetToEntityList(FQuery->DataSet(), aDados);
    }
    // Comes after the page has been read, because MaxUpdate moves att.DataInicio forward, and the
    // page's filter needs the old start date.
    if (att.Pagina == 1)
        MaxUpdate(att.Empresa_id, att);
}

// ---------------------------------------------------------------- spreadsheet

void TvtDAOBase::LoadFromExcel(const QString& aFileName, const QMap<QString, QString>& aMapFields,
                               TEntityList& aLista)
{
    // Fills the list from the sheet and writes nothing to the database; storing the rows takes a
    // separate call such as Insert.
    TvtExcelReader leitor(aFileName);
    FRtti.ExcelToEntityList(leitor, aMapFields, aLista);
}

} // namespace vt
