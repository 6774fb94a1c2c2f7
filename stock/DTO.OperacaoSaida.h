#pragma once
// The stock state of one outgoing item (a sale, table-order, delivery or
// production-order item) on its way between the item's table and the stock
// engine. Never stored itself: the item's adapter reads it from the item row and
// writes its stock fields back onto that row, keyed by Sequencia.

#include "DTO.SaldoProduto.h"
#include "vtEntidade.h"

#include <cstdint>
#include <memory>

class TOperacaoSaida : public vt::TvtEntidade {
    VT_ENTITY(TOperacaoSaida)
public:
    int32_t CodOperacao = 0;  // the document that holds the item
    int32_t Sequencia = 0;    // the item row's key
    int32_t CodProduto = 0;
    int32_t CodCfop = 0;      // 0 always moves stock
    double Quantidade = 0;
    bool BaixouEstoque = false;
    int32_t CodBaixar = 0;          // the origin product lowered in the item's place
    double QuantidadeBaixar = 0;    // how much of CodBaixar was lowered
    int32_t CodProducao = 0;        // the production made for the item
    bool VoltouEstoque = false;
    QString Status;                 // carried, never set or read
    double QuantidadeProduto = 0;   // the link quantity per unit, when the origin moved
    int32_t CodBaixarNoEstoque = 0;
    QString TipoProduto;            // "Produto Baixar" after a lowering through the origin
    // The product as the read of this one item found it (kind, balance), so its
    // lowering need not read it again; empty when the item came in a list, whose
    // items may share a product that an earlier one has moved.
    std::shared_ptr<const TSaldoProduto> Produto;

    // Back to "not lowered": flags false, numbers 0, text empty. The item's own
    // data (document, key, product, fiscal code, quantity, Status) stay.
    void LimpaDadosEstoque();
};
