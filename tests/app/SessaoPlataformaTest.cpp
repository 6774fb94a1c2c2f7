// The platform session's work without a window: reconnection, the settings
// rows, the login with its preset; and the window answering while that work
// waits on a platform server that stopped answering.
#include "SondaJanela.h"
#include "AppFixture.h"
#include "SondaSessao.h"
#include "EsperaSessao.h"
#include "PrivateMariaDb.h"
#include "UDM1.h"
#include "dbDMConexao.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"
#include "uSessaoPlataforma.h"
#include "uTrabalhadorSync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <thread>

using testsupport::MaiorEspera;
using testsupport::AppFixture;

namespace {

class SessaoPlataformaTest : public AppFixture {
protected:
    // The settings as the window captures them, for the suite's databases
    // and the stand-in login service.
    TPedidoSessao Pedido()
    {
        const auto& s = testsupport::Servers();
        TPedidoSessao p;
        testsupport::ConfigurePg(LocalTemp, PgName());
        p.ConexaoControladores = LocalTemp.Configuracao();
        p.ConexaoNuvem.ProviderName = QStringLiteral("MySQL");
        p.ConexaoNuvem.Server = QStringLiteral("127.0.0.1");
        p.ConexaoNuvem.Port = 1;  // the preset puts the suite's server in place
        p.ConexaoNuvem.Database = QStringLiteral("ainda_nao");
        p.Rest.BaseURL = QStringLiteral("http://127.0.0.1:1/api");
        p.Rest.ContentType = "application/x-www-form-urlencoded";
        TAmbientePreset a;
        a.Nome = MyName();
        a.Url = Http->BaseUrl() + "/api";
        a.Servidor = s.MyHost;
        a.Porta = s.MyPort;
        a.Usuario = s.MyUser;
        a.Senha = s.MyPassword;
        p.Ambientes = {a};
        return p;
    }

    void Answer(const QByteArray& body)
    {
        tools::HttpStandIn::Response r;
        r.Body = body;
        Http->SetResponse("/api/autenticar.php", r);
    }

    // On a thread of its own, as the worker runs it.
    static TResultadoSessao Executar(const TPedidoSessao& p)
    {
        TResultadoSessao r;
        std::thread t([&] { r = SessaoPlataforma::Executar(p); });
        t.join();
        return r;
    }

    plat::TDBConnection LocalTemp;
};

// The show's work: the settings read, the preset of the configured platform
// database put in place, the account logged in and its database connected.
TEST_F(SessaoPlataformaTest, ReconnectionAndLoginGiveTheAccount)
{
    Answer("{\"user_id\": 77}");
    TPedidoSessao p = Pedido();
    p.Local = true;
    p.Login = TLoginSessao::NaMostra;
    const TResultadoSessao r = Executar(p);
    ASSERT_TRUE(r.LocalOk) << r.ErroConexao.toStdString();
    ASSERT_TRUE(r.Configuracoes.Lidas());
    EXPECT_EQ(r.Configuracoes.Configuracao->Delivery_NomeBanco, MyName());
    EXPECT_TRUE(r.LoginTentado);
    EXPECT_TRUE(r.LoginOk);
    EXPECT_EQ(r.UserId, 77);
    EXPECT_TRUE(r.NuvemOk);
    EXPECT_EQ(r.NuvemVerificada.Database, MyName());
    EXPECT_EQ(r.NuvemVerificada.Port, testsupport::Servers().MyPort);
    ASSERT_TRUE(r.Ambiente.has_value());
    EXPECT_EQ(r.Ambiente->Url, Http->BaseUrl() + "/api");
    EXPECT_FALSE(r.Recusa.has_value());
    EXPECT_TRUE(r.Avisos.isEmpty());

    const auto pedidos = Http->Requests();
    ASSERT_EQ(pedidos.size(), 1);
    const QUrlQuery form(QString::fromUtf8(pedidos[0].Body));
    EXPECT_EQ(form.queryItemValue("usuario", QUrl::FullyDecoded), "loja");
    EXPECT_EQ(form.queryItemValue("senha", QUrl::FullyDecoded), "segredo");
}

// A refused login keeps the platform's own words: in the reason the status
// line shows, and in a box only when the login is not silent.
TEST_F(SessaoPlataformaTest, RefusedLoginKeepsItsMessage)
{
    Answer("{\"erro\": \"Usuário ou senha inválidos\"}");
    for (bool silencioso : {true, false}) {
        SCOPED_TRACE(silencioso);
        TPedidoSessao p = Pedido();
        p.Login = TLoginSessao::Sempre;
        p.Silencioso = silencioso;
        p.ConfiguracaoAberta = true;
        p.NomeBanco = MyName();
        p.Usuario = QStringLiteral("loja");
        p.Senha = QStringLiteral("errada");
        p.LoginAtual = TLoginPlataforma{5, std::nullopt};
        const TResultadoSessao r = Executar(p);
        EXPECT_TRUE(r.LoginTentado);
        EXPECT_FALSE(r.LoginOk);
        EXPECT_EQ(r.UserId, 0);
        ASSERT_TRUE(r.Recusa.has_value());
        EXPECT_EQ(*r.Recusa, "Usuário ou senha inválidos");
        EXPECT_EQ(r.Avisos, silencioso ? QStringList() : QStringList({"Usuário ou senha inválidos"}));
        EXPECT_FALSE(r.NuvemRefeita);
        EXPECT_TRUE(r.ErroLogin.isEmpty());
    }
}

// A platform server that takes the connection but never answers: the work
// gives up within the connect timeout, as a network failure (nothing for
// the memo beyond waiting), and logs nobody in.
TEST_F(SessaoPlataformaTest, FrozenPlatformServerEndsWithinTheConnectTimeout)
{
    testsupport::PrivateMariaDb servidor;
    servidor.CreateDatabase("plataforma");
    TPedidoSessao p = Pedido();
    p.Local = true;
    p.Nuvem = true;
    p.Login = TLoginSessao::SeDeslogado;
    p.ConexaoNuvem.Port = servidor.Port();
    p.ConexaoNuvem.Username = servidor.User();
    p.ConexaoNuvem.Password = servidor.Password();
    p.ConexaoNuvem.Database = QStringLiteral("plataforma");
    p.ConexaoNuvem.ConnectTimeoutSeconds = 2;
    // The reconnection connects to the platform database stored, here one
    // without a preset: on the server the connection names.
    Local("update configuracao set delivery_nomebanco = 'plataforma'");
    p.Ambientes.clear();
    servidor.Freeze();
    QElapsedTimer relogio;
    relogio.start();
    const TResultadoSessao r = Executar(p);
    servidor.Resume();
    EXPECT_LT(relogio.elapsed(), 8000);
    EXPECT_TRUE(r.LocalOk);
    EXPECT_TRUE(r.NuvemRefeita);
    EXPECT_FALSE(r.NuvemOk);
    EXPECT_FALSE(r.LoginTentado);
    EXPECT_TRUE(Http->Requests().isEmpty());

    const TResultadoSessao depois = Executar(p);
    EXPECT_TRUE(depois.NuvemOk) << depois.ErroConexao.toStdString();
    EXPECT_TRUE(depois.LoginTentado);
}

// The show, the reconnect loop and an order tick that reconnects, each
// against a platform server stopped with SIGSTOP: the window answers all
// along, and shows the outcome once the worker gives up.
TEST_F(SessaoPlataformaTest, WindowAnswersWhileAReconnectionWaitsOnAFrozenServer)
{
    testsupport::PrivateMariaDb servidor;
    servidor.CreateDatabase("plataforma");
    const auto& s = testsupport::Servers();
    WriteAmbientesIni(QStringLiteral("[local]\nsenha=%1\nporta=%2\n[nuvem]\nservidor=127.0.0.1\nporta=%3\n"
                                     "usuario=%4\nsenha=%5\nbanco=plataforma\n")
                          .arg(s.PgPassword)
                          .arg(s.PgPort)
                          .arg(servidor.Port())
                          .arg(servidor.User(), servidor.Password()));
    WriteArquivoIni(QStringLiteral("[bd]\nnome=%1\n").arg(PgName()));
    // The platform database stored is the one connected to.
    Local("update configuracao set delivery_nomebanco = 'plataforma', delivery_usuario = null");
    Local("update configuracao2 set delivery_usar_restaurante = true");
    CreateModules();
    testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Nuvem.ConnectTimeoutSeconds = 3;
    FPrincipal->FormShow();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();

    const struct {
        const char* caso;
        std::function<void()> iniciar;
        QString rotulo;
    } casos[] = {
        {"reconnect loop",
         [] {
             FPrincipal->Sessao().TratarErroTimers("Inicialização", "Aguardando rede inicial");
             FPrincipal->Sessao().tmrPausarAposErroTimer();
         },
         "Aguardando rede... "},
        {"show", [] { FPrincipal->FormShow(); }, "Aguardando rede... (Inicialização)"},
        {"order tick",
         [] {
             testsupport::TSondaSessao::DefinirUsuario(FPrincipal->Sessao(), 3);
             FPrincipal->Sessao().AplicarConfiguracaoTimers();
             testsupport::TSondaSessao::DefinirNuvemConectada(FPrincipal->Sessao(), false);
             FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
         },
         "Aguardando rede... (ImportaRestaurante)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        servidor.Freeze();
        c.iniciar();
        ASSERT_TRUE(testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Ocupado());
        // Through the worker's attempt and half a second past it, while the
        // window applies and shows the outcome.
        QElapsedTimer livre;
        const qint64 espera = MaiorEspera(
            [&livre] {
                if (testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Ocupado())
                    return true;
                if (!livre.isValid())
                    livre.start();
                return livre.elapsed() < 500;
            },
            60000);
        servidor.Resume();
        EXPECT_LT(espera, 200);
        EXPECT_FALSE(testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Ocupado());
        EXPECT_TRUE(FPrincipal->Sessao().PausaAtiva());
        EXPECT_FALSE(FPrincipal->Sessao().NuvemConectada());
        EXPECT_TRUE(FPrincipal->Label1->text().startsWith(c.rotulo)) << FPrincipal->Label1->text().toStdString();

        // Answering again: the reconnect loop ends the pause.
        FPrincipal->Sessao().tmrPausarAposErroTimer();
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();
        EXPECT_TRUE(FPrincipal->Label1->text().startsWith("Reconectado com sucesso "))
            << FPrincipal->Label1->text().toStdString();
        EXPECT_TRUE(FPrincipal->Sessao().NuvemConectada());
    }
}

}  // namespace
