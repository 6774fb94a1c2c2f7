/*
 * Describes one option item to the entity layer, with its group, text and position, from a single
 * table without joins. StaticClassInfo is the whole of it.
 */
#include "DTO.OpcoesItens.h"

// The key is marked as auto-increment on both sides, under the names codopcoesitens and id.
// Empresa_id carries IgnorePg, so it belongs to the other side alone.
const vt::ClassInfo& TOpcoesItens::StaticClassInfo()
{
    using namespace vt;
    // The table alias qualifies no column: columns are written bare on both sides.
    static const ClassInfo info =
        ClassBuilder<TOpcoesItens>("DTO.OpcoesItens.TOpcoesItens")
            .attr(Tabela{"opcoesitens", "opcoesitens", "oi"})
            .prop("Codopcoesitens", &TOpcoesItens::Codopcoesitens, Campo("codopcoesitens", "id"),
                  PKPg | PKMy | AutoIncPG | AutoIncMy)
            .prop("Empresa_id", &TOpcoesItens::Empresa_id, Campo("empresa_id", "empresa_id"), IgnorePg)
            .prop("Codgrupoopcoes", &TOpcoesItens::Codgrupoopcoes, Campo("codgrupoopcoes", "grupoopcoes_id"),
                  FKPg | FKMy)
            .prop("Descricao", &TOpcoesItens::Descricao, Campo("descricao", "descricao"), FormatField(100, 0))
            .prop("Posicao", &TOpcoesItens::Posicao, Campo("posicao", "posicao"))
            .prop("Created_at", &TOpcoesItens::Created_at, Campo("created_at", "created_at"))
            .prop("Updated_at", &TOpcoesItens::Updated_at, Campo("updated_at", "updated_at"))
            .build();
    return info;
}
