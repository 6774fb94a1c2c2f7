#include "SqlParams.h"

#include <QSet>

namespace plat {

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Where the quoted text opened by the quote at `i` ends (past its closing quote, or
// the end of the text). A doubled quote stands for itself.
qsizetype FimDaAspa(const QString& sql, qsizetype i, bool barraEscapa)
{
    const QChar aspa = sql.at(i);
    const qsizetype n = sql.size();
    for (qsizetype j = i + 1; j < n; ++j) {
        const QChar c = sql.at(j);
        if (barraEscapa && c == u'\\') {
            ++j;
        } else if (c == aspa) {
            if (j + 1 < n && sql.at(j + 1) == aspa)
                ++j;
            else
                return j + 1;
        }
    }
    return n;
}

qsizetype FimDaLinha(const QString& sql, qsizetype i)
{
    const qsizetype fim = sql.indexOf(u'\n', i);
    return fim < 0 ? sql.size() : fim + 1;
}

// PostgreSQL nests block comments; MySQL ends one at the first "*/".
qsizetype FimDoBloco(const QString& sql, qsizetype i, bool aninha)
{
    const qsizetype n = sql.size();
    int nivel = 1;
    for (qsizetype j = i + 2; j + 1 < n; ++j) {
        if (sql.at(j) == u'*' && sql.at(j + 1) == u'/') {
            if (--nivel == 0)
                return j + 2;
            ++j;
        } else if (aninha && sql.at(j) == u'/' && sql.at(j + 1) == u'*') {
            ++nivel;
            ++j;
        }
    }
    return n;
}

} // namespace

qsizetype SqlTrechoInerte(const QString& sql, qsizetype i, bool mysql)
{
    const qsizetype n = sql.size();
    const QChar c = sql.at(i);
    const QChar prox = i + 1 < n ? sql.at(i + 1) : QChar();
    qsizetype fim = i;
    if (c == u'\'') {
        // PostgreSQL escapes only in E'...' texts.
        const bool textoE = i > 0 && (sql.at(i - 1) == u'E' || sql.at(i - 1) == u'e')
                            && (i < 2 || !IsNameChar(sql.at(i - 2)));
        fim = FimDaAspa(sql, i, mysql || textoE);
    } else if (c == u'"') {
        fim = FimDaAspa(sql, i, mysql);  // a text in MySQL, a name in PostgreSQL
    } else if (c == u'`' && mysql) {
        fim = FimDaAspa(sql, i, false);
    } else if (c == u'-' && prox == u'-') {
        // MySQL wants a blank after the dashes.
        if (!mysql || i + 2 >= n || sql.at(i + 2).isSpace())
            fim = FimDaLinha(sql, i);
    } else if (c == u'#' && mysql) {
        fim = FimDaLinha(sql, i);
    } else if (c == u'/' && prox == u'*') {
        fim = FimDoBloco(sql, i, !mysql);
    }
    return fim - i;
}

QList<TSqlParam> SqlParams(const QString& sql, bool mysql)
{
    QList<TSqlParam> params;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        if (const qsizetype inerte = SqlTrechoInerte(sql, i, mysql)) {
            i += inerte;
            continue;
        }
        if (sql.at(i) != u':') {
            ++i;
            continue;
        }
        if (i + 1 < n && sql.at(i + 1) == u':') {  // a cast: "::text"
            while (i < n && sql.at(i) == u':')
                ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && IsNameChar(sql.at(j)))
            ++j;
        if (j > i + 1)
            params.append({sql.mid(i + 1, j - i - 1), i, j});
        i = j;
    }
    return params;
}

QStringList SqlParamNames(const QString& sql, bool mysql)
{
    QStringList names;
    QSet<QString> vistos;  // statements of batched writes carry thousands
    for (const TSqlParam& p : SqlParams(sql, mysql)) {
        const QString chave = p.Nome.toLower();  // names may hold any letter
        if (!vistos.contains(chave)) {
            vistos.insert(chave);
            names << p.Nome;
        }
    }
    return names;
}

QString PlaceholdersPosicionais(const QString& sql, QStringList& nomes)
{
    QString out;
    out.reserve(sql.size());
    qsizetype desde = 0;
    for (const TSqlParam& p : SqlParams(sql, true)) {
        out += QStringView(sql).mid(desde, p.Inicio - desde);
        out += u'?';
        nomes << p.Nome;
        desde = p.Fim;
    }
    out += QStringView(sql).mid(desde);
    return out;
}

}
