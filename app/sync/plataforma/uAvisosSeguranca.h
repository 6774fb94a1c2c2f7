#pragma once
// What in a deployment lets the platform's secrets out: ambientes.ini readable
// by other users of the machine, a platform database session without TLS, a
// login address that posts the account's password in clear. Each check gives
// the warning the memo and the error log show, or nothing when all is well;
// none of them names a secret.
#include <QString>

namespace plat {
struct TConfiguracaoConexao;
}

QString AvisoPermissaoAmbientes(const QString& arquivo);
QString AvisoTlsPlataforma(const plat::TConfiguracaoConexao& nuvem);
QString AvisoEnderecoLogin(const QString& url);
