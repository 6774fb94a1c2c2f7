#include "UDM1.h"
#include "dbDMConexao.h"
#include "uAmbientes.h"
#include "uPedidoPlataforma.h"
#include "vtConexaoLocal.h"

TDM1* DM1 = nullptr;

TDM1::TDM1()
{
    ConfigurarConexaoLocal(ZConnection1, QStringLiteral("postgresql"));

    const TConexaoNuvemPadrao padraoNuvem = LerConexaoNuvemPadrao();
    DMConexaoNuvem.ProviderName = QStringLiteral("MySQL");
    DMConexaoNuvem.Server = padraoNuvem.Servidor;
    DMConexaoNuvem.Port = padraoNuvem.Porta;
    DMConexaoNuvem.Username = padraoNuvem.Usuario;
    DMConexaoNuvem.Password = padraoNuvem.Senha;
    DMConexaoNuvem.Database = padraoNuvem.Banco;
    AplicarTls(DMConexaoNuvem, padraoNuvem.Tls);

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
        "naoimprimirimportacaodelivery, codconfiguracao from configuracao2"));
    QConfiguracao2.UpdatingTable = QStringLiteral("configuracao2");
    QConfiguracao2.KeyFields = {QStringLiteral("codconfiguracao")};

    QVerificar_ws_pedidos.SetConnection(&DMConexaoNuvem);
    QVerificar_ws_pedidos.SetSQL(QString::fromUtf8(kSqlPedidosPendentes));
}

plat::TDBConnection& TDM1::GetConn()
{
    return vt::TConexaoLocal::Atual();
}
