/*
 * Translates purchase items to and from the record the stock entry works on. Both reads select the
 * same nine columns and pass each row through one conversion, so a single item and a list entry
 * come out alike. The write goes the other way and stores the stock state alone, finding the row
 * through Sequencia.
 */
#include "Controller.ProdutoCompra.h"

#include "vtConexaoLocal.h"

using vt::TCVWhere;

namespace {

// The list has to name every column ParaOperacao reads: a field whose column is missing here would
// reach the record without the row's value.
const QStringList& ColunasEstoque()
{
    static const QStringList colunas = {
        QStringLiteral("codcompra"),          QStringLiteral("codprodutocompra"),   QStringLiteral("codproduto"),
        QStringLiteral("codcfop"),            QStringLiteral("quantidade"),         QStringLiteral("subiuestoque"),
        QStringLiteral("codbaixarnoestoque"), QStringLiteral("quantidadebaixar"), QStringLiteral("codproducao")};
    return colunas;
}

// Some names change on the way: Codprodutocompra becomes Sequencia, the key SetDadosEstoque writes
// by, and Codbaixarnoestoque becomes CodBaixar. Item 12 of purchase 5 gives CodOperacao 5 and
// Sequencia 12.
std::unique_ptr<TOperacaoEntrada> ParaOperacao(const TProdutoCompra& item)
{
    auto op = std::make_unique<TOperacaoEntrada>();
    op->CodOperacao = item.Codcompra;
    op->Sequencia = item.Codprodutocompra;
    op->CodCfop = item.Codcfop;
    op->SubiuEstoque = item.Subiuestoque;
    op->CodProducao = item.Codproducao;
    op->Quantidade = item.Quantidade;
    op->CodProduto = item.Codproduto;
    op->QuantidadeBaixar = item.Quantidadebaixar;
    op->CodBaixar = item.Codbaixarnoestoque;
    return op;
}

} // namespace

std::shared_ptr<vt::ivtDAO<TProdutoCompra>> TController_ProdutoCompra::GetDao()
{
    return vt::TvtDAO<TProdutoCompra>::New(&vt::TConexaoLocal::Atual(), true);
}

std::unique_ptr<TOperacaoEntrada> TController_ProdutoCompra::GetDadosEstoque(int32_t CodProdutoCompra)
{
    const auto item = GetDao()
                          ->Campos(ColunasEstoque())
                          .AddWhere(QStringLiteral("codprodutocompra"), CodProdutoCompra, TCVWhere::twIgual)
                          .Find(1)
                          .First();
    // The record takes plain values from the item, so it stays valid after the item is released on
    // return.
    return ParaOperacao(*item);
}

std::unique_ptr<vt::TObjectList<TOperacaoEntrada>> TController_ProdutoCompra::GetDadosEstoqueByCodCompra(
    int32_t CodCompra)
{
    const auto itens = GetDao()
                           ->Campos(ColunasEstoque())
                           .AddWhere(QStringLiteral("codcompra"), CodCompra, TCVWhere::twIgual)
                           .Find(0)
                           .ItensCopia();
    auto lista = std::make_unique<vt::TObjectList<TOperacaoEntrada>>();
    for (const TProdutoCompra& item : *itens)
        lista->Add(ParaOperacao(item));
    return lista;
}

void TController_ProdutoCompra::SetDadosEstoque(const TOperacaoEntrada& Operacao)
{
    // Product, fiscal code and quantity are not in the set list, so changes to them in the record
    // are not stored. A record passed through LimpaDadosEstoque clears the row's stock state here.
    GetDao()->Update(
        vt::CamposValor(
            vt::CampoValor(QStringLiteral("subiuestoque"), Operacao.SubiuEstoque, TCVWhere::twIgual),
            vt::CampoValor(QStringLiteral("codbaixarnoestoque"), Operacao.CodBaixar, TCVWhere::twIgual),
            vt::CampoValor(QStringLiteral("quantidadebaixar"), Operacao.QuantidadeBaixar, TCVWhere::twIgual),
            vt::CampoValor(QStringLiteral("codproducao"), Operacao.CodProducao, TCVWhere::twIgual)),
        vt::CamposValor(
            vt::CampoValor(QStringLiteral("codprodutocompra"), Operacao.Sequencia, TCVWhere::twIgual)));
}
