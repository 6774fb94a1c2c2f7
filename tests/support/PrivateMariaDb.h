#pragma once
// A MariaDB server of a test's own, for tests that stop and restart the
// platform server for real without disturbing the shared one.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

class PrivateMariaDb {
public:
    PrivateMariaDb();   // installs a data folder and starts the server
    ~PrivateMariaDb();  // stops it and removes the folder

    void Start();
    void Stop();
    int Port() const { return FPort; }
    QString User() const { return QStringLiteral("entregaponte"); }
    QString Password() const { return QStringLiteral("segredo-de-teste"); }
    // Creates a database holding the platform tables.
    QString CreateDatabase(const QString& name);

private:
    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FServer;
    int FPort = 0;
};

}
