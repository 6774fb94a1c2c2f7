/*
 * Maps the members of TNFce onto the columns of table nfce for the entity layer. Each link of the
 * builder chain ties one member to a column name; the text members also carry a field size, while
 * the numbers, dates and the flag carry none. Codnfce is marked as an auto-increment key and
 * Codvenda as a foreign key.
 */
#include "DTO.NFce.h"

// The function-local static is built on the first call, and C++ makes concurrent first calls wait
// for it, so threads can share the returned reference. Column names are plain text that the
// compiler cannot check against the table, so a column renamed there must be renamed here too.
const vt::ClassInfo& TNFce::StaticClassInfo()
{
    using namespace vt;
    // No join, so the columns go unqualified.
    static const ClassInfo info =
        ClassBuilder<TNFce>("DTO.NFce.TNFce")
            .attr(Tabela{"nfce", "", "n"})
            .VT_PROP(TNFce, Codnfce, Campo("codnfce", ""), PKPg | AutoIncPG)
            .VT_PROP(TNFce, Codvenda, Campo("codvenda", ""), FKPg)
            .VT_PROP(TNFce, Nprot, Campo("nprot", ""), FormatField(20, 0))
            .VT_PROP(TNFce, Recibo, Campo("recibo", ""), FormatField(20, 0))
            .VT_PROP(TNFce, Chnfe, Campo("chnfe", ""), FormatField(44, 0))
            .VT_PROP(TNFce, Status, Campo("status", ""), FormatField(20, 0))
            .VT_PROP(TNFce, Cstat, Campo("cstat", ""), FormatField(5, 0))
            .VT_PROP(TNFce, Xmotivo, Campo("xmotivo", ""), FormatField(255, 0))
            .VT_PROP(TNFce, Dhrecibo, Campo("dhrecibo", ""))
            .VT_PROP(TNFce, Dthoraretransmissao, Campo("dthoraretransmissao", ""))
            .VT_PROP(TNFce, Datanfce, Campo("datanfce", ""))
            .VT_PROP(TNFce, Statusanterior, Campo("statusanterior", ""), FormatField(20, 0))
            .VT_PROP(TNFce, Naoconfirmada, Campo("naoconfirmada", ""))
            .VT_PROP(TNFce, Xmotivoanterior, Campo("xmotivoanterior", ""), FormatField(255, 0))
            .VT_PROP(TNFce, Cont_dhcont, Campo("cont_dhcont", ""))
            .VT_PROP(TNFce, Cont_xjust, Campo("cont_xjust", ""), FormatField(50, 0))
            .VT_PROP(TNFce, Cont_iddest, Campo("cont_iddest", ""), FormatField(15, 0))
            .VT_PROP(TNFce, Cont_tpemis, Campo("cont_tpemis", ""), FormatField(15, 0))
            .VT_PROP(TNFce, Cont_finnfe, Campo("cont_finnfe", ""), FormatField(13, 0))
            .VT_PROP(TNFce, Cont_indfinal, Campo("cont_indfinal", ""), FormatField(20, 0))
            .VT_PROP(TNFce, Cont_indpres, Campo("cont_indpres", ""), FormatField(12, 0))
            .build();
    return info;
}
