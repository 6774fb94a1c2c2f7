#include "MySqlTls.h"

#include <QSqlDriver>
#include <QVariant>
#include <dlfcn.h>
#include <mysql.h>

namespace {

thread_local bool gTlsRequired = false;
thread_local bool gTlsApplied = false;

}  // namespace

// Qt's driver connects through this function: the program's own definition
// comes first in the lookup (the link exports it, see CMakeLists.txt), adds
// the two options Qt has no setting for, and hands over to the library's.
extern "C" MYSQL* STDCALL mysql_real_connect(MYSQL* mysql, const char* host, const char* user, const char* passwd,
                                             const char* db, unsigned int port, const char* unix_socket,
                                             unsigned long clientflag)
{
    using TConnect = MYSQL* (*)(MYSQL*, const char*, const char*, const char*, const char*, unsigned int,
                                const char*, unsigned long);
    static const auto library = reinterpret_cast<TConnect>(dlsym(RTLD_NEXT, "mysql_real_connect"));
    if (!library)
        return nullptr;
    if (gTlsRequired && mysql) {
        const my_bool on = 1;
        gTlsApplied = mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on) == 0 &&
                      mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on) == 0;
        if (!gTlsApplied)
            return nullptr;
    }
    return library(mysql, host, user, passwd, db, port, unix_socket, clientflag);
}

namespace plat {

TMySqlTlsRequired::TMySqlTlsRequired(bool required) : FRequired(required)
{
    gTlsRequired = required;
    gTlsApplied = false;
}

TMySqlTlsRequired::~TMySqlTlsRequired()
{
    gTlsRequired = false;
    gTlsApplied = false;
}

bool TMySqlTlsRequired::Applied() const
{
    return FRequired && gTlsApplied;
}

QString MySqlTlsCipher(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0))
        return QString();
    MYSQL* mysql = *static_cast<MYSQL* const*>(h.constData());
    const char* cipher = mysql ? mysql_get_ssl_cipher(mysql) : nullptr;
    return cipher ? QString::fromLatin1(cipher) : QString();
}

}
