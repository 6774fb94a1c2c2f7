/*
 * Runs a MariaDB server out of a temporary folder: construction installs the data files, picks a
 * port, starts the server and creates the account that later connections log in with. The folder,
 * port and options outlive the server process, so Stop followed by Start brings back the same
 * databases at the same address. Start returns once the port accepts a connection.
 */
#include "PrivateMariaDb.h"
#include "ProcessoParado.h"
#include "Sinais.h"
#include "TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

namespace {

// mariadbd refuses to run as root unless this option names root outright; other accounts need no
// option.
QStringList UserOption()
{
    return geteuid() == 0 ? QStringList{QStringLiteral("--user=root")} : QStringList{};
}

void RunOrThrow(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        throw std::runtime_error(("não foi possível executar " + program).toStdString());
    if (!input.isEmpty())
        p.write(input);
    // The mariadb client reads its statements from standard input until end of file; with the
    // channel left open it would go on waiting for more.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((program + ": " + QString::fromLocal8Bit(p.readAllStandardError())).toStdString());
}

}  // namespace

PrivateMariaDb::PrivateMariaDb() : PrivateMariaDb(QStringList{})
{
}

PrivateMariaDb::PrivateMariaDb(const QStringList& serverOptions)
    : FDir(QStringLiteral("/tmp/ep-mariadb-XXXXXX")), FOptions(serverOptions)
{
    // A temporary folder of its own: servers installed at the same time
    // would otherwise trip over each other's temporary tables in /tmp.
    QDir().mkpath(FDir.path() + "/tmp");
    RunOrThrow(QStringLiteral("mariadb-install-db"),
               QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + FDir.path() + "/data",
                           QStringLiteral("--tmpdir=") + FDir.path() + "/tmp",
                           QStringLiteral("--auth-root-authentication-method=normal"),
                           QStringLiteral("--skip-test-db")} + UserOption());
    FPort = FreeLoopbackPort();
    Start();
    // The new account does not exist yet, so root creates it through the socket. In '%1'@'%' the
    // second percent sign is the any-host wildcard; arg() leaves it alone because no digit follows
    // it.
    RunOrThrow(QStringLiteral("mariadb"),
               {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + FDir.path() + "/my.sock",
                QStringLiteral("-uroot")},
               QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'; GRANT ALL ON *.* TO '%1'@'%';")
                   .arg(User(), Password()).toUtf8());
}

PrivateMariaDb::~PrivateMariaDb()
{
    Stop();
}

void PrivateMariaDb::Start()
{
    if (FServer)
        return;
    FServer = std::make_unique<QProcess>();
    FServer->setProcessChannelMode(QProcess::MergedChannels);
    FServer->setStandardOutputFile(FDir.path() + "/server.log", QIODevice::Append);
    FServer->start(QStringLiteral("mariadbd"),
                   QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + FDir.path() + "/data",
                               QStringLiteral("--port=%1").arg(FPort), QStringLiteral("--bind-address=127.0.0.1"),
                               QStringLiteral("--socket=") + FDir.path() + "/my.sock",
                               QStringLiteral("--tmpdir=") + FDir.path() + "/tmp",
                               QStringLiteral("--pid-file=") + FDir.path() + "/my.pid", QStringLiteral("--skip-log-bin"),
                               QStringLiteral("--skip-name-resolve"), QStringLiteral("--innodb-buffer-pool-size=32M"),
                               QStringLiteral("--character-set-server=utf8mb4")} +
                       FOptions + UserOption());
    if (!FServer->waitForStarted(10000))
        throw std::runtime_error("mariadbd não iniciou");
    // waitForStarted only tells that the process was launched, not that it listens yet. Each of
    // the 300 rounds waits up to 100 ms for a connection and then sleeps 100 ms, so giving up
    // takes between 30 and 60 seconds.
    for (int i = 0; i < 300; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(FPort));
        if (probe.waitForConnected(100))
            return;
        QThread::msleep(100);
    }
    throw std::runtime_error("mariadbd não respondeu na porta de teste");
}

void PrivateMariaDb::Freeze()
{
    // The flag is set only when the signal was sent, so a second Freeze does nothing and Resume
    // knows whether there is a process to wake.
    if (FServer && !FFrozen && Sinalizar(*FServer, SIGSTOP)) {
        FFrozen = true;
        EsperarParado(pid_t(FServer->processId()));
    }
}

void PrivateMariaDb::Resume()
{
    if (FServer && FFrozen)
        Sinalizar(*FServer, SIGCONT);
    FFrozen = false;
}

void PrivateMariaDb::Stop()
{
    if (!FServer)
        return;
    // A stopped process does not act on SIGTERM until it is continued, so a server left frozen
    // would use up the 30 seconds below and be killed instead of shutting down.
    Resume();
    FServer->terminate();
    if (!FServer->waitForFinished(30000)) {
        FServer->kill();
        FServer->waitForFinished(5000);
    }
    FServer.reset();
}

QString PrivateMariaDb::CreateDatabase(const QString& name)
{
    QFile f(SourceDir() + QStringLiteral("/db/plataforma.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("db/plataforma.sql não encontrado");
    plat::TDBConnection admin;
    admin.ProviderName = QStringLiteral("MySQL");
    admin.Server = QStringLiteral("127.0.0.1");
    admin.Port = FPort;
    admin.Username = User();
    admin.Password = Password();
    admin.Connect();
    admin.ExecSQL(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(name));
    // The connection was opened without a database, so this makes the new one current for the
    // names the script leaves unqualified.
    admin.ExecSQL(QStringLiteral("USE %1").arg(name));
    RunScript(admin, QString::fromUtf8(f.readAll()));
    return name;
}

std::unique_ptr<PrivateMariaDb> NewPrivateMariaDb(const QStringList& serverOptions)
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            // A constructor that throws still destroys its members, so each attempt begins with a
            // new temporary folder. The third failure goes on to the caller.
            return std::make_unique<PrivateMariaDb>(serverOptions);
        } catch (const std::exception&) {
            if (tentativa == 3)
                throw;
        }
    }
}

int FreeLoopbackPort()
{
    QTcpServer probe;
    // Port 0 lets the kernel choose a free port. The probe closes on return, which leaves the
    // number free for the server to bind.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}
