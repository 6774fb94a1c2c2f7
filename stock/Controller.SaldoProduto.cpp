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

using vt::TCVWhere;

namespace {

double Arredonda(double valor)
{
    return plat::RoundABNT(valor, 4);
}

using Saldos = std::map<int32_t, double>;

// Array literals for the statements' parameters.
QString TextoCodigos(const Saldos& saldos)
{
    QStringList itens;
    for (const auto& [cod, saldo] : saldos)
        itens << QString::number(cod);
    return u'{' + itens.join(u',') + u'}';
}

// Each balance in its shortest exact text, so the server stores the very value
// computed here.
QString TextoSaldos(const Saldos& saldos)
{
    QStringList itens;
    for (const auto& [cod, saldo] : saldos)
        itens << QString::number(saldo, 'g', QLocale::FloatingPointShortest);
    return u'{' + itens.join(u',') + u'}';
}

// The balances, their rows locked until the caller's transaction ends, so no other
// writer moves them between this read and the update. NULL counts as 0.
Saldos SaldosTravados(plat::TDBConnection& conn, const std::vector<TMovimentoSaldo>& movimentos)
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
    q->Close();
    return saldos;
}

void Grava(plat::TDBConnection& conn, const Saldos& saldos)
{
    auto q = vt::TvtPoolQuery::Alugar(
        &conn,
        QStringLiteral("update produto p set quantidade = v.quantidade "
                       "from unnest(cast(:codigos as integer[]), cast(:saldos as double precision[])) "
                       "as v(codproduto, quantidade) where p.codproduto = v.codproduto"),
        false);
    q->ParamByName(QStringLiteral("codigos")) = TextoCodigos(saldos);
    q->ParamByName(QStringLiteral("saldos")) = TextoSaldos(saldos);
    q->ExecSQL();
}

void Movimenta(const std::vector<TMovimentoSaldo>& movimentos, int sinal)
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
    Saldos saldos = SaldosTravados(conn, movimentos);
    for (const TMovimentoSaldo& m : movimentos) {
        double& saldo = saldos[m.CodProduto];
        saldo = Arredonda(saldo) + sinal * Arredonda(m.QtdOperacao);
    }
    Grava(conn, saldos);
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
