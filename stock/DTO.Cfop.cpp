/*
 * Maps the members of TCfop onto the columns of table cfop for the entity layer. Codcfop is the
 * key and is a separate column from Codigo; lookups by TController_CFOP go by codcfop.
 */
#include "DTO.Cfop.h"

const vt::ClassInfo& TCfop::StaticClassInfo()
{
    using namespace vt;
    // TController_CFOP spells out codcfop and naoalteraestoque as text in its query, so a change
    // to either name here has to be made there too.
    static const ClassInfo info =
        ClassBuilder<TCfop>("DTO.Cfop.TCfop")
            .attr(Tabela{"cfop", "", "cf"})
            .VT_PROP(TCfop, Codcfop, Campo("codcfop", ""), PKPg)
            .VT_PROP(TCfop, Codigo, Campo("codigo", ""))
            .VT_PROP(TCfop, Nomecfop, Campo("nomecfop", ""), FormatField(80, 0))
            .VT_PROP(TCfop, CodPlanoConta, Campo("codplanoconta", ""), FKPg)
            .VT_PROP(TCfop, Devolucao, Campo("devolucao", ""))
            .VT_PROP(TCfop, TipoPreco, Campo("tipopreco", ""), FormatField(1, 0))
            .VT_PROP(TCfop, NaoAlteraEstoque, Campo("naoalteraestoque", ""))
            .VT_PROP(TCfop, Transferencia, Campo("transferencia", ""))
            .VT_PROP(TCfop, EhVenda, Campo("eh_venda", ""))
            .VT_PROP(TCfop, EhCompra, Campo("eh_compra", ""))
            .VT_PROP(TCfop, EhGerencial, Campo("eh_gerencial", ""))
            .VT_PROP(TCfop, EhEntrada, Campo("eh_entrada", ""))
            .VT_PROP(TCfop, EhSaida, Campo("eh_saida", ""))
            .build();
    return info;
}
