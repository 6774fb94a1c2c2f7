/*
 * Resets and describes the in-memory record of a purchase item's stock state. A reset reaches the
 * table only when the record is then passed to TController_ProdutoCompra::SetDadosEstoque.
 */
#include "DTO.OperacaoEntrada.h"

// Sequencia is kept because the write finds the row by it. The four fields cleared are the four
// SetDadosEstoque stores; a stock field added there needs clearing here, or its old value would
// survive the reset.
void TOperacaoEntrada::LimpaDadosEstoque()
{
    SubiuEstoque = false;
    CodBaixar = 0;
    QuantidadeBaixar = 0;
    CodProducao = 0;
}

const vt::ClassInfo& TOperacaoEntrada::StaticClassInfo()
{
    using namespace vt;
    // No table: the purchase-item adapter maps these fields onto its own columns.
    static const ClassInfo info =
        ClassBuilder<TOperacaoEntrada>("DTO.OperacaoEntrada.TOperacaoEntrada")
            .VT_PROP(TOperacaoEntrada, CodOperacao, Campo("CodOperacao", ""))
            .VT_PROP(TOperacaoEntrada, Sequencia, Campo("Sequencia", ""))
            .VT_PROP(TOperacaoEntrada, CodProduto, Campo("CodProduto", ""))
            .VT_PROP(TOperacaoEntrada, CodCfop, Campo("CodCfop", ""))
            .VT_PROP(TOperacaoEntrada, Quantidade, Campo("Quantidade", ""))
            .VT_PROP(TOperacaoEntrada, SubiuEstoque, Campo("SubiuEstoque", ""))
            .VT_PROP(TOperacaoEntrada, CodBaixar, Campo("CodBaixar", ""))
            .VT_PROP(TOperacaoEntrada, QuantidadeBaixar, Campo("QuantidadeBaixar", ""))
            .VT_PROP(TOperacaoEntrada, CodProducao, Campo("CodProducao", ""))
            .build();
    return info;
}
