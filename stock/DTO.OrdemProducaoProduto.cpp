/*
 * Carries a production order line between its table and the stock engine. StaticClassInfo maps the
 * columns and the joined product's description; ToOperacaoSaida then copies a loaded line into the
 * record that the engine moves and marks. Only the copy changes during a movement, so its flags
 * have to be written back to the row separately.
 */
#include "DTO.OrdemProducaoProduto.h"

#include "DTO.OperacaoSaida.h"

std::unique_ptr<TOperacaoSaida> TOrdemProducaoProduto::ToOperacaoSaida() const
{
    auto op = std::make_unique<TOperacaoSaida>();
    op->Sequencia = Codordemproducaoproduto;
    op->CodProduto = Codproduto;
    op->CodOperacao = Codordemproducao;
    // The quantity made is what moves, not the planned one: a line with Previsao 10 and Produzido
    // 8 gives a record of 8.
    op->Quantidade = Produzido;
    op->BaixouEstoque = Baixouestoque;
    op->CodProducao = Codproducao;
    op->VoltouEstoque = Voltouestoque;
    return op;
}

// The description is the one column taken from p; CampoJoinPg marks it as belonging to the join
// and not to this table.
const vt::ClassInfo& TOrdemProducaoProduto::StaticClassInfo()
{
    using namespace vt;
    static const ClassInfo info =
        ClassBuilder<TOrdemProducaoProduto>("DTO.OrdemProducaoProduto.TOrdemProducaoProduto")
            .attr(Tabela{"ordemproducaoproduto", "", "op"},
                  RelacionamentoPg{" inner join produto p on p.codproduto = op.codproduto "})
            .VT_PROP(TOrdemProducaoProduto, Codordemproducaoproduto, Campo("codordemproducaoproduto", "", "op"), PKPg)
            .VT_PROP(TOrdemProducaoProduto, Codordemproducao, Campo("codordemproducao", "", "op"), FKPg)
            .VT_PROP(TOrdemProducaoProduto, Codproducao, Campo("codproducao", "", "op"), FKPg)
            .VT_PROP(TOrdemProducaoProduto, Codproduto, Campo("codproduto", "", "op"), FKPg)
            .VT_PROP(TOrdemProducaoProduto, Previsao, Campo("previsao", "", "op"))
            .VT_PROP(TOrdemProducaoProduto, Produzido, Campo("produzido", "", "op"))
            .VT_PROP(TOrdemProducaoProduto, Baixouestoque, Campo("baixouestoque", "", "op"))
            .VT_PROP(TOrdemProducaoProduto, Voltouestoque, Campo("voltouestoque", "", "op"))
            .VT_PROP(TOrdemProducaoProduto, Imei, Campo("imei", "", "op"), FormatField(200, 0))
            .VT_PROP(TOrdemProducaoProduto, Produto, Campo("descricao", "", "p"), AliasCampo("produto"), CampoJoinPg)
            .build();
    return info;
}
