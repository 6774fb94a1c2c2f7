#pragma once
// TLS that a MySQL connection opened by Qt Sql cannot do without. Qt's driver
// passes a CA file on, but the client library then falls back to plain text
// when the server offers no TLS, and never matches the certificate to the
// server's name. While a TMySqlTlsRequired lives, every MySQL connection its
// thread opens is made to require TLS and to verify the server's certificate
// (chain and name) before any password is sent.
#include <QSqlDatabase>
#include <QString>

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

// The cipher of the session of `db` (Qt's QMYSQL connection); empty when the
// session is not encrypted.
QString MySqlTlsCipher(const QSqlDatabase& db);

}
