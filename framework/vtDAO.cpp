// The data-access object: its state, the criteria it collects, the statement text they
// make, and the reads. The writes and sync pages are in vtDAO.Escrita.cpp.
#include "vtDAO.h"

#include "DBComponents.h"
#include "vtDAO.Comum.h"
#include "vtException.h"
#include "vtFuncoesSQL.h"
#include "vtJson.h"
#include "vtPoolQuery.h"
#include "vtRTTIHelper.h"

#include <QElapsedTimer>

namespace vt {

// ---------------------------------------------------------------- counter

std::atomic<int32_t> TvtContadorDAO::FVivos{0};

void TvtContadorDAO::Nasceu()
{
    // Relaxed order is enough: the count stands alone and no other data is published through it.
    FVivos.fetch_add(1, std::memory_order_relaxed);
}

void TvtContadorDAO::Morreu()
{
    FVivos.fetch_sub(1, std::memory_order_relaxed);
}

int32_t TvtContadorDAO::Vivos()
{
    return FVivos.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------- parameters

namespace {

// Null and empty values are both bound as NULL, so an empty string does not reach the column as
// ''. Dates and times are held as numbers and turned into the matching Qt type here.
QVariant ValorParaBind(const TvtParam& p)
{
    if (p.Valor.isNullOrEmpty())
        return QVariant();
    const FormatSettings fs = TCacheMetaRTTI::FmtSql();
    switch (p.Tipo) {
    case TFieldType::ftString: return p.Valor.toString(fs);
    case TFieldType::ftDate: return ToQDate(p.Valor.toDouble(fs));
    case TFieldType::ftTime: return ToQTime(p.Valor.toDouble(fs));
    case TFieldType::ftDateTime: return ToQDateTime(p.Valor.toDouble(fs));
    default: return p.Valor.toQVariant();
    }
}

} // namespace

// Tries the parameter at the same position first, and searches by name when the names differ
// there. That spares long lists a search for each value. A parameter the statement does not have
// is passed over.
void TvtDAOBase::AplicaParamsEm(plat::TDBQuery& AQuery, const TvtParams& AParams)
{
    QList<plat::TDBParam>& daQuery = AQuery.Params();
    for (qsizetype i = 0; i < AParams.size(); ++i) {
        const TvtParam& p = AParams[i];
        plat::TDBParam* alvo = i < daQuery.size() && daQuery[i].Name.compare(p.Nome, Qt::CaseInsensitive) == 0
                                   ? &daQuery[i]
                                   : AQuery.FindParam(p.Nome);
        if (alvo)
            alvo->Value = ValorParaBind(p);
    }
}

// ---------------------------------------------------------------- the object

TvtDAOBase::TvtDAOBase(const ClassInfo& type, std::unique_ptr<TEntityList> Lista, plat::TDBConnection* aConnection,
                       bool CriaConMy)
    : FQuery(TvtQuery::New(aConnection, CriaConMy)),
      FMysql(FQuery->IsMySQL()),
      FList(std::move(Lista)),
      FSQl(type, !FMysql),
      FRtti(type, !FMysql)
{
    // Counted last, once all members exist: if one of them throws, the destructor does not run
    // either and the count stays even. FMysql comes from FQuery and feeds FSQl and FRtti, so the
    // class must declare them in that order.
    TvtContadorDAO::Nasceu();
}

TvtDAOBase::~TvtDAOBase()
{
    TvtContadorDAO::Morreu();
}

// Builds the full select unless a base is already set, so a base chosen through Campos or
// CamposAgrupado survives later criteria.
void TvtDAOBase::MontaSelect()
{
    if (FBase.isEmpty())
        FSQl.Select(FBase);
}

void TvtDAOBase::AcumulaWhere(const QString& aWhere)
{
    FWhere = FWhere.isEmpty() ? aWhere : FWhere + QStringLiteral(" and ") + aWhere;
}

// Conditions and parameters go together, since FParams holds the values for the names used in
// FWhere.
void TvtDAOBase::LimpaFiltros()
{
    FWhere.clear();
    FOrder.clear();
    FParams.clear();
}

QString TvtDAOBase::SQLComWhere() const
{
    // The base statement read back as lines: each one ends with a line break.
    QString texto = FBase + u'\n';
    if (!FWhere.isEmpty()) {
        // A grouped or ordered base gets its condition before those words.
        const int ordem = TvtFuncoesSQL::UltimaPosicao(QStringLiteral(" order by "), texto);
        const int grupo = TvtFuncoesSQL::UltimaPosicao(QStringLiteral(" group by "), texto);
        // Positions count from 1, and 0 means not found. In "select a from t order by a" the order
        // begins at 16, so left(15) keeps "select a from t", the condition follows, and mid(15)
        // brings back " order by a". With both words present, the condition goes before the
        // grouping.
        const int ponto = grupo > 0 && (ordem == 0 || grupo < ordem) ? grupo : ordem;
        if (ponto == 0)
            texto += QStringLiteral(" where ") + FWhere;
        else
            texto = texto.left(ponto - 1) + QStringLiteral(" where ") + FWhere + u' ' + texto.mid(ponto - 1);
    }
    if (!FOrder.isEmpty())
        texto += QStringLiteral(" order by ") + FOrder;
    return texto;
}

bool TvtDAOBase::ForaDoPool(const TvtParams& AParams) const
{
    // Long parameter lists belong to rarely repeated statements: not worth a place.
    return FQuery->ConexaoEfemera() || AParams.size() > kMaxParamsNoPool;
}

// Works on a rented query, so a result open on FQuery is not disturbed.
void TvtDAOBase::ExecutaPeloPool(const QString& aSQL, const TvtParams& AParams)
{
    auto q = TvtPoolQuery::Alugar(Conn(), aSQL, ForaDoPool(AParams));
    AplicaParamsEm(*q, AParams);
    q->ExecSQL();
}

// Binds FParams and nothing else, so the text must come from the filters as they stand. The result
// stays open on FQuery for the caller to read.
void TvtDAOBase::AbreComFiltros(const QString& aSQL)
{
    FQuery->Close();
    FQuery->SetSQL(aSQL);
    AplicaParamsEm(FQuery->DataSet(), FParams);
    FQuery->Open();
}

void TvtDAOBase::Esvazia()
{
    FQuery->Close();
    FQuery->SetSQL(QString());
    FBase.clear();
    LimpaFiltros();
}

// The old filters were made for the previous base, so they go with it. Criteria and order must be
// added after this call.
void TvtDAOBase::NovaBase(const QString& aSQL)
{
    FBase = aSQL;
    LimpaFiltros();
}

// ---------------------------------------------------------------- results of the last read

std::unique_ptr<TvtEntidade> TvtDAOBase::First() const
{
    // The caller gets a copy of its own, and for an empty list a blank entity rather than null,
    // which FirstJson then renders.
    std::unique_ptr<TvtEntidade> primeiro = FRtti.Tipo().create();
    if (FList->size() > 0)
        TvtRTTIBase::CopyObject(FList->at(0), *primeiro);
    return primeiro;
}

QString TvtDAOBase::FirstJson() const
{
    return TvtJson::ObjectToJsonString(First().get());
}

QString TvtDAOBase::FirstGzip() const
{
    return TvtFuncoesSQL::ToGZIP(FirstJson());
}

void TvtDAOBase::ItensCopia(TEntityList& aDestino) const
{
    // Appends to the destination without emptying it first.
    for (qsizetype i = 0; i < FList->size(); ++i)
        TvtRTTIBase::CopyObject(FList->at(i), aDestino.appendNew());
}

QString TvtDAOBase::ItensJson() const
{
    return TvtJson::ObjectToJsonString(FList.get());
}

QString TvtDAOBase::ItensGzip() const
{
    return TvtFuncoesSQL::ToGZIP(ItensJson());
}

// ---------------------------------------------------------------- criteria

void TvtDAOBase::AddEmpresaID(int32_t aValue)
{
    // Does nothing on PostgreSQL, nor for a type without a company column. The value is not
    // checked here; the sync methods test for a positive one themselves.
    if (!FMysql)
        return;
    MontaSelect();
    if (FRtti.TemEmpresaID())
        AddWhere(CamposValor(CampoValor(QStringLiteral("empresa_id"), QString::number(aValue), TCVWhere::twIgual)));
}

void TvtDAOBase::AddWhere(TCamposValor aCampos)
{
    MontaSelect();
    QString condicao;
    FRtti.AddWhere(aCampos, TTipoAddWhere::tAddAnd, condicao, FParams);
    // Criteria of which none applied add nothing; otherwise a bare "and" would be left in the
    // statement.
    if (!CondicaoVazia(condicao))
        AcumulaWhere(condicao);
}

void TvtDAOBase::AddWhereOr(TCamposValor aCampos)
{
    MontaSelect();
    QString condicao;
    FRtti.AddWhere(aCampos, TTipoAddWhere::tAddOr, condicao, FParams);
    // The brackets keep the alternatives together: "a = 1 and (b = 2 or c = 3)". Without them
    // "and" would bind first, and rows with c = 3 would match whatever a holds.
    if (!CondicaoVazia(condicao))
        AcumulaWhere(u'(' + condicao + u')');
}

void TvtDAOBase::Campos(const QStringList& aCampos)
{
    QString sql;
    FSQl.Select(aCampos, sql);
    NovaBase(sql);
}

void TvtDAOBase::CamposAgrupado(TCamposAgrupado aCampos)
{
    QString sql;
    FSQl.SelectAgrupado(aCampos, sql);
    NovaBase(sql);
}

void TvtDAOBase::Order(TCamposOrder aCampos)
{
    MontaSelect();
    FSQl.Order(aCampos, FOrder);
}

// ---------------------------------------------------------------- reads

void TvtDAOBase::Find(int32_t Limit)
{
    QElapsedTimer relogio;
    const bool diagnostico = bool(vtLogDiagnostico);
    if (diagnostico)
        relogio.start();
    // Filters serve a single read and are dropped even when it fails. FBase stays, so the next
    // Find starts from the same columns.
    Finalmente limpa{[&] { LimpaFiltros(); }};
    try {
        MontaSelect();
        QString sql = SQLComWhere();
        // Zero or a negative limit reads all rows.
        if (Limit > 0)
            sql += QStringLiteral(" limit %1 ").arg(Limit);
        auto q = TvtPoolQuery::Alugar(Conn(), sql, ForaDoPool(FParams));
        AplicaParamsEm(*q, FParams);
        const qint64 montado = diagnostico ? relogio.elapsed() : 0;
        q->Open();
        const qint64 aberto = diagnostico ? relogio.elapsed() : 0;
        FRtti.DataSetToEntityList(*q, *FList);
        if (diagnostico)
            vtLogDiagnostico(QStringLiteral("DAO %1: %2 reg | monta SQL %3 ms, banco %4 ms, monta DTO %5 ms")
                                 .arg(FRtti.NomeDoTipo())
                                 .arg(FList->size())
                                 .arg(montado)
                                 .arg(aberto - montado)
                                 .arg(relogio.elapsed() - aberto));
    } catch (const plat::EDatabaseError&) {
        throw;  // the caller tells a lost connection from a refused statement
    } catch (const std::exception& e) {
        throw Exception(plat::ErrorMessage(e));
    }
}

void TvtDAOBase::FindOffset(int32_t Limit, int32_t Offset)
{
    // The next read builds the full base statement again.
    Finalmente limpa{[&] { Esvazia(); }};
    try {
        MontaSelect();
        QString sql = SQLComWhere();
        // Without a positive limit the offset is ignored too.
        if (Limit > 0)
            sql += u'\n' + QStringLiteral(" limit %1 offset %2").arg(Limit).arg(Offset);
        AbreComFiltros(sql);
        FRtti.DataSetToEntityList(FQuery->DataSet(), *FList);
    } catch (const plat::EDatabaseError&) {
        throw;  // the caller tells a lost connection from a refused statement
    } catch (const std::exception& e) {
        throw Exception(plat::ErrorMessage(e));
    }
}

// Counts the filtered statement as a subquery, so a grouped base gives its number of groups. The
// filters stay in place for a read that follows, as FindPage needs, and the order is put back even
// on failure.
int32_t TvtDAOBase::Count()
{
    MontaSelect();
    const QString ordem = FOrder;
    Finalmente volta{[&] {
        FOrder = ordem;
        FQuery->Close();
    }};
    FOrder.clear(); // a count needs no order
    AbreComFiltros(QStringLiteral("select count(*) as qtd from (") + SQLComWhere() + QStringLiteral(") as qcount"));
    return FQuery->DataSet().FieldByName(QStringLiteral("qtd")).AsInteger();
}

TDadosPagina TvtDAOBase::FindPage(int32_t Limit, int32_t Offset, TEntityList& aItens)
{
    TDadosPagina pagina;
    // A limit below 1 becomes 1, since FindOffset would take it as no limit at all; a negative
    // offset becomes 0.
    pagina.Limit = qMax(Limit, 1);
    pagina.Offset = qMax(Offset, 0);
    try {
        pagina.TotalItems = Count();
    } catch (...) {
        // Count keeps the filters, so when it fails they must be dropped here or they would slip
        // into the next read.
        LimpaFiltros();
        throw;
    }
    if (pagina.TotalItems == 0) {
        LimpaFiltros();
        return pagina;
    }
    FindOffset(pagina.Limit, pagina.Offset);
    ItensCopia(aItens);
    // With 35 rows in all, offset 20 and 10 items give 30 < 35, so more follow; offset 30 and 5
    // items give 35, so none do. Items already in aItens would be counted too, so it must come in
    // empty.
    pagina.HasNextPage = pagina.Offset + aItens.size() < pagina.TotalItems;
    return pagina;
}

plat::TDBField* TvtDAOBase::FindField(const QString& aField)
{
    const QString coluna = FRtti.GetNomeCampo(aField);
    MontaSelect();
    // The filtered statement stays open on the object's own query so the field can be
    // read; the base statement is kept apart, so the next read starts from it again.
    AbreComFiltros(SQLComWhere());
    // The field belongs to FQuery, so the pointer is good until the next call that closes or
    // reuses that query.
    plat::TDBField* campo = FQuery->FieldByName(coluna);
    LimpaFiltros();
    return campo;
}

void TvtDAOBase::ExecuteQuery(const QString& aQuery)
{
    Finalmente limpa{[&] {
        FQuery->SetSQL(QString());
        FBase.clear();
    }};
    // Closes a result still open on the object's own query, so fields obtained through FindField
    // must not be used after this call.
    FQuery->Close();
    FQuery->SetSQL(QString());
    // Run unprepared: PostgreSQL prepares no DDL, and a text without parameters gains
    // nothing from it.
    Conn()->ExecSQL(aQuery);
}

} // namespace vt
