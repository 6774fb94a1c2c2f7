#include "Controller.SaldoProduto.h"

#include "RoundABNT.h"
#include "UnidadeEstoque.h"
#include "vtConexaoLocal.h"
#include "vtException.h"
#include "vtObjectList.h"
#include "vtPoolQuery.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <map>
#include <set>

using vt::TCVWhere;

namespace {

double Arredonda(double valor)
{
    return plat::RoundABNT(valor, 4);
}

using Saldos = std::map<int32_t, double>;
using Movimentos = std::vector<TMovimentoSaldo>;

// Array literals for the statements' parameters: each product's value sits at
// its code's position (array_position), and "= any" keeps the key's index in use.
QString TextoCodigos(const Saldos& saldos)
{
    QStringList itens;
    for (const auto& [cod, saldo] : saldos)
        itens << QString::number(cod);
    return u'{' + itens.join(u',') + u'}';
}

// Each value in its shortest exact text, so the server gets the very double
// computed here.
QString TextoSaldos(const Saldos& saldos)
{
    QStringList itens;
    for (const auto& [cod, saldo] : saldos)
        itens << QString::number(saldo, 'g', QLocale::FloatingPointShortest);
    return u'{' + itens.join(u',') + u'}';
}

// The moves applied in list order to the balances they start from.
Saldos Aplica(Saldos saldos, const Movimentos& movimentos, int sinal)
{
    for (const TMovimentoSaldo& m : movimentos) {
        auto it = saldos.find(m.CodProduto);
        if (it != saldos.end())
            it->second = Arredonda(it->second) + sinal * Arredonda(m.QtdOperacao);
    }
    return saldos;
}

// Each product's move added on the server while its balance holds at most four
// decimals (it equals its own rounding): the sum is then the very double the
// locked read below would store. The test goes through numeric's 15 significant
// digits, which drop the tail of a sum like 0.1 + 0.2, so such a balance fails it
// and is read locked instead. The update locks each row it writes (and tests the
// row's latest version after waiting for another writer); the products written.
std::set<int32_t> GravaSomando(plat::TDBConnection& conn, const Saldos& somas)
{
    auto q = vt::TvtPoolQuery::Alugar(
        &conn,
        QStringLiteral("update produto p set quantidade = p.quantidade + (cast(:saldos as double precision[]))"
                       "[array_position(cast(:codigos as integer[]), p.codproduto)] "
                       "where p.codproduto = any(cast(:codigos as integer[])) "
                       "and p.quantidade = cast(round(cast(p.quantidade as numeric), 4) as double precision) "
                       "returning p.codproduto"),
        false);
    q->ParamByName(QStringLiteral("codigos")) = TextoCodigos(somas);
    q->ParamByName(QStringLiteral("saldos")) = TextoSaldos(somas);
    q->Open();
    std::set<int32_t> gravados;
    for (; !q->Eof(); q->Next())
        gravados.insert(q->Fields()[0]->AsInteger());
    return gravados;
}

// The rounded quantity of each product moved once; one moved twice is rounded
// again between its moves, which only the locked read does.
Saldos Somas(const Movimentos& movimentos, int sinal)
{
    Saldos somas;
    std::set<int32_t> repetidos;
    for (const TMovimentoSaldo& m : movimentos)
        if (!somas.try_emplace(m.CodProduto, sinal * Arredonda(m.QtdOperacao)).second)
            repetidos.insert(m.CodProduto);
    for (int32_t cod : repetidos)
        somas.erase(cod);
    return somas;
}

// The balances, their rows locked until the caller's transaction ends, so no other
// writer moves them between this read and the update. NULL counts as 0.
Saldos SaldosTravados(plat::TDBConnection& conn, const Movimentos& movimentos)
{
    Saldos saldos;
    for (const TMovimentoSaldo& m : movimentos)
        saldos[m.CodProduto] = 0;
    auto q = vt::TvtPoolQuery::Alugar(
        &conn,
        QStringLiteral("select p.codproduto, p.quantidade from produto p "
                       "where p.codproduto = any(cast(:codigos as integer[])) order by p.codproduto for update"),
        false);
    q->ParamByName(QStringLiteral("codigos")) = TextoCodigos(saldos);
    q->Open();
    if (q->RecordCount() != int(saldos.size()))
        vt::RaiseArgumentOutOfRange();
    for (; !q->Eof(); q->Next())
        saldos[q->Fields()[0]->AsInteger()] = q->Fields()[1]->AsFloat();
    return saldos;
}

void Grava(plat::TDBConnection& conn, const Saldos& saldos)
{
    auto q = vt::TvtPoolQuery::Alugar(
        &conn,
        QStringLiteral("update produto p set quantidade = (cast(:saldos as double precision[]))"
                       "[array_position(cast(:codigos as integer[]), p.codproduto)] "
                       "where p.codproduto = any(cast(:codigos as integer[]))"),
        false);
    q->ParamByName(QStringLiteral("codigos")) = TextoCodigos(saldos);
    q->ParamByName(QStringLiteral("saldos")) = TextoSaldos(saldos);
    q->ExecSQL();
}

void Movimenta(const Movimentos& movimentos, int sinal)
{
    for (const TMovimentoSaldo& m : movimentos)
        if (!std::isfinite(m.QtdOperacao))
            throw vt::Exception(QStringLiteral("Quantidade inválida para o estoque do produto %1: %2")
                                    .arg(m.CodProduto)
                                    .arg(m.QtdOperacao));
    if (movimentos.empty())
        return;
    plat::TDBConnection& conn = vt::TConexaoLocal::Atual();
    TUnidadeEstoque unidade;
    Movimentos restantes = movimentos;
    const Saldos somas = Somas(movimentos, sinal);
    if (!somas.empty()) {
        const std::set<int32_t> gravados = GravaSomando(conn, somas);
        std::erase_if(restantes, [&](const TMovimentoSaldo& m) { return gravados.count(m.CodProduto) > 0; });
    }
    if (!restantes.empty())
        Grava(conn, Aplica(SaldosTravados(conn, restantes), restantes, sinal));
    unidade.Commit();
}

} // namespace

std::shared_ptr<vt::ivtDAO<TSaldoProduto>> TController_SaldoProduto::GetDao()
{
    return vt::TvtDAO<TSaldoProduto>::New(&vt::TConexaoLocal::Atual(), true);
}

std::unique_ptr<TSaldoProduto> TController_SaldoProduto::Get(int32_t Codproduto)
{
    return GetDao()->AddWhere(QStringLiteral("codproduto"), Codproduto, TCVWhere::twIgual).Find(0).First();
}

TTipoProduto TController_SaldoProduto::GetTipoProduto(int32_t CodProduto)
{
    auto dao = GetDao();
    dao->Campos({QStringLiteral("tipo")})
        .AddWhere(QStringLiteral("codproduto"), CodProduto, TCVWhere::twIgual)
        .Find(0);
    return dao->Itens()[0].TipoProduto();
}

void TController_SaldoProduto::AumentaQtd(int32_t CodProduto, double QtdOperacao)
{
    Movimenta({{CodProduto, QtdOperacao}}, 1);
}

void TController_SaldoProduto::DiminuiQtd(int32_t CodProduto, double QtdOperacao)
{
    Movimenta({{CodProduto, QtdOperacao}}, -1);
}

void TController_SaldoProduto::AumentaQtdLista(const std::vector<TMovimentoSaldo>& Movimentos)
{
    Movimenta(Movimentos, 1);
}

void TController_SaldoProduto::DiminuiQtdLista(const std::vector<TMovimentoSaldo>& Movimentos)
{
    Movimenta(Movimentos, -1);
}
