// Units of work on both real servers: alone a unit is its own transaction; inside
// a caller's transaction it is a savepoint, so its failure undoes only its own
// statements and the caller's work goes on.
#include "DBComponents.h"
#include "LogErros.h"
#include "PastaPrograma.h"
#include "TestDatabases.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>
#include <mutex>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace plat;
using testsupport::DatabaseSuite;

namespace unit_of_work_test {
namespace {

enum class Side { Pg, My };

class UnitOfWork : public DatabaseSuite, public ::testing::WithParamInterface<Side> {
protected:
    void SetUp() override
    {
        Configure(conn);
        conn.Connect();
        conn.ExecSQL("drop table if exists t_uow");
        conn.ExecSQL(Pg() ? "create table t_uow (id integer primary key)"
                          : "create table t_uow (id integer primary key) engine=InnoDB");
    }
    bool Pg() const { return GetParam() == Side::Pg; }
    void Configure(TDBConnection& c) const
    {
        if (Pg())
            testsupport::ConfigurePg(c, PgName());
        else
            testsupport::ConfigureMy(c, MyName());
    }

    void Insert(int id) { conn.ExecSQL(QString("insert into t_uow (id) values (%1)").arg(id)); }
    // The committed rows, seen from a second session.
    QList<int> Committed()
    {
        TDBConnection outra;
        Configure(outra);
        outra.Connect();
        TDBQuery q(&outra);
        q.SetSQL("select id from t_uow order by id");
        q.Open();
        QList<int> ids;
        for (q.First(); !q.Eof(); q.Next())
            ids << q.Fields()[0]->AsInteger();
        return ids;
    }

    TDBConnection conn;
};

// The two ways work fails inside a unit: the server refuses a statement (on
// PostgreSQL that aborts the whole transaction), or the program throws.
struct Falha {
    const char* nome;
    std::function<void(TDBConnection&)> falhar;
};

const Falha kFalhas[] = {
    {"server refuses", [](TDBConnection& c) { c.ExecSQL("insert into t_uow (id) values (1)"); }},
    {"program throws", [](TDBConnection&) { throw std::runtime_error("falha do programa"); }},
};

TEST_P(UnitOfWork, AloneItCommitsOrRollsBackItsOwnTransaction)
{
    {
        TDBUnitOfWork unidade(conn);
        EXPECT_FALSE(unidade.Nested());
        EXPECT_TRUE(conn.InTransaction());
        EXPECT_EQ(conn.UnitDepth(), 1);
        Insert(1);
        unidade.Commit();
    }
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(conn.UnitDepth(), 0);
    EXPECT_EQ(Committed(), QList<int>{1});

    for (const Falha& f : kFalhas) {
        try {
            TDBUnitOfWork unidade(conn);
            Insert(2);
            f.falhar(conn);
            unidade.Commit();
            ADD_FAILURE() << f.nome << ": no exception";
        } catch (const std::exception&) {
        }
        EXPECT_FALSE(conn.InTransaction()) << f.nome;
        EXPECT_EQ(conn.UnitDepth(), 0) << f.nome;
        EXPECT_EQ(Committed(), QList<int>{1}) << f.nome;
    }
    // The connection serves on after a failed unit.
    Insert(3);
    EXPECT_EQ(Committed(), (QList<int>{1, 3}));
}

TEST_P(UnitOfWork, NestedAFailureGoesBackToItsSavepointAndTheCallersWorkSurvives)
{
    for (const Falha& f : kFalhas) {
        conn.ExecSQL("delete from t_uow");
        Insert(1);
        TDBTransaction chamador(conn);
        Insert(10);
        try {
            TDBUnitOfWork unidade(conn);
            EXPECT_TRUE(unidade.Nested());
            Insert(11);
            f.falhar(conn);
            unidade.Commit();
            ADD_FAILURE() << f.nome << ": no exception";
        } catch (const std::exception&) {
        }
        // The caller's transaction is open and usable, without the unit's row.
        EXPECT_TRUE(conn.InTransaction()) << f.nome;
        EXPECT_EQ(conn.UnitDepth(), 0) << f.nome;
        Insert(12);
        try {
            chamador.Commit();
        } catch (const EDatabaseError& e) {
            FAIL() << f.nome << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(Committed(), (QList<int>{1, 10, 12})) << f.nome;
    }
}

TEST_P(UnitOfWork, NestedACommitIsFinalOnlyWithTheCallersCommit)
{
    {
        TDBTransaction chamador(conn);
        {
            TDBUnitOfWork unidade(conn);
            Insert(1);
            unidade.Commit();
        }
        EXPECT_TRUE(conn.InTransaction());
        EXPECT_EQ(Committed(), QList<int>{});
        chamador.Rollback();
    }
    EXPECT_EQ(Committed(), QList<int>{});
}

TEST_P(UnitOfWork, ThreeLevelsCountTheirDepthAndUndoOnlyTheFailedOne)
{
    TDBUnitOfWork externa(conn);
    Insert(1);
    {
        TDBUnitOfWork meio(conn);
        EXPECT_EQ(conn.UnitDepth(), 2);
        Insert(2);
        try {
            TDBUnitOfWork interna(conn);
            EXPECT_EQ(conn.UnitDepth(), 3);
            Insert(3);
            Insert(1);  // refused: duplicate key
            interna.Commit();
            ADD_FAILURE() << "no exception";
        } catch (const EDatabaseError&) {
        }
        EXPECT_EQ(conn.UnitDepth(), 2);
        Insert(4);
        meio.Commit();
    }
    EXPECT_EQ(conn.UnitDepth(), 1);
    externa.Commit();
    EXPECT_EQ(conn.UnitDepth(), 0);
    EXPECT_EQ(Committed(), (QList<int>{1, 2, 4}));
}

TEST_P(UnitOfWork, ACommitAfterAReconnectionReportsTheLostWork)
{
    TDBUnitOfWork unidade(conn);
    Insert(1);
    conn.Disconnect();
    conn.Connect();
    EXPECT_EQ(conn.UnitDepth(), 0);
    EXPECT_THROW(unidade.Commit(), EConexaoPerdida);
    EXPECT_EQ(Committed(), QList<int>{});
    // The new session takes units as usual.
    TDBUnitOfWork outra(conn);
    EXPECT_FALSE(outra.Nested());
    Insert(2);
    outra.Commit();
    EXPECT_EQ(Committed(), QList<int>{2});
}

// What must follow a commit (telling a peer) runs once the outermost commit has
// kept the work, in order, and never when the work is undone at any level.
TEST_P(UnitOfWork, ActionsAfterTheCommitRunOnlyOnceTheOutermostCommitKeepsTheWork)
{
    QStringList ouvidas;
    // Each action notes its name and whether row 1 was already kept when it ran.
    auto aviso = [&](const QString& nome) {
        return [&, nome] { ouvidas << nome + (Committed().contains(1) ? "+" : "-"); };
    };
    const struct {
        const char* nome;
        std::function<void()> passos;
        QStringList esperadas;
    } casos[] = {
        {"a unit that is the transaction commits",
         [&] {
             TDBUnitOfWork unidade(conn);
             Insert(1);
             unidade.AposConfirmar(aviso("a"));
             unidade.AposConfirmar(aviso("b"));
             EXPECT_TRUE(ouvidas.isEmpty());
             unidade.Commit();
         },
         {"a+", "b+"}},
        {"a unit that is the transaction is undone",
         [&] {
             TDBUnitOfWork unidade(conn);
             Insert(1);
             unidade.AposConfirmar(aviso("a"));
         },
         {}},
        {"a savepoint released, then the caller commits",
         [&] {
             TDBTransaction chamador(conn);
             {
                 TDBUnitOfWork unidade(conn);
                 Insert(1);
                 unidade.AposConfirmar(aviso("a"));
                 unidade.Commit();
             }
             EXPECT_TRUE(ouvidas.isEmpty()) << "a savepoint's release keeps nothing yet";
             conn.AposConfirmar(aviso("b"));
             chamador.Commit();
         },
         {"a+", "b+"}},
        {"a savepoint released, then the caller undoes",
         [&] {
             TDBTransaction chamador(conn);
             TDBUnitOfWork unidade(conn);
             Insert(1);
             unidade.AposConfirmar(aviso("a"));
             unidade.Commit();
             chamador.Rollback();
         },
         {}},
        {"a savepoint undone, the caller commits",
         [&] {
             TDBTransaction chamador(conn);
             Insert(1);
             {
                 TDBUnitOfWork unidade(conn);
                 unidade.AposConfirmar(aviso("a"));
             }
             conn.AposConfirmar(aviso("b"));
             chamador.Commit();
         },
         {"b+"}},
        {"three levels, the middle one undone after the inner one released",
         [&] {
             TDBUnitOfWork externa(conn);
             Insert(1);
             externa.AposConfirmar(aviso("externa"));
             {
                 TDBUnitOfWork meio(conn);
                 meio.AposConfirmar(aviso("meio"));
                 TDBUnitOfWork interna(conn);
                 interna.AposConfirmar(aviso("interna"));
                 interna.Commit();
             }
             externa.Commit();
         },
         {"externa+"}},
        {"no transaction: at once",
         [&] {
             Insert(1);
             conn.AposConfirmar(aviso("a"));
         },
         {"a+"}},
        {"the commit itself fails: the session was lost",
         [&] {
             TDBUnitOfWork unidade(conn);
             Insert(1);
             unidade.AposConfirmar(aviso("a"));
             conn.Disconnect();
             conn.Connect();
             EXPECT_THROW(unidade.Commit(), EConexaoPerdida);
             TDBUnitOfWork seguinte(conn);  // the new session's commit runs nothing of the old one
             seguinte.Commit();
         },
         {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        conn.ExecSQL("delete from t_uow");
        ouvidas.clear();
        c.passos();
        EXPECT_EQ(ouvidas, c.esperadas);
        EXPECT_FALSE(conn.InTransaction());
    }
}

// The work is kept when an action fails: the failure goes to the error log and
// the actions after it still run.
TEST_P(UnitOfWork, AFailingActionIsLoggedAndTheRestStillRun)
{
    QTemporaryDir pasta;
    SetPastaPrograma(pasta.path());
    struct Volta {
        ~Volta() { SetPastaPrograma(QString()); }
    } volta;
    QStringList ouvidas;
    {
        TDBUnitOfWork unidade(conn);
        Insert(1);
        unidade.AposConfirmar([] { throw std::runtime_error("o par não respondeu"); });
        unidade.AposConfirmar([&] { ouvidas << "seguinte"; });
        EXPECT_NO_THROW(unidade.Commit());
    }
    EXPECT_EQ(Committed(), QList<int>{1});
    EXPECT_EQ(ouvidas, QStringList{"seguinte"});
    QFile log(ArquivoLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(texto.contains("Ação após a confirmação da transação falhou: o par não respondeu"))
        << texto.toStdString();
}

// A prepared statement that fails inside a transaction aborts it: freeing
// that statement on the server then would be refused too, which Qt warns of
// on the terminal ("Unable to free statement: ERROR: current transaction is
// aborted ..."). It is freed once the transaction, or the savepoint it
// failed in, is undone (or an aborted transaction's COMMIT ends it), without
// a warning; the same query runs again afterwards.
std::mutex gAvisosTrava;
QStringList gAvisos;
void GuardarAviso(QtMsgType, const QMessageLogContext&, const QString& texto)
{
    const std::lock_guard<std::mutex> trava(gAvisosTrava);
    gAvisos << texto;
}

TEST_P(UnitOfWork, AStatementThatFailedInsideATransactionIsFreedWithoutAWarning)
{
    Insert(1);
    gAvisos.clear();
    const QtMessageHandler antes = qInstallMessageHandler(GuardarAviso);
    const auto devolver = qScopeGuard([antes] { qInstallMessageHandler(antes); });
    TDBQuery q(&conn);
    q.SetSQL("insert into t_uow (id) values (:id)");
    const struct {
        const char* nome;
        std::function<void(const std::function<void()>&)> fim;  // runs the failure, ends the work
    } casos[] = {
        {"unit undone",
         [&](const std::function<void()>& falhar) {
             TDBUnitOfWork unidade(conn);
             falhar();
         }},
        {"savepoint undone",
         [&](const std::function<void()>& falhar) {
             TDBTransaction chamador(conn);
             {
                 TDBUnitOfWork unidade(conn);
                 falhar();
             }
             Insert(7);
             chamador.Rollback();
         }},
        {"aborted transaction's commit",
         [&](const std::function<void()>& falhar) {
             TDBUnitOfWork unidade(conn);
             falhar();
             try {
                 unidade.Commit();
             } catch (const std::exception&) {
             }
         }},
    };
    int novo = 100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.fim([&] {
            q.ParamByName("id") = 1;  // taken
            EXPECT_THROW(q.ExecSQL(), std::exception);
        });
        EXPECT_FALSE(conn.InTransaction());
        q.ParamByName("id") = ++novo;
        EXPECT_EQ(q.ExecSQL(), 1);
        const std::lock_guard<std::mutex> trava(gAvisosTrava);
        EXPECT_TRUE(gAvisos.filter("Unable to free statement").isEmpty()) << gAvisos.join("\n").toStdString();
    }
    EXPECT_EQ(Committed(), (QList<int>{1, 101, 102, 103}));
}

INSTANTIATE_TEST_SUITE_P(BothServers, UnitOfWork, ::testing::Values(Side::Pg, Side::My),
                         [](const auto& info) { return info.param == Side::Pg ? "Pg" : "My"; });

} // namespace
}  // namespace unit_of_work_test
