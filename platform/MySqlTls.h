#pragma once
// TLS that a MySQL connection opened by Qt Sql cannot do without. Qt's driver
// passes a CA file on, but never asks the client library to match the
// certificate to the server's name. The program stands in front of the
// library's mysql_real_connect (the link exports the program's definition, see
// CMakeLists.txt) and, while a TMySqlTlsRequired lives, asks for that check on
// every MySQL connection its thread opens: the session is encrypted and the
// server's certificate verified (chain and name) before any password is sent.
//
// The stand-in forwards to the client library behind it with the driver's own
// handle, so it must be the definition the driver reaches and that library
// must be the driver's: VerificarInterposicaoMySql checks both once, and until
// that check has passed every connect is refused before anything is sent.
#include <QSqlDatabase>
#include <QString>

class QSqlDriver;

namespace plat {

class TMySqlTlsRequired {
public:
    explicit TMySqlTlsRequired(bool required);
    ~TMySqlTlsRequired();
    TMySqlTlsRequired(const TMySqlTlsRequired&) = delete;
    TMySqlTlsRequired& operator=(const TMySqlTlsRequired&) = delete;
    // The requirement reached the client library before it connected.
    bool Applied() const;

private:
    bool FRequired;
};

// Checks, once for the process and after Qt's MySQL driver has loaded
// (`driver`: a QMYSQL driver), that the program's mysql_real_connect is the
// only definition in use and that the client library behind it is the one the
// driver was built against. Empty when the connects may go on; otherwise why
// they are all refused, the same answer every time.
QString VerificarInterposicaoMySql(const QSqlDriver* driver);

// The cipher of the session of `db` (Qt's QMYSQL connection); empty when the
// session is not encrypted.
QString MySqlTlsCipher(const QSqlDatabase& db);

}
