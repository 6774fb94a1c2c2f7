#pragma once
// The program's platform session: the reconnection of the local and platform
// databases, the settings read again at each local reconnection, and the
// platform login with its environment presets. The work runs on the worker
// thread on sessions of its own, from settings the program's session captured as
// values; the outcome comes back as a value the session applies.
//
// Also what the tool windows ask of the program's session, so that no tool
// reaches into a window or the worker.
#include "ConfiguracaoConexao.h"
#include "Controller.ConfiguracoesDelivery.h"
#include "DBComponents.h"
#include "RestClient.h"
#include "uAmbientes.h"
#include "uDMImportarPeriodo.h"
#include "uGravacaoConfiguracoes.h"
#include "uImportacaoPeriodo.h"
#include "uPausaTimers.h"
#include "uTrabalhadorSync.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>



// What the tool windows ask of the program's session: named operations that
// take values and report through a completion, run once the job in progress
// has ended. The windows never reach the worker, a connection or a
// statement.
class ISessaoPlataforma : public IPausaTimers {
public:
    using TLinhas = plat::TDBQuery::TLinhas;
    template <class T>
    using TConclusao = std::function<void(const TResultadoTrabalho&, const T&)>;

    // The platform account logged in; 0 when none is.
    virtual int32_t UsuarioPlataforma() const = 0;
    // Reconnects both databases unless running work holds them; a failure
    // begins the error pause.
    virtual void ReconectarNuvem() = 0;
    // The last reconnection found the platform's server answering.
    virtual bool NuvemConectada() const = 0;
    // A failure a window met, for the error pause.
    virtual void FalhaNoPrograma(const QString& mensagem) = 0;
    // The job in progress ends after its current order (the period batch),
    // or as soon as it can.
    virtual void PararTrabalho() = 0;

    // The period tool: the account's orders of a period beside their local
    // state (steps told to `avisos`); the chosen ones imported, one by one,
    // with the listing's filter (`avisos` hears each order); the listed ones
    // flagged as taken, the rows changed told.
    virtual void ListarPeriodo(const TFiltroPeriodo& filtro, std::shared_ptr<TAvisosPeriodo> avisos,
                               TConclusao<TListagemPeriodo> fim) = 0;
    virtual void ImportarPeriodo(const QList<int32_t>& ids, const TFiltroPeriodo& filtro,
                                 std::shared_ptr<TAvisosPeriodo> avisos, TConclusao<TResumoImportacaoPeriodo> fim) = 0;
    virtual void MarcarPeriodoEnviados(const QList<int32_t>& ids, const TFiltroPeriodo& filtro,
                                       TConclusao<int> fim) = 0;

    // Item linking: the account's platform items without a local product,
    // the active local products, and one item linked (false: the account has
    // no such item any more).
    virtual void ItensSemVinculo(TConclusao<TLinhas> fim) = 0;
    virtual void ProdutosAtivos(TConclusao<TLinhas> fim) = 0;
    virtual void VincularItem(int32_t codProduto, int32_t idItem, TConclusao<bool> fim) = 0;
};

// What the settings dialog asks of the program's session.
class ISessaoConfiguracao : public ISessaoPlataforma {
public:
    // Both settings rows as stored now.
    virtual void LerConfiguracoesDoDialogo(TConclusao<TLinhasConfiguracoes> fim) = 0;
    // The dialog's edits of both rows, in one transaction.
    virtual void GravarConfiguracoesDoDialogo(const TEdicoesConfiguracoes& edicoes,
                                              std::function<void(const TResultadoTrabalho&)> fim) = 0;
    // Every order of the account not yet taken flagged as taken; how many.
    virtual void PassarEnviado(TConclusao<int> fim) = 0;
    // Once the dialog has closed: the settings read again, the silent login
    // and the timers from the stored settings.
    virtual void AplicarConfiguracoes() = 0;
    // "Testar Login": asks the platform with the typed texts and tells the
    // outcome in one box; the program's session stays as it is. `fim` runs
    // once it has been told.
    virtual void TestarLogin(const QString& usuario, const QString& senha, const QString& banco,
                             std::function<void()> fim) = 0;
};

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
    int32_t UserId = 0;
    // The settings as the session holds them, for a login without a local
    // reconnection before it.
    bool ConfiguracaoAberta = false;
    QString NomeBanco, UsuarioConfigurado, SenhaConfigurada;
    QList<TAmbientePreset> Ambientes;  // in the order they are compared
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

    bool LoginTentado = false;
    bool LoginOk = false;
    int32_t UserId = 0;
    std::optional<TAmbientePreset> Ambiente;  // the preset the login put in place
    QString BancoNuvem;                       // the platform database after an accepted login
    std::optional<QString> Recusa;            // why the login was refused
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
// before it returns; never raises.
TResultadoSessao Executar(const TPedidoSessao& pedido);

}
