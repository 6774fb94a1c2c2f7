// SIGINT and SIGTERM while the object lives: told on the event loop, in
// order; once the loop has returned, told on a thread of the object's own,
// the one already received first; never the default action. The earlier
// handlers come back when it goes, after a call in progress has ended.
#include "SinaisEncerramento.h"

#include <QList>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace {

// What the thread after the loop told, and on which thread.
struct Ouvidos {
    std::mutex Lock;
    std::condition_variable Cond;
    QList<int> Sinais;
    QList<std::thread::id> Threads;

    void Ouvir(int sinal)
    {
        {
            std::lock_guard<std::mutex> l(Lock);
            Sinais << sinal;
            Threads << std::this_thread::get_id();
        }
        Cond.notify_all();
    }
    bool Esperar(int quantos)
    {
        std::unique_lock<std::mutex> l(Lock);
        return Cond.wait_for(l, std::chrono::seconds(20), [&] { return Sinais.size() >= quantos; });
    }
};

TEST(SinaisEncerramento, EachSignalIsToldOnTheEventLoopInOrder)
{
    plat::TSinaisEncerramento sinais;
    QList<int> recebidos;
    QObject::connect(&sinais, &plat::TSinaisEncerramento::Recebido, [&](int s) { recebidos << s; });
    // raise: handled on this thread before it returns, so the order is ours.
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recebidos.size() == 3; }, 20000));
    EXPECT_EQ(recebidos, (QList<int>{SIGTERM, SIGINT, SIGTERM}));
}

TEST(SinaisEncerramento, AfterTheLoopAThreadOfItsOwnTellsThemTheOneWaitingFirst)
{
    Ouvidos ouvidos;
    {
        plat::TSinaisEncerramento sinais;
        bool peloLaco = false;
        QObject::connect(&sinais, &plat::TSinaisEncerramento::Recebido, [&](int) { peloLaco = true; });
        // Received while nothing reads: the loop has returned.
        ASSERT_EQ(::raise(SIGINT), 0);
        sinais.OuvirForaDoLaco([&](int s) { ouvidos.Ouvir(s); });
        ASSERT_TRUE(ouvidos.Esperar(1));
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_TRUE(ouvidos.Esperar(2));
        QCoreApplication::processEvents();
        EXPECT_FALSE(peloLaco);
    }
    EXPECT_EQ(ouvidos.Sinais, (QList<int>{SIGINT, SIGTERM}));
    for (const std::thread::id& t : ouvidos.Threads)
        EXPECT_NE(t, std::this_thread::get_id());
}

// A signal told while the object goes is told whole; then the handlers the
// process had before are back.
TEST(SinaisEncerramento, GoingItFinishesTheCallInProgressAndPutsTheEarlierHandlersBack)
{
    struct sigaction ignorar {}, antes {};
    ignorar.sa_handler = SIG_IGN;
    sigemptyset(&ignorar.sa_mask);
    ASSERT_EQ(::sigaction(SIGINT, &ignorar, &antes), 0);

    bool terminou = false;
    {
        plat::TSinaisEncerramento sinais;
        std::mutex m;
        std::condition_variable c;
        bool comecou = false;
        sinais.OuvirForaDoLaco([&](int) {
            {
                std::lock_guard<std::mutex> l(m);
                comecou = true;
            }
            c.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            terminou = true;
        });
        ASSERT_EQ(::raise(SIGTERM), 0);
        std::unique_lock<std::mutex> l(m);
        ASSERT_TRUE(c.wait_for(l, std::chrono::seconds(20), [&] { return comecou; }));
    }
    EXPECT_TRUE(terminou);

    struct sigaction agora {};
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &agora), 0);
    EXPECT_EQ(agora.sa_handler, SIG_IGN);
    ::sigaction(SIGINT, &antes, nullptr);
    // Another object may listen once this one has gone.
    plat::TSinaisEncerramento outro;
}

}  // namespace
