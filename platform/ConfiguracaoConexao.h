#pragma once
// What a connection is opened with, as a value. A worker thread opens a
// session of its own like another thread's from a copy taken by the thread
// that owns that connection, never from the live connection, whose fields the
// owner rewrites at each reconnection.
#include <QMap>
#include <QString>

namespace plat {

struct TConfiguracaoConexao {
    QString ProviderName;  // "postgreSQL" or "MySQL", any letter case
    QString Server;
    int Port = 0;
    QString Database;
    QString Username;
    // Only for the connect: never put into a message, a log or the status line.
    QString Password;
    // Provider options as "name=value" pairs, e.g.
    // "postgreSQL.ApplicationName" -> "OrvalisRetaguarda".
    QMap<QString, QString> SpecificOptions;
    int ConnectTimeoutSeconds = 10;
    // MySQL: how long a read or a write on the socket may wait for the server.
    int ReadTimeoutSeconds = 30;
    // PostgreSQL: the server cancels a statement running longer (the session
    // goes on), and two seconds later the client takes a server that has not
    // answered for lost (0: no limit).
    int StatementTimeoutSeconds = 30;
    // A statement that waits this long for a row another session holds (the
    // point of sale's balance or settings row; on MySQL a row or a table of
    // the platform) is ended with a message that says so, before the
    // statement limit (PostgreSQL) or the read limit (MySQL) could end it as
    // a slow statement or a lost session. At or above that limit (or 0 under
    // it), three quarters of it.
    int LockTimeoutSeconds = 20;
    // PostgreSQL: the server ends a session of ours that stays idle inside a
    // transaction this long (0: the server's own setting), so a copy gone
    // silent inside a unit (frozen, asleep) holds the shop's locks no longer.
    // Well above the platform's read limit: the longest a unit of ours waits
    // between two of its statements is one platform statement (the skip's
    // flag).
    int IdleInTransactionTimeoutSeconds = 60;
    // MySQL: the session must be encrypted and the server's certificate match
    // its name and come from the authority in TlsCaFile (empty: the system's
    // authorities); otherwise the connect is refused before the password is
    // sent.
    bool TlsRequired = false;
    QString TlsCaFile;
    // How messages name this database to the operator ("banco local", "banco
    // da plataforma"): a lost session is told as "Conexão com o <Rotulo>
    // perdida: " and the server's own text.
    QString Rotulo = QStringLiteral("banco de dados");

    // Every field: a session made from one value is the same as one made
    // from the other only when all of them agree.
    bool operator==(const TConfiguracaoConexao&) const = default;
};

}
