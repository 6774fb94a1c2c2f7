/*
 * Reads deployment settings from the ini file at AmbientesIniPath() and copies them into
 * connection and REST client settings; it opens no connection itself. The Ler functions return
 * plain values and reread the file on each call, while the Configurar and Aplicar functions write
 * such values into an object the caller owns. A platform connection is first filled by
 * ConfigurarConexaoNuvem; AplicarAmbiente can later replace its server, login and TLS settings
 * with those of a preset picked by AmbienteDe, leaving provider, label and database as they were.
 */
#include "uAmbientes.h"
#include "DBComponents.h"
#include "RestClient.h"
#include "IniFile.h"
#include "uAppPaths.h"
#include "uNomeBanco.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace {

// "tls": off only when said so plainly; any other word keeps it required, so
// a misspelt value never sends the platform's data in the clear. "tls_ca": a
// path, relative to the folder of ambientes.ini. Each key the section names
// replaces the one of `herdado`, as every other connection key does.
TTlsPlataforma LerTls(const plat::TIniFile& ini, const QString& secao, TTlsPlataforma herdado = {})
{
    TTlsPlataforma tls = std::move(herdado);
    if (ini.ValueExists(secao, QStringLiteral("tls"))) {
        const QString valor = ini.ReadString(secao, QStringLiteral("tls"), QString()).trimmed().toLower();
        // The word is trimmed and lowered first, so " NAO " turns TLS off, while "sim", "1" and
        // even "off" leave it required.
        tls.Exigido = !(valor.isEmpty() || valor == QLatin1String("0") || valor == QLatin1String("nao") ||
                        valor == QString::fromUtf8("não") || valor == QLatin1String("false"));
    }
    if (ini.ValueExists(secao, QStringLiteral("tls_ca"))) {
        const QString ca = ini.ReadString(secao, QStringLiteral("tls_ca"), QString()).trimmed();
        // An absolute path passes through absoluteFilePath unchanged. An empty value clears an
        // inherited path instead of keeping it.
        tls.Ca = ca.isEmpty() ? QString() : QDir(QFileInfo(AmbientesIniPath()).absolutePath()).absoluteFilePath(ca);
    }
    return tls;
}

}  // namespace

const QStringList& NomesAmbientes()
{
    // The order matters: LerConexaoNuvemPadrao takes its defaults from the first name.
    static const QStringList names{QStringLiteral("ruderovaroraze"), QStringLiteral("vantrel_com"),
                                   QStringLiteral("orvalis11")};
    return names;
}

std::optional<TAmbientePreset> LerAmbiente(const QString& nome)
{
    const plat::TIniFile ini(AmbientesIniPath());
    // Only a missing section means no preset. A section with keys left out still gives one, with
    // empty texts and port 3306.
    if (!ini.SectionExists(nome))
        return std::nullopt;
    TAmbientePreset p;
    p.Nome = nome;
    p.Url = ini.ReadString(nome, QStringLiteral("url"), QString());
    p.Servidor = ini.ReadString(nome, QStringLiteral("servidor"), QString());
    p.Porta = ini.ReadInteger(nome, QStringLiteral("porta"), 3306);
    p.Usuario = ini.ReadString(nome, QStringLiteral("usuario"), QString());
    p.Senha = ini.ReadString(nome, QStringLiteral("senha"), QString());
    p.Tls = LerTls(ini, nome);
    return p;
}

QList<TAmbientePreset> LerAmbientes()
{
    QList<TAmbientePreset> ambientes;
    for (const QString& nome : NomesAmbientes())
        if (auto a = LerAmbiente(nome))
            ambientes << *a;
    return ambientes;
}

std::optional<TAmbientePreset> AmbienteDe(const QList<TAmbientePreset>& ambientes, const QString& nome)
{
    for (const TAmbientePreset& a : ambientes)
        if (nomebanco::Mesmo(a.Nome, nome, nomebanco::TCaixa::Ignorada))
            return a;
    return std::nullopt;
}

// Writes into the caller's objects only; a session already open is not reopened here.
void AplicarAmbiente(const TAmbientePreset& a, plat::TConfiguracaoConexao& nuvem, plat::TRESTClient& rest)
{
    rest.BaseURL = a.Url;
    nuvem.Server = a.Servidor;
    nuvem.Port = a.Porta;
    nuvem.Username = a.Usuario;
    nuvem.Password = a.Senha;
    AplicarTls(nuvem, a.Tls);
}

TConexaoLocalPadrao LerConexaoLocalPadrao()
{
    const plat::TIniFile ini(AmbientesIniPath());
    TConexaoLocalPadrao c;
    c.Senha = ini.ReadString(QStringLiteral("local"), QStringLiteral("senha"), QString());
    c.Porta = ini.ReadInteger(QStringLiteral("local"), QStringLiteral("porta"), 5432);
    return c;
}

void ConfigurarConexaoLocal(plat::TConfiguracaoConexao& conexao, const QString& provedor)
{
    const TConexaoLocalPadrao padrao = LerConexaoLocalPadrao();
    conexao.ProviderName = provedor;
    conexao.Rotulo = QStringLiteral("banco local");
    conexao.Port = padrao.Porta;
    conexao.Username = QStringLiteral("postgres");
    conexao.Password = padrao.Senha;
}

TConexaoNuvemPadrao LerConexaoNuvemPadrao()
{
    const plat::TIniFile ini(AmbientesIniPath());
    TConexaoNuvemPadrao c;
    // Designed like the first preset unless the file says otherwise.
    if (auto first = LerAmbiente(NomesAmbientes().first())) {
        // The preset's password is not inherited: Senha comes from [nuvem] alone.
        c.Servidor = first->Servidor;
        c.Porta = first->Porta;
        c.Usuario = first->Usuario;
        c.Tls = first->Tls;
    }
    const QString s = QStringLiteral("nuvem");
    // Each read passes the value held so far as its default, so a key missing from [nuvem] keeps
    // the preset's. With only "porta=3307" there, the server and user stay the preset's and the
    // port becomes 3307.
    c.Servidor = ini.ReadString(s, QStringLiteral("servidor"), c.Servidor);
    c.Porta = ini.ReadInteger(s, QStringLiteral("porta"), c.Porta);
    c.Usuario = ini.ReadString(s, QStringLiteral("usuario"), c.Usuario);
    c.Senha = ini.ReadString(s, QStringLiteral("senha"), c.Senha);
    c.Banco = ini.ReadString(s, QStringLiteral("banco"), c.Banco);
    c.Tls = LerTls(ini, s, c.Tls);
    return c;
}

void ConfigurarConexaoNuvem(plat::TConfiguracaoConexao& conexao)
{
    const TConexaoNuvemPadrao padrao = LerConexaoNuvemPadrao();
    conexao.ProviderName = QStringLiteral("MySQL");
    conexao.Rotulo = QStringLiteral("banco da plataforma");
    conexao.Server = padrao.Servidor;
    conexao.Port = padrao.Porta;
    conexao.Username = padrao.Usuario;
    conexao.Password = padrao.Senha;
    conexao.Database = nomebanco::Nome(padrao.Banco);
    AplicarTls(conexao, padrao.Tls);
}

// Both fields are overwritten, so moving to a preset without a CA file also clears the path the
// previous one left.
void AplicarTls(plat::TConfiguracaoConexao& conexao, const TTlsPlataforma& tls)
{
    conexao.TlsRequired = tls.Exigido;
    conexao.TlsCaFile = tls.Ca;
}

QString LerEnderecoDashboard()
{
    const plat::TIniFile ini(AmbientesIniPath());
    // Trimmed, so an address of blanks alone counts as empty.
    return ini.ReadString(QStringLiteral("dashboard"), QStringLiteral("url"), QString()).trimmed();
}
