/*
 * Keeps a statement, an extra condition and an extra ordering as separate pieces and hands the
 * wrapped query one text composed from them. Setting the statement or changing an extra leads to
 * Aplicar, which composes again from the untouched lines, so extras never pile up in the text.
 * Composition finds clauses by scanning the words outside quotes, comments and parentheses, which
 * leaves subselects alone. On MySQL the object may also own a private connection, and its
 * destruction must then follow a fixed order: query, pool entries, connection.
 */
#include "vtQuery.h"

#include "DBComponents.h"
#include "SqlParams.h"
#include "TextoAscii.h"
#include "vtPoolQuery.h"

namespace vt {

namespace {

// A word of the statement outside quotes, comments and parentheses, lower-cased.
struct Palavra {
    QString texto;
    // Offset into the text that was scanned; it no longer holds once that text is changed.
    qsizetype inicio;
};

QList<Palavra> PalavrasDoTopo(const QString& sql, bool mysql)
{
    QList<Palavra> palavras;
    int nivel = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        // A non-zero result is the length of a stretch to jump over, so a keyword or parenthesis
        // inside it is not seen.
        if (const qsizetype inerte = plat::SqlTrechoInerte(sql, i, mysql)) {
            i += inerte;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == u'(') {
            ++nivel;
        } else if (c == u')') {
            --nivel;
        } else if (c.isLetterOrNumber() || c == u'_') {
            qsizetype j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            // A word inside parentheses is still consumed whole, but only those at level 0 are
            // recorded.
            if (nivel == 0)
                palavras.append({plat::LowerAscii(sql.mid(i, j - i)), i});
            i = j;
            continue;
        }
        ++i;
    }
    return palavras;
}

// Index of the first word from `desde` on that is one of `nomes`; -1 when none.
qsizetype Procura(const QList<Palavra>& palavras, qsizetype desde, std::initializer_list<const char16_t*> nomes)
{
    for (qsizetype k = desde; k < palavras.size(); ++k)
        for (const char16_t* nome : nomes)
            if (palavras[k].texto == QStringView(nome))
                return k;
    return -1;
}

// The statement with `trecho` put at `pos` in place of what lies between `pos` and `ate`.
QString Troca(const QString& sql, qsizetype pos, qsizetype ate, const QString& trecho)
{
    QString resto = sql.mid(ate).trimmed();
    QString texto = sql.left(pos).trimmed() + u' ' + trecho;
    return resto.isEmpty() ? texto : texto + u' ' + resto;
}

// Whichever of these comes first in the statement ends the condition; their order here has no
// effect.
const std::initializer_list<const char16_t*> kFimDoWhere{u"group", u"having", u"window", u"order", u"limit",
                                                          u"offset", u"fetch", u"for", u"union",
                                                          u"intersect", u"except", u"returning"};
const std::initializer_list<const char16_t*> kFimDoOrder{u"limit", u"offset", u"fetch", u"for"};

// The statement with the extra condition joined to its own WHERE (or given one) and
// the extra ordering in place of its own ORDER BY.
QString Compor(QString sql, const QString& where, const QString& order, bool mysql)
{
    if (!where.isEmpty()) {
        const auto palavras = PalavrasDoTopo(sql, mysql);
        const qsizetype w = Procura(palavras, 0, {u"where"});
        const qsizetype f = Procura(palavras, w < 0 ? 0 : w + 1, kFimDoWhere);
        const qsizetype fim = f < 0 ? sql.size() : palavras[f].inicio;
        // Without a WHERE the new one goes before the first closing clause: "select a from t order
        // by a" with "z=3" gives "select a from t where z=3 order by a".
        if (w < 0) {
            sql = Troca(sql, fim, fim, QStringLiteral("where ") + where);
        } else {
            // 5 is the length of "where". Both conditions get parentheses so that an "or" in
            // either keeps its meaning: "where x=1 or y=2" with "z=3" becomes "where (x=1 or y=2)
            // and (z=3)".
            const qsizetype cond = palavras[w].inicio + 5;
            const QString propria = sql.mid(cond, fim - cond).trimmed();
            sql = Troca(sql, palavras[w].inicio, fim,
                        QStringLiteral("where (%1) and (%2)").arg(propria, where));
        }
    }
    if (!order.trimmed().isEmpty()) {
        // Scanned again because the WHERE step may have moved every offset.
        const auto palavras = PalavrasDoTopo(sql, mysql);
        qsizetype o = Procura(palavras, 0, {u"order"});
        // An "order" not followed by "by" is no ORDER BY, so the search goes on to the next one.
        while (o >= 0 && (o + 1 >= palavras.size() || palavras[o + 1].texto != u"by"))
            o = Procura(palavras, o + 1, {u"order"});
        const qsizetype f = Procura(palavras, o < 0 ? 0 : o + 2, kFimDoOrder);
        const qsizetype fim = f < 0 ? sql.size() : palavras[f].inicio;
        // No space after "by" here: OrderBy stores its text with a leading one.
        sql = Troca(sql, o < 0 ? fim : palavras[o].inicio, fim, QStringLiteral("order by") + order);
    }
    return sql;
}

} // namespace

std::unique_ptr<TvtQuery> TvtQuery::New(plat::TDBConnection* aConnection, bool CriaConMy)
{
    std::unique_ptr<TvtQuery> q(new TvtQuery);
    q->FQuery = std::make_unique<plat::TDBQuery>();
    q->FQuery->Close();
    q->FConnection = aConnection;
    if (aConnection && aConnection->IsMySQL()) {
        q->FMysql = true;
        if (CriaConMy) {
            // Everything that makes the session what it is travels with the copy,
            // TLS and timeouts included; read here, on the connection's own thread.
            auto copia = std::make_unique<plat::TDBConnection>();
            copia->AplicarConfiguracao(aConnection->Configuracao());
            copia->Connect();
            q->FConnection = copia.get();
            // Ownership moves only after Connect has succeeded; if it throws, the locals free both
            // the copy and the half-built object.
            q->FCopia = std::move(copia);
            q->FFinalizarConnection = true;
        }
    }
    q->FQuery->SetConnection(q->FConnection);
    q->FQuery->SetSQL(QString());
    return q;
}

TvtQuery::~TvtQuery()
{
    // The query goes before the connection it uses. Left to the members' reverse order of
    // destruction, FCopia would go first.
    FQuery.reset();
    if (FFinalizarConnection && FCopia) {
        // Must run while the copy still exists, since the pool is given its address.
        TvtPoolQuery::LimparConexao(FCopia.get());
        try {
            FCopia->Disconnect();
        } catch (...) {
            // Freed by another thread than the one that opened the copy: its
            // destructor still closes it.
        }
        FCopia.reset();
    }
}

// Gives the statement as set, without the extra condition or ordering.
QString TvtQuery::SQL() const
{
    QString texto;
    for (const QString& linha : FLinhas)
        texto += linha + u'\n';
    return texto;
}

// The extras survive a change of statement and are applied to the new one too.
void TvtQuery::SetSQL(const QString& aSQL)
{
    FLinhas.clear();
    if (!aSQL.isEmpty())
        FLinhas.append(aSQL);
    Aplicar();
}

void TvtQuery::Aplicar()
{
    FQuery->SetSQL(Compor(FLinhas.join(u'\n'), FWhereExtra, FOrderExtra, FMysql));
}

void TvtQuery::Close()
{
    FQuery->Close();
}

// With a blank text the current statement, extras included, is run again.
TvtQuery& TvtQuery::Open(const QString& aSQL)
{
    FQuery->Close();
    if (!aSQL.trimmed().isEmpty())
        SetSQL(aSQL);
    FQuery->Open();
    return *this;
}

TvtQuery& TvtQuery::ExecSQL(const QString& aSQL)
{
    if (!aSQL.trimmed().isEmpty())
        SetSQL(aSQL);
    FQuery->ExecSQL();
    return *this;
}

plat::TDBField* TvtQuery::FieldByName(const QString& aName) const
{
    return FQuery->FindField(aName);
}

void TvtQuery::InsertOrEdit()
{
    if (FQuery->RecordCount() > 0)
        FQuery->Edit();
    else
        FQuery->Append();
}

void TvtQuery::ApplyUpdates()
{
    FQuery->ApplyUpdates();
}

int32_t TvtQuery::UltimoId() const
{
    // Keys beyond 32 bits wrap: 4294967301 gives 5, and 3000000000 gives -1294967296.
    return static_cast<int32_t>(static_cast<uint32_t>(FQuery->LastInsertId().toULongLong()));
}

TvtQuery& TvtQuery::AddWhere(const QString& aValue)
{
    if (aValue.trimmed().isEmpty())
        return *this;
    // Each call wraps what is there: "a=1" then "b=2" gives "(a=1) and (b=2)".
    FWhereExtra = FWhereExtra.isEmpty() ? aValue.trimmed()
                                        : QStringLiteral("(%1) and (%2)").arg(FWhereExtra, aValue.trimmed());
    Aplicar();
    return *this;
}

TvtQuery& TvtQuery::DeleteWhere()
{
    if (!FWhereExtra.isEmpty()) {
        FWhereExtra.clear();
        Aplicar();
    }
    return *this;
}

TvtQuery& TvtQuery::OrderBy(const QString& aOrder)
{
    FOrderExtra = aOrder.trimmed().isEmpty() ? QString() : u' ' + aOrder.trimmed();
    Aplicar();
    return *this;
}

} // namespace vt
