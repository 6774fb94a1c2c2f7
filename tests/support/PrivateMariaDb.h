#pragma once
// A MariaDB server of a test's own, for tests that stop and restart the
// platform server for real without disturbing the shared one.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

class PrivateMariaDb {
public:
    PrivateMariaDb();   // installs a data folder and starts the server
    // The same, the server started with these options besides its own (e.g.
    // "--ssl-cert=...").
    explicit PrivateMariaDb(const QStringList& serverOptions);
    ~PrivateMariaDb();  // stops it and removes the folder

    void Start();
    void Stop();
    // Options the server takes from its next Start() on, besides its own
    // (e.g. "--general-log=1", so a restart logs from its first connection).
    void AdicionarOpcoes(const QStringList& opcoes) { FOptions << opcoes; }
    // Stops the server process (SIGSTOP): its sockets stay open and the
    // kernel still acknowledges what is sent to them, but nothing answers.
    void Freeze();
    void Resume();
    int Port() const { return FPort; }
    QString User() const { return QStringLiteral("entregaponte"); }
    QString Password() const { return QStringLiteral("segredo-de-teste"); }
    // Creates a database holding the platform tables.
    QString CreateDatabase(const QString& name);

private:
    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FServer;
    QStringList FOptions;
    int FPort = 0;
    bool FFrozen = false;
};

// A new server, tried again when installing its data folder trips over
// another install running at the same time (both use /tmp).
std::unique_ptr<PrivateMariaDb> NewPrivateMariaDb(const QStringList& serverOptions = {});

// A loopback port nobody listens on now.
int FreeLoopbackPort();

}
