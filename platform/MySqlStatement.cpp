/*
 * Runs prepared statements through the MySQL client library on the connection a QSqlDatabase
 * already holds, and keeps the rows as QVariants. Prepare must succeed before Execute, which binds
 * the values, runs the statement, stores the result on the client and converts it row by row into
 * FValores, with the columns described in FColunas. Dates pass through DataDoServidor and other
 * values through Converter. A failure returns false and leaves its text in FErro; ConexaoPerdida
 * then tells whether the session itself was lost.
 */
#include "MySqlStatement.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>
#include <cstring>
#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

namespace plat {

namespace {

MYSQL_STMT* Stmt(void* p)
{
    return static_cast<MYSQL_STMT*>(p);
}

MYSQL* Handle(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The variant holds the pointer itself, hence the extra dereference. Its type name is checked
    // first because a driver for another database would hand back a handle of a different type;
    // that case, like a missing driver, gives null.
    if (h.isValid() && (qstrcmp(h.typeName(), "MYSQL*") == 0 || qstrcmp(h.typeName(), "st_mysql*") == 0))
        return *static_cast<MYSQL* const*>(h.constData());
    return nullptr;
}

bool SessaoPerdida(MYSQL* mysql, unsigned int codigo)
{
    switch (codigo) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case ER_CONNECTION_KILLED:
    case ER_SERVER_SHUTDOWN:
        return true;
    default:
        // The client library closes its socket when it finds the server gone,
        // whatever code the failure carried.
        return mysql && mysql_get_socket(mysql) == MARIADB_INVALID_SOCKET;
    }
}

}  // namespace

bool MySqlSessaoPerdida(const QSqlDatabase& db, unsigned int codigo)
{
    // Without a MySQL handle only the code decides, since there is no socket to look at.
    return SessaoPerdida(Handle(db), codigo);
}

// The connection handle is borrowed from db: the destructor closes the statement and leaves the
// connection alone.
TMySqlStatement::TMySqlStatement(const QSqlDatabase& db) : FMysql(Handle(db))
{
}

TMySqlStatement::~TMySqlStatement()
{
    if (FStmt)
        mysql_stmt_close(Stmt(FStmt));
}

bool TMySqlStatement::ConexaoPerdida() const
{
    // Judges by the code of the last failure; with a code of 0 the state of the socket alone
    // decides.
    return SessaoPerdida(static_cast<MYSQL*>(FMysql), FCodigoErro);
}

void TMySqlStatement::Falhou()
{
    // To be called right after the failing call, before any other use of the statement, which may
    // overwrite the code and text.
    FCodigoErro = mysql_stmt_errno(Stmt(FStmt));
    FErro = QString::fromUtf8(mysql_stmt_error(Stmt(FStmt)));
    if (FErro.isEmpty())
        FErro = QStringLiteral("Falha ao executar a instrução no servidor MySQL");
}

bool TMySqlStatement::Prepare(const QString& sql)
{
    if (!FMysql) {
        FErro = QStringLiteral("Conexão MySQL indisponível");
        return false;
    }
    FStmt = mysql_stmt_init(static_cast<MYSQL*>(FMysql));
    if (!FStmt) {
        // There is no statement to ask yet, so the error is read from the connection.
        FCodigoErro = mysql_errno(static_cast<MYSQL*>(FMysql));
        FErro = QString::fromUtf8(mysql_error(static_cast<MYSQL*>(FMysql)));
        return false;
    }
    // Column widths are measured while the rows are stored, so each value
    // gets a buffer of its size.
    const my_bool medir = 1;
    mysql_stmt_attr_set(Stmt(FStmt), STMT_ATTR_UPDATE_MAX_LENGTH, &medir);
    const QByteArray texto = sql.toUtf8();
    if (mysql_stmt_prepare(Stmt(FStmt), texto.constData(), texto.size()) != 0) {
        // The handle stays in FStmt, both for Falhou to read and for the destructor to close.
        Falhou();
        return false;
    }
    return true;
}

// Works only after a successful Prepare, as FStmt is used unchecked. Each run drops the previous
// rows. FValores is flat: with n columns, row r and column c, both from 0, lie at r * n + c, so
// with 5 columns row 2, column 3 is at 13.
bool TMySqlStatement::Execute(const QList<QVariant>& values)
{
    MYSQL_STMT* st = Stmt(FStmt);
    FErro.clear();
    FCodigoErro = 0;
    FValores.clear();
    FLinhas = 0;
    // The library reads one bind per marker in the statement, so a shorter list would be read past
    // its end.
    if (int(mysql_stmt_param_count(st)) != values.size()) {
        FErro = QStringLiteral("Número de parâmetros diferente do da instrução");
        return false;
    }

    // Parameters: integers, reals and texts by their type, NULL as NULL.
    std::vector<MYSQL_BIND> binds(size_t(values.size()));
    // The binds point into these vectors, so they get their full size here and must neither grow
    // nor go away before mysql_stmt_execute has read them.
    std::vector<long long> inteiros(size_t(values.size()));
    std::vector<double> reais(size_t(values.size()));
    std::vector<QByteArray> textos(size_t(values.size()));
    std::vector<unsigned long> tamanhos(size_t(values.size()));
    for (int i = 0; i < values.size(); ++i) {
        MYSQL_BIND& b = binds[size_t(i)];
        // Fields not set below must be zero, or the library would follow stray pointers.
        std::memset(&b, 0, sizeof b);
        const QVariant& v = values[i];
        if (!v.isValid() || v.isNull()) {
            b.buffer_type = MYSQL_TYPE_NULL;
            continue;
        }
        switch (v.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
            inteiros[size_t(i)] = v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &inteiros[size_t(i)];
            break;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            // The bits travel unchanged: 18446744073709551615 is stored as -1, and is_unsigned
            // makes the server read it as the large number again.
            inteiros[size_t(i)] = static_cast<long long>(v.toULongLong());
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.is_unsigned = 1;
            b.buffer = &inteiros[size_t(i)];
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            reais[size_t(i)] = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &reais[size_t(i)];
            break;
        case QMetaType::QByteArray:
            // The copy kept in textos owns the bytes the bind points to; the explicit length lets
            // them include zero bytes.
            textos[size_t(i)] = v.toByteArray();
            tamanhos[size_t(i)] = static_cast<unsigned long>(textos[size_t(i)].size());
            b.buffer_type = MYSQL_TYPE_BLOB;
            b.buffer = textos[size_t(i)].data();
            b.buffer_length = tamanhos[size_t(i)];
            b.length = &tamanhos[size_t(i)];
            break;
        default:
            // Everything else goes as UTF-8 text, dates included: a QDate becomes "2024-03-01",
            // which the server converts to the column's type.
            textos[size_t(i)] = v.toString().toUtf8();
            tamanhos[size_t(i)] = static_cast<unsigned long>(textos[size_t(i)].size());
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = textos[size_t(i)].data();
            b.buffer_length = tamanhos[size_t(i)];
            b.length = &tamanhos[size_t(i)];
            break;
        }
    }
    if (!binds.empty() && mysql_stmt_bind_param(st, binds.data()) != 0) {
        Falhou();
        return false;
    }
    if (mysql_stmt_execute(st) != 0) {
        Falhou();
        return false;
    }
    // Read before any rows are stored, so for a query this is not its row count; FLinhas is.
    FAfetadas = static_cast<qint64>(mysql_stmt_affected_rows(st));
    FInsertId = QVariant(static_cast<qlonglong>(mysql_stmt_insert_id(st)));

    MYSQL_RES* meta = mysql_stmt_result_metadata(st);
    if (!meta) {
        FColunas.clear();
        return true;  // no rows: an insert, update or delete
    }
    // Must come before the widths are used: max_length is filled while the rows are stored. It
    // also makes the row total known for the reserve below.
    if (mysql_stmt_store_result(st) != 0) {
        mysql_free_result(meta);
        Falhou();
        return false;
    }
    const unsigned int ncols = mysql_num_fields(meta);
    MYSQL_FIELD* campos = mysql_fetch_fields(meta);
    FColunas.assign(ncols, TColuna());
    std::vector<MYSQL_BIND> saida(ncols);
    std::vector<QByteArray> buffers(ncols);
    std::vector<unsigned long> comprimentos(ncols);
    std::vector<my_bool> nulos(ncols), truncados(ncols);
    for (unsigned int c = 0; c < ncols; ++c) {
        TColuna& col = FColunas[c];
        col.Nome = QString::fromUtf8(campos[c].name);
        col.TipoMySql = campos[c].type;
        col.SemSinal = (campos[c].flags & UNSIGNED_FLAG) != 0;
        col.Binario = campos[c].charsetnr == 63;
        switch (campos[c].type) {
        case MYSQL_TYPE_TINY: case MYSQL_TYPE_SHORT: case MYSQL_TYPE_LONG: case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_YEAR:
            col.Tipo = QMetaType(col.SemSinal ? QMetaType::UInt : QMetaType::Int);
            break;
        case MYSQL_TYPE_LONGLONG:
            col.Tipo = QMetaType(col.SemSinal ? QMetaType::ULongLong : QMetaType::LongLong);
            break;
        case MYSQL_TYPE_FLOAT: case MYSQL_TYPE_DOUBLE: case MYSQL_TYPE_DECIMAL: case MYSQL_TYPE_NEWDECIMAL:
            // Describes the column only: Converter returns the value as text, so "12.50" keeps its
            // digits. A null here is still a null Double.
            col.Tipo = QMetaType(QMetaType::Double);
            break;
        case MYSQL_TYPE_DATE: case MYSQL_TYPE_NEWDATE:
            col.Tipo = QMetaType(QMetaType::QDate);
            break;
        case MYSQL_TYPE_DATETIME: case MYSQL_TYPE_TIMESTAMP:
            col.Tipo = QMetaType(QMetaType::QDateTime);
            break;
        case MYSQL_TYPE_TIME:
            col.Tipo = QMetaType(QMetaType::QTime);
            break;
        case MYSQL_TYPE_TINY_BLOB: case MYSQL_TYPE_MEDIUM_BLOB: case MYSQL_TYPE_LONG_BLOB: case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_BIT: case MYSQL_TYPE_GEOMETRY:
            // The server reports TEXT columns under the BLOB types too; Binario separates bytes
            // from text.
            col.Tipo = QMetaType(col.Binario ? QMetaType::QByteArray : QMetaType::QString);
            break;
        default:
            col.Tipo = QMetaType(col.Binario && campos[c].type != MYSQL_TYPE_NULL ? QMetaType::QByteArray
                                                                                  : QMetaType::QString);
            break;
        }
        // Dates come in the server's binary form, which needs no parsing; every
        // other value as text into a buffer of the column's width.
        buffers[c].resize(EhData(col) ? qsizetype(sizeof(MYSQL_TIME)) : qsizetype(campos[c].max_length) + 1);
        MYSQL_BIND& b = saida[c];
        std::memset(&b, 0, sizeof b);
        if (EhData(col))
            b.buffer_type = col.Tipo.id() == QMetaType::QDate ? MYSQL_TYPE_DATE : MYSQL_TYPE_DATETIME;
        else
            b.buffer_type = col.Binario ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
        b.buffer = buffers[c].data();
        b.buffer_length = static_cast<unsigned long>(buffers[c].size());
        b.length = &comprimentos[c];
        b.is_null = &nulos[c];
        b.error = &truncados[c];
    }
    // campos points into meta, so it can be freed only now that names, types and widths have been
    // copied.
    mysql_free_result(meta);
    if (ncols > 0 && mysql_stmt_bind_result(st, saida.data()) != 0) {
        // The error is taken before the result is freed, since freeing is another call on the same
        // statement.
        Falhou();
        mysql_stmt_free_result(st);
        return false;
    }
    const my_ulonglong total = mysql_stmt_num_rows(st);
    // One allocation for the whole result: 200 rows of 5 columns reserve 1000 values.
    FValores.reserve(size_t(total) * ncols);
    for (;;) {
        const int r = mysql_stmt_fetch(st);
        if (r == MYSQL_NO_DATA)
            break;
        // Only 1 is an error. A truncated row returns another code and goes on, to be handled
        // column by column through its length.
        if (r == 1) {
            Falhou();
            mysql_stmt_free_result(st);
            return false;
        }
        for (unsigned int c = 0; c < ncols; ++c) {
            if (nulos[c]) {
                // A null that still carries the column's type.
                FValores.emplace_back(FColunas[c].Tipo);
                continue;
            }
            if (EhData(FColunas[c])) {
                MYSQL_TIME t;
                // Copied out because a byte buffer promises no alignment for MYSQL_TIME.
                std::memcpy(&t, buffers[c].constData(), sizeof t);
                FValores.push_back(DataDoServidor(FColunas[c].Tipo, t.year, t.month, t.day, t.hour, t.minute,
                                                  t.second, t.second_part));
                continue;
            }
            // The length reported is the value's full one even when the buffer was too small: 40
            // against a buffer of 11 leads to a second read of 40 bytes. It has to happen before
            // the next fetch moves off this row.
            if (comprimentos[c] > static_cast<unsigned long>(buffers[c].size())) {
                // Wider than measured: fetch the column again at its size.
                QByteArray maior(qsizetype(comprimentos[c]), '\0');
                MYSQL_BIND b = saida[c];
                b.buffer = maior.data();
                b.buffer_length = comprimentos[c];
                mysql_stmt_fetch_column(st, &b, c, 0);
                FValores.push_back(Converter(FColunas[c], maior.constData(), comprimentos[c]));
            } else {
                FValores.push_back(Converter(FColunas[c], buffers[c].constData(), comprimentos[c]));
            }
        }
        ++FLinhas;
    }
    // Releases the stored rows, which are now copied in FValores, and leaves the statement ready
    // for another Execute.
    mysql_stmt_free_result(st);
    return true;
}

// A zero date ("0000-00-00") is no date: null, as its text was.
QVariant TMySqlStatement::DataDoServidor(QMetaType tipo, unsigned ano, unsigned mes, unsigned dia, unsigned hora,
                                         unsigned minuto, unsigned segundo, unsigned long microssegundos)
{
    // QDate rejects month or day 0, so a partial date such as "2024-00-00" becomes null as well.
    const QDate d{int(ano), int(mes), int(dia)};
    if (tipo.id() == QMetaType::QDate)
        return d.isValid() ? QVariant(d) : QVariant(tipo);
    // Microseconds are cut to milliseconds, 123456 to 123. The fields are taken as local time,
    // with no zone conversion.
    const QDateTime dt(d, QTime(int(hora), int(minuto), int(segundo), int(microssegundos / 1000)));
    return dt.isValid() ? QVariant(dt) : QVariant(tipo);
}

QVariant TMySqlStatement::Converter(const TColuna& c, const char* dados, unsigned long tamanho) const
{
    // Wraps the fetch buffer without copying, so bruto must not outlive this call; each branch
    // returns a value of its own.
    const QByteArray bruto = QByteArray::fromRawData(dados, qsizetype(tamanho));
    switch (c.Tipo.id()) {
    case QMetaType::Int:
        return QVariant(bruto.toInt());
    case QMetaType::UInt:
        return QVariant(bruto.toUInt());
    case QMetaType::LongLong:
        return QVariant(bruto.toLongLong());
    case QMetaType::ULongLong:
        return QVariant(bruto.toULongLong());
    case QMetaType::Double:
        // Exact as the server wrote it: numbers with decimals travel as text.
        return QVariant(QString::fromLatin1(bruto));
    // Dates never come here: they are fetched in binary form (DataDoServidor).
    case QMetaType::QTime: {
        // A time of day as a time; a duration beyond a day stays text.
        const QTime t = QTime::fromString(QString::fromLatin1(bruto), Qt::ISODateWithMs);
        // "08:30:00" gives a QTime, while "25:10:00" is not valid as one and is returned as text,
        // so callers must accept both from a time column.
        return t.isValid() ? QVariant(t) : QVariant(QString::fromLatin1(bruto));
    }
    case QMetaType::QByteArray:
        // A deep copy, unlike bruto, because the next row overwrites the buffer.
        return QVariant(QByteArray(dados, qsizetype(tamanho)));
    default:
        return QVariant(QString::fromUtf8(dados, qsizetype(tamanho)));
    }
}

}
