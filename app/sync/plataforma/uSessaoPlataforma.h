#pragma once
// The program's platform session: the reconnection of the local and platform
// databases, the settings read again at each local reconnection, and the
// platform login with its environment presets. The work runs on the worker
// thread on sessions of its own, from settings the program's session captured as
// values; the outcome comes back as a value the session applies.
#include "ConfiguracaoConexao.h"
#include "Controller.ConfiguracoesDelivery.h"
#include "RestClient.h"
#include "uAmbientes.h"
#include "uLoginPlataforma.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// What the login service answered.
struct TRespostaLogin {
    bool Entregue = false;  // the platform answered
    bool Aceito = false;
    int32_t UserId = 0;
    QString Erro;           // the platform's own text of a refusal
};

// When the session's work logs in.
enum class TLoginSessao {
    Nenhum,
    SeDeslogado,  // the reconnection's rule: nobody logged in and a user configured
    NaMostra,     // the show's: the reconnection's, else once when a platform database is configured
    Sempre,       // with the given user and password
};

// What the session's work starts from, captured on the session's thread.
struct TPedidoSessao {
    bool Local = false;  // reconnect the local databases and read the settings again
    bool LerConfiguracoes = false;  // read the settings again without reconnecting
    bool Nuvem = false;  // reconnect the platform database (after the local, when both)
    TLoginSessao Login = TLoginSessao::Nenhum;
    bool Silencioso = true;          // the login's texts are told only when not
    QString Usuario, Senha;          // TLoginSessao::Sempre
    plat::TConfiguracaoConexao ConexaoNuvem;
    // The records' local session, for reading the settings through their
    // controllers.
    plat::TConfiguracaoConexao ConexaoControladores;
    plat::TRESTClient Rest;
    // The login holding: one for another account than the settings now name
    // is none.
    TLoginPlataforma LoginAtual;
    // The settings as the session holds them, for a login without a local
    // reconnection before it.
    bool ConfiguracaoAberta = false;
    QString NomeBanco, UsuarioConfigurado, SenhaConfigurada;
    QList<TAmbientePreset> Ambientes;  // in the order they are compared
    // What the platform last refused: the reconnection's and the show's
    // logins are not tried again with it (the stored ones must change first).
    std::optional<TCredenciaisLogin> Recusadas;
};

// How it went, for the session to apply and tell.
struct TResultadoSessao {
    bool LocalOk = false;
    // The settings read through their controllers; not read when the local
    // part failed or was not asked for.
    TConfiguracoesDelivery Configuracoes;
    // The platform: whether its settings are made again, and whether the
    // worker's session ended connected.
    bool NuvemRefeita = false;
    bool NuvemOk = false;
    // The settings the worker's platform session last connected with: the
    // session's next connections are made with them.
    plat::TConfiguracaoConexao NuvemVerificada;
    // A server that refused us, in its own words; empty for the network's
    // failures, which mend themselves.
    QString ErroConexao;
    // How messages name the database that did not answer ("banco local",
    // "banco da plataforma"); empty when both did.
    QString BancoSemConexao;
    // The platform database the platform's server said it lacks (the name
    // the session was opened with); empty otherwise. Only its name in the
    // settings cures that.
    QString BancoInexistente;
    // The settings' tables another program held past the wait (a maintenance
    // script's lock): the local database answered (LocalOk), nothing was
    // read and nothing of the platform done. Why, in the operator's words
    // (ErroConexao too, for a road that pauses all the same), and the
    // server's own for the error log.
    QString ConfiguracoesEmUso, DetalheEmUso;

    bool LoginTentado = false;
    bool LoginPedido = false;  // a request went to the login service
    std::optional<TCredenciaisLogin> Pedidas;  // with these
    bool LoginOk = false;
    int32_t UserId = 0;
    TContaPlataforma Conta;                   // the account an accepted login was made for
    std::optional<TAmbientePreset> Ambiente;  // the preset the login put in place
    QString BancoNuvem;                       // the platform database after an accepted login
    std::optional<QString> Recusa;            // why the login was refused
    // What the platform itself refused, saying why (its answer's "erro"; not
    // a network's failure, an answer without a reason or a setting left
    // blank).
    std::optional<TCredenciaisLogin> RecusadasPelaPlataforma;
    QStringList Avisos;                       // texts to tell in a box
    QString ErroLogin;                        // an unexpected failure: the error pause
};

namespace SessaoPlataforma {

// The login answer rule: a JSON object without a non-blank "erro".
bool Resultado(const QString& JsonString);
// Posts the user and password to "autenticar.php" under the client's address.
TRespostaLogin PedirLogin(const plat::TRESTClient& cliente, const QString& usuario, const QString& senha);
// The text the memo shows for a failed connection: empty for a lost
// network, the server's own words otherwise.
QString TextoErroConexao(const std::exception& e);

// Runs on the calling thread (the worker) with sessions of its own, closed
// before it returns; never raises. Once `parar` says so ("Sair"), what is
// left of it (the platform, a login) does not start.
TResultadoSessao Executar(const TPedidoSessao& pedido, const std::function<bool()>& parar = {});

}
