// The query pool on both real servers: reuse per thread and connection, the
// per-thread limit, each thread freeing its own entries, giving queries back; and
// the counter of live data-access objects.
#include "QueryBothServers.h"
#include "vtDAO.h"
#include "vtPoolQuery.h"

#include <gtest/gtest.h>
#include <atomic>
#include <future>
#include <optional>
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
    TDBQuery* primeira = nullptr;
    {
        auto a = TvtPoolQuery::Alugar(&conn, kSql, false);
        auto b = TvtPoolQuery::Alugar(&conn, kSql, false);
        ASSERT_NE(a.get(), b.get());  // both rented at once: two entries
        EXPECT_EQ(Valor(*a, 1), 2);
        EXPECT_EQ(Valor(*b, 2), 3);
        auto entradas = De(conn);
        ASSERT_EQ(entradas.size(), 2);
        EXPECT_TRUE(entradas[0].EmUso && entradas[1].EmUso);
        EXPECT_EQ(entradas[0].Thread, TvtPoolQuery::ThreadAtual());
        primeira = a.get();
    }
    // Given back closed and with its values cleared, so nothing leaks into the next rent.
    EXPECT_FALSE(primeira->Active());
    EXPECT_TRUE(primeira->ParamByName("n").IsNull());

    {
        auto c = TvtPoolQuery::Alugar(&conn, kSql, false);
        EXPECT_EQ(c.get(), primeira);
        EXPECT_EQ(c->SQL(), kSql);
        EXPECT_EQ(Valor(*c, 41), 42);
    }
    EXPECT_EQ(De(conn).size(), 2);
}

TEST_P(PoolQuery, KeysTellConnectionsAndLetterCaseApart)
{
    TDBConnection outra;
    Configure(outra);
    outra.Connect();
    {
        auto a = TvtPoolQuery::Alugar(&conn, kSql, false);
        EXPECT_EQ(Valor(*a, 1), 2);
    }
    {
        auto upper = TvtPoolQuery::Alugar(&conn, kSql.toUpper(), false);
        auto b = TvtPoolQuery::Alugar(&outra, kSql, false);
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
        auto q = TvtPoolQuery::Alugar(&conn, sql, false);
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
    { auto q = TvtPoolQuery::Alugar(&conn, kSql, false); EXPECT_EQ(Valor(*q, 1), 2); }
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
                auto q = TvtPoolQuery::Alugar(&conn, kSql, false);
                naMesmaConexao = q.get();
            }
            // A thread works on a connection of its own.
            TDBConnection propria;
            Configure(propria);
            propria.Connect();
            auto q = TvtPoolQuery::Alugar(&propria, kSql, false);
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
    // Its entries went with it, freed by itself; the main thread's stay.
    EXPECT_TRUE(DaThread(threadOutra).isEmpty());
    EXPECT_EQ(Textos(De(conn)), QStringList({kSql}));
    EXPECT_EQ(De(conn).at(0).Query, daPrincipal);
}

TEST_P(PoolQuery, AnEndedThreadsRentedQueryStaysWithItsRenter)
{
    std::optional<TvtPoolQuery::TAluguel> levada;
    uint64_t threadOutra = 0;
    std::thread outra([&] {
        threadOutra = TvtPoolQuery::ThreadAtual();
        levada.emplace(TvtPoolQuery::Alugar(&conn, kSql, false));
    });
    outra.join();
    // The ended thread's list is gone, but the query is still the renter's to use.
    EXPECT_TRUE(DaThread(threadOutra).isEmpty());
    EXPECT_EQ(Valor(**levada, 2), 3);
    levada.reset();
    EXPECT_TRUE(De(conn).isEmpty());
}

QString Distinta(int i)
{
    return QStringLiteral("select %1 as v").arg(i);
}

TEST_P(PoolQuery, ThreadsEndWhileOthersKeepRenting)
{
    struct Trabalho {
        int vezes;  // 0: until told to stop
        std::atomic<bool> parar{false};
        std::atomic<int> feitos{0};
        std::atomic<bool> acabou{false};
        uint64_t thread = 0;
        QString erro;
        std::thread t;
    };
    std::vector<std::unique_ptr<Trabalho>> trabalhos;
    for (int vezes : {0, 0, 30, 30, 30}) {
        auto w = std::make_unique<Trabalho>();
        w->vezes = vezes;
        Trabalho* p = w.get();
        w->t = std::thread([this, p] {
            try {
                p->thread = TvtPoolQuery::ThreadAtual();
                TDBConnection propria;
                Configure(propria);
                propria.Connect();
                for (int i = 0; p->vezes ? i < p->vezes : !p->parar; ++i) {
                    auto q = TvtPoolQuery::Alugar(&propria, Distinta(i % 3), false);
                    q->Open();
                    if (q->FieldByName("v").AsInteger() != i % 3)
                        throw std::runtime_error("resposta trocada");
                    ++p->feitos;
                }
            } catch (const std::exception& e) {
                p->erro = plat::ErrorMessage(e);
            }
            p->acabou = true;
        });
        trabalhos.push_back(std::move(w));
    }
    auto terminou = [](Trabalho& w) {
        w.t.join();
        EXPECT_TRUE(w.erro.isEmpty()) << w.erro.toStdString();
        // Gone the moment its thread ended, with no other thread's help.
        EXPECT_TRUE(DaThread(w.thread).isEmpty());
    };
    for (size_t i = 2; i < trabalhos.size(); ++i)
        terminou(*trabalhos[i]);

    // The two that keep renting still hold their entries, and the main thread rents on.
    for (size_t i = 0; i < 2; ++i)
        while (trabalhos[i]->feitos < 10 && !trabalhos[i]->acabou)
            std::this_thread::yield();
    for (int i = 0; i < 20; ++i) {
        auto q = TvtPoolQuery::Alugar(&conn, Distinta(i % 2), false);
        q->Open();
        EXPECT_EQ(q->FieldByName("v").AsInteger(), i % 2);
    }
    EXPECT_EQ(De(conn).size(), 2);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(DaThread(trabalhos[i]->thread).size(), 3);
        trabalhos[i]->parar = true;
        terminou(*trabalhos[i]);
    }
}

TEST_P(PoolQuery, ForgettingAnotherThreadsConnectionLeavesItsQueriesToThatThread)
{
    std::promise<void> alugou, esquecida, realugou, fim;
    TDBConnection* daOutra = nullptr;
    const TDBQuery* antes = nullptr;
    const TDBQuery* depois = nullptr;
    uint64_t threadOutra = 0;
    QString erro;
    std::thread outra([&] {
        try {
            threadOutra = TvtPoolQuery::ThreadAtual();
            TDBConnection propria;
            Configure(propria);
            propria.Connect();
            daOutra = &propria;
            {
                auto q = TvtPoolQuery::Alugar(&propria, kSql, false);
                antes = q.get();
                Valor(*q, 1);
            }
            alugou.set_value();
            esquecida.get_future().wait();
            {
                auto q = TvtPoolQuery::Alugar(&propria, kSql, false);
                depois = q.get();
                Valor(*q, 2);
            }
            realugou.set_value();
            fim.get_future().wait();
        } catch (const std::exception& e) {
            erro = plat::ErrorMessage(e);
            realugou.set_value();
        }
    });
    alugou.get_future().wait();

    // The main thread forgets the connection: the idle query is only marked, never
    // freed here.
    TvtPoolQuery::LimparConexao(daOutra);
    auto entradas = DaThread(threadOutra);
    ASSERT_EQ(entradas.size(), 1);
    EXPECT_TRUE(entradas[0].Esquecida);
    EXPECT_EQ(entradas[0].Query, antes);

    // Its own thread frees it at its next rent, and is not handed it again.
    esquecida.set_value();
    realugou.get_future().wait();
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    entradas = DaThread(threadOutra);
    ASSERT_EQ(entradas.size(), 1);
    EXPECT_FALSE(entradas[0].Esquecida);
    EXPECT_EQ(entradas[0].Query, depois);
    EXPECT_EQ(Textos(entradas), QStringList({kSql}));
    fim.set_value();
    outra.join();
    EXPECT_TRUE(DaThread(threadOutra).isEmpty());
}

TEST_P(PoolQuery, TheLimitDropsTheLeastRecentlyRentedIdleEntryOfTheThread)
{
    for (int i = 0; i < TvtPoolQuery::FLimite; ++i) {
        auto q = TvtPoolQuery::Alugar(&conn, Distinta(i), false);
        q->Open();
        EXPECT_EQ(q->FieldByName("v").AsInteger(), i);
    }
    { auto q = TvtPoolQuery::Alugar(&conn, Distinta(0), false); }  // now the most recent
    EXPECT_EQ(De(conn).size(), TvtPoolQuery::FLimite);

    { auto q = TvtPoolQuery::Alugar(&conn, Distinta(TvtPoolQuery::FLimite), false); }
    const QStringList textos = Textos(De(conn));
    EXPECT_EQ(textos.size(), TvtPoolQuery::FLimite);
    EXPECT_TRUE(textos.contains(Distinta(0)));
    EXPECT_FALSE(textos.contains(Distinta(1)));
    EXPECT_TRUE(textos.contains(Distinta(2)));
    EXPECT_TRUE(textos.contains(Distinta(TvtPoolQuery::FLimite)));
}

TEST_P(PoolQuery, RentedEntriesAreNeverDroppedByTheLimit)
{
    std::vector<TvtPoolQuery::TAluguel> alugadas;
    for (int i = 0; i <= TvtPoolQuery::FLimite; ++i)
        alugadas.push_back(TvtPoolQuery::Alugar(&conn, Distinta(i), false));
    EXPECT_EQ(De(conn).size(), TvtPoolQuery::FLimite + 1);
    for (auto& q : alugadas)
        q->Open();
    alugadas.clear();
    EXPECT_EQ(De(conn).size(), TvtPoolQuery::FLimite + 1);  // giving back drops nothing

    // The next new entry brings the thread back to the limit, oldest first.
    { auto q = TvtPoolQuery::Alugar(&conn, Distinta(1000), false); }
    const QStringList textos = Textos(De(conn));
    EXPECT_EQ(textos.size(), TvtPoolQuery::FLimite);
    EXPECT_FALSE(textos.contains(Distinta(0)));
    EXPECT_FALSE(textos.contains(Distinta(1)));
    EXPECT_TRUE(textos.contains(Distinta(2)));
}

TEST_P(PoolQuery, GivingBackAndForgettingAConnection)
{
    // Outside the pool: not listed, freed when given back; a handle moved from gives
    // nothing back.
    {
        auto efemera = TvtPoolQuery::Alugar(&conn, kSql, true);
        auto dona = std::move(efemera);
        EXPECT_EQ(efemera.get(), nullptr);
        EXPECT_EQ(Valor(*dona, 4), 5);
        EXPECT_TRUE(De(conn).isEmpty());
    }

    // Forgetting a connection leaves a rented query with its renter, still usable,
    // and frees the idle ones.
    { auto q = TvtPoolQuery::Alugar(&conn, Distinta(1), false); }
    TDBConnection outra;
    Configure(outra);
    outra.Connect();
    {
        auto alugada = TvtPoolQuery::Alugar(&conn, kSql, false);
        { auto q = TvtPoolQuery::Alugar(&outra, kSql, false); }
        TvtPoolQuery::LimparConexao(&conn);
        EXPECT_TRUE(De(conn).isEmpty());
        EXPECT_EQ(De(outra).size(), 1);
        EXPECT_EQ(Valor(*alugada, 6), 7);
    }
    EXPECT_TRUE(De(conn).isEmpty());

    // A connection without entries changes nothing.
    TvtPoolQuery::LimparConexao(&conn);
    EXPECT_EQ(De(outra).size(), 1);
    TvtPoolQuery::LimparConexao(&outra);
}

TEST_P(PoolQuery, AFailedStatementIsGivenBackAndReused)
{
    const QString sql = QStringLiteral("select v from tabela_que_nao_existe where v = :n");
    {
        auto q = TvtPoolQuery::Alugar(&conn, sql, false);
        q->ParamByName("n") = 1;
        EXPECT_THROW(q->Open(), plat::EDatabaseError);
    }
    ASSERT_EQ(De(conn).size(), 1);
    EXPECT_FALSE(De(conn).at(0).EmUso);
    // The connection is still good for the next statement.
    auto outra = TvtPoolQuery::Alugar(&conn, kSql, false);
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
