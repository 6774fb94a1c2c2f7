/*
 * Describes the producaoproduto table to the entity layer, with a key numbered by the database and
 * a reference to the production that each line belongs to.
 */
#include "DTO.ProducaoProduto.h"

// Codproducao ties the line to its header, so the header's key must be known before a line is
// written. Both quantities are stored: at 0.5 per unit, a production of 3 keeps 0.5 and 1.5.
const vt::ClassInfo& TProducaoProduto::StaticClassInfo()
{
    using namespace vt;
    // Built once, at the first call; C++ makes that safe between threads.
    static const ClassInfo info =
        ClassBuilder<TProducaoProduto>("DTO.ProducaoProduto.TProducaoProduto")
            .attr(Tabela{"producaoproduto", "", "pp"})
            .VT_PROP(TProducaoProduto, Sequencia, Campo("sequencia", ""), PKPg | AutoIncPG)
            .VT_PROP(TProducaoProduto, Codproducao, Campo("codproducao", ""), FKPg)
            .VT_PROP(TProducaoProduto, Codprodutoproducao, Campo("codprodutoproducao", ""), FKPg)
            .VT_PROP(TProducaoProduto, Quantidadeunt, Campo("quantidadeunt", ""))
            .VT_PROP(TProducaoProduto, Quantidadetot, Campo("quantidadetot", ""))
            .VT_PROP(TProducaoProduto, Naoalteraestoque, Campo("naoalteraestoque", ""))
            .VT_PROP(TProducaoProduto, Pesoporunidade, Campo("pesoporunidade", ""))
            .VT_PROP(TProducaoProduto, Porcentagemcomposicao, Campo("porcentagemcomposicao", ""))
            .VT_PROP(TProducaoProduto, Codprodutoproducaomaquina, Campo("codprodutoproducaomaquina", ""), FKPg)
            .VT_PROP(TProducaoProduto, Codperdaprodutoproducaomaquina, Campo("codperdaprodutoproducaomaquina", ""),
                     FKPg)
            .VT_PROP(TProducaoProduto, Estoquesecundario, Campo("estoquesecundario", ""))
            .build();
    return info;
}
