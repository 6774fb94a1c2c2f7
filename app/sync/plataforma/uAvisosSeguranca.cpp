/*
 * Each function inspects one setting and returns a warning for the user, or an empty text when it
 * has nothing to report. They are independent, change nothing and need no order of calls.
 */
#include "uAvisosSeguranca.h"
#include "ConfiguracaoConexao.h"

#include <QFileInfo>
#include <QUrl>

QString AvisoPermissaoAmbientes(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    if (!info.exists() || !(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)))
        return QString();
    // One arg() call fills both %1 marks with the same path.
    return QStringLiteral("O arquivo %1 guarda as senhas da plataforma e do banco local e pode ser lido por outros "
                          "usuários desta máquina; deixe-o só para o dono: chmod 600 %1")
        .arg(info.absoluteFilePath());
}

QString AvisoTlsPlataforma(const plat::TConfiguracaoConexao& nuvem)
{
    // With no server set there is no connection to warn about.
    if (nuvem.TlsRequired || nuvem.Server.isEmpty())
        return QString();
    return QStringLiteral("A conexão com o banco de dados da plataforma (%1) não exige TLS: os pedidos e a senha do "
                          "banco trafegam sem cifra. Ative tls=sim em ambientes.ini.")
        .arg(nuvem.Server);
}

QString AvisoEnderecoLogin(const QString& url)
{
    const QUrl endereco(url);
    if (url.trimmed().isEmpty() || endereco.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return QString();
    // Credentials written into the address itself are dropped before it is shown.
    return QStringLiteral("O endereço de login da plataforma (%1) não usa https: a senha da conta é enviada sem cifra.")
        .arg(endereco.toString(QUrl::RemoveUserInfo));
}
