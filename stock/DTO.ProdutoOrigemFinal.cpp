/*
 * Describes the link between a final product and its origin product, read together with some
 * columns of the origin's own row. One read therefore gives both the link quantity and the
 * origin's balance, costs and permission to sell below zero.
 */
#include "DTO.ProdutoOrigemFinal.h"

// A link of 0.5 to an origin with 12 in stock loads Quantidade 0.5 and QtdOrigem 12. Empresa_id is
// part of the key on MySQL only; on PostgreSQL it is ignored and Id alone is the key.
// PercentualPreco comes after the joined columns but is read from pof, so it carries no
// CampoJoinPg.
const vt::ClassInfo& TProdutoOrigemFinal::StaticClassInfo()
{
    using namespace vt;
    // Both tables have a quantidade: the origin's balance is selected as qtdorigem.
    // Every column of the joined produto is marked as such, so no write could reach
    // produtoorigemfinal with one of them.
    static const ClassInfo info =
        ClassBuilder<TProdutoOrigemFinal>("DTO.ProdutoOrigemFinal.TProdutoOrigemFinal")
            .attr(Tabela{"produtoorigemfinal", "", "pof"},
                  RelacionamentoPg{"inner join produto p on p.codproduto = pof.codprodutoorigem"})
            .VT_PROP(TProdutoOrigemFinal, Empresa_id, Campo("empresa_id", "empresa_id", "pof"), IgnorePg | PKMy)
            .VT_PROP(TProdutoOrigemFinal, Id, Campo("id", "", "pof"), PKPg)
            .VT_PROP(TProdutoOrigemFinal, Codprodutoorigem, Campo("codprodutoorigem", "", "pof"), FKPg)
            .VT_PROP(TProdutoOrigemFinal, Codprodutofinal, Campo("codprodutofinal", "", "pof"), FKPg)
            .VT_PROP(TProdutoOrigemFinal, Quantidade, Campo("quantidade", "", "pof"))
            .VT_PROP(TProdutoOrigemFinal, Tipo, Campo("tipo", "", "pof"), FormatField(10, 0))
            .VT_PROP(TProdutoOrigemFinal, Registraritem, Campo("registraritem", "", "pof"))
            .VT_PROP(TProdutoOrigemFinal, Descontarpreco, Campo("descontarpreco", "", "pof"))
            .VT_PROP(TProdutoOrigemFinal, Precoreceita, Campo("precoreceita", "", "pof"))
            .VT_PROP(TProdutoOrigemFinal, QtdOrigem, Campo("quantidade", "", "p"), AliasCampo("qtdorigem"),
                     CampoJoinPg)
            .VT_PROP(TProdutoOrigemFinal, Permitivendernegativo, Campo("permitivendernegativo", "", "p"),
                     CampoJoinPg)
            .VT_PROP(TProdutoOrigemFinal, CustoDeCompra, Campo("custodecompra", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoOrigemFinal, CustoReal, Campo("custoreal", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoOrigemFinal, PercentualPreco, Campo("percentualpreco", "", "pof"))
            .build();
    // One shared description for all callers, built at the first call.
    return info;
}
