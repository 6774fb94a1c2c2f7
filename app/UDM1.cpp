/*
 * Wires the main data module: the constructor configures both connections, then binds the queries
 * to them by address. AplicarConexoesSessao later writes the session's settings into those same
 * connection objects, so the bindings still hold. AbrirOuAtualizar works on whichever query it is
 * handed and touches no module.
 */
#include "UDM1.h"
#include "dbDMConexao.h"
#include "uAmbientes.h"
#include "uGravacaoConfiguracoes.h"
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

    PrepararConfiguracao(QConfiguracao, ZConnection1, QStringLiteral("configuracao"),
                         QString::fromUtf8(kSqlConfiguracaoDialogo));
    PrepararConfiguracao(QConfiguracao2, ZConnection1, QStringLiteral("configuracao2"),
                         QString::fromUtf8(kSqlConfiguracao2Dialogo));

    QVerificar_ws_pedidos.SetConnection(&DMConexaoNuvem);
    QVerificar_ws_pedidos.SetSQL(QString::fromUtf8(kSqlPedidosPendentes));

    AtualizacaoBanco_.CarregarListaGuardada();
    QExecutaComando_.SetConnection(&ZConnection1);
    QVersaoBanco.SetConnection(&ZConnection1);
    QVersaoBanco.SetSQL(QStringLiteral("select codconfiguracao, versaobanco from configuracao"));
}

// Follows the calling thread's registration, so ZConnection1 is not what callers get from here.
plat::TDBConnection& TDM1::GetConn()
{
    return vt::TConexaoLocal::Atual();
}

void AbrirOuAtualizar(plat::TDBQuery& q, bool reabrir)
{
    if (q.Active()) {
        // Without `reabrir` a failed refresh throws to the caller and the query is not closed
        // here.
        if (!reabrir) {
            q.Refresh();
            return;
        }
        try {
            q.Refresh();
            return;
        } catch (...) {
            // The refresh's error is dropped here; closing first lets Open below start anew, and a
            // failure there does reach the caller.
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
        // Assigned whole, so the headers set in the constructor give way to those in
        // conexoes.Rest; RESTRequest1.Client stays valid because the object's address does not
        // change.
        DM1->RESTClient1 = conexoes.Rest;
    }
    if (DMConexao)
        DMConexao->DBPostgres.AplicarConfiguracao(conexoes.Controladores);
}
