/*
 * Maps an option to opcoesitens on both databases, where the key and the group have other names on
 * MySQL: codopcoesitens is id there, and codgrupoopcoes is grupoopcoes_id.
 */
#include "DTO.OpcoesItens.h"

// Empresa_id is marked IgnorePg and nothing else, so it belongs to the MySQL side alone.
const vt::ClassInfo& TOpcoesItens::StaticClassInfo()
{
    using namespace vt;
    // The table alias qualifies no column: columns are written bare on both sides.
    static const ClassInfo info =
        ClassBuilder<TOpcoesItens>("DTO.OpcoesItens.TOpcoesItens")
            .attr(Tabela{"opcoesitens", "opcoesitens", "oi"})
            .VT_PROP(TOpcoesItens, Codopcoesitens, Campo("codopcoesitens", "id"), PKPg | PKMy | AutoIncPG | AutoIncMy)
            .VT_PROP(TOpcoesItens, Empresa_id, IgnorePg)
            .VT_PROP(TOpcoesItens, Codgrupoopcoes, Campo("codgrupoopcoes", "grupoopcoes_id"), FKPg | FKMy)
            .VT_PROP(TOpcoesItens, Descricao, FormatField(100, 0))
            .VT_PROP(TOpcoesItens, Posicao)
            .VT_PROP(TOpcoesItens, Created_at)
            .VT_PROP(TOpcoesItens, Updated_at)
            .build();
    return info;
}
