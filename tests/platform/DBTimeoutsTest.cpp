// How long a call may wait for its server. A server that is stopped while its
// machine still acknowledges TCP (SIGSTOP on loopback) never closes the
// socket: the local connection ends the call after its statement limit and
// the platform one after its read timeout, both as a lost connection, and a
// server that is merely slow cancels the statement itself and the session
// goes on.
#include "DBComponents.h"
#include "PrivateMariaDb.h"
#include "PrivatePostgres.h"
#include "TestDatabases.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace plat;

namespace {

// Runs `call`, which must fail as a lost connection, and gives its seconds.
double PerdidaEm(const std::function<void()>& call, QString* mensagem = nullptr)
{
    QElapsedTimer t;
    t.start();
    try {
        call();
        ADD_FAILURE() << "no failure";
    } catch (const EConexaoPerdida& e) {
        if (mensagem)
            *mensagem = e.message();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a lost connection: " << e.what();
    }
    return t.elapsed() / 1000.0;
}

class LimiteLocal : public testsupport::DatabaseSuite {};

TEST_F(LimiteLocal, ASlowStatementIsCancelledByTheServerAndTheSessionGoesOn)
{
    TDBConnection c;
    testsupport::ConfigurePg(c, PgName());
    c.StatementTimeoutSeconds = 1;
    c.Connect();
    TDBQuery q(&c);
    q.SetSQL("select pg_sleep(4)");
    try {
        q.Open();
        FAIL() << "a 4 s statement ran under a 1 s limit";
    } catch (const EConexaoPerdida& e) {
        FAIL() << "the server answered, the session is not lost: " << e.what();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("statement timeout")) << e.what();
    }
    c.ExecSQL("select 1");
    // Without a limit the same statement runs to its end.
    TDBConnection semLimite;
    testsupport::ConfigurePg(semLimite, PgName());
    semLimite.StatementTimeoutSeconds = 0;
    semLimite.Connect();
    TDBQuery longa(&semLimite);
    longa.SetSQL("select pg_sleep(3.5)");
    EXPECT_NO_THROW(longa.Open());
}

TEST(ServidorCongelado, TheLocalConnectionEndsItsCallsWithinTheLimit)
{
    testsupport::PrivatePostgres servidor;
    const QString banco = servidor.CreateDatabase("orvalis");
    auto conecta = [&] {
        auto c = std::make_unique<TDBConnection>();
        c->ProviderName = "postgreSQL";
        c->Server = "127.0.0.1";
        c->Port = servidor.Port();
        c->Username = servidor.User();
        c->Password = servidor.Password();
        c->Database = banco;
        c->StatementTimeoutSeconds = 1;  // the client waits 1 + 2 s
        c->ConnectTimeoutSeconds = 2;
        c->Connect();
        return c;
    };
    // Each way a call reaches the server, on a session opened before the stop.
    const struct {
        const char* Nome;
        std::function<void(TDBConnection&, TDBQuery& preparada)> Chamada;
    } caminhos[] = {
        {"query", [](TDBConnection&, TDBQuery& preparada) { preparada.Refresh(); }},
        {"statement", [](TDBConnection& c, TDBQuery&) { c.ExecSQL("select 1"); }},
        {"transaction", [](TDBConnection& c, TDBQuery&) { c.StartTransaction(); }},
    };
    std::vector<std::unique_ptr<TDBConnection>> conexoes;
    std::vector<std::unique_ptr<TDBQuery>> consultas;
    for (size_t i = 0; i < std::size(caminhos) + 1; ++i) {
        conexoes.push_back(conecta());
        consultas.push_back(std::make_unique<TDBQuery>(conexoes.back().get()));
        consultas.back()->SetSQL("select count(*) from configuracao where codconfiguracao > :c");
        consultas.back()->ParamByName("c") = 0;
        consultas.back()->Open();
    }

    servidor.Freeze();
    for (size_t i = 0; i < std::size(caminhos); ++i) {
        SCOPED_TRACE(caminhos[i].Nome);
        QString mensagem;
        const double segundos =
            PerdidaEm([&] { caminhos[i].Chamada(*conexoes[i], *consultas[i]); }, &mensagem);
        EXPECT_GE(segundos, 2.5);
        EXPECT_LT(segundos, 6.0);
        EXPECT_EQ(mensagem, "O banco de dados não respondeu em 3 s; a conexão foi encerrada");
        // What runs next on it fails at once, and closing it never waits.
        QElapsedTimer t;
        t.start();
        EXPECT_THROW(conexoes[i]->ExecSQL("select 1"), EConexaoPerdida);
        conexoes[i]->Disconnect();
        EXPECT_LT(t.elapsed(), 1000);
    }
    // Closing a session whose statements the server still holds asks the
    // server to let them go: that too ends within the limit.
    QElapsedTimer t;
    t.start();
    EXPECT_NO_THROW(conexoes.back()->Disconnect());
    EXPECT_LT(t.elapsed(), 6000);
    // A new session waits no longer than its connect timeout.
    EXPECT_LT(PerdidaEm([&] { conecta(); }), 6.0);

    servidor.Resume();
    auto nova = conecta();
    TDBQuery q(nova.get());
    q.SetSQL("select count(*) as n from configuracao");
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
}

TEST(ServidorCongelado, ThePlatformConnectionEndsItsCallsWithinItsReadTimeout)
{
    const auto servidor = testsupport::NewPrivateMariaDb();
    servidor->CreateDatabase("plataforma");
    auto conecta = [&] {
        auto c = std::make_unique<TDBConnection>();
        c->ProviderName = "MySQL";
        c->Server = "127.0.0.1";
        c->Port = servidor->Port();
        c->Username = servidor->User();
        c->Password = servidor->Password();
        c->Database = "plataforma";
        c->ReadTimeoutSeconds = 2;
        c->ConnectTimeoutSeconds = 2;
        c->Connect();
        return c;
    };
    auto consulta = conecta();
    auto comando = conecta();
    TDBQuery q(consulta.get());
    q.SetSQL("select count(*) from ws_pedidos where id > :id");
    q.ParamByName("id") = 0;
    q.Open();

    servidor->Freeze();
    // The client library's prepared statement, Qt's own path, a new session.
    const std::pair<const char*, std::function<void()>> chamadas[] = {
        {"prepared statement", [&] { q.Refresh(); }},
        {"statement", [&] { comando->ExecSQL("update ws_pedidos set enviado = enviado"); }},
        {"connect", [&] { conecta(); }},
    };
    for (const auto& [nome, chamada] : chamadas) {
        SCOPED_TRACE(nome);
        const double segundos = PerdidaEm(chamada);
        EXPECT_GE(segundos, 1.5);
        EXPECT_LT(segundos, 5.0);
    }
    servidor->Resume();
    EXPECT_NO_THROW(conecta()->ExecSQL("select 1"));
}

}
