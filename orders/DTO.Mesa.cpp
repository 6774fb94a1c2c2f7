/*
 * Describes a restaurant table to the entity layer, together with the values it shows from its
 * current order, waiter, pending production and payments. The table's own columns come through
 * alias m and the joined ones through p, v, pp and tp. DTO.Pedido.h is included because the header
 * only forward-declares TPedido, whose pointer is registered here.
 */
#include "DTO.Mesa.h"

#include "DTO.Pedido.h"

// The order of the joins matters: v is matched on p.codvendedor, so pedido must be joined before
// vendedor or PostgreSQL rejects the select. CodVendedor is read from v, not from the order, so it
// comes back empty when the waiter's row is gone, even if the order still names one.
const vt::ClassInfo& TMesa::StaticClassInfo()
{
    using namespace vt;
    static const ClassInfo info =
        ClassBuilder<TMesa>("DTO.Mesa.TMesa")
            .attr(Tabela{"mesa", "", "m"},
                  RelacionamentoPg{" left JOIN pedido p ON p.codpedido = m.codpedido "
                                   " LEFT JOIN vendedor v ON v.codvendedor=p.codvendedor "
                                   " left join producao_pendente_mesa pp on pp.codmesa = m.codmesa "
                                   " left join mesa_total_pago tp on tp.codpedido = m.codpedido  "})
            .VT_PROP(TMesa, Codmesa, Campo("codmesa", "", "m"), PKPg)
            .VT_PROP(TMesa, Nome, Campo("nome", "", "m"), FormatField(10, 0))
            .VT_PROP(TMesa, Status, Campo("status", "", "m"), FormatField(20, 0))
            .VT_PROP(TMesa, Nomecliente, Campo("nomecliente", "", "m"), FormatField(100, 0))
            .VT_PROP(TMesa, Fecharmesa, Campo("fecharmesa", "", "m"))
            .VT_PROP(TMesa, Codpedido, Campo("codpedido", "", "m"), FKPg)
            .VT_PROP(TMesa, Numpessoas, Campo("numpessoas", "", "p"), CampoJoinPg)
            .VT_PROP(TMesa, Garcom, Campo("nome", "", "v"), AliasCampo("garcom"), FormatField(41, 0), CampoJoinPg)
            .VT_PROP(TMesa, Pedido, Campo("pedido", ""), IgnorePg | IgnoreMy)
            .VT_PROP(TMesa, ProducaoPendente, Campo("producaopendente", "", "pp"), CampoJoinPg)
            .VT_PROP(TMesa, CodVendedor, Campo("codvendedor", "", "v"), CampoJoinPg)
            .VT_PROP(TMesa, ValorTotalGeral, Campo("valortotalgeral", "", "p"), CampoJoinPg)
            .VT_PROP(TMesa, TotalPago, Campo("totalpago", "", "tp"), CampoJoinPg)
            .VT_PROP(TMesa, DataUltimoItem, Campo("dataultimoitem", "", "m"))
            .VT_PROP(TMesa, TelefoneCliente, Campo("telefonecliente", "telefonecliente", "m"))
            .VT_PROP(TMesa, NomeCliente2, Campo("nomecliente2", "nomecliente2", "m"), FormatField(100, 0))
            .VT_PROP(TMesa, QtdRodizio, Campo("qtdrodizio", "qtdrodizio", "p"), IgnoreMy | CampoJoinPg)
            .build();
    return info;
}
