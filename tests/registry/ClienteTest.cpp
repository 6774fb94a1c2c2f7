// The customer record and the final consumer on the suite's local database. The
// sequence behind cliente.codcliente stands at 100 in every case, so a new final
// consumer gets code 101.
#include "ConexaoLocalSuite.h"
#include "Controller.Cliente.h"
#include "SqlTrace.h"
#include "vtBancoUnificado.h"
#include "vtConexaoLocal.h"
#include "vtDAO.h"
#include "vtException.h"

#include <QScopeGuard>
#include <QThread>
#include <thread>

namespace {

// Runs the lookup that finds or creates the final consumer, and the customer record's joined read,
// against real PostgreSQL tables. Before each test the fixture empties the tables and stores one
// issuer in city 7, the city an inserted final consumer must carry. The tests then change the
// customers, the issuer, the unified-database flag or the session, call the lookup and compare
// both the returned code and the rows left behind. The concurrency test adds a trigger and an
// advisory lock to hold one copy inside its insert while another asks.
class Cliente : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("delete from cliente; delete from emitente; delete from cidade; delete from rota");
        Local("insert into cidade (codcidade, nomecidade, uf) values (7, 'Recife', 'PE'), (8, 'Olinda', 'PE')");
        Local("insert into emitente (codemitente, codcidade) values (1, 7)");
        // The two-argument setval marks 100 as already used, so the next value drawn is 101.
        // Deleting the rows does not move a sequence back.
        Local("select setval(pg_get_serial_sequence('cliente', 'codcliente'), 100)");
    }

    // Every customer row as "code name city", by code.
    QString Linhas()
    {
        // The outer coalesce turns the null that string_agg gives for an empty table into an empty
        // text. The inner one shows a null city as "-", since a null in the concatenation would
        // drop that customer from the list and hide it from the comparison.
        return Valor("select coalesce(string_agg(codcliente || ' ' || razaosocialnome || ' ' || "
                     "coalesce(codcidade::text, '-'), '; ' order by codcliente), '') from cliente")
            .toString();
    }
};

TEST_F(Cliente, AbsentFinalConsumerIsInsertedOnceWithTheIssuersCity)
{
    EXPECT_EQ(TController_Cliente::GetConsumidorFinal(), 101);
    EXPECT_EQ(Linhas(), "101 Consumidor Final 7");
    EXPECT_EQ(Valor("select (codvendedor is null) || '/' || (created_at is null) || '/' || (entrega_xnome is null) "
                    "|| '/' || inativo from cliente"),
              "true/true/true/false");
    // The second call must find the row the first one stored. Another insert would return 102 and
    // add a row.
    EXPECT_EQ(TController_Cliente::GetConsumidorFinal(), 101);
    EXPECT_EQ(Linhas(), "101 Consumidor Final 7");
}

// The unified database has no final consumer of its own: 0, and not a
// statement sent.
TEST_F(Cliente, OnTheUnifiedDatabaseTheFinalConsumerIsZeroWithoutAQuery)
{
    // The flag outlives the test body, so a destructor puts it back even if an exception leaves
    // early.
    struct Volta {
        ~Volta() { vt::DefineBancoUnificado(false); }
    } volta;
    vt::DefineBancoUnificado(true);
    {
        vt::SqlTrace::Recorder rec(false);
        EXPECT_EQ(TController_Cliente::GetConsumidorFinal(), 0);
        EXPECT_TRUE(rec.Statements().isEmpty()) << rec.Statements().join('\n').toStdString();
    }
    EXPECT_EQ(Linhas(), "");
    // With the flag off again the same call inserts as usual, so the earlier 0 was not remembered.
    vt::DefineBancoUnificado(false);
    EXPECT_EQ(TController_Cliente::GetConsumidorFinal(), 101);
}

// A row counts only when its name matches exactly, case and blanks included, and its code is above
// zero. Its city does not matter: a missing or null one still returns code 5. Otherwise a new row
// joins the old ones, untouched, under code 101.
TEST_F(Cliente, RowsAlreadyThereDecideWhetherOneIsInserted)
{
    struct Caso {
        const char* nome;
        const char* linhas; // values of (codcliente, razaosocialnome, codcidade)
        int32_t codigo;
        const char* depois;
    } casos[] = {
        {"the final consumer", "(5, 'Consumidor Final', 8)", 5, "5 Consumidor Final 8"},
        {"its city row missing", "(5, 'Consumidor Final', 99)", 5, "5 Consumidor Final 99"},
        {"no city", "(5, 'Consumidor Final', null)", 5, "5 Consumidor Final -"},
        {"another letter case", "(5, 'consumidor final', 8)", 101, "5 consumidor final 8; 101 Consumidor Final 7"},
        {"a trailing blank", "(5, 'Consumidor Final ', 8)", 101, "5 Consumidor Final  8; 101 Consumidor Final 7"},
        {"code 0", "(0, 'Consumidor Final', 8)", 101, "0 Consumidor Final 8; 101 Consumidor Final 7"},
        {"a negative code", "(-3, 'Consumidor Final', 8)", 101, "-3 Consumidor Final 8; 101 Consumidor Final 7"},
        {"code 0 beside a good one", "(0, 'Consumidor Final', 8), (5, 'Consumidor Final', 8)", 5,
         "0 Consumidor Final 8; 5 Consumidor Final 8"},
    };
    for (const Caso& c : casos) {
        // Each case starts over, sequence included, because an earlier case may already have drawn
        // 101.
        Local("delete from cliente");
        Local("select setval(pg_get_serial_sequence('cliente', 'codcliente'), 100)");
        Local(QString("insert into cliente (codcliente, razaosocialnome, codcidade) values %1").arg(c.linhas));
        EXPECT_EQ(TController_Cliente::GetConsumidorFinal(), c.codigo) << c.nome;
        EXPECT_EQ(Linhas(), QString(c.depois)) << c.nome;
    }
}

TEST_F(Cliente, WithoutAReadableIssuerNothingIsInserted)
{
    // An empty emitente, then an issuer whose city row is missing.
    for (const char* preparo : {"delete from emitente", "insert into emitente (codemitente, codcidade) values (2, 99)"}) {
        // The steps build on each other: the second adds its issuer to the table the first one
        // emptied, so issuer 2 with the absent city 99 is the only one there.
        Local(preparo);
        try {
            TController_Cliente::GetConsumidorFinal();
            ADD_FAILURE() << "no exception after " << preparo;
        } catch (const vt::Exception& e) {
            EXPECT_EQ(e.message(), "Erro ao Obter Consumidor Final - Argument out of range") << preparo;
        }
        EXPECT_EQ(Linhas(), "") << preparo;
    }
}

// Two copies ask for the final consumer at once, none stored yet. The first
// is stopped as it inserts it (after its look) until the second has looked
// too or is seen waiting: the second waits for the first's commit and finds
// its row. One final consumer, whether each asks in a transaction of its own
// or inside its caller's.
TEST_F(Cliente, TwoCopiesAskingAtOnceInsertOneFinalConsumer)
{
    constexpr int kPausa = 424244;
    // Counts the sessions of this database that are queued for an advisory lock and do not hold it
    // yet.
    const auto esperando = [this] {
        return Valor("select count(*) from pg_locks l join pg_database d on d.oid = l.database where l.locktype = "
                     "'advisory' and not l.granted and d.datname = current_database()")
            .toInt();
    };
    // Until `n` sessions wait for an advisory lock, read every 20 ms (at most 20 s).
    const auto aguardar = [&](int n) {
        for (int k = 0; k < 1000; ++k, QThread::msleep(20))
            if (esperando() >= n)
                return true;
        return false;
    };
    Local("set client_min_messages = warning");
    // The function takes the lock and releases it at once, so it works as a gate: an insert passes
    // straight through unless another session holds the key, and then stops until that session
    // lets go.
    Local(QStringLiteral("create or replace function teste_pausa() returns trigger language plpgsql as $$ begin "
                         "perform pg_advisory_lock(%1); perform pg_advisory_unlock(%1); return new; end $$")
              .arg(kPausa));
    // The trigger is stored in the database and would go on firing for later inserts, so it is
    // dropped however the test ends.
    const auto semGatilho = qScopeGuard([this] { Local("drop trigger if exists teste_pausa on cliente"); });
    for (const bool transacaoDoChamador : {false, true}) {
        SCOPED_TRACE(transacaoDoChamador ? "inside the caller's transaction" : "in a transaction of its own");
        Local("drop trigger if exists teste_pausa on cliente");
        Local("delete from cliente");
        Local("select setval(pg_get_serial_sequence('cliente', 'codcliente'), 100)");
        Local("create trigger teste_pausa before insert on cliente for each row execute function teste_pausa()");
        int32_t codigos[2] = {0, 0};
        QString erros[2];
        // Each copy needs a session of its own, since a session never blocks on an advisory lock
        // it already holds. Exceptions are kept as text for the main thread to check, because one
        // escaping a thread would end the process.
        const auto copia = [&](int k) {
            return std::thread([&, k] {
                try {
                    plat::TDBConnection conexao;
                    testsupport::ConfigurePg(conexao, PgName());
                    conexao.Connect();
                    // Declared after the connection it refers to, so it is destroyed before it.
                    const vt::TConexaoLocal::TRegistro registro(conexao);
                    if (transacaoDoChamador)
                        conexao.StartTransaction();
                    codigos[k] = TController_Cliente::GetConsumidorFinal();
                    if (transacaoDoChamador)
                        conexao.Commit();
                } catch (const std::exception& e) {
                    erros[k] = plat::ErrorMessage(e);
                }
            });
        };
        std::thread copias[2];
        {
            Local(QStringLiteral("select pg_advisory_lock(%1)").arg(kPausa));
            // The gate opens at the end of this block, before the joins below. Joining while the
            // lock was still held would wait forever for a copy stopped in the trigger.
            const auto soltar =
                qScopeGuard([&] { Local(QStringLiteral("select pg_advisory_unlock(%1)").arg(kPausa)); });
            copias[0] = copia(0);
            const bool primeiraParada = aguardar(1);
            if (primeiraParada)
                copias[1] = copia(1);
            EXPECT_TRUE(primeiraParada) << "the first copy never reached its insert";
            // Two waiters means the first is still at the gate and the second is queued as well.
            EXPECT_TRUE(primeiraParada && aguardar(2)) << "the second copy never waited";
        }
        // The second thread may never have been started, and joining an empty std::thread throws.
        for (std::thread& t : copias)
            if (t.joinable())
                t.join();
        EXPECT_EQ(erros[0], "");
        EXPECT_EQ(erros[1], "");
        EXPECT_EQ(codigos[0], 101);
        // A second insert would have given 102 here.
        EXPECT_EQ(codigos[1], 101);
        EXPECT_EQ(Linhas(), "101 Consumidor Final 7");
    }
}

TEST_F(Cliente, TheInsertGoesWithTheCallersTransaction)
{
    Conn.StartTransaction();
    EXPECT_EQ(TController_Cliente::GetConsumidorFinal(), 101);
    Conn.Rollback();
    // The rollback removes the row, so the lookup neither committed the caller's transaction nor
    // wrote through another session.
    EXPECT_EQ(Linhas(), "");
}

TEST_F(Cliente, RecordReadsTheCityAndRouteAndHidesACustomerWithoutCity)
{
    Local("insert into rota (codrota, nomerota) values (3, 'Norte')");
    Local("insert into cliente (codcliente, razaosocialnome, codcidade, codrota) "
          "values (1, 'Ana', 7, 3), (2, 'Bia', 8, null), (3, 'Caio', 99, 3)");
    auto dao = vt::TvtDAO<TCliente>::New(&vt::TConexaoLocal::Atual(), true);
    // Caio is left out because city 99 has no row, while Bia, who has no route, stays with an
    // empty route name.
    const auto lidos = dao->Order("codcliente").Find(0).Itens();
    ASSERT_EQ(lidos.Count(), 2);
    EXPECT_EQ(lidos[0].Nomecidade, "Recife");
    EXPECT_EQ(lidos[0].Uf, "PE");
    EXPECT_EQ(lidos[0].NomeRota, "Norte");
    EXPECT_EQ(lidos[1].Razaosocialnome, "Bia");
    EXPECT_EQ(lidos[1].NomeRota, "");
}

TEST_F(Cliente, ALostConnectionReachesTheCallerAsALostConnection)
{
    plat::TDBConnection outra;
    testsupport::ConfigurePg(outra, PgName());
    outra.Connect();
    // The process id is read while the session is still alive, for the other connection to end it.
    const QString pid = Valor("select pg_backend_pid()").toString();
    plat::TDBQuery q(&outra);
    q.SetSQL("select pg_terminate_backend(" + pid + ")");
    q.Open();
    q.SetSQL("select count(*) from pg_stat_activity where pid = " + pid);
    // pg_terminate_backend only signals the process, so the loop waits until it has left
    // pg_stat_activity, for about 5 s at most (100 rounds of 50 ms).
    for (int i = 0; i < 100; ++i, QThread::msleep(50)) {
        q.Open();
        if (q.Fields()[0]->AsInteger() == 0)
            break;
    }
    try {
        TController_Cliente::GetConsumidorFinal();
        ADD_FAILURE() << "no exception on an ended session";
    } catch (const plat::EConexaoPerdida& e) {
        // The message gains the lookup's usual prefix, but the exception keeps its type, so a
        // caller can still tell a lost connection from other failures.
        EXPECT_TRUE(e.message().startsWith("Erro ao Obter Consumidor Final - ")) << e.message().toStdString();
    }
}

} // namespace
