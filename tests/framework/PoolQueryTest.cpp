// The query pool on both real servers: reuse per thread and connection, the
// per-thread limit, the purge of ended threads, giving queries back; and the
// counter of live data-access objects.
#include "QueryBothServers.h"
#include "vtDAO.h"
#include "vtPoolQuery.h"

#include <gtest/gtest.h>
#include <thread>

using namespace vt;
using plat::TDBConnection;
using plat::TDBQuery;

namespace {

class PoolQuery : public fwtest::BothServers {
protected:
    void SetUp() override
    {
        BothServers::SetUp();
        Configure(conn);
        conn.Connect();
        // Every case starts with no entries of this thread, so the limit counts only
        // what the case itself rents.
        ASSERT_TRUE(DaThread(TvtPoolQuery::ThreadAtual()).isEmpty());
    }
    void TearDown() override
    {
        TvtPoolQuery::LimparConexao(&conn);
        EXPECT_TRUE(De(conn).isEmpty());
    }
    static QList<TvtPoolQuery::TInfoEntrada> De(const TDBConnection& c)
    {
        QList<TvtPoolQuery::TInfoEntrada> result;
        for (const auto& e : TvtPoolQuery::Entradas())
            if (e.Conexao == c.Id())
                result.append(e);
        return result;
    }
    static QList<TvtPoolQuery::TInfoEntrada> DaThread(uint64_t thread)
    {
        QList<TvtPoolQuery::TInfoEntrada> result;
        for (const auto& e : TvtPoolQuery::Entradas())
            if (e.Thread == thread)
                result.append(e);
        return result;
    }
    static QStringList Textos(const QList<TvtPoolQuery::TInfoEntrada>& entradas)
    {
        QStringList textos;
        for (const auto& e : entradas)
            textos << e.SQL;
        return textos;
    }
    static int Valor(TDBQuery& q, int n)
    {
        q.ParamByName("n") = n;
        q.Open();
        return q.FieldByName("v").AsInteger();
    }

    TDBConnection conn;
};

const QString kSql = QStringLiteral("select :n + 1 as v");

TEST_P(PoolQuery, SameThreadAndConnectionReuseTheEarliestIdleEntry)
{
    TDBQuery* a = TvtPoolQuery::Alugar(&conn, kSql, false);
    TDBQuery* b = TvtPoolQuery::Alugar(&conn, kSql, false);
    ASSERT_NE(a, b);  // both rented at once: two entries
    EXPECT_EQ(Valor(*a, 1), 2);
    EXPECT_EQ(Valor(*b, 2), 3);
    auto entradas = De(conn);
    ASSERT_EQ(entradas.size(), 2);
    EXPECT_TRUE(entradas[0].EmUso && entradas[1].EmUso);
    EXPECT_EQ(entradas[0].Thread, TvtPoolQuery::ThreadAtual());

    TvtPoolQuery::Devolver(b);
    TvtPoolQuery::Devolver(a);
    // Given back closed and with its values cleared, so nothing leaks into the next rent.
    EXPECT_FALSE(a->Active());
    EXPECT_TRUE(a->ParamByName("n").IsNull());

    TDBQuery* c = TvtPoolQuery::Alugar(&conn, kSql, false);
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->SQL(), kSql);
    EXPECT_EQ(Valor(*c, 41), 42);
    TvtPoolQuery::Devolver(c);
    EXPECT_EQ(De(conn).size(), 2);
}

TEST_P(PoolQuery, KeysTellConnectionsAndLetterCaseApart)
{
    TDBConnection outra;
    Configure(outra);
    outra.Connect();
    {
        TvtPoolQuery::TAluguel a(&conn, kSql, false);
        EXPECT_EQ(Valor(*a, 1), 2);
    }
    {
        TvtPoolQuery::TAluguel upper(&conn, kSql.toUpper(), false);
        TvtPoolQuery::TAluguel b(&outra, kSql, false);
        EXPECT_EQ(Valor(*upper, 2), 3);
        EXPECT_EQ(Valor(*b, 3), 4);
    }
    EXPECT_EQ(Textos(De(conn)), QStringList({kSql, kSql.toUpper()}));
    EXPECT_EQ(Textos(De(outra)), QStringList({kSql}));
    TvtPoolQuery::LimparConexao(&outra);
    EXPECT_TRUE(De(outra).isEmpty());
    EXPECT_EQ(De(conn).size(), 2);
}

TEST_P(PoolQuery, AReturnedQueryStaysPreparedOnTheServer)
{
    const QString sql = QStringLiteral("select :n * 2 as v /* marcador-do-pool */");
    // MariaDB counts the statements its session prepared; the counting query is
    // prepared once, before its first reading.
    TDBQuery preparadas(&conn);
    preparadas.SetSQL("show session status like 'Com_stmt_prepare'");
    auto contaMy = [&] {
        preparadas.Open();
        return preparadas.FieldByName("Value").AsInteger();
    };
    const int antes = Pg() ? 0 : contaMy();

    for (int i = 0; i < 3; ++i) {
        TvtPoolQuery::TAluguel q(&conn, sql, false);
        EXPECT_EQ(Valor(*q, i), 2 * i);
    }

    if (Pg()) {
        TDBQuery contagem(&conn);
        // The marker is spelt in two pieces so this statement does not count itself.
        contagem.SetSQL("select count(*) as n from pg_prepared_statements "
                        "where position('marcador-' || 'do-pool' in statement) > 0");
        contagem.Open();
        EXPECT_EQ(contagem.FieldByName("n").AsInteger(), 1);
    } else {
        EXPECT_EQ(contaMy() - antes, 1);
    }
}

TEST_P(PoolQuery, AnotherThreadGetsItsOwnEntriesWhichGoWhenItEnds)
{
    { TvtPoolQuery::TAluguel q(&conn, kSql, false); EXPECT_EQ(Valor(*q, 1), 2); }
    const TDBQuery* daPrincipal = De(conn).at(0).Query;

    uint64_t threadOutra = 0;
    const TDBQuery* naMesmaConexao = nullptr;
    int resultado = 0;
    QString erro;
    std::thread outra([&] {
        try {
            threadOutra = TvtPoolQuery::ThreadAtual();
            // The main thread's idle query has the same text and connection but is
            // never handed to this thread.
            {
                TvtPoolQuery::TAluguel q(&conn, kSql, false);
                naMesmaConexao = q.get();
            }
            // A thread works on a connection of its own.
            TDBConnection propria;
            Configure(propria);
            propria.Connect();
            TvtPoolQuery::TAluguel q(&propria, kSql, false);
            resultado = Valor(*q, 9);
        } catch (const std::exception& e) {
            erro = plat::ErrorMessage(e);
        }
    });
    outra.join();
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(resultado, 10);
    EXPECT_NE(threadOutra, TvtPoolQuery::ThreadAtual());
    EXPECT_NE(naMesmaConexao, daPrincipal);
    EXPECT_EQ(DaThread(threadOutra).size(), 2);  // idle, its thread gone

    // The next new entry of any thread sweeps them; the main thread's stay.
    { TvtPoolQuery::TAluguel q(&conn, QStringLiteral("select 2 as v"), false); }
    EXPECT_TRUE(DaThread(threadOutra).isEmpty());
    EXPECT_EQ(Textos(De(conn)), QStringList({kSql, QStringLiteral("select 2 as v")}));
    EXPECT_EQ(De(conn).at(0).Query, daPrincipal);
}

TEST_P(PoolQuery, AnEndedThreadsRentedQueryStaysWithItsRenter)
{
    TDBQuery* levada = nullptr;
    std::thread outra([&] { levada = TvtPoolQuery::Alugar(&conn, kSql, false); });
    outra.join();
    { TvtPoolQuery::TAluguel q(&conn, QStringLiteral("select 3 as v"), false); }
    auto entradas = De(conn);
    ASSERT_EQ(entradas.size(), 2);
    EXPECT_EQ(entradas[0].Query, levada);
    EXPECT_TRUE(entradas[0].EmUso);
    TvtPoolQuery::Devolver(levada);
}

QString Distinta(int i)
{
    return QStringLiteral("select %1 as v").arg(i);
}

TEST_P(PoolQuery, TheLimitDropsTheLeastRecentlyRentedIdleEntryOfTheThread)
{
    for (int i = 0; i < TvtPoolQuery::FLimite; ++i) {
        TvtPoolQuery::TAluguel q(&conn, Distinta(i), false);
        q->Open();
        EXPECT_EQ(q->FieldByName("v").AsInteger(), i);
    }
    { TvtPoolQuery::TAluguel q(&conn, Distinta(0), false); }  // now the most recent
    EXPECT_EQ(De(conn).size(), TvtPoolQuery::FLimite);

    { TvtPoolQuery::TAluguel q(&conn, Distinta(TvtPoolQuery::FLimite), false); }
    const QStringList textos = Textos(De(conn));
    EXPECT_EQ(textos.size(), TvtPoolQuery::FLimite);
    EXPECT_TRUE(textos.contains(Distinta(0)));
    EXPECT_FALSE(textos.contains(Distinta(1)));
    EXPECT_TRUE(textos.contains(Distinta(2)));
    EXPECT_TRUE(textos.contains(Distinta(TvtPoolQuery::FLimite)));
}

TEST_P(PoolQuery, RentedEntriesAreNeverDroppedByTheLimit)
{
    std::vector<TDBQuery*> alugadas;
    for (int i = 0; i <= TvtPoolQuery::FLimite; ++i)
        alugadas.push_back(TvtPoolQuery::Alugar(&conn, Distinta(i), false));
    EXPECT_EQ(De(conn).size(), TvtPoolQuery::FLimite + 1);
    for (TDBQuery* q : alugadas) {
        q->Open();
        TvtPoolQuery::Devolver(q);
    }
    EXPECT_EQ(De(conn).size(), TvtPoolQuery::FLimite + 1);  // giving back drops nothing

    // The next new entry brings the thread back to the limit, oldest first.
    { TvtPoolQuery::TAluguel q(&conn, Distinta(1000), false); }
    const QStringList textos = Textos(De(conn));
    EXPECT_EQ(textos.size(), TvtPoolQuery::FLimite);
    EXPECT_FALSE(textos.contains(Distinta(0)));
    EXPECT_FALSE(textos.contains(Distinta(1)));
    EXPECT_TRUE(textos.contains(Distinta(2)));
}

TEST_P(PoolQuery, GivingBackAndForgettingAConnection)
{
    TvtPoolQuery::Devolver(nullptr);

    // Outside the pool: not listed, freed when given back.
    TDBQuery* efemera = TvtPoolQuery::Alugar(&conn, kSql, true);
    EXPECT_EQ(Valor(*efemera, 4), 5);
    EXPECT_TRUE(De(conn).isEmpty());
    TvtPoolQuery::Devolver(efemera);

    // Forgetting a connection leaves a rented query with its renter, still usable,
    // and frees the idle ones.
    { TvtPoolQuery::TAluguel q(&conn, Distinta(1), false); }
    TDBQuery* alugada = TvtPoolQuery::Alugar(&conn, kSql, false);
    TDBConnection outra;
    Configure(outra);
    outra.Connect();
    { TvtPoolQuery::TAluguel q(&outra, kSql, false); }
    TvtPoolQuery::LimparConexao(&conn);
    EXPECT_TRUE(De(conn).isEmpty());
    EXPECT_EQ(De(outra).size(), 1);
    EXPECT_EQ(Valor(*alugada, 6), 7);
    TvtPoolQuery::Devolver(alugada);
    EXPECT_TRUE(De(conn).isEmpty());

    // A connection without entries changes nothing.
    TvtPoolQuery::LimparConexao(&conn);
    EXPECT_EQ(De(outra).size(), 1);
    TvtPoolQuery::LimparConexao(&outra);
}

TEST_P(PoolQuery, AFailedStatementIsGivenBackAndReused)
{
    const QString sql = QStringLiteral("select v from tabela_que_nao_existe where v = :n");
    TDBQuery* q = TvtPoolQuery::Alugar(&conn, sql, false);
    q->ParamByName("n") = 1;
    EXPECT_THROW(q->Open(), plat::EDatabaseError);
    TvtPoolQuery::Devolver(q);
    ASSERT_EQ(De(conn).size(), 1);
    EXPECT_FALSE(De(conn).at(0).EmUso);
    // The connection is still good for the next statement.
    TvtPoolQuery::TAluguel outra(&conn, kSql, false);
    EXPECT_EQ(Valor(*outra, 1), 2);
}

FW_BOTH_SERVERS(PoolQuery);

TEST(ContadorDAO, BirthsAndDeathsOnSeveralThreadsBalance)
{
    const int32_t antes = TvtContadorDAO::Vivos();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 20000; ++i) {
                TvtContadorDAO::Nasceu();
                TvtContadorDAO::Morreu();
            }
            for (int i = 0; i < 5; ++i)
                TvtContadorDAO::Nasceu();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(TvtContadorDAO::Vivos(), antes + 20);
    for (int i = 0; i < 20; ++i)
        TvtContadorDAO::Morreu();
    EXPECT_EQ(TvtContadorDAO::Vivos(), antes);
}

} // namespace
