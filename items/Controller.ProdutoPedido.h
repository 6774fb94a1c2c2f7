#pragma once
// The table-order items on the calling thread's connection, and the adapter
// through which the stock exit reads an order item as a TOperacaoSaida and writes
// its stock flags back (kind tmPedido). An order item keeps BaixouEstoque,
// CodProducao, CodBaixar, VoltouEstoque and, in quantidadeproduto, the quantity
// lowered on the origin product (QuantidadeBaixar).

#include "DTO.OperacaoSaida.h"
#include "DTO.ProdutoPedido.h"
#include "vtDAO.h"
#include "vtEstoque.Adaptadores.h"

#include <cstdint>
#include <memory>
#include <optional>

class TController_ProdutoPedido {
public:
    static std::shared_ptr<vt::ivtDAO<TProdutoPedido>> GetDao();

    // The item's stock record; all zero when no item has that key (also when its
    // product row is gone: the item is read joined to it).
    static std::unique_ptr<TOperacaoSaida> GetDadosEstoque(int32_t Sequencia);
    // One record per item of the order, add-on and cancelled rows included, in
    // the database's order; none for order 0.
    static std::unique_ptr<vt::TObjectList<TOperacaoSaida>> GetDadosEstoqueByCodPedido(int32_t CodPedido);
    static std::unique_ptr<TOperacaoSaida> ProdutoPedidoToOperacaoSaida(const TProdutoPedido& Pp);
    // Writes the stock flags onto the item keyed by Operacao.Sequencia and
    // answers quantidadeproduto as the row now keeps it; no such item, no change
    // and no answer.
    static std::optional<double> SetDadosEstoque(const TOperacaoSaida& Operacao);
    // The three above as the stock exit's adapter for tmPedido.
    static std::shared_ptr<ivtAdaptadorItemSaida> AdaptadorEstoque();
};
