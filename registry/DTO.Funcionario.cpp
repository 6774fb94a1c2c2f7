/*
 * Maps an employee, with the login and the permission flags, to one table on each side. Locally
 * the record is spread over two rows, the employee under alias f and the seller under alias v,
 * which a left join brings together; on the platform a single row under f holds everything that is
 * kept there. Each entry says through its aliases and flags which row a member comes from, whether
 * it exists on that side and whether it belongs to the key. The description is built on the first
 * call and then shared by all later ones, so a change to an entry affects every use of the
 * employee's metadata.
 */
#include "DTO.Funcionario.h"

// Five members come from the seller row locally: Codvendedor, Ultilizarmultiplosprecostabelapreco,
// Valormaxdesconto, Inativo and Saldo_dc. Each carries CampoJoinPg, and a new seller member needs
// it too. Four of them name two aliases: Codvendedor is v.codvendedor locally and f.codvendedor on
// the platform. Inativo has no platform column, so it names only v and is ignored there. The left
// join keeps employees who have no seller row; their v columns are then null in the result, and a
// filter on such a column in a where clause would drop them. The aliases matter because
// codfuncionario exists in both tables and would be ambiguous without one.
const vt::ClassInfo& TFuncionario::StaticClassInfo()
{
    using namespace vt;
    // inativo comes from the seller row and is only read: saving an employee must not
    // write a column the employee table does not own.
    static const ClassInfo info =
        ClassBuilder<TFuncionario>("DTO.Funcionario.TFuncionario")
            .attr(Tabela{"funcionario", "funcionario_apps", "f"},
                  RelacionamentoPg{" left join vendedor v on v.codfuncionario = f.codfuncionario "})
            .VT_PROP(TFuncionario, Codfuncionario, Campo("codfuncionario", "codfuncionario", "f"), PKPg | PKMy)
            .VT_PROP(TFuncionario, Codvendedor, Campo("codvendedor", "codvendedor", "v", "f"), CampoJoinPg)
            .VT_PROP(TFuncionario, Usuario_id, Campo("usuario_id", "usuario_id", "f"), IgnorePg | FKMy)
            .VT_PROP(TFuncionario, Nome, Campo("nome", "nome", "f"), FormatField(41, 0))
            .VT_PROP(TFuncionario, Usuario, Campo("usuario", "usuario", "f"), FormatField(20, 0))
            .VT_PROP(TFuncionario, Senha, Campo("senha", "senha", "f"), Sigiloso, FormatField(20, 0))
            .VT_PROP(TFuncionario, Administrador, Campo("administrador", "administrador", "f"))
            .VT_PROP(TFuncionario, App_cardapio, Campo("app_cardapio", "app_cardapio", "f"))
            .VT_PROP(TFuncionario, App_codmesa, Campo("app_codmesa", "app_codmesa", "f"))
            .VT_PROP(TFuncionario, App_cliente, Campo("app_cliente", "app_cliente", "f"))
            .VT_PROP(TFuncionario, App_consultaproduto, Campo("app_consultaproduto", "app_consultaproduto", "f"))
            .VT_PROP(TFuncionario, App_solicitacaoproduto,
                     Campo("app_solicitacaoproduto", "app_solicitacaoproduto", "f"))
            .VT_PROP(TFuncionario, App_coleta, Campo("app_coleta", "app_coleta", "f"))
            .VT_PROP(TFuncionario, App_rep, Campo("app_rep", "app_rep", "f"))
            .VT_PROP(TFuncionario, App_conferenciaentrada,
                     Campo("app_conferenciaentrada", "app_conferenciaentrada", "f"))
            .VT_PROP(TFuncionario, App_pedido, Campo("app_pedido", "app_pedido", "f"))
            .VT_PROP(TFuncionario, App_pdv, Campo("app_pdv", "app_pdv", "f"))
            .VT_PROP(TFuncionario, App_ficha, Campo("app_ficha", "app_ficha", "f"))
            .VT_PROP(TFuncionario, App_mesa, Campo("app_mesa", "app_mesa", "f"))
            .VT_PROP(TFuncionario, App_entrega, Campo("app_entrega", "app_entrega", "f"))
            .VT_PROP(TFuncionario, App_balcao, Campo("app_balcao", "app_balcao", "f"))
            .VT_PROP(TFuncionario, App_ingresso, Campo("app_ingresso", "app_ingresso", "f"))
            .VT_PROP(TFuncionario, App_ativo, Campo("app_ativo", "app_ativo", "f"))
            .VT_PROP(TFuncionario, App_Exibir_Fp_Restrita,
                     Campo("app_exibir_fp_restrita", "app_exibir_fp_restrita", "f"))
            .VT_PROP(TFuncionario, Ultilizarmultiplosprecostabelapreco,
                     Campo("ultilizarmultiplosprecostabelapreco", "ultilizarmultiplosprecostabelapreco", "v", "f"),
                     CampoJoinPg)
            .VT_PROP(TFuncionario, Valormaxdesconto, Campo("valormaxdesconto", "valormaxdesconto", "v", "f"),
                     CampoJoinPg, FormatField(10, 2))
            .VT_PROP(TFuncionario, Updated_at, Campo("updated_at", "updated_at", "f"))
            .VT_PROP(TFuncionario, Created_at, Campo("created_at", "created_at", "f"))
            .VT_PROP(TFuncionario, Empresa_id, Campo("empresa_id", "empresa_id", "f"), IgnorePg | PKMy)
            .VT_PROP(TFuncionario, CodCidade, Campo("codcidade", "", "f"), IgnoreMy | FKPg)
            .VT_PROP(TFuncionario, Inativo, Campo("inativo", "", "v"), IgnoreMy | CampoJoinPg)
            .VT_PROP(TFuncionario, App_Receber, Campo("app_receber", "app_receber", "f"))
            .VT_PROP(TFuncionario, App_AlterarQuantidadeProduto, Campo("app_alterarquantidadeproduto", "", "f"),
                     IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_listamesa, Campo("rest_rel_fechamento_listamesa", "", "f"),
                     IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_listaentrega, Campo("rest_rel_fechamento_listaentrega", "", "f"),
                     IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_totalizadores,
                     Campo("rest_rel_fechamento_totalizadores", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_totalizadoresporpagamento,
                     Campo("rest_rel_fechamento_totalizadoresporpagamento", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_pagamentoportipo,
                     Campo("rest_rel_fechamento_pagamentoportipo", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_movimentocaixa,
                     Campo("rest_rel_fechamento_movimentocaixa", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_comissao, Campo("rest_rel_fechamento_comissao", "", "f"),
                     IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_vendaporvendedor,
                     Campo("rest_rel_fechamento_vendaporvendedor", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_produtos, Campo("rest_rel_fechamento_produtos", "", "f"),
                     IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_cancelamentos,
                     Campo("rest_rel_fechamento_cancelamentos", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_produtocancelado,
                     Campo("rest_rel_fechamento_produtocancelado", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_pagamentodetalhado,
                     Campo("rest_rel_fechamento_pagamentodetalhado", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, Restaurantepermitircancelarmesasemseradm,
                     Campo("restaurantepermitircancelarmesasemseradm", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_cancelamentoproduto, Campo("rest_cancelamentoproduto", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_cancelamentomesa, Campo("rest_cancelamentomesa", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_cancelamentoentrega, Campo("rest_cancelamentoentrega", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento, Campo("rest_rel_fechamento", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_entrega, Campo("rest_rel_entrega", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_curvaabc, Campo("rest_rel_curvaabc", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_mensalista, Campo("rest_rel_mensalista", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_produtos, Campo("rest_rel_produtos", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_ajusteformapagamento, Campo("rest_rel_ajusteformapagamento", "", "f"),
                     IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_horas_maximo_intervalo,
                     Campo("rest_rel_fechamento_horas_maximo_intervalo", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_permitir_zerarcomissao, Campo("rest_permitir_zerarcomissao", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_comissaozerada,
                     Campo("rest_rel_fechamento_comissaozerada", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, rest_rel_fechamento_descontoacrescimo,
                     Campo("rest_rel_fechamento_descontoacrescimo", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, App_ValidaFicha_Ingresso,
                     Campo("app_validaficha_ingresso", "app_validaficha_ingresso", "f"))
            .VT_PROP(TFuncionario, App_Producao, Campo("app_producao", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, App_pagamentoavulso, Campo("app_pagamentoavulso", "app_pagamentoavulso", "f"))
            .VT_PROP(TFuncionario, App_Alterar_Produto_Bloqueado, Campo("app_alterar_produto_bloqueado", "", "f"),
                     IgnoreMy)
            .VT_PROP(TFuncionario, Saldo_dc, Campo("saldo_dc", "saldo_dc", "v", "f"), CampoJoinPg)
            .VT_PROP(TFuncionario, Entregador, Campo("entregador", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, App_alterar_foto_produto, Campo("app_alterar_foto_produto", "", "f"), IgnoreMy)
            .VT_PROP(TFuncionario, Respvisor, Campo("respvisor", "", "f"), IgnoreMy)
            .build();
    // The key is codfuncionario alone locally, but codfuncionario with empresa_id on the platform,
    // so an employee code identifies a platform row only together with its company. Senha is the
    // one entry marked Sigiloso; keep the mark when editing that entry, since it is what sets the
    // password apart from ordinary text members. Members kept only locally pair an empty platform
    // name with IgnoreMy; to give one a platform column, change both together. Column names are
    // plain strings, so the compiler does not notice a misspelt one.
    return info;
}
