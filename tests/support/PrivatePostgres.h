#pragma once
// A PostgreSQL cluster of a test's own, for tests that freeze the local
// server (every process of it stopped with SIGSTOP) without touching the
// shared one.
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class PrivatePostgres {
public:
    PrivatePostgres();   // creates the cluster and starts it
    ~PrivatePostgres();  // resumes and stops it, and removes its folder

    int Port() const { return FPort; }
    QString User() const { return QStringLiteral("postgres"); }
    QString Password() const { return QStringLiteral("segredo-de-teste"); }
    // Creates a database holding the Orvalis tables (db/orvalis.sql).
    QString CreateDatabase(const QString& name);

    // Stops every process of the server (SIGSTOP): its sockets stay open and
    // the kernel still acknowledges what is sent to them, but nothing answers.
    void Freeze();
    void Resume();

private:
    void Run(const QString& program, const QStringList& args, bool asPostgres) const;
    void Stop();

    QTemporaryDir FDir;
    QString FBin;
    int FPort = 0;
    std::vector<pid_t> FFrozen;
    bool FRunning = false;
};

}
