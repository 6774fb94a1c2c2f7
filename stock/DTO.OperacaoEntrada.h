#pragma once
// The stock state of one purchase item on its way between produtocompra and the
// stock engine; never stored itself (see TOperacaoSaida).

#include "vtEntidade.h"

#include <cstdint>

class TOperacaoEntrada : public vt::TvtEntidade {
    VT_ENTITY(TOperacaoEntrada)
public:
    int32_t CodOperacao = 0;  // the purchase
    int32_t Sequencia = 0;    // the purchase item's key (codprodutocompra)
    int32_t CodProduto = 0;
    int32_t CodCfop = 0;
    double Quantidade = 0;
    bool SubiuEstoque = false;
    int32_t CodBaixar = 0;        // the origin product raised in the item's place
    double QuantidadeBaixar = 0;  // how much of CodBaixar was raised
    int32_t CodProducao = 0;      // the production recorded for a composed product

    // Back to "not raised": the flag false and the three stock numbers 0; the
    // item's own data stay.
    void LimpaDadosEstoque();
};
