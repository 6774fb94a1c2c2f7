/*
 * Maps the cash register record onto the local table Caixa, pairing each member with its column in
 * one ClassInfo. The platform table name and every platform column name are empty, so the record
 * is described for the local side only. TController_Caixa types its DAO on this class and reads
 * Numerocaixa through it.
 */
#include "DTO.Caixa.h"

// Codcaixa carries no PKPg flag although the lookup filters on it; the refusal of keyed writes
// rests on that absence, so adding the flag would change what the DAO may send.
const vt::ClassInfo& TCaixa::StaticClassInfo()
{
    using namespace vt;
    // Built by the first call and kept until the program ends; threads arriving meanwhile wait for
    // it.
    static const ClassInfo info =
        ClassBuilder<TCaixa>("DTO.Caixa.TCaixa")
            .attr(Tabela{"Caixa", "", ""})
            .VT_PROP(TCaixa, Codcaixa, Campo("codcaixa", ""))
            .VT_PROP(TCaixa, EmContigencia, Campo("emcontigencia", ""))
            .VT_PROP(TCaixa, DataHoraEntradaContigencia, Campo("datahoraentradacontigencia", ""))
            .VT_PROP(TCaixa, QtdEmContigencia, Campo("qtdemcontigencia", ""))
            .VT_PROP(TCaixa, AtualizarContigencia, Campo("atualizarcontigencia", ""))
            .VT_PROP(TCaixa, Codmodeloserie, Campo("codmodeloserie", ""), FKPg)
            .VT_PROP(TCaixa, Codvenda, Campo("codvenda", ""), FormatField(15, 0))
            .VT_PROP(TCaixa, Status, Campo("status", ""), FormatField(50, 0))
            .VT_PROP(TCaixa, Numerocaixa, Campo("numerocaixa", ""), FormatField(4, 0))
            .VT_PROP(TCaixa, Codmovimentoacumulado, Campo("codmovimentoacumulado", ""), FKPg)
            .VT_PROP(TCaixa, CodFuncionarioAberturaDia, Campo("codfuncionarioaberturadia", ""), FKPg)
            .VT_PROP(TCaixa, PdvComandaTouch, Campo("pdvcomandatouch", ""))
            .VT_PROP(TCaixa, PortaPinPad, Campo("portapinpad", ""))
            .VT_PROP(TCaixa, SequenciaDiaria, Campo("sequenciadiaria", ""))
            .VT_PROP(TCaixa, Mp_Ativo, Campo("mp_ativo", ""))
            .VT_PROP(TCaixa, Mp_Caixa, Campo("mp_caixa", ""))
            .VT_PROP(TCaixa, Mp_Qrcode, Campo("mp_qrcode", ""))
            .VT_PROP(TCaixa, AutoAtendimento, Campo("autoatendimento", ""))
            .VT_PROP(TCaixa, OperadorAberto, Campo("operadoraberto", ""))
            .VT_PROP(TCaixa, DataDiaAberto, Campo("datadiaaberto", ""))
            .VT_PROP(TCaixa, ControlaCaixa, Campo("controlacaixa", ""))
            .VT_PROP(TCaixa, Restaurante, Campo("restaurante", ""))
            .build();
    return info;
}
