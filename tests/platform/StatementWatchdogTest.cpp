// The statement limit keeps a descriptor of the session's socket and one
// thread that keeps the time. Neither may outlast its use: a child process
// must not inherit the authenticated session, and the thread must not wake
// ten times a second once the statements have stopped, nor miss the next
// statement after a call it never saw.
#include "DBComponents.h"
#include "StatementWatchdog.h"
#include "TestDatabases.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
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

// The time keeper as the kernel sees it: /proc/self/task/<tid> of the
// thread named "ep-limite-sql", empty when no such thread runs.
QString PastaDoVigia()
{
    const QDir tarefas(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tarefas.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile nome(tarefas.filePath(tid + QStringLiteral("/comm")));
        if (nome.open(QIODevice::ReadOnly) && nome.readAll().trimmed() == "ep-limite-sql")
            return tarefas.filePath(tid);
    }
    return {};
}

// How often the kernel switched the thread out: when it waits (each sleep,
// each timed wait) and when it is preempted.
struct TTrocas {
    long long Voluntarias = -1, Involuntarias = -1;
};

TTrocas Trocas(const QString& tarefa)
{
    TTrocas t;
    QFile status(tarefa + QStringLiteral("/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& linha : status.readAll().split('\n')) {
            const QByteArray valor = linha.mid(linha.indexOf(':') + 1).trimmed();
            if (linha.startsWith("voluntary_ctxt_switches:"))
                t.Voluntarias = valor.toLongLong();
            else if (linha.startsWith("nonvoluntary_ctxt_switches:"))
                t.Involuntarias = valor.toLongLong();
        }
    if (t.Voluntarias < 0 || t.Involuntarias < 0)
        ADD_FAILURE() << "no switch counts in " << status.fileName().toStdString();
    return t;
}

// Waits (at most 10 s) until the thread is blocked in a system call and off
// the processor, its switch out counted; its counts read after that, or
// nothing when it never blocked. The kernel answers "running" otherwise.
std::optional<TTrocas> AguardarBloqueado(const QString& tarefa)
{
    QElapsedTimer t;
    t.start();
    do {
        QFile chamada(tarefa + QStringLiteral("/syscall"));
        if (!chamada.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray estado = chamada.readAll();
        if (!estado.isEmpty() && !estado.startsWith("running"))
            return Trocas(tarefa);
        QThread::msleep(1);
    } while (t.elapsed() < 10000);
    return std::nullopt;
}

// How often the keeper looks at the armed calls while one is armed.
constexpr int kPeriodoMs = 100;

// The time keeper is seen asleep after the last statement; a statement wakes
// it and it looks at the armed calls every tenth of a second while that runs;
// once none runs it looks on for a second at most (ten looks) and sleeps
// again, and then stays asleep: the kernel switches it in no more.
TEST_F(LimiteDaInstrucao, TheTimeKeeperSleepsOnceNoStatementRuns)
{
    Conexao.ExecSQL("select 1");
    const TStatementWatchdog::TVigia adormecido = TStatementWatchdog::AguardarSono(10000);
    ASSERT_TRUE(adormecido.Dormindo) << "the time keeper never slept; woke " << adormecido.Despertares << " times";
    const QString vigia = PastaDoVigia();
    ASSERT_FALSE(vigia.isEmpty()) << "no thread named ep-limite-sql";

    // Each look ends in a timed wait, which the kernel counts as a switch out:
    // about ten during a second's statement, two at a look a second.
    const std::optional<TTrocas> antes = AguardarBloqueado(vigia);
    ASSERT_TRUE(antes) << "the sleeping time keeper is not blocked";
    Conexao.ExecSQL("select pg_sleep(1)");
    const TTrocas durante = Trocas(vigia);
    EXPECT_GE(durante.Voluntarias - antes->Voluntarias, 5) << "it did not keep the time while the statement ran";

    const TStatementWatchdog::TVigia depois = TStatementWatchdog::Vigia();
    const TStatementWatchdog::TVigia denovo = TStatementWatchdog::AguardarSono(10000);
    ASSERT_TRUE(denovo.Dormindo) << "it never slept again; woke " << denovo.Despertares - depois.Despertares
                                 << " times since the statement";
    EXPECT_LE(denovo.Despertares - depois.Despertares, 12u);

    // Marked asleep, it is blocked for good: over ten of its periods the
    // kernel switches it neither in nor out. The counts are read once it is
    // off the processor, past the switch of its going to sleep.
    const std::optional<TTrocas> base = AguardarBloqueado(vigia);
    ASSERT_TRUE(base) << "the time keeper, marked asleep, is not blocked";
    QThread::msleep(10 * kPeriodoMs);
    const TTrocas fim = Trocas(vigia);
    EXPECT_EQ(fim.Voluntarias - base->Voluntarias, 0) << "it woke while marked asleep";
    EXPECT_EQ(fim.Involuntarias - base->Involuntarias, 0);
    EXPECT_TRUE(TStatementWatchdog::Vigia().Dormindo);
}

int gAviso = -1;    // the held thread writes here on coming and on going
int gSoltura = -1;  // and waits for a byte here

void Reter(int)
{
    const int erro = errno;
    char c = 0;
    (void)!::write(gAviso, &c, 1);
    while (::read(gSoltura, &c, 1) < 0 && errno == EINTR) {
    }
    (void)!::write(gAviso, &c, 1);
    errno = erro;
}

// Holds a thread of this process in a signal handler until released: woken
// meanwhile, it runs none of its own code, as a thread the scheduler has not
// run yet (which on an idle machine it runs at once).
class TRetencao {
public:
    explicit TRetencao(pid_t tid)
    {
        if (::pipe2(FAviso, O_CLOEXEC) != 0 || ::pipe2(FSoltura, O_CLOEXEC) != 0)
            return;
        gAviso = FAviso[1];
        gSoltura = FSoltura[0];
        struct sigaction reter {};
        reter.sa_handler = Reter;
        reter.sa_flags = SA_RESTART;
        sigemptyset(&reter.sa_mask);
        FInstalado = sigaction(SIGUSR1, &reter, &FAnterior) == 0;
        FRetido = FInstalado && tgkill(getpid(), tid, SIGUSR1) == 0 && Aviso();
    }
    ~TRetencao()
    {
        Soltar();
        if (FInstalado)
            sigaction(SIGUSR1, &FAnterior, nullptr);
        for (int fd : {FAviso[0], FAviso[1], FSoltura[0], FSoltura[1]})
            if (fd >= 0)
                ::close(fd);
    }
    TRetencao(const TRetencao&) = delete;
    TRetencao& operator=(const TRetencao&) = delete;

    bool Retido() const { return FRetido; }
    // Returns once the thread has left the handler.
    void Soltar()
    {
        const char c = 0;
        if (FRetido && ::write(FSoltura[1], &c, 1) == 1)
            Aviso();
        FRetido = false;
    }

private:
    // A byte from the handler, within 10 s.
    bool Aviso()
    {
        pollfd aviso{FAviso[0], POLLIN, 0};
        char c = 0;
        return ::poll(&aviso, 1, 10000) == 1 && ::read(FAviso[0], &c, 1) == 1;
    }

    int FAviso[2] = {-1, -1};
    int FSoltura[2] = {-1, -1};
    struct sigaction FAnterior {};
    bool FInstalado = false;
    bool FRetido = false;
};

// A call armed and disarmed before the keeper's thread ran wakes it to find
// nothing armed. It must sleep again as one the next arm wakes: a statement
// the server lets run well past the limit is still cut at the limit.
TEST_F(LimiteDaInstrucao, ACallArmedAndDisarmedBeforeTheKeeperRanLeavesItToCutTheNextStatement)
{
    TDBConnection c;
    testsupport::ConfigurePg(c, PgName());
    c.StatementTimeoutSeconds = 1;  // the client waits 1 + 2 s
    c.Connect();
    // Only the client's limit ends the statement: the server's is lifted.
    c.ExecSQL("set statement_timeout = 0");

    const TStatementWatchdog::TVigia dormindo = TStatementWatchdog::AguardarSono(10000);
    ASSERT_TRUE(dormindo.Dormindo) << "the time keeper never slept";
    const QString vigia = PastaDoVigia();
    ASSERT_FALSE(vigia.isEmpty()) << "no thread named ep-limite-sql";
    {
        TRetencao retencao(vigia.section(u'/', -1).toInt());
        ASSERT_TRUE(retencao.Retido()) << "the time keeper could not be held";
        const int socketAlheio = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(socketAlheio, 0);
        { TStatementWatchdog armada(socketAlheio, 60000); }
        ::close(socketAlheio);
        // Its wake-up count unchanged: it had not run between the arm and
        // the disarm.
        ASSERT_EQ(TStatementWatchdog::Vigia().Despertares, dormindo.Despertares);
    }
    // Until it has woken to that arm and found it gone: a statement armed
    // earlier would be what it finds.
    QElapsedTimer espera;
    espera.start();
    while (TStatementWatchdog::Vigia().Despertares == dormindo.Despertares && espera.elapsed() < 10000)
        QThread::msleep(1);
    ASSERT_NE(TStatementWatchdog::Vigia().Despertares, dormindo.Despertares) << "the keeper never woke to the arm";

    QElapsedTimer t;
    t.start();
    try {
        c.ExecSQL("select pg_sleep(20)");
        ADD_FAILURE() << "a 20 s statement ran to its end under a 3 s limit";
    } catch (const EConexaoPerdida& e) {
        EXPECT_EQ(e.message(), "O banco de dados não respondeu em 3 s; a conexão foi encerrada");
    }
    EXPECT_GE(t.elapsed(), 2500);
    EXPECT_LT(t.elapsed(), 10000) << "cut well after its limit";
}

}
