#include "UDM1.h"
#include "dbDMConexao.h"
#include "uAmbientes.h"

TDM1* DM1 = nullptr;

TDM1::TDM1()
{
    const TConexaoLocalPadrao local = LerConexaoLocalPadrao();
    ZConnection1.ProviderName = QStringLiteral("postgresql");
    ZConnection1.Port = local.Porta;
    ZConnection1.Username = QStringLiteral("postgres");
    ZConnection1.Password = local.Senha;

    const TConexaoNuvemPadrao nuvem = LerConexaoNuvemPadrao();
    DMConexaoNuvem.ProviderName = QStringLiteral("MySQL");
    DMConexaoNuvem.Server = nuvem.Servidor;
    DMConexaoNuvem.Port = nuvem.Porta;
    DMConexaoNuvem.Username = nuvem.Usuario;
    DMConexaoNuvem.Password = nuvem.Senha;
    DMConexaoNuvem.Database = nuvem.Banco;

    RESTClient1.Accept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
    RESTClient1.AcceptCharset = "utf-8, *;q=0.8";
    RESTClient1.ContentType = "application/x-www-form-urlencoded";
    RESTRequest1.Client = &RESTClient1;
    RESTRequest1.Method = "POST";

    QConfiguracao.SetConnection(&ZConnection1);
    QConfiguracao.SetSQL(QStringLiteral(
        "select codconfiguracao, delivery_tempoverificacao, delivery_datahoraimportacaoexportacao, "
        "delivery_cargacompletagrupos, delivery_cargacompletaproduto, delivery_nomebanco, delivery_tiporeserva, "
        "delivery_qtdreserva, delivery_user_id, delivery_tempoverificacaopedido, delivery_usuario, delivery_senha, "
        "delivery_producao, delivery_diassemmovimentacaonaoenviar, sequenciaunificada, zerarsequenciadiaria, "
        "zerarsequenciadiariabalcao from configuracao"));
    QConfiguracao.UpdatingTable = QStringLiteral("configuracao");
    QConfiguracao.KeyFields = {QStringLiteral("codconfiguracao")};

    QConfiguracao2.SetConnection(&ZConnection1);
    QConfiguracao2.SetSQL(QStringLiteral(
        "select delivery_usar_restaurante, delivery_nao_atualizar_produtos, delivery_nao_atualizar_pedidos, "
        "identificacaoacrescimo, aceitarpedidodeliveryrestauranteautomatico, zerasequenciadiariadeliveryerestaurante, "
        "importardositeesalvarcomofechada, importaremandamento, importaraberto, importarfinalizado, "
        "naoimprimirimportacaodelivery from configuracao2"));

    QVerificar_ws_pedidos.SetConnection(&DMConexaoNuvem);
    QVerificar_ws_pedidos.SetSQL(QStringLiteral(
        "select cast(p.bairro as char (41)) as bairro, cast(p.rua as char (41)) as rua, cast(p.nome as char (65)) as nome, "
        "p.id, p.user_id, p.codigo_pedido, data, p.data_chart, p.data_chart2, p.resumo_pedidos, p.forma_pagamento, "
        "f.codigo_orvalis as codigo_forma_pagamento_orvalis, p.valor_troco, p.opcao_delivery, p.valor_taxa, "
        "p.telefone_empresa, p.adicionais, p.sub_total, p.total, p.telefone, p.unidade, p.cidade, p.uf, "
        "cast(p.complemento as char (40)) as complemento, p.observacao, p.name_observacao_mesa, status, p.mes, p.ano, "
        "view, p.desconto, p.confirm_whatsapp, p.msg_delivery_false, p.cep, cast(p.email as char (100)) as email, "
        "p.taxa_pagamento, p.horario_delivery, p.enviado, p.pedido_codigo_sequencial from ws_pedidos p left join "
        "ws_formas_pagamento f on f.f_pagamento=p.forma_pagamento and f.user_id=:user_id where p.user_id = :user_id "
        "and (    (status = 'Em Andamento' and  p.enviado = false) or  (status = 'Finalizado' and  p.enviado = false) or "
        "(status = 'Cancelado' and p.enviado = False) or (status = 'Aberto' and p.enviado = False) )"));
}

plat::TDBConnection& TDM1::GetConn()
{
    return DMConexao->DBPostgres;
}
