#include "MySqlTls.h"

#include <QSqlDriver>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <mysql.h>
#include <string>
#include <vector>

namespace {

using TConnect = MYSQL* (*)(MYSQL*, const char*, const char*, const char*, const char*, unsigned int, const char*,
                            unsigned long);

thread_local bool gTlsRequired = false;
thread_local bool gTlsApplied = false;

// The client library's own definition, set once the check has passed; null
// until then, and for good when it failed.
std::atomic<TConnect> gBiblioteca{nullptr};

std::mutex gVerificacao;
bool gVerificado = false;
QString gRecusa;

}  // namespace

// Qt's driver connects through this function: the program's own definition
// comes first in the lookup, asks the client library to verify the server,
// and hands over to the library. Nothing goes out before the check: a driver
// built for another client library would have its handle read by ours.
extern "C" MYSQL* STDCALL mysql_real_connect(MYSQL* mysql, const char* host, const char* user, const char* passwd,
                                             const char* db, unsigned int port, const char* unix_socket,
                                             unsigned long clientflag)
{
    const TConnect biblioteca = gBiblioteca.load(std::memory_order_acquire);
    if (!biblioteca || !mysql)
        return nullptr;
    if (gTlsRequired) {
        // With it the library also insists on TLS; the authority is the
        // driver's SSL_CA option (none: the system's).
        const my_bool on = 1;
        gTlsApplied = mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on) == 0;
        if (!gTlsApplied)
            return nullptr;
    }
    return biblioteca(mysql, host, user, passwd, db, port, unix_socket, clientflag);
}

namespace {

QString ObjetoDe(const void* endereco)
{
    Dl_info info{};
    if (endereco && dladdr(endereco, &info) && info.dli_fname && *info.dli_fname)
        return QString::fromLocal8Bit(info.dli_fname);
    return QStringLiteral("?");
}

// The mysql_real_connect that the loaded object `arquivo` finds in its own
// scope: its own definition, or the first of its dependencies'.
void* DefinicaoNoEscopo(const char* arquivo)
{
    void* handle = dlopen(arquivo, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    void* definicao = dlsym(handle, "mysql_real_connect");
    dlclose(handle);
    return definicao;
}

std::vector<std::string> ObjetosCarregados()
{
    std::vector<std::string> nomes;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* dados) {
            // The program itself has no name here.
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(dados)->emplace_back(info->dlpi_name);
            return 0;
        },
        &nomes);
    return nomes;
}

QString Verificar(const QSqlDriver& driver)
{
    void* const nossa = reinterpret_cast<void*>(&mysql_real_connect);
    void* const emUso = dlsym(RTLD_DEFAULT, "mysql_real_connect");
    if (emUso != nossa)
        return QStringLiteral("a definição de mysql_real_connect que o driver alcança é a de %1, não a do programa")
            .arg(ObjetoDe(emUso));

    // The driver is a plugin: its meta-object lives in it.
    const QString plugin = ObjetoDe(driver.metaObject());
    void* const doDriver = DefinicaoNoEscopo(plugin.toLocal8Bit().constData());
    if (!doDriver)
        return QStringLiteral("a biblioteca cliente do driver MySQL do Qt (%1) não foi encontrada").arg(plugin);
    void* const seguinte = dlsym(RTLD_NEXT, "mysql_real_connect");
    if (seguinte != doDriver)
        return QStringLiteral("o driver MySQL do Qt usa a biblioteca cliente %1, e o programa repassaria a conexão "
                              "para %2")
            .arg(ObjetoDe(doDriver), ObjetoDe(seguinte));

    QStringList outras;
    for (const std::string& nome : ObjetosCarregados()) {
        void* const definicao = DefinicaoNoEscopo(nome.c_str());
        if (definicao && definicao != nossa && definicao != seguinte && !outras.contains(ObjetoDe(definicao)))
            outras << ObjetoDe(definicao);
    }
    if (!outras.isEmpty())
        return QStringLiteral("outra definição de mysql_real_connect está carregada no processo (%1)")
            .arg(outras.join(QStringLiteral(", ")));
    return QString();
}

}  // namespace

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

QString VerificarInterposicaoMySql(const QSqlDriver* driver)
{
    const QString prefixo = QStringLiteral("Conexão MySQL recusada antes de qualquer envio: ");
    std::lock_guard trava(gVerificacao);
    if (!gVerificado) {
        if (!driver)
            return prefixo + QStringLiteral("o driver MySQL do Qt não foi carregado");
        const QString motivo = Verificar(*driver);
        gVerificado = true;
        if (motivo.isEmpty())
            gBiblioteca.store(reinterpret_cast<TConnect>(dlsym(RTLD_NEXT, "mysql_real_connect")),
                              std::memory_order_release);
        else
            gRecusa = prefixo + motivo;
    }
    return gRecusa;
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
