/*
 * Resets and describes the in-memory record of an outgoing item's stock state. The reset touches
 * no table: for a production-order line, TController_OrdemProducaoProduto::SetDadosEstoque has to
 * follow to store it.
 */
#include "DTO.OperacaoSaida.h"

// Clears more than one adapter may store, since a production-order line keeps just BaixouEstoque,
// CodProducao and VoltouEstoque. Produto is left as it is, so it still holds the product as first
// read.
void TOperacaoSaida::LimpaDadosEstoque()
{
    BaixouEstoque = false;
    CodBaixar = 0;
    QuantidadeBaixar = 0;
    CodProducao = 0;
    VoltouEstoque = false;
    QuantidadeProduto = 0;
    CodBaixarNoEstoque = 0;
    TipoProduto.clear();
}

// Produto is not registered, so the class description does not list it; the other members are.
const vt::ClassInfo& TOperacaoSaida::StaticClassInfo()
{
    using namespace vt;
    // No table: the item adapters map these fields onto their own columns.
    static const ClassInfo info =
        ClassBuilder<TOperacaoSaida>("DTO.OperacaoSaida.TOperacaoSaida")
            .VT_PROP(TOperacaoSaida, CodOperacao, Campo("CodOperacao", ""))
            .VT_PROP(TOperacaoSaida, Sequencia, Campo("Sequencia", ""))
            .VT_PROP(TOperacaoSaida, CodProduto, Campo("CodProduto", ""))
            .VT_PROP(TOperacaoSaida, CodCfop, Campo("CodCfop", ""))
            .VT_PROP(TOperacaoSaida, Quantidade, Campo("Quantidade", ""))
            .VT_PROP(TOperacaoSaida, BaixouEstoque, Campo("baixouestoque", ""))
            .VT_PROP(TOperacaoSaida, CodBaixar, Campo("CodBaixar", ""))
            .VT_PROP(TOperacaoSaida, QuantidadeBaixar, Campo("QuantidadeBaixar", ""))
            .VT_PROP(TOperacaoSaida, CodProducao, Campo("CodProducao", ""))
            .VT_PROP(TOperacaoSaida, VoltouEstoque, Campo("voltouestoque", ""))
            .VT_PROP(TOperacaoSaida, Status, Campo("status", ""))
            .VT_PROP(TOperacaoSaida, QuantidadeProduto, Campo("quantidadeproduto", ""))
            .VT_PROP(TOperacaoSaida, CodBaixarNoEstoque, Campo("codbaixarnoestoque", ""))
            .VT_PROP(TOperacaoSaida, TipoProduto, Campo("tipoproduto", ""))
            .build();
    return info;
}
