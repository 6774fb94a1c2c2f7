/*
 * Describes the movement classes to the entity layer: which fields are columns of which table, and
 * how each database treats them. The three row classes map to tables, while the payload only names
 * its members for JSON. Storage, JSON and the check for finite numbers all work from these
 * descriptions, so a field left out here is invisible to them. Each description is built on the
 * first call and shared afterwards.
 */
#include "DTO.DashboardMovimento.h"

using namespace vt;

namespace {

// Every column has the same name on both sides, qualified by the table's alias.
Campo No(const char* alias)
{
    // The two names stay blank and only the alias is set, so one Campo serves all the columns of a
    // table.
    return Campo(QString(), QString(), QString::fromLatin1(alias));
}

} // namespace

// The key differs by database: id alone on PostgreSQL, but id, empresa_id and chave_integracao
// together on MySQL. empresa_id is ignored on PostgreSQL, so the account is not stored there.
const ClassInfo& TDashboardMovimento::StaticClassInfo()
{
    using T = TDashboardMovimento;
    // Must be the same alias that Tabela declares below, since the columns are qualified with it.
    const Campo dm = No("dm");
    // A static local is initialised once, even when several threads make the first call together.
    // The seven queue columns, status_fila to payload_json, carry IgnoreMy: on MySQL they live
    // only in the object, and the send queue is kept in the table only on PostgreSQL.
    static const ClassInfo info =
        ClassBuilder<T>("DTO.DashboardMovimento.TDashboardMovimento")
            .attr(Tabela{"dashboard_movimento", "dashboard_movimento", "dm"})
            .VT_PROP(T, Id, dm, PKPg | AutoIncPG | PKMy | AutoIncMy)
            .VT_PROP(T, Empresa_id, dm, IgnorePg | PKMy)
            .VT_PROP(T, Chave_integracao, dm, PKMy, FormatField(255, 0))
            .VT_PROP(T, Origem, dm, FormatField(60, 0))
            .VT_PROP(T, Operacao, dm, FormatField(60, 0))
            .VT_PROP(T, Tipo, dm, FormatField(60, 0))
            .VT_PROP(T, Status_movimento, dm, FormatField(60, 0))
            .VT_PROP(T, Cnpj_emitente, dm, FormatField(18, 0))
            .VT_PROP(T, Imei, dm, FormatField(255, 0))
            .VT_PROP(T, Cod_movimento_app, dm)
            .VT_PROP(T, Cod_movimento_acumulado, dm)
            .VT_PROP(T, Cod_caixa, dm)
            .VT_PROP(T, Ecf, dm, FormatField(20, 0))
            .VT_PROP(T, Cod_funcionario, dm)
            .VT_PROP(T, Funcionario, dm, FormatField(255, 0))
            .VT_PROP(T, Cod_cliente, dm)
            .VT_PROP(T, Cliente, dm, FormatField(255, 0))
            .VT_PROP(T, Cod_movimento_local, dm, FormatField(120, 0))
            .VT_PROP(T, Cod_movimento_servidor, dm, FormatField(120, 0))
            .VT_PROP(T, Cod_venda, dm)
            .VT_PROP(T, Cod_mesa, dm)
            .VT_PROP(T, Cod_pedido, dm)
            .VT_PROP(T, Sequencia, dm)
            .VT_PROP(T, Data_abertura, dm)
            .VT_PROP(T, Data_fechamento, dm)
            .VT_PROP(T, Data_cancelamento, dm)
            .VT_PROP(T, Data_snapshot, dm)
            .VT_PROP(T, Total_produtos, dm)
            .VT_PROP(T, Taxa_entrega, dm)
            .VT_PROP(T, Acrescimo, dm)
            .VT_PROP(T, Desconto, dm)
            .VT_PROP(T, Total_geral, dm)
            .VT_PROP(T, Troco, dm)
            .VT_PROP(T, Cancelado, dm)
            .VT_PROP(T, Fechado, dm)
            .VT_PROP(T, Observacoes, dm)
            .VT_PROP(T, Extras, dm)
            .VT_PROP(T, Status_fila, dm, IgnoreMy, FormatField(20, 0))
            .VT_PROP(T, Tentativas, dm, IgnoreMy)
            .VT_PROP(T, Ultima_tentativa_em, dm, IgnoreMy)
            .VT_PROP(T, Proxima_tentativa_em, dm, IgnoreMy)
            .VT_PROP(T, Enviado_em, dm, IgnoreMy)
            .VT_PROP(T, Ultimo_erro, dm, IgnoreMy)
            .VT_PROP(T, Payload_json, dm, IgnoreMy)
            .VT_PROP(T, Created_at, dm)
            .VT_PROP(T, Updated_at, dm)
            .build();
    return info;
}

// An item refers to its header through dashboard_movimento_id, a foreign key on both databases, so
// the header's id must be known before its items are written. On MySQL the key is id with
// empresa_id.
const ClassInfo& TDashboardMovimentoItem::StaticClassInfo()
{
    using T = TDashboardMovimentoItem;
    // Header, item and payment share column names such as id, imei and cancelado; a separate alias
    // for each table keeps them apart in a joined query.
    const Campo di = No("di");
    // Children have no queue columns: they are sent with their header, whose row alone carries the
    // state. The only column ignored here is empresa_id, on PostgreSQL.
    static const ClassInfo info =
        ClassBuilder<T>("DTO.DashboardMovimento.TDashboardMovimentoItem")
            .attr(Tabela{"dashboard_movimento_item", "dashboard_movimento_item", "di"})
            .VT_PROP(T, Id, di, PKPg | AutoIncPG | PKMy | AutoIncMy)
            .VT_PROP(T, Empresa_id, di, IgnorePg | PKMy)
            .VT_PROP(T, Dashboard_movimento_id, di, FKPg | FKMy)
            .VT_PROP(T, Sequencia, di)
            .VT_PROP(T, Cod_produto, di)
            .VT_PROP(T, Cod_grupo, di)
            .VT_PROP(T, Grupo, di, FormatField(120, 0))
            .VT_PROP(T, Descricao, di, FormatField(255, 0))
            .VT_PROP(T, Quantidade, di)
            .VT_PROP(T, Valor_unitario, di)
            .VT_PROP(T, Valor_total, di)
            .VT_PROP(T, Desconto, di)
            .VT_PROP(T, Acrescimo, di)
            .VT_PROP(T, Observacao, di)
            .VT_PROP(T, Situacao, di, FormatField(60, 0))
            .VT_PROP(T, Cancelado, di)
            .VT_PROP(T, Cod_funcionario, di)
            .VT_PROP(T, Funcionario, di, FormatField(255, 0))
            .VT_PROP(T, Imei, di, FormatField(255, 0))
            .VT_PROP(T, Unidade, di, FormatField(20, 0))
            .VT_PROP(T, Extras, di)
            .VT_PROP(T, Created_at, di)
            .VT_PROP(T, Updated_at, di)
            .build();
    return info;
}

// Keys and parent link follow the same pattern as the items, so both kinds of child can be deleted
// and rewritten by the header's id.
const ClassInfo& TDashboardMovimentoPgto::StaticClassInfo()
{
    using T = TDashboardMovimentoPgto;
    const Campo dp = No("dp");
    // A column added here is also posted to the dashboard, unless LimparCamposInternosFilho
    // removes it; that function serves items and payments alike.
    static const ClassInfo info =
        ClassBuilder<T>("DTO.DashboardMovimento.TDashboardMovimentoPgto")
            .attr(Tabela{"dashboard_movimento_pgto", "dashboard_movimento_pgto", "dp"})
            .VT_PROP(T, Id, dp, PKPg | AutoIncPG | PKMy | AutoIncMy)
            .VT_PROP(T, Empresa_id, dp, IgnorePg | PKMy)
            .VT_PROP(T, Dashboard_movimento_id, dp, FKPg | FKMy)
            .VT_PROP(T, Sequencia, dp)
            .VT_PROP(T, Cod_forma_pagamento, dp)
            .VT_PROP(T, Descricao_forma_pagamento, dp, FormatField(255, 0))
            .VT_PROP(T, Valor_pago, dp)
            .VT_PROP(T, Troco, dp)
            .VT_PROP(T, Data_pagamento, dp)
            .VT_PROP(T, Cancelado, dp)
            .VT_PROP(T, Cod_funcionario, dp)
            .VT_PROP(T, Funcionario, dp, FormatField(255, 0))
            .VT_PROP(T, Imei, dp, FormatField(255, 0))
            .VT_PROP(T, Nome_pagador, dp, FormatField(255, 0))
            .VT_PROP(T, Nsu, dp, FormatField(120, 0))
            .VT_PROP(T, Bandeira, dp, FormatField(120, 0))
            .VT_PROP(T, Tipo_operacao, dp, FormatField(120, 0))
            .VT_PROP(T, Documento_vinculado, dp, FormatField(255, 0))
            .VT_PROP(T, Tef, dp)
            .VT_PROP(T, Numero_parcela, dp)
            .VT_PROP(T, Data_vencimento, dp)
            .VT_PROP(T, Extras, dp)
            .VT_PROP(T, Created_at, dp)
            .VT_PROP(T, Updated_at, dp)
            .build();
    return info;
}

// Has no Tabela, because the payload is not a row: its parts are stored separately, each through
// its own description.
const ClassInfo& TDashboardMovimentoPayload::StaticClassInfo()
{
    using T = TDashboardMovimentoPayload;
    // The properties point at the plain pointers, not at the owning ones, so the setters must keep
    // each pair in step. The order here gives the document its order: movimento, itens,
    // pagamentos.
    static const ClassInfo info =
        ClassBuilder<T>("DTO.DashboardMovimento.TDashboardMovimentoPayload")
            .prop("Movimento", &T::FMovimento, Campo("movimento", "movimento"))
            .prop("Itens", &T::FItens, Campo("itens", "itens"))
            .prop("Pagamentos", &T::FPagamentos, Campo("pagamentos", "pagamentos"))
            .build();
    return info;
}
