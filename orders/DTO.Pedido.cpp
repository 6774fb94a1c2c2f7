/*
 * Describes a table or counter order to the entity layer: its own columns through alias p, the
 * customer's through c and the sale's through v. StaticClassInfo does this in one chain, and
 * reading an order fills the joined fields in the same select. The lists of items and payments are
 * registered as well but kept out of both databases, so loading an order leaves them for the
 * caller to fill. The two extra includes bring the full element types of those lists, which the
 * header only forward-declares.
 */
#include "DTO.Pedido.h"

#include "DTO.PagamentoParcial.h"
#include "DTO.ProdutoPedido.h"

// Several fields look alike but come from different places. TelefoneCliente and CnpjCpf are the
// order's own columns and survive when the customer is gone, while Telefone, Email and
// RazaoSocialNome come from the customer row. Valortotalproduto and ValortotalProd are two
// separate columns. Alias v stands for venda here, but for vendedor in TMesa, so a join or
// criterion cannot be carried over unchanged. codcliente and codvenda exist on both sides of their
// joins; without the alias PostgreSQL would find them ambiguous.
const vt::ClassInfo& TPedido::StaticClassInfo()
{
    using namespace vt;
    // Joined to the customer and the sale, so every column names its table alias.
    static const ClassInfo info =
        ClassBuilder<TPedido>("DTO.Pedido.TPedido")
            .attr(Tabela{"pedido", "", "p"},
                  RelacionamentoPg{" left join cliente c on c.codcliente = p.codcliente "
                                   " left join venda v on v.codvenda = p.codvenda"})
            .VT_PROP(TPedido, CodPedido, Campo("codpedido", "", "p"), PKPg)
            .VT_PROP(TPedido, Acrescimo, Campo("acrescimo", "", "p"))
            .VT_PROP(TPedido, Acrescimopedido, Campo("acrescimopedido", "", "p"))
            .VT_PROP(TPedido, Cancelado, Campo("cancelado", "", "p"))
            .VT_PROP(TPedido, Codmesa, Campo("codmesa", "", "p"), FKPg)
            .VT_PROP(TPedido, Codvendedor, Campo("codvendedor", "", "p"), FKPg)
            .VT_PROP(TPedido, Dataemisao, Campo("dataemisao", "", "p"))
            .VT_PROP(TPedido, Datahoraabertura, Campo("datahoraabertura", "", "p"))
            .VT_PROP(TPedido, Datahorafechamento, Campo("datahorafechamento", "", "p"))
            .VT_PROP(TPedido, Datasaida, Campo("datasaida", "", "p"))
            .VT_PROP(TPedido, Descontopedido, Campo("descontopedido", "", "p"))
            .VT_PROP(TPedido, Exportado, Campo("exportado", "", "p"))
            .VT_PROP(TPedido, Fechado, Campo("fechado", "", "p"))
            .VT_PROP(TPedido, Horasaida, Campo("horasaida", "", "p"), FormatField(5, 0))
            .VT_PROP(TPedido, Localizacao, Campo("localizacao", "", "p"), FormatField(10, 0))
            .VT_PROP(TPedido, Numpessoas, Campo("numpessoas", "", "p"))
            .VT_PROP(TPedido, Troco, Campo("troco", "", "p"))
            .VT_PROP(TPedido, Valortotalcomissao, Campo("valortotalcomissao", "", "p"))
            .VT_PROP(TPedido, Valortotalnf, Campo("valortotalnf", "", "p"))
            .VT_PROP(TPedido, Valortotalproduto, Campo("valortotalproduto", "", "p"))
            .VT_PROP(TPedido, ValortotalProd, Campo("valortotalprod", "", "p"))
            .VT_PROP(TPedido, Zerarcomissao, Campo("zerarcomissao", "", "p"))
            .VT_PROP(TPedido, ValorTotalGeral, Campo("valortotalgeral", "", "p"))
            .VT_PROP(TPedido, Produtos, Campo("produtos", ""), IgnorePg | IgnoreMy)
            .VT_PROP(TPedido, Pagamentos, Campo("pagamentos", ""), IgnorePg | IgnoreMy)
            .VT_PROP(TPedido, Situacao, Campo("situacao", "", "p"), FormatField(100, 0))
            .VT_PROP(TPedido, MotivoCancelamentoPedido, Campo("motivocancelamentopedido", "", "p"),
                     FormatField(255, 0))
            .VT_PROP(TPedido, NomeMesaCliente, Campo("nomemesacliente", "", "p"), FormatField(100, 0))
            .VT_PROP(TPedido, CodCliente, Campo("codcliente", "", "p"), FKPg)
            .VT_PROP(TPedido, CodVenda, Campo("codvenda", "", "p"), FKPg)
            .VT_PROP(TPedido, CnpjCpf, Campo("cnpjcpf", "", "p"), FormatField(18, 0))
            .VT_PROP(TPedido, RazaoSocialNome, Campo("razaosocialnome", "", "c"), CampoJoinPg)
            .VT_PROP(TPedido, NumeroNf, Campo("numeronf", "", "v"), CampoJoinPg)
            .VT_PROP(TPedido, Dfe_Status, Campo("dfe_status", "", "v"), CampoJoinPg)
            .VT_PROP(TPedido, Telefone, Campo("telefone", "", "c"), CampoJoinPg)
            .VT_PROP(TPedido, Email, Campo("email", "", "c"), CampoJoinPg)
            .VT_PROP(TPedido, CodCupomDesconto, Campo("codcupomdesconto", "", "p"), FKPg | IgnoreMy)
            .VT_PROP(TPedido, ValorCupomDesconto, Campo("valorcupomdesconto", "", "p"), IgnoreMy)
            .VT_PROP(TPedido, TelefoneCliente, Campo("telefonecliente", "", "p"), IgnoreMy)
            .VT_PROP(TPedido, QtdRodizio, Campo("qtdrodizio", "", "p"), IgnoreMy)
            .VT_PROP(TPedido, NomeCliente2, Campo("nomecliente2", "", "p"), FormatField(100, 0))
            .build();
    // Built once, on the first call, and shared by later callers for the life of the program.
    return info;
}
