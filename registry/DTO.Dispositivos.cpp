/*
 * Maps the device record to its table by pairing each member with a column name for the local
 * database and one for the platform. Flags ending in Pg apply to the local side and those ending
 * in My to the platform side, so one description serves both databases. The result is a single
 * shared object that is built on first use and never changed afterwards.
 */
#include "DTO.Dispositivos.h"

// The key differs by side: coddispositivos alone locally, but id, coddispositivos and empresa_id
// together on the platform, where id is auto-incremented. Codmovimentoacumulado is a foreign key
// on both sides, named abertura_id on the platform.
const vt::ClassInfo& TDispositivos::StaticClassInfo()
{
    using namespace vt;
    // An empty platform name always comes with IgnoreMy here, as for codcaixa or online, so a new
    // local-only member needs both. ImeiTerminalRecebimento is ignored on both sides although it
    // names two columns.
    static const ClassInfo info =
        ClassBuilder<TDispositivos>("DTO.Dispositivos.TDispositivos")
            .attr(Tabela{"dispositivos", "dispositivos", ""})
            .VT_PROP(TDispositivos, ID, Campo("id", "id"), IgnorePg | PKMy | AutoIncMy)
            .VT_PROP(TDispositivos, Coddispositivos, Campo("coddispositivos", "coddispositivos"), PKPg | PKMy)
            .VT_PROP(TDispositivos, Imei, Campo("imei", "imei"), FormatField(200, 0))
            .VT_PROP(TDispositivos, Ativo, Campo("ativo", "ativo"))
            .VT_PROP(TDispositivos, Codmovimentoacumulado, Campo("codmovimentoacumulado", "abertura_id"), FKPg | FKMy)
            .VT_PROP(TDispositivos, Controlacaixa, Campo("controlacaixa", "controlacaixa"))
            .VT_PROP(TDispositivos, Ns, Campo("ns", "ns"), FormatField(100, 0))
            .VT_PROP(TDispositivos, Created_at, Campo("created_at", "created_at"))
            .VT_PROP(TDispositivos, Updated_at, Campo("updated_at", "updated_at"))
            .VT_PROP(TDispositivos, Empresa_Id, Campo("empresa_id", "empresa_id"), IgnorePg | PKMy)
            .VT_PROP(TDispositivos, ModalidadeApp, Campo("modalidadeapp", "modalidadeapp"))
            .VT_PROP(TDispositivos, CodCaixa, Campo("codcaixa", ""), IgnoreMy | FKPg)
            .VT_PROP(TDispositivos, Online, Campo("online", ""), IgnoreMy)
            .VT_PROP(TDispositivos, UsaTerminalRecebimento, Campo("usaterminalrecebimento", ""), IgnoreMy)
            .VT_PROP(TDispositivos, ImprimirNoTerminalRecebimento, Campo("imprimirnoterminalrecebimento", ""), IgnoreMy)
            .VT_PROP(TDispositivos, CodDispositivoTr, Campo("coddispositivotr", ""), IgnoreMy | FKPg)
            .VT_PROP(TDispositivos, Wsv2, Campo("wsv2", ""), IgnoreMy)
            .VT_PROP(TDispositivos, ImeiTerminalRecebimento,
                     Campo("imei_terminal_recebimento", "imei_terminal_recebimento"), IgnorePg | IgnoreMy)
            .VT_PROP(TDispositivos, AutoatendimentoModalidade,
                     Campo("autoatendimento_modalidade", "autoatendimento_modalidade"), FormatField(20, 0))
            .VT_PROP(TDispositivos, AutoatendimentoDestino, Campo("autoatendimento_destino", "autoatendimento_destino"),
                     FormatField(20, 0))
            .VT_PROP(TDispositivos, AutoatendimentoPerguntaConsumo,
                     Campo("autoatendimento_pergunta_consumo", "autoatendimento_pergunta_consumo"))
            .VT_PROP(TDispositivos, AutoatendimentoPedeCpf,
                     Campo("autoatendimento_pede_cpf", "autoatendimento_pede_cpf"))
            .VT_PROP(TDispositivos, AppCardapiodigitalModalidade, Campo("app_cardapiodigital_modalidade", ""), IgnoreMy,
                     FormatField(30, 0))
            .build();
    // The reference stays valid until the program ends, because the object is a function-level
    // static.
    return info;
}
