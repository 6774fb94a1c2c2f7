/*
 * Compares entity descriptions with the live schema, and the registered entities with those the
 * headers declare. Faltas picks the table name for the connection's server, loads that table's
 * columns once through Colunas, then asks Cabe, by way of FamiliaDe, whether each column's type
 * suits its property. A property yields at most one line, because a missing column or a wrong type
 * ends its checks. Registradas and DeclaradasNasFontes build sets of the same "path name" strings,
 * one from the registry and one from header text, so a caller can compare them directly.
 */
#include "DescriptionCheck.h"

#include "TestDatabases.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vt;

namespace desccheck {

namespace {

enum class Familia { Inteiro, Decimal, Texto, Data, Logico, Binario, Outra };

// A type name that is not in the map gives Outra, which Cabe accepts for no kind, so a column of
// an unlisted type is reported rather than passed over.
Familia FamiliaDe(const QString& tipo)
{
    // Holds the spellings of both servers, such as "double precision" beside "double". Keys must
    // be lower case, since the lookup lowers the name it is given.
    static const QMap<QString, Familia> familias = {
        {"smallint", Familia::Inteiro}, {"integer", Familia::Inteiro}, {"bigint", Familia::Inteiro},
        {"int", Familia::Inteiro}, {"mediumint", Familia::Inteiro}, {"tinyint", Familia::Inteiro},
        {"numeric", Familia::Decimal}, {"decimal", Familia::Decimal}, {"real", Familia::Decimal},
        {"double precision", Familia::Decimal}, {"double", Familia::Decimal}, {"float", Familia::Decimal},
        {"character varying", Familia::Texto}, {"character", Familia::Texto}, {"text", Familia::Texto},
        {"varchar", Familia::Texto}, {"char", Familia::Texto}, {"tinytext", Familia::Texto},
        {"mediumtext", Familia::Texto}, {"longtext", Familia::Texto},
        {"date", Familia::Data}, {"time", Familia::Data}, {"datetime", Familia::Data}, {"timestamp", Familia::Data},
        {"time without time zone", Familia::Data}, {"time with time zone", Familia::Data},
        {"timestamp without time zone", Familia::Data}, {"timestamp with time zone", Familia::Data},
        {"boolean", Familia::Logico}, {"bit", Familia::Logico},
        {"bytea", Familia::Binario}, {"blob", Familia::Binario}, {"tinyblob", Familia::Binario},
        {"mediumblob", Familia::Binario}, {"longblob", Familia::Binario}, {"varbinary", Familia::Binario},
        {"binary", Familia::Binario},
    };
    return familias.value(tipo.toLower(), Familia::Outra);
}

// Whether a column of this type holds the property's values.
bool Cabe(const PropInfo& p, const QString& tipo)
{
    const Familia f = FamiliaDe(tipo);
    // Nullable kinds are reduced to their inner kind first, so NullableDate is judged by the same
    // case as Date.
    switch (NullableInnerKind(p.kind())) {
    case ValueKind::Int32:
    case ValueKind::Int64:
        return f == Familia::Inteiro;
    case ValueKind::Double:
    case ValueKind::Currency:
        return f == Familia::Decimal;
    case ValueKind::Boolean:
        // MySQL keeps booleans as tinyint(1).
        return f == Familia::Logico || tipo.compare("tinyint", Qt::CaseInsensitive) == 0;
    case ValueKind::String:
        // A text property marked FotoBytea may also sit in a binary column; without the flag that
        // pairing is a fault.
        return f == Familia::Texto || (p.has(FotoBytea) && f == Familia::Binario);
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
        return f == Familia::Data;
    case ValueKind::Blob:
        return f == Familia::Binario || f == Familia::Texto;
    default:
        return false;
    }
}

struct Coluna {
    QString tipo;
    int64_t tamanho = 0; // 0: no limit declared
};

// The table's columns by lower-case name; empty when the table does not exist.
QMap<QString, Coluna> Colunas(plat::TDBConnection& conn, const QString& tabela)
{
    plat::TDBQuery q(&conn);
    // The schema function is SQL and has to be put into the text, while the table name is bound as
    // a parameter. Both sides of the name comparison are lowered, so a description that says
    // "Pedido" also finds "pedido".
    q.SetSQL(QStringLiteral("select column_name, data_type, character_maximum_length from information_schema.columns "
                            "where table_schema = %1 and lower(table_name) = :tabela")
                 .arg(conn.IsMySQL() ? "database()" : "current_schema()"));
    q.ParamByName("tabela") = QVariant(tabela.toLower());
    q.Open();
    QMap<QString, Coluna> colunas;
    for (q.First(); !q.Eof(); q.Next()) {
        const auto& f = q.Fields();
        // Fields are read by position, so the indexes must follow the select list: name, type,
        // length. A null length, as for a numeric column, becomes 0.
        colunas.insert(f[0]->AsString().toLower(), {f[1]->AsString(), f[2]->IsNull() ? 0 : f[2]->AsLargeInt()});
    }
    return colunas;
}

} // namespace

QStringList Faltas(const ClassInfo& info, plat::TDBConnection& conn)
{
    const bool my = conn.IsMySQL();
    const QString lado = my ? "MySQL" : "PostgreSQL";
    const Tabela* t = info.tabela();
    const QString tabela = !t ? QString() : my ? t->NameMy : t->NamePg;
    // An entity without a Tabela, or with an empty name for this server, has nothing to compare
    // and counts as fitting.
    if (tabela.isEmpty())
        return {};
    const QMap<QString, Coluna> colunas = Colunas(conn, tabela);
    // An empty map means the table was not found, so one line is returned for the table instead of
    // one for each of its columns.
    if (colunas.isEmpty())
        return {QStringLiteral("%1: table %2 missing on %3").arg(info.name(), tabela, lado)};

    QStringList faltas;
    for (const PropInfo& p : info.properties()) {
        if (IsObjectKind(p.kind()) || !p.campo() || p.has(my ? IgnoreMy : IgnorePg) ||
            p.has(my ? CampoJoinMy : CampoJoinPg))
            continue;
        const QString nome = my ? p.campo()->NameMy : p.campo()->NamePg;
        const QString onde = QStringLiteral("%1.%2: column %3 of %4 on %5").arg(info.name(), p.name(), nome, tabela, lado);
        const auto c = colunas.constFind(nome.toLower());
        if (c == colunas.cend()) {
            faltas << onde + " missing";
            continue;
        }
        if (!Cabe(p, c->tipo)) {
            faltas << QStringLiteral("%1 is %2, which cannot hold %3").arg(onde, c->tipo, ValueKindName(p.kind()));
            continue;
        }
        // Without a FormatField the size is 0 and can never exceed the column. A declared 150 on a
        // column of 100 is a fault; 100 on 100 is not.
        const int tamanho = p.formatField() ? p.formatField()->MaxSize : 0;
        if (NullableInnerKind(p.kind()) == ValueKind::String && c->tamanho > 0 && tamanho > c->tamanho)
            faltas << QStringLiteral("%1 holds %2 characters, fewer than FormatField's %3")
                          .arg(onde)
                          .arg(c->tamanho)
                          .arg(tamanho);
    }
    return faltas;
}

QString PastaDoPrograma(const QString& header, const QStringList& pastas)
{
    // Both paths are made canonical so that symbolic links or ".." cannot spoil the prefix
    // comparison. The slash counts in the length cut off below, leaving a result such as
    // "orders/X.h".
    const QString fonte = QDir(testsupport::SourceDir()).canonicalPath() + "/";
    // The header as the compiler spelt it: relative to the build's root, where
    // the build runs it, when ccache (base_dir) made the include paths relative.
    const QString caminho = QFileInfo(QDir(QStringLiteral(EP_BUILD_DIR)), header).canonicalFilePath();
    // The slash after the folder keeps "orders" from matching a sibling such as "orders2". A
    // header that does not exist has an empty canonical path and so matches no folder.
    for (const QString& pasta : pastas)
        if (caminho.startsWith(fonte + pasta + "/"))
            return caminho.mid(fonte.size());
    return {};
}

QSet<QString> Registradas(const QStringList& pastas)
{
    QSet<QString> nomes;
    for (const vt::EntityType& t : vt::EntityTypes()) {
        const QString header = PastaDoPrograma(t.header, pastas);
        if (!header.isEmpty())
            nomes << header + " " + t.describe().name();
    }
    return nomes;
}

QSet<QString> DeclaradasNasFontes(const QStringList& pastas)
{
    // Headers are searched as text, not through the registry, so an entity is found even when its
    // library is not linked into the test program.
    static const QRegularExpression entidade(R"(VT_ENTITY\((\w+)\))");
    QSet<QString> nomes;
    const QDir fonte(testsupport::SourceDir());
    for (const QString& pasta : pastas) {
        QDirIterator it(fonte.filePath(pasta), {"*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString caminho = it.next();
            QFile f(caminho);
            // A file that cannot be opened fails the running test but the scan goes on.
            // ASSERT_TRUE would not compile here, because it needs a function returning void.
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
            const QString texto = QString::fromUtf8(f.readAll());
            for (const auto& m : entidade.globalMatch(texto))
                nomes << fonte.relativeFilePath(caminho) + " " + m.captured(1);
        }
    }
    return nomes;
}

} // namespace desccheck
