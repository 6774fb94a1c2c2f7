/*
 * Reads connection settings from the file AmbientesIniPath names, with a fallback for each absent
 * key. Nothing read is kept between calls. The cloud defaults are layered: first preset, then the
 * "nuvem" section over it.
 */
#include "uAmbientes.h"
#include "DBComponents.h"
#include "IniFile.h"
#include "uAppPaths.h"

// Each name is also a section of the file. The order matters: LerConexaoNuvemPadrao starts from
// the first.
const QStringList& NomesAmbientes()
{
    static const QStringList names{QStringLiteral("ruderovaroraze"), QStringLiteral("vantrel_com"),
                                   QStringLiteral("orvalis11")};
    return names;
}

std::optional<TAmbientePreset> LerAmbiente(const QString& nome)
{
    const plat::TIniFile ini(AmbientesIniPath());
    // Only an absent section gives no preset; one without keys still gives empty texts and port
    // 3306.
    if (!ini.SectionExists(nome))
        return std::nullopt;
    TAmbientePreset p;
    p.Url = ini.ReadString(nome, QStringLiteral("url"), QString());
    p.Servidor = ini.ReadString(nome, QStringLiteral("servidor"), QString());
    p.Porta = ini.ReadInteger(nome, QStringLiteral("porta"), 3306);
    p.Usuario = ini.ReadString(nome, QStringLiteral("usuario"), QString());
    p.Senha = ini.ReadString(nome, QStringLiteral("senha"), QString());
    return p;
}

TConexaoLocalPadrao LerConexaoLocalPadrao()
{
    const plat::TIniFile ini(AmbientesIniPath());
    TConexaoLocalPadrao c;
    c.Senha = ini.ReadString(QStringLiteral("local"), QStringLiteral("senha"), QString());
    c.Porta = ini.ReadInteger(QStringLiteral("local"), QStringLiteral("porta"), 5432);
    return c;
}

// Server and database are not set here, and the user name is fixed rather than read from the file.
void ConfigurarConexaoLocal(plat::TDBConnection& conexao, const QString& provedor)
{
    const TConexaoLocalPadrao padrao = LerConexaoLocalPadrao();
    conexao.ProviderName = provedor;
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
        c.Servidor = first->Servidor;
        c.Porta = first->Porta;
        c.Usuario = first->Usuario;
    }
    const QString s = QStringLiteral("nuvem");
    // The value so far is the fallback: a preset port of 3307 stays unless "nuvem" has its own
    // "porta". The preset's password is not carried over.
    c.Servidor = ini.ReadString(s, QStringLiteral("servidor"), c.Servidor);
    c.Porta = ini.ReadInteger(s, QStringLiteral("porta"), c.Porta);
    c.Usuario = ini.ReadString(s, QStringLiteral("usuario"), c.Usuario);
    c.Senha = ini.ReadString(s, QStringLiteral("senha"), c.Senha);
    c.Banco = ini.ReadString(s, QStringLiteral("banco"), c.Banco);
    return c;
}
