#pragma once
// The ":name" parameters of a statement, found by one set of rules for both
// servers: nothing inside quoted text, quoted names or comments is a parameter,
// nor a PostgreSQL cast ("::text") or an assignment (":=").
#include <QList>
#include <QString>
#include <QStringList>

namespace plat {

// The length of the quoted text, quoted name or comment that starts at `i`; 0 when
// none starts there. MySQL also escapes with a backslash inside '...' and "...",
// quotes names with `...` and starts a comment with "#".
qsizetype SqlTrechoInerte(const QString& sql, qsizetype i, bool mysql);

// One ":name" of a statement; [Inicio, Fim) covers the colon and the name.
struct TSqlParam {
    QString Nome;
    qsizetype Inicio = 0;
    qsizetype Fim = 0;
};

// Every ":name" of the statement in order, a repeated name each time.
QList<TSqlParam> SqlParams(const QString& sql, bool mysql);

// The names once each, in order of first appearance; letter case does not tell two
// names apart (the first spelling is kept).
QStringList SqlParamNames(const QString& sql, bool mysql);

// A MySQL statement with each ":name" turned into "?"; `nomes` gets the name of each
// "?" in order (a name may repeat).
QString PlaceholdersPosicionais(const QString& sql, QStringList& nomes);

}
