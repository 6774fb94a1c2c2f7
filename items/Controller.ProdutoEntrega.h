#pragma once
// The delivery items on the calling thread's connection, and the adapter through
// which the stock exit reads a delivery item as a TOperacaoSaida and writes its
// stock flags back (kind tmEntrega). A delivery item keeps BaixouEstoque,
// CodProducao, CodBaixar, VoltouEstoque and, in quantidadeproduto, the quantity
// lowered on the origin product (QuantidadeBaixar).

#include "DTO.OperacaoSaida.h"
#include "DTO.ProdutoEntrega.h"
#include "vtDAO.h"

#include <cstdint>
#include <memory>

class TController_ProdutoEntrega {
public:
    static std::shared_ptr<vt::ivtDAO<TProdutoEntrega>> GetDao();

    // The item's stock record; all zero when no item has that key (also when its
    // product or delivery row is gone: the item is read joined to both).
    static std::unique_ptr<TOperacaoSaida> GetDadosEstoque(int32_t Sequencia);
    // One record per item of the delivery, add-on and cancelled rows included, in
    // the database's order.
    static std::unique_ptr<vt::TObjectList<TOperacaoSaida>> GetDadosEstoqueByCodEntrega(int32_t CodEntrega);
    static std::unique_ptr<TOperacaoSaida> ProdutoEntregaToOperacaoSaida(const TProdutoEntrega& Pe);
    // Writes the stock flags onto the item keyed by Operacao.Sequencia; no such
    // item, no change.
    static void SetDadosEstoque(const TOperacaoSaida& Operacao);
};
