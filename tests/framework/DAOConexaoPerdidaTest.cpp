// The data-access object over a session the server ended: the caller gets a lost
// connection, which it answers by reconnecting, not by skipping the work.
#include "DAOServers.h"
#include "vtPoolQuery.h"

#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace vt;
using daotest::Opcao;
using rttitest::Escalar;

namespace {

class DAOConexaoPerdida : public daotest::DAONosDoisServidores {
protected:
    void TearDown() override
    {
        TvtPoolQuery::LimparConexao(&vitima);
        DAONosDoisServidores::TearDown();
    }
    // Ends the victim's session from the fixture's own, and waits until it is gone.
    void EncerraVitima()
    {
        const int64_t id = Escalar(vitima, Pg() ? "select pg_backend_pid()" : "select connection_id()");
        rttitest::Executa(conn, Pg() ? QStringLiteral("select pg_terminate_backend(%1)").arg(id)
                                     : QStringLiteral("kill %1").arg(id));
        const QString ainda = Pg() ? QStringLiteral("select count(*) from pg_stat_activity where pid = %1")
                                   : QStringLiteral("select count(*) from information_schema.processlist where id = %1");
        for (int i = 0; i < 100 && Escalar(conn, ainda.arg(id)) > 0; ++i)
            QThread::msleep(50);
        ASSERT_EQ(Escalar(conn, ainda.arg(id)), 0) << "session " << id << " still there";
    }

    plat::TDBConnection vitima;
};

TEST_P(DAOConexaoPerdida, AReadOnAnEndedSessionIsALostConnection)
{
    Semeia(3);
    Configure(vitima);
    vitima.Connect();
    auto dao = TvtDAO<TOpcoesItens>::New(&vitima, false);
    ASSERT_EQ(dao->Find(0).Itens().Count(), 3);  // its statement is prepared on the session
    EncerraVitima();
    const std::pair<const char*, std::function<void()>> leituras[] = {
        {"Find", [&] { dao->Find(0); }},
        {"FindOffset", [&] { dao->FindOffset(10, 0); }},
    };
    for (const auto& [nome, le] : leituras) {
        try {
            le();
            ADD_FAILURE() << nome << " read on an ended session";
        } catch (const plat::EConexaoPerdida& e) {
            EXPECT_FALSE(e.message().trimmed().isEmpty()) << nome;
        } catch (const std::exception& e) {
            ADD_FAILURE() << nome << " not a lost connection: " << e.what();
        }
    }
    vitima.Disconnect();
    vitima.Connect();
    EXPECT_EQ(dao->Find(0).Itens().Count(), 3);
}

FW_BOTH_SERVERS(DAOConexaoPerdida);

} // namespace
