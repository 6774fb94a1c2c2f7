#pragma once
// Fresh databases for a test suite on the throwaway servers of scripts/dbs.sh.
// The env file comes from $EP_DBS_ENV (set by CTest), else the build folder.
#include "DBComponents.h"
#include "QtPrinters.h"
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

struct ServerSettings {
    QString PgHost, PgUser, PgPassword, PgTemplate;
    int PgPort = 0;
    QString MyHost, MyUser, MyPassword, MyTemplate;
    int MyPort = 0;
};

// Reads the env file once; throws with a clear message when the servers were
// not started (a database test never skips).
const ServerSettings& Servers();

// The project's source folder (db/, tools/ …).
QString SourceDir();

QString CreatePgDatabase();        // a copy of the Orvalis template
QString CreateMyDatabase(const QString& name = {});  // a copy of the platform template, named `name` or uniquely
void DropPgDatabase(const QString& name);
void DropMyDatabase(const QString& name);
// Runs a script of ";"-terminated statements (no procedures) on a connection.
void RunScript(plat::TDBConnection& conn, const QString& script);

void ConfigurePg(plat::TDBConnection& conn, const QString& database);
void ConfigureMy(plat::TDBConnection& conn, const QString& database);

// Base fixture: every suite gets its own PostgreSQL and MariaDB databases,
// shared by its tests and dropped after its last. Each is made where a test
// first asks for its name, so a suite that never reaches MariaDB never pays
// for its copy. Ask from the test's own thread.
class DatabaseSuite : public ::testing::Test {
protected:
    static void TearDownTestSuite();

    static const QString& PgName();
    static const QString& MyName();

private:
    static QString FPgName;
    static QString FMyName;
};

}
