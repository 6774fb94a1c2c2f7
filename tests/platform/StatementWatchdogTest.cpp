// The statement limit keeps a descriptor of the session's socket and one
// thread that keeps the time. Neither may outlast its use: a child process
// must not inherit the authenticated session, and the thread must not wake
// ten times a second once the statements have stopped.
#include "DBComponents.h"
#include "StatementWatchdog.h"
#include "TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <csignal>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace plat;

namespace {

class LimiteDaInstrucao : public testsupport::DatabaseSuite {
protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        testsupport::ConfigurePg(Conexao, PgName());
        Conexao.Connect();
    }

    // The socket libpq talks to the server through.
    int SocketDaSessao()
    {
        const QVariant h = Conexao.Db().driver()->handle();
        return PQsocket(*static_cast<PGconn* const*>(h.constData()));
    }

    TDBConnection Conexao;
};

// The descriptors of process `pid` that are the socket with inode `inode`.
int DescritoresDoSocket(pid_t pid, ino_t inode)
{
    const QByteArray alvo = QStringLiteral("socket:[%1]").arg(inode).toLatin1();
    int n = 0;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char destino[256] = {};
        const ssize_t t = readlink(QFile::encodeName(fds.filePath(fd)).constData(), destino, sizeof destino - 1);
        if (t > 0 && alvo == QByteArray(destino, int(t)))
            ++n;
    }
    return n;
}

TEST_F(LimiteDaInstrucao, AChildProcessStartedAfterAStatementHoldsNoPartOfTheSession)
{
    Conexao.ExecSQL("select 1");
    struct stat info {};
    ASSERT_EQ(fstat(SocketDaSessao(), &info), 0);
    // Ours holds it twice: libpq's descriptor and the limit's.
    EXPECT_EQ(DescritoresDoSocket(getpid(), info.st_ino), 2);

    pid_t filho = 0;
    char programa[] = "sleep";
    char segundos[] = "30";
    char* argumentos[] = {programa, segundos, nullptr};
    // Returns once the child has run exec: what it holds now, it keeps.
    ASSERT_EQ(posix_spawnp(&filho, "sleep", nullptr, nullptr, argumentos, environ), 0);
    EXPECT_EQ(DescritoresDoSocket(filho, info.st_ino), 0);
    kill(filho, SIGKILL);
    waitpid(filho, nullptr, 0);
}

// The time keeper, as it tells what it did: it is seen asleep after the
// last statement; a statement wakes it and it looks at the armed calls a few
// times while that runs; once none runs it looks on for a second at most
// (ten looks) and sleeps again.
TEST_F(LimiteDaInstrucao, TheTimeKeeperSleepsOnceNoStatementRuns)
{
    Conexao.ExecSQL("select 1");
    const TStatementWatchdog::TVigia adormecido = TStatementWatchdog::AguardarSono(10000);
    ASSERT_TRUE(adormecido.Dormindo) << "the time keeper never slept; woke " << adormecido.Despertares << " times";

    Conexao.ExecSQL("select pg_sleep(0.5)");
    const TStatementWatchdog::TVigia depois = TStatementWatchdog::Vigia();
    EXPECT_GE(depois.Despertares - adormecido.Despertares, 3u) << "it did not keep the time while the statement ran";

    const TStatementWatchdog::TVigia denovo = TStatementWatchdog::AguardarSono(10000);
    ASSERT_TRUE(denovo.Dormindo) << "it never slept again; woke " << denovo.Despertares - depois.Despertares
                                 << " times since the statement";
    EXPECT_LE(denovo.Despertares - depois.Despertares, 12u);
}

}
