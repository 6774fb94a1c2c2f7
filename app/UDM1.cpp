#include "UDM1.h"
#include "dbDMConexao.h"
#include "uAmbientes.h"

TDM1* DM1 = nullptr;

TDM1::TDM1()
{
    const TConexaoLocalPadrao padraoLocal = LerConexaoLocalPadrao();
    ZConnection1.ProviderName = QStringLiteral("postgresql");
    ZConnection1.Port = padraoLocal.Porta;
    ZConnection1.Username = QStringLiteral("postgres");
    ZConnection1.Password = padraoLocal.Senha;

    const TConexaoNuvemPadrao padraoNuvem = LerConexaoNuvemPadrao();
    DMConexaoNuvem.ProviderName = QStringLiteral("MySQL");
    DMConexaoNuvem.Server = padraoNuvem.Servidor;
    DMConexaoNuvem.Port = padraoNuvem.Porta;
    DMConexaoNuvem.Username = padraoNuvem.Usuario;
    DMConexaoNuvem.Password = padraoNuvem.Senha;
    DMConexaoNuvem.Database = padraoNuvem.Banco;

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

    auto local = [this](plat::TDBQuery& q, const char* sql) {
        q.SetConnection(&ZConnection1);
        q.SetSQL(QString::fromUtf8(sql));
    };
    auto nuvem = [this](plat::TDBQuery& q, const char* sql) {
        q.SetConnection(&DMConexaoNuvem);
        q.SetSQL(QString::fromUtf8(sql));
    };
    local(QEnviarEntrega, "select * from entrega where codigopedidotarunedelivery = :pedido_id");
    local(QEnviarPedido, "select * from pedidovenda where codigopedidotarunedelivery = :pedido_id");
    local(QVerificaCidade,
          "select codcidade, nomecidade, UF from( Select codcidade,nomecidade, UF from cidade ) as sql where "
          "upper(remove_acento(nomecidade)) = upper(remove_acento(:nomecidade)) and uf = :uf");
    local(QVerificarCliente,
          "select * from cliente where REPLACE(REPLACE(REPLACE(telefone,'(',''),')',''),'-','') = :telefone or "
          "REPLACE(REPLACE(REPLACE(telefone,'(',''),')',''),'-','') = :telefone2;");
    QVerificarCliente.UpdatingTable = QStringLiteral("cliente");
    QVerificarCliente.KeyFields = {QStringLiteral("codcliente")};
    local(QInsereCliente,
          "insert into cliente (razaosocialnome, cep, logradouro, numero, complemento, bairro, telefone, email, "
          "datacadastro, codcidade) values (:razaosocialnome, :cep, :logradouro, :numero, :complemento, :bairro, "
          ":telefone, :email, :datacadastro, :codcidade) RETURNING codcliente;");
    local(QInsereEntrega,
          "insert into entrega (datahorasolicitacao, codcliente, totalprodutos, taxaentrega, taxatotalgeral, "
          "observacoes, status, tipo, troco, pagamentoemdinheiro, desconto, acrescimo, descontoentrega, "
          "acrescimoentrega, codigopedidotarunedelivery, sequenciadiariabalcao, sequenciadiariaentrega, "
          "datahorafechamento) values (:datahorasolicitacao, :codcliente, :totalprodutos, :taxaentrega, "
          ":taxatotalgeral, :observacoes, :status, :tipo, :troco, :pagamentoemdinheiro, :desconto, :acrescimo, "
          ":descontoentrega, :acrescimoentrega, :codigopedidotarunedelivery, :sequenciadiariabalcao, "
          ":sequenciadiariaentrega, :datahorafechamento) RETURNING codentrega;");
    local(QUltSequenciaDiariaEntregaBalcao, "select sequenciadiariaentrega from entrega  order by codentrega DESC LIMIT 1");
    local(QUltSequenciaDiariaEntrega,
          "select sequenciadiariaentrega from entrega where tipo = 'ENTREGA'  order by codentrega DESC LIMIT 1");
    local(QUltSequenciaDiariaBalcao, "select * from entrega where tipo = 'BALCAO' order by codentrega DESC LIMIT 1");
    local(QZerarSequenciaEntrega, "update configuracao set Zerarsequenciadiaria = :zerar");
    local(QZerarSequenciaBalcao, "update configuracao set Zerarsequenciadiariabalcao = :zerar");
    local(TabEntrega,
          "select codentrega, formapagamento, pgto, pagamentoemdinheiro, troco, taxatotalgeral, tipo, "
          "sequenciadiariaentrega, sequenciadiariabalcao from entrega where codentrega=:codentrega");
    TabEntrega.UpdatingTable = QStringLiteral("entrega");
    TabEntrega.KeyFields = {QStringLiteral("codentrega")};
    local(QFormaPagamento,
          "select codformapagamento, descricao from formapagamento where codformapagamento =:codformapagamento");
    local(TabPagamento, "select * from pagamentoparcial where codentrega=:codentrega");
    TabPagamento.UpdatingTable = QStringLiteral("pagamentoparcial");
    TabPagamento.KeyFields = {QStringLiteral("codpagamentoparcial")};
    nuvem(Qws_pedidos_itens,
          "select ip.*,case when i.nome_item<>ip.nome then true else false end as alterou_nome from ws_pedidos_itens "
          "ip inner join ws_itens i on i.id=ip.ID_PRODUTO where ip.ID_WS_PEDIDOS = :pedido_id;");
    nuvem(QProdutoPorID, "select * from ws_itens where id = :id and user_id = :user_id");
    nuvem(Qws_adicionais_itens_pedidos, "select * from ws_adicionais_itens_pedidos where pedidos_itens_id = :id");
    local(QInsereProdutoEntrega,
          "insert into produtoentrega (codentrega, codproduto, quantidade, valorunitario, valortotal, observacoes, "
          "cancelado, impressao) values (:codentrega, :codproduto, :quantidade, :valorunitario, :valortotal, "
          ":observacoes, :cancelado, :impressao) RETURNING sequencia;");
    local(QVerificarQTDItensEntregaOrvalis, "select count(*)  as qtd from produtoentrega e where codentrega=:codentrega");
    nuvem(QVerificarQTDItensEntregaNuvem,
          "select count(*) as qtd from ws_pedidos_itens ip inner join ws_itens i on i.id=ip.ID_PRODUTO where "
          "ip.ID_WS_PEDIDOS =:pedido_id;");
    local(QPassarEntregaRetiradaParaZero, "update produtoentrega set impressao=null where codentrega=:codentrega;");
    // The account filter keeps a flag from ever touching another account's order.
    nuvem(QAtualizarEnviadoPedido, "update ws_pedidos set enviado = :enviado where id = :id and user_id = :user_id");
    local(QVerificaFormaPagamento, "select * from formapagamento where upper(descricao) = upper(:descricao)");
    local(QInserePedido,
          "insert into pedidovenda (codcliente, codcidade, codigopedidotarunedelivery, codformapagamento, datapedido, "
          "desconto, valorfrete, acrescimo, observacao, valortotalpedido, valortotalprodutos, tipo, status, "
          "clientecadastrado, valortroco, datahorapedidovenda, codvendedor, dataentrega) values (:codcliente, "
          ":codcidade, :codigopedidotarunedelivery, :codformapagamento, :datapedido, :desconto, :valorfrete, "
          ":acrescimo, :observacao, :valortotalpedido, :valortotalprodutos, :tipo, :status, :clientecadastrado, "
          ":valortroco, :datahorapedidovenda, :codvendedor, :dataentrega) RETURNING codpedidovenda;");
    local(QInsereProdutoPedido,
          "insert into produtopedidovenda(codproduto, codpedidovenda, quantidade, valorunitario, valortotal, "
          "observacaoitem)values(:codproduto, :codpedidovenda, :quantidade, :valorunitario, :valortotal, "
          ":observacaoitem) RETURNING codprodutopedidovenda;");
    // Notes that were null still get the mark (null || text would stay null).
    local(QCancelarEntregra,
          "update entrega set status='Cancelada',observacoes=coalesce(observacoes,'') || ' Cancelado via importador' "
          "where codentrega=:codentrega");
    local(QSetores, "select codsetor, setor from setor");
    local(QGrupos, "select codgrupo, codsetor, nomegrupo,naoenviardelivery,observacao,dias_semana from grupo ");
    local(QProdutos,
          "select p.codproduto, p.codgrupo, p.descricao, p.preco, p.promocao, p.inativo, p.quantidade, p.aplicacao, "
          "p.naoenviardelivery, p.classe, p.qtddelivery, p.observacaofixa, p.qtdminimacompra, p.qtdacrescimocompra, "
          "p.qtdmaximacompra, p.unidademedida, dias_semana from produto p ORDER BY CODPRODUTO");
    local(QSemMovimentacao,
          "select p.codproduto, p.descricao from produto p where codproduto not in (select pc.codproduto from "
          "produtocompra pc inner join compra co on co.codcompra = pc.codcompra where pc.codproduto = p.codproduto and "
          "dataentrada >= :d1 and dataentrada <= :d2) and codproduto not in (select pv.codproduto from produtovenda "
          "pv inner join venda ve on ve.codvenda = pv.codvenda where pv.codproduto = p.codproduto and datasaida >= :d1 "
          "and datasaida <= :d2)");
    local(QPromocoesAtivas,
          "select * from promocaoproduto  where codpromocao in (select codpromocao from promocao where status = 't') "
          "order by codproduto, codpromocaoproduto");
    local(QCodigosTodos, "select * from codigobarra order by codproduto, codcodigobarra");
    local(QGravarUltimaExportacao,
          "update configuracao set delivery_datahoraimportacaoexportacao = :agora where codconfiguracao = "
          ":codconfiguracao");
    nuvem(QValidarItensNuvem,
          "select ip.nome, ip.ID_PRODUTO, i.codigo_orvalis from ws_pedidos_itens ip left join ws_itens i on i.id = "
          "ip.ID_PRODUTO and i.user_id = :user_id where ip.ID_WS_PEDIDOS = :pedido_id");
    local(QValidarProdutoLocal, "select codproduto from produto where codproduto = :codproduto");
}

plat::TDBConnection& TDM1::GetConn()
{
    return DMConexao->DBPostgres;
}
