#pragma once
// A server-side prepared statement on a MySQL/MariaDB connection opened by Qt
// Sql, run through the client library directly. Qt's driver resets a prepared
// statement on the server before every execution, one more round trip per
// statement; over the platform's network that doubles the cost of every read
// and write, so the database components run MySQL statements here instead.
//
// Values are bound by position ("?"), never written into the text; results
// come back as Qt's driver would give them (numbers with decimals as text,
// dates as QDate/QDateTime, times of day as QTime).
#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace plat {

class TMySqlStatement {
public:
    explicit TMySqlStatement(const QSqlDatabase& db);
    ~TMySqlStatement();
    TMySqlStatement(const TMySqlStatement&) = delete;
    TMySqlStatement& operator=(const TMySqlStatement&) = delete;

    // False with Error() set when the server refuses the text.
    bool Prepare(const QString& sql);
    // Runs with the values in placeholder order and reads every row.
    bool Execute(const QList<QVariant>& values);

    int ColumnCount() const { return int(FColunas.size()); }
    QString ColumnName(int c) const { return FColunas[size_t(c)].Nome; }
    QMetaType ColumnType(int c) const { return FColunas[size_t(c)].Tipo; }
    int RowCount() const { return FLinhas; }
    // Row after row, column after column.
    const std::vector<QVariant>& Values() const { return FValores; }
    // The same rows, handed over: the statement keeps none of them.
    std::vector<QVariant> TakeValues() { return std::move(FValores); }

    QVariant InsertId() const { return FInsertId; }
    qint64 AffectedRows() const { return FAfetadas; }
    QString Error() const { return FErro; }
    // The client library's code of the last failure (the server's, such as
    // 1205 for a lock wait that ran out).
    unsigned int CodigoErro() const { return FCodigoErro; }
    // After a failure: the session with the server is gone.
    bool ConexaoPerdida() const;

private:
    struct TColuna {
        QString Nome;
        QMetaType Tipo;
        int TipoMySql = 0;
        bool Binario = false;
        bool SemSinal = false;
    };
    // A date or a date and time: fetched in the server's binary form.
    static bool EhData(const TColuna& c)
    {
        return c.Tipo.id() == QMetaType::QDate || c.Tipo.id() == QMetaType::QDateTime;
    }
    QVariant Converter(const TColuna& c, const char* dados, unsigned long tamanho) const;
    static QVariant DataDoServidor(QMetaType tipo, unsigned ano, unsigned mes, unsigned dia, unsigned hora,
                                   unsigned minuto, unsigned segundo, unsigned long microssegundos);
    void Falhou();

    void* FMysql = nullptr;  // MYSQL*
    void* FStmt = nullptr;   // MYSQL_STMT*
    std::vector<TColuna> FColunas;
    std::vector<QVariant> FValores;
    int FLinhas = 0;
    QVariant FInsertId;
    qint64 FAfetadas = 0;
    QString FErro;
    unsigned int FCodigoErro = 0;
};

// After a failure with the client library's error code `codigo` on the session
// of `db` (Qt's QMYSQL connection): the session with the server is gone.
bool MySqlSessaoPerdida(const QSqlDatabase& db, unsigned int codigo);


}
