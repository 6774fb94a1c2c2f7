#include "Controller.SaldoProduto.h"

#include "DBComponents.h"
#include "RoundABNT.h"
#include "vtConexaoLocal.h"
#include "vtException.h"
#include "vtObjectList.h"
#include "vtPoolQuery.h"

#include <cmath>

using vt::TCVWhere;

namespace {

double Arredonda(double valor)
{
    return plat::RoundABNT(valor, 4);
}

// The balance, its row locked until the caller's transaction ends, so no other
// writer moves it between this read and the update. NULL counts as 0.
double SaldoTravado(plat::TDBConnection& conn, int32_t CodProduto)
{
    auto q = vt::TvtPoolQuery::Alugar(
        &conn, QStringLiteral("select p.quantidade from produto p where p.codproduto = :codproduto for update"), false);
    q->ParamByName(QStringLiteral("codproduto")) = CodProduto;
    q->Open();
    if (q->IsEmpty())
        vt::RaiseArgumentOutOfRange();
    const double saldo = q->Fields()[0]->AsFloat();
    q->Close();
    return saldo;
}

void Movimenta(int32_t CodProduto, double QtdOperacao, int sinal)
{
    if (!std::isfinite(QtdOperacao))
        throw vt::Exception(QStringLiteral("Quantidade inválida para o estoque do produto %1: %2")
                                .arg(CodProduto)
                                .arg(QtdOperacao));
    plat::TDBConnection& conn = vt::TConexaoLocal::Atual();
    plat::TDBUnitOfWork unidade(conn);
    const double saldo = Arredonda(SaldoTravado(conn, CodProduto)) + sinal * Arredonda(QtdOperacao);
    TController_SaldoProduto::GetDao()->Update(
        vt::CamposValor(vt::CampoValor(QStringLiteral("quantidade"), saldo, TCVWhere::twIgual)),
        vt::CamposValor(vt::CampoValor(QStringLiteral("codproduto"), CodProduto, TCVWhere::twIgual)));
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
    Movimenta(CodProduto, QtdOperacao, 1);
}

void TController_SaldoProduto::DiminuiQtd(int32_t CodProduto, double QtdOperacao)
{
    Movimenta(CodProduto, QtdOperacao, -1);
}
