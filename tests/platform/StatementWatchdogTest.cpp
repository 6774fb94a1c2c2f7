// The statement limit keeps a descriptor of the session's socket and one
// thread that keeps the time. Neither may outlast its use: a child process
// must not inherit the authenticated session, and the thread must not wake
// ten times a second once the statements have stopped.
#include "DBComponents.h"
#include "TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QThread>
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

// The time keeper's counters of context switches (it sleeps or it polls).
long long Despertares()
{
    const QDir tarefas(QStringLiteral("/proc/self/task"));
    for (const QString& t : tarefas.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile nome(tarefas.filePath(t) + "/comm");
        if (!nome.open(QIODevice::ReadOnly) || nome.readAll().trimmed() != "ep-limite-sql")
            continue;
        QFile estado(tarefas.filePath(t) + "/status");
        if (!estado.open(QIODevice::ReadOnly))
            return -1;
        long long total = 0;
        for (const QByteArray& linha : estado.readAll().split('\n'))
            if (linha.startsWith("voluntary_ctxt_switches:") || linha.startsWith("nonvoluntary_ctxt_switches:"))
                total += linha.mid(linha.indexOf(':') + 1).trimmed().toLongLong();
        return total;
    }
    return -1;
}

TEST_F(LimiteDaInstrucao, TheTimeKeeperSleepsOnceNoStatementRuns)
{
    Conexao.ExecSQL("select 1");
    ASSERT_GE(Despertares(), 0) << "no time keeper thread";
    // It may go on looking a short while after the last statement.
    QThread::msleep(1500);
    const long long parado = Despertares();
    QThread::msleep(1000);
    EXPECT_EQ(Despertares() - parado, 0);

    // A statement wakes it, and it keeps the time while the statement runs.
    const long long antes = Despertares();
    Conexao.ExecSQL("select pg_sleep(0.5)");
    EXPECT_GT(Despertares() - antes, 2);
}

}
