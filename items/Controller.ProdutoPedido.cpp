/*
 * Gives the stock exit its view of table-order items: one item by key, the items of an order, and
 * the write-back of stock flags. Reads go through the DAO with a reduced column set and end in one
 * shared conversion; writes go straight to the shared update statement. The adapter ties the three
 * functions together.
 */
#include "Controller.ProdutoPedido.h"

#include "AdaptadorItemSaida.h"
#include "vtConexaoLocal.h"
#include "vtEstoque.Types.h"

using vt::TCVWhere;

std::shared_ptr<ivtAdaptadorItemSaida> TController_ProdutoPedido::AdaptadorEstoque()
{
    return std::make_shared<TAdaptadorItemSaida>(&GetDadosEstoque, &GetDadosEstoqueByCodPedido, &SetDadosEstoque);
}

std::shared_ptr<vt::ivtDAO<TProdutoPedido>> TController_ProdutoPedido::GetDao()
{
    return vt::TvtDAO<TProdutoPedido>::New(&vt::TConexaoLocal::Atual(), true);
}

std::unique_ptr<TOperacaoSaida> TController_ProdutoPedido::GetDadosEstoque(int32_t Sequencia)
{
    // With no matching row, First gives an empty item, which converts to the all-zero record, so
    // callers test the key and not the pointer.
    const auto item = GetDao()
                          ->Campos(Saida_Campos_ProdutoPedido)
                          .AddWhere(QStringLiteral("sequencia"), Sequencia, TCVWhere::twIgual)
                          .Find(1)
                          .First();
    return ProdutoPedidoToOperacaoSaida(*item);
}

std::unique_ptr<vt::TObjectList<TOperacaoSaida>> TController_ProdutoPedido::GetDadosEstoqueByCodPedido(
    int32_t CodPedido)
{
    auto dao = GetDao();
    dao->Campos(Saida_Campos_ProdutoPedido)
        .AddWhere(QStringLiteral("codpedido"), CodPedido, TCVWhere::twIgual)
        .Find(0);
    auto lista = std::make_unique<vt::TObjectList<TOperacaoSaida>>();
    for (const TProdutoPedido& pp : dao->Itens())
        lista->Add(ProdutoPedidoToOperacaoSaida(pp));
    return lista;
}

std::unique_ptr<TOperacaoSaida> TController_ProdutoPedido::ProdutoPedidoToOperacaoSaida(const TProdutoPedido& Pp)
{
    // The order's key becomes CodOperacao, the same key GetDadosEstoqueByCodPedido filters on.
    return OperacaoSaidaDoItem(Pp, Pp.Codpedido);
}

std::optional<double> TController_ProdutoPedido::SetDadosEstoque(const TOperacaoSaida& Operacao)
{
    return GravaDadosEstoqueSaida(QStringLiteral("produtopedido"), Operacao);
}
