#include "UDM1.h"
#include "dbDMConexao.h"
#include "uAmbientes.h"
#include "uPedidoPlataforma.h"
#include "uSessaoPrograma.h"
#include "vtConexaoLocal.h"

TDM1* DM1 = nullptr;

namespace {

// A settings query of the settings dialog: its rows are read, and its edits
// written back to `tabela` by its key, on a session of the worker's thread.
void PrepararConfiguracao(plat::TDBQuery& q, plat::TDBConnection& conn, const QString& tabela, const QString& sql)
{
    q.SetConnection(&conn);
    q.SetSQL(sql);
    q.UpdatingTable = tabela;
    q.KeyFields = {QStringLiteral("codconfiguracao")};
}

}  // namespace

TDM1::TDM1()
{
    ConfigurarConexaoLocal(ZConnection1, QStringLiteral("postgresql"));

    ConfigurarConexaoNuvem(DMConexaoNuvem);

    RESTClient1.Accept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
    RESTClient1.AcceptCharset = "utf-8, *;q=0.8";
    RESTClient1.ContentType = "application/x-www-form-urlencoded";
    RESTRequest1.Client = &RESTClient1;
    RESTRequest1.Method = "POST";

    PrepararConfiguracao(
        QConfiguracao, ZConnection1, QStringLiteral("configuracao"),
        QStringLiteral(
            "select codconfiguracao, delivery_tempoverificacao, delivery_datahoraimportacaoexportacao, "
            "delivery_cargacompletagrupos, delivery_cargacompletaproduto, delivery_nomebanco, delivery_tiporeserva, "
            "delivery_qtdreserva, delivery_user_id, delivery_tempoverificacaopedido, delivery_usuario, delivery_senha, "
            "delivery_producao, delivery_diassemmovimentacaonaoenviar, sequenciaunificada, zerarsequenciadiaria, "
            "zerarsequenciadiariabalcao from configuracao"));
    PrepararConfiguracao(QConfiguracao2, ZConnection1, QStringLiteral("configuracao2"),
                         QStringLiteral("select delivery_usar_restaurante, delivery_nao_atualizar_produtos, "
                                        "delivery_nao_atualizar_pedidos, identificacaoacrescimo, "
                                        "aceitarpedidodeliveryrestauranteautomatico, "
                                        "zerasequenciadiariadeliveryerestaurante, importardositeesalvarcomofechada, "
                                        "importaremandamento, importaraberto, importarfinalizado, "
                                        "naoimprimirimportacaodelivery, codconfiguracao from configuracao2"));

    QVerificar_ws_pedidos.SetConnection(&DMConexaoNuvem);
    QVerificar_ws_pedidos.SetSQL(QString::fromUtf8(kSqlPedidosPendentes));

    AtualizacaoBanco_.CarregarListaGuardada();
    QExecutaComando_.SetConnection(&ZConnection1);
    QVersaoBanco.SetConnection(&ZConnection1);
    QVersaoBanco.SetSQL(QStringLiteral("select codconfiguracao, versaobanco from configuracao"));
}

plat::TDBConnection& TDM1::GetConn()
{
    return vt::TConexaoLocal::Atual();
}

void AbrirOuAtualizar(plat::TDBQuery& q, bool reabrir)
{
    if (q.Active()) {
        if (!reabrir) {
            q.Refresh();
            return;
        }
        try {
            q.Refresh();
            return;
        } catch (...) {
            q.Close();
        }
    }
    q.Open();
}

void AplicarConexoesSessao(const TConexoesSessao& conexoes)
{
    if (DM1) {
        DM1->ZConnection1.AplicarConfiguracao(conexoes.Local);
        DM1->DMConexaoNuvem.AplicarConfiguracao(conexoes.Nuvem);
        DM1->RESTClient1 = conexoes.Rest;
    }
    if (DMConexao)
        DMConexao->DBPostgres.AplicarConfiguracao(conexoes.Controladores);
}
