/*
 * Maps a cash-register opening to its two tables and brings in the operator's name through an
 * inner join on each side. Both joins give the operator table the alias f, though it is
 * funcionario locally and usuarios on the platform, so one entry for Nome serves both.
 */
#include "DTO.MovimentoAcumulado.h"

// Codfuncionario holds an employee code when read locally but a user id when read from the
// platform, as its columns are codfuncionario and usuario_id; the two values must not be compared
// directly.
const vt::ClassInfo& TMovimentoAcumulado::StaticClassInfo()
{
    using namespace vt;
    // Codmovimentoacumulado is auto-incremented on the platform only, where it is the id column.
    static const ClassInfo info =
        ClassBuilder<TMovimentoAcumulado>("DTO.MovimentoAcumulado.TMovimentoAcumulado")
            .attr(Tabela{"movimentoacumulado", "abertura_caixas", "m"},
                  RelacionamentoPg{" inner join funcionario f on f.codfuncionario = m.codfuncionario  "},
                  RelacionamentoMy{" inner join usuarios f on f.id = m.usuario_id "})
            .VT_PROP(TMovimentoAcumulado, Empresa_id, Campo("empresa_id", "empresa_id", "m"), IgnorePg | PKMy)
            .VT_PROP(TMovimentoAcumulado, Codmovimentoacumulado, Campo("codmovimentoacumulado", "id", "m"),
                     PKPg | PKMy | AutoIncMy)
            .VT_PROP(TMovimentoAcumulado, Codcaixa, Campo("codcaixa", "", "m"), IgnoreMy)
            .VT_PROP(TMovimentoAcumulado, Codfuncionario, Campo("codfuncionario", "usuario_id", "m"), FKPg | FKMy)
            .VT_PROP(TMovimentoAcumulado, Datainicial, Campo("datainicial", "data_registro", "m"))
            .VT_PROP(TMovimentoAcumulado, Datafinal, Campo("datafinal", "datafinal", "m"))
            .VT_PROP(TMovimentoAcumulado, Imei, Campo("imei", "imei", "m"), FormatField(200, 0))
            .VT_PROP(TMovimentoAcumulado, Codapp, Campo("codapp", "codapp", "m"))
            .VT_PROP(TMovimentoAcumulado, Uuid, Campo("uuid", "uuid", "m"), FormatField(36, 0))
            .VT_PROP(TMovimentoAcumulado, Created_at, Campo("created_at", "created_at", "m"), IgnorePg)
            .VT_PROP(TMovimentoAcumulado, Updated_at, Campo("updated_at", "updated_at", "m"), IgnorePg)
            .VT_PROP(TMovimentoAcumulado, Status, Campo("status", "status", "m"), IgnorePg)
            .VT_PROP(TMovimentoAcumulado, Nome, Campo("nome", "nome", "f"), FormatField(41, 0),
                     CampoJoinPg | CampoJoinMy)
            .build();
    // Callers share this one constant object and must not free it.
    return info;
}
