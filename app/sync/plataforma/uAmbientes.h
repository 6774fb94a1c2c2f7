#pragma once
// Deployment constants that must not live in the code: the platform presets
// (login address, database server, user, password) chosen by the configured
// platform database name, the local connections' password and the platform
// connection's designed values. They come from "ambientes.ini"; a missing file
// or section means "no such preset".
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace plat {
class TDBConnection;
struct TConfiguracaoConexao;
class TRESTClient;
}

// TLS to the platform database: required or not, and the authority file that
// vouches for the server's certificate (empty: the system's authorities).
struct TTlsPlataforma {
    bool Exigido = false;
    QString Ca;
};

struct TAmbientePreset {
    QString Nome;      // the section: the value of configuracao.delivery_nomebanco that chooses it
    QString Url;       // login base address, e.g. "https://host/api"
    QString Servidor;  // platform database server
    int Porta = 3306;
    QString Usuario;
    QString Senha;
    TTlsPlataforma Tls;
};

// The preset names, in this order.
const QStringList& NomesAmbientes();
std::optional<TAmbientePreset> LerAmbiente(const QString& nome);
// Every preset the file has, in that order.
QList<TAmbientePreset> LerAmbientes();
// The preset of platform database `nome`; none when no preset has it. It
// picks the server, so no server has said yet how it compares names: letter
// case and the blanks around the name are ignored (uNomeBanco).
std::optional<TAmbientePreset> AmbienteDe(const QList<TAmbientePreset>& ambientes, const QString& nome);
// What a preset puts in place: the login address and the platform server.
void AplicarAmbiente(const TAmbientePreset& a, plat::TConfiguracaoConexao& nuvem, plat::TRESTClient& rest);

struct TConexaoLocalPadrao {
    QString Senha;     // password of the local "postgres" user
    int Porta = 5432;
};
TConexaoLocalPadrao LerConexaoLocalPadrao();
// A local connection as designed: user "postgres", the port and password of
// "ambientes.ini"; the server and database come from "arquivo.ini" at each
// reconnection.
void ConfigurarConexaoLocal(plat::TConfiguracaoConexao& conexao, const QString& provedor);

struct TConexaoNuvemPadrao {
    QString Servidor, Usuario, Senha;
    QString Banco = QStringLiteral("ruderovaroraze");
    int Porta = 3306;
    TTlsPlataforma Tls;
};
TConexaoNuvemPadrao LerConexaoNuvemPadrao();
// The platform connection as designed, before the first login: provider,
// label and what LerConexaoNuvemPadrao reads.
void ConfigurarConexaoNuvem(plat::TConfiguracaoConexao& conexao);
void AplicarTls(plat::TConfiguracaoConexao& conexao, const TTlsPlataforma& tls);

// The dashboard service's base address, "[dashboard] url=" (e.g.
// "http://10.0.0.5:8084/"); empty when missing: nothing is posted.
QString LerEnderecoDashboard();
