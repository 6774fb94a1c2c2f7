/*
 * Builds a temporary PostgreSQL cluster with initdb and pg_ctl, fills databases through psql, and
 * freezes the server by signalling the postmaster and its children. The list of stopped pids links
 * Freeze to Resume, which wakes just those. The cluster commands go through one helper that
 * switches to the postgres account when the tests run as root.
 */
#include "PrivatePostgres.h"
#include "ProcessoParado.h"
#include "PrivateMariaDb.h"
#include "Sinais.h"
#include "TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

namespace {

// The parent of a process, from /proc; 0 when it is gone.
pid_t ParentOf(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // For "42 (a) b) S 7 1" the cut after the last parenthesis leaves "S 7 1", so rest[0] is the
    // state and rest[1] the parent, 7.
    return rest.size() > 1 ? pid_t(rest[1].toInt()) : 0;
}

}  // namespace

PrivatePostgres::PrivatePostgres() : FDir(QStringLiteral("/tmp/ep-pg-XXXXXX"))
{
    FBin = qEnvironmentVariable("EP_PGBIN", QStringLiteral("/usr/lib/postgresql/15/bin"));
    const QString d = FDir.path();
    // The socket folder and the password file are made before the chown below, so that it hands
    // them over too; initdb and the server run as postgres and need both.
    QDir().mkpath(d + "/sock");
    QFile pw(d + "/pwfile");
    pw.open(QIODevice::WriteOnly);
    pw.write(Password().toUtf8() + '\n');
    // Closing writes the buffered password out, so initdb finds it in the file.
    pw.close();
    // PostgreSQL refuses to run as root: its files belong to "postgres" then.
    if (geteuid() == 0)
        Run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres"), d}, false);
    QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                 QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    Run(FBin + "/initdb",
        {QStringLiteral("-D"), d + "/data", QStringLiteral("-U"), User(), QStringLiteral("--auth=scram-sha-256"),
         QStringLiteral("--pwfile=") + d + "/pwfile", QStringLiteral("--encoding=UTF8"),
         QStringLiteral("--locale=C.UTF-8")},
        true);
    FPort = FreeLoopbackPort();
    // With -w and -t 60, pg_ctl returns once the server is ready, or fails after 60 seconds, so
    // CreateDatabase can connect straight after construction. The -o text is one argument, which
    // pg_ctl passes on to the server. Turning fsync off gives up durability after a crash for
    // speed, which suits a cluster that is thrown away.
    Run(FBin + "/pg_ctl",
        {QStringLiteral("-D"), d + "/data", QStringLiteral("-l"), d + "/server.log", QStringLiteral("-w"),
         QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
         QStringLiteral("-p %1 -k %2/sock -c listen_addresses=127.0.0.1 -c fsync=off").arg(FPort).arg(d),
         QStringLiteral("start")},
        true);
    FRunning = true;
}

PrivatePostgres::~PrivatePostgres()
{
    // Run throws when pg_ctl fails, and an exception leaving a destructor would end the test
    // program. Resume comes first because a frozen postmaster cannot act on the shutdown.
    try {
        Resume();
        Stop();
    } catch (...) {
    }
}

void PrivatePostgres::Run(const QString& program, const QStringList& args, bool asPostgres) const
{
    QProcess p;
    // The "--" ends runuser's own options, so that arguments such as -D reach the program.
    if (asPostgres && geteuid() == 0)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                       QStringLiteral("--"), program} + args);
    else
        p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0)
        throw std::runtime_error((program + ": " + QString::fromLocal8Bit(p.readAllStandardError()) +
                                  QString::fromLocal8Bit(p.readAllStandardOutput()))
                                     .toStdString());
}

void PrivatePostgres::Stop()
{
    if (!FRunning)
        return;
    FRunning = false;
    // Immediate mode ends the server without a checkpoint, which would cost a recovery at the next
    // start; here the folder is about to go.
    Run(FBin + "/pg_ctl", {QStringLiteral("-D"), FDir.path() + "/data", QStringLiteral("-m"),
                           QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
        true);
}

QString PrivatePostgres::CreateDatabase(const QString& name)
{
    QProcess psql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), Password());
    psql.setProcessEnvironment(env);
    const QStringList conexao{QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-v"),
                              QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("-p"), QString::number(FPort), QStringLiteral("-U"), User()};
    // Two runs are needed because the new database cannot be connected to before it exists: the
    // first goes through "postgres" to create it, the second loads the tables into it.
    // ON_ERROR_STOP makes psql exit with an error at the first failed statement of the script,
    // which the check below turns into an exception.
    for (const QStringList& args :
         {conexao + QStringList{QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-c"),
                                QStringLiteral("CREATE DATABASE %1").arg(name)},
          conexao + QStringList{QStringLiteral("-d"), name, QStringLiteral("-f"), SourceDir() + "/db/orvalis.sql"}}) {
        psql.start(QStringLiteral("psql"), args);
        if (!psql.waitForFinished(120000) || psql.exitCode() != 0)
            throw std::runtime_error(("psql: " + QString::fromLocal8Bit(psql.readAllStandardError())).toStdString());
    }
    return name;
}

void PrivatePostgres::Freeze()
{
    QFile pidFile(FDir.path() + "/data/postmaster.pid");
    if (!pidFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("postmaster.pid não encontrado");
    // The first line of postmaster.pid holds the postmaster's pid.
    const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toInt());
    // The postmaster first, so it starts no process that would escape; a
    // child that ends after that stays until the postmaster reaps it, so
    // its pid cannot go to another process meanwhile.
    if (!Sinalizar(postmaster, SIGSTOP))
        return;
    FFrozen = {postmaster};
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numero = false;
        const pid_t pid = pid_t(entry.toInt(&numero));
        if (numero && ParentOf(pid) == postmaster && Sinalizar(pid, SIGSTOP))
            FFrozen.push_back(pid);
    }
    // Waiting starts only after every signal is sent, so the processes stop side by side.
    for (pid_t pid : FFrozen)
        EsperarParado(pid);
}

void PrivatePostgres::Resume()
{
    for (pid_t pid : FFrozen)
        Sinalizar(pid, SIGCONT);
    // Once cleared, a second Resume signals nothing, not even a pid that has since passed to
    // another process.
    FFrozen.clear();
}

}
