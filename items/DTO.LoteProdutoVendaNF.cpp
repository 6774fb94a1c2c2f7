/*
 * Describes to the mapping layer what a sale item took from a batch: six columns of the allocation
 * itself and four of the batch it points at. Because the join is inner, an allocation whose
 * loteproduto row is gone is not found at all, rather than found with an empty number and dates.
 */
#include "DTO.LoteProdutoVendaNF.h"

// Every column carries its alias, lpv or lp: codloteproduto exists in both tables, and a bare name
// would be ambiguous in the joined select.
const vt::ClassInfo& TLoteProdutoVendaNF::StaticClassInfo()
{
    using namespace vt;
    // Local database only. The batch's four columns are joined: a write of an
    // allocation never names them as its own.
    static const ClassInfo info =
        ClassBuilder<TLoteProdutoVendaNF>("DTO.LoteProdutoVendaNF.TLoteProdutoVendaNF")
            .attr(Tabela{"loteprodutovendanf", "", "lpv"},
                  RelacionamentoPg{" inner join loteproduto lp on lp.codloteproduto=lpv.codloteproduto "})
            .VT_PROP(TLoteProdutoVendaNF, Codloteprodutovendanf, Campo("codloteprodutovendanf", "", "lpv"),
                     PKPg | AutoIncPG)
            .VT_PROP(TLoteProdutoVendaNF, Codproduto, Campo("codproduto", "", "lpv"), FKPg)
            .VT_PROP(TLoteProdutoVendaNF, Codloteproduto, Campo("codloteproduto", "", "lpv"), FKPg)
            .VT_PROP(TLoteProdutoVendaNF, Sequenciaprodutovenda, Campo("sequenciaprodutovenda", "", "lpv"), FKPg)
            .VT_PROP(TLoteProdutoVendaNF, Qlote, Campo("qlote", "", "lpv"))
            .VT_PROP(TLoteProdutoVendaNF, Cancelado, Campo("cancelado", "", "lpv"))
            .VT_PROP(TLoteProdutoVendaNF, Numerolote, Campo("numerolote", "", "lp"), FormatField(30, 0), CampoJoinPg)
            .VT_PROP(TLoteProdutoVendaNF, Datacompra, Campo("datacompra", "", "lp"), CampoJoinPg)
            .VT_PROP(TLoteProdutoVendaNF, Datavalidade, Campo("datavalidade", "", "lp"), CampoJoinPg)
            .VT_PROP(TLoteProdutoVendaNF, Codigoagregacao, Campo("codigoagregacao", "", "lp"), FormatField(20, 0),
                     CampoJoinPg)
            .build();
    return info;
}
