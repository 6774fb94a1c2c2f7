/*
 * Describes the producao table to the entity layer: which field goes to which column, which one is
 * the key and which are references. The description is built at the first call and shared by all
 * later ones.
 */
#include "DTO.Producao.h"

// Sequenciaitem is marked FKPg although the table it points into depends on which document code is
// filled. Codloteproduto has no FKPg, so the rule below about 0 does not cover it. The key is PKPg
// without AutoIncPG, unlike that of the ingredient lines.
const vt::ClassInfo& TProducao::StaticClassInfo()
{
    using namespace vt;
    // Foreign keys travel as NULL when 0, so a header names only its own document.
    static const ClassInfo info =
        ClassBuilder<TProducao>("DTO.Producao.TProducao")
            .attr(Tabela{"producao", "", "p"})
            .VT_PROP(TProducao, Codproducao, Campo("codproducao", ""), PKPg)
            .VT_PROP(TProducao, Data, Campo("data", ""))
            .VT_PROP(TProducao, Codprodutogerado, Campo("codprodutogerado", ""), FKPg)
            .VT_PROP(TProducao, Qtdproducao, Campo("qtdproducao", ""))
            .VT_PROP(TProducao, Status, Campo("status", ""), FormatField(15, 0))
            .VT_PROP(TProducao, Naoalteraestoque, Campo("naoalteraestoque", ""))
            .VT_PROP(TProducao, Codproducaomaquina, Campo("codproducaomaquina", ""), FKPg)
            .VT_PROP(TProducao, Codpedidovenda, Campo("codpedidovenda", ""), FKPg)
            .VT_PROP(TProducao, Codvenda, Campo("codvenda", ""), FKPg)
            .VT_PROP(TProducao, Custototal, Campo("custototal", ""))
            .VT_PROP(TProducao, Datafim, Campo("datafim", ""))
            .VT_PROP(TProducao, Elaboradopor, Campo("elaboradopor", ""), FormatField(50, 0))
            .VT_PROP(TProducao, Aprovadopor, Campo("aprovadopor", ""), FormatField(50, 0))
            .VT_PROP(TProducao, Codloteproduto, Campo("codloteproduto", ""))
            .VT_PROP(TProducao, Codpedido, Campo("codpedido", ""), FKPg)
            .VT_PROP(TProducao, Codentrega, Campo("codentrega", ""), FKPg)
            .VT_PROP(TProducao, Codcompra, Campo("codcompra", ""), FKPg)
            .VT_PROP(TProducao, Sequenciaitem, Campo("sequenciaitem", ""), FKPg)
            .VT_PROP(TProducao, TipoEntrada, Campo("tipoentrada", ""))
            .VT_PROP(TProducao, CodOrdemProducao, Campo("codordemproducao", ""), FKPg)
            .build();
    // The reference stays valid until the program ends, so callers may keep it.
    return info;
}
