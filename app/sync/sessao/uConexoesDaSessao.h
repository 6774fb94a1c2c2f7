#pragma once
// The session's connections: the settings the worker's sessions are made
// from (the local server and database read again from arquivo.ini at each
// local reconnection, the preset from ambientes.ini), what the last
// reconnection found, the settings as last read through their controllers,
// and the platform session's work as a step of the running job (a
// reconnection, a settings read, a login), whose outcome is applied here.
// It changes the session's login only through the login it was given, and
// reports by its signals.
#include "ConfiguracaoConexao.h"
#include "Controller.ConfiguracoesDelivery.h"
#include "RestClient.h"
#include "uAgendaDaSessao.h"
#include "uLoginDaSessao.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class TExecutorTrabalhos;
struct TConexoesCapturadas;
struct TPedidoSessao;
struct TResultadoSessao;
enum class TLoginSessao;

namespace testsupport {
class TSondaSessao;
}

// The settings the worker's sessions are made from, as values.
struct TConexoesSessao {
    plat::TConfiguracaoConexao Local;          // the plain local session
    plat::TConfiguracaoConexao Controladores;  // the records' local session
    plat::TConfiguracaoConexao Nuvem;          // the platform, on the account's database
    plat::TRESTClient Rest;                    // the login service
};

class TConexoesDaSessao : public QObject {
    Q_OBJECT
    friend class testsupport::TSondaSessao;

public:
    // `login` is the session's, changed by the logins applied here and
    // dropped when another account is stored; `relogio` is the session's
    // monotonic clock, which paces the order tick's login.
    TConexoesDaSessao(TExecutorTrabalhos& trabalhos, TLoginDaSessao& login, const QElapsedTimer& relogio,
                      QObject* parent = nullptr);

    // What it holds, as it stands.
    // The settings as last read (on the worker, at each local reconnection,
    // each order pass and when the settings dialog closes); not read until
    // both rows could be. A read that found a row missing leaves them as
    // they were and says so (LinhaFaltando).
    const TConfiguracoesDelivery& Configuracoes() const { return FConfiguracoes; }
    bool LinhaFaltando() const { return FLinhaFaltando; }
    // The last settings read came back: both rows held, or a row missing.
    bool ConfiguracoesRespondidas() const { return FConfiguracoes.Lidas() || FLinhaFaltando; }
    const TConfiguracao& C1() const;
    const TConfiguracao2& C2() const;
    TContaPlataforma ContaArmazenada() const;
    bool LocalConectado() const { return FLocalConectado; }
    bool NuvemConectada() const { return FNuvemConectada; }
    const TConexoesSessao& Conexoes() const { return FConexoes; }
    // The sessions a step opens, as the connections stand now.
    TConexoesCapturadas Capturar() const;
    // A server that refused the last connection, in its own words.
    const QString& UltimoErroConexao() const { return FUltimoErroConexao; }
    // The platform database whose absence on its server that refusal was;
    // empty for any other.
    const QString& BancoInexistente() const { return FBancoInexistente; }
    // The database that did not answer at the last reconnection ("banco
    // local", "banco da plataforma"); empty when both did.
    const QString& BancoSemConexao() const { return FBancoSemConexao; }
    // Why the last login's platform database did not answer, in its own
    // words; empty once a login holds or the service refused one.
    const QString& FalhaBancoDoLogin() const { return FFalhaBancoDoLogin; }
    // A connection text with the name of the database that did not answer
    // at the last reconnection after it; as it is when both answered.
    QString ComBanco(const QString& texto) const;

    // The platform session's work as steps of the running job; each outcome
    // is applied before `fim` hears it. A step that failed applies nothing:
    // Falha tells why.
    TPedidoSessao CapturarSessao(bool local, bool nuvem, TLoginSessao login);
    void PassoSessao(const TPedidoSessao& pedido, std::function<void(const TResultadoSessao&)> fim);
    // The settings read again, nothing of the platform opened.
    void PassoLeitura(std::function<void(const TResultadoSessao&)> fim);
    // A login with the stored user.
    void PassoLoginArmazenado(bool silencioso, std::function<void(const TResultadoSessao&)> fim);
    // The reconnection as a step; `fim` hears whether it went through. A
    // tick's (`emUso` given) hears instead that another program held the
    // settings past the wait: that tick's refusal, never the pause. After
    // "Sair" nothing of it is heard.
    void PassoReconexao(std::function<void(bool)> fim, std::function<void(const TResultadoSessao&)> emUso = {});
    // Both databases answered the reconnection and the settings came back.
    bool Reconectado(const TResultadoSessao& r) const;
    // Takes a settings read: a complete one replaces the settings held; one
    // that found a row missing leaves them and says so. A login made for
    // another account than the one now stored is dropped.
    void TomarConfiguracoes(const TConfiguracoesDelivery& lidas);

    // The jobs of the connections, after the one running; `fim` hears
    // whether each went through.
    void ReconectarLocal(std::function<void(bool)> fim);
    void ReconectarNuvemSeguro(std::function<void(bool)> fim);
    void ReconectarTudo(std::function<void(bool)> fim);
    void Login(const QString& usuario, const QString& senha, bool silencioso, std::function<void(bool)> fim);
    void RelerConfiguracoes(std::function<void(bool)> fim);
    // Asks the login service only, at the preset address of `banco`: the
    // program's account, its platform session and their settings stay as
    // they are. One box tells the outcome.
    void TestarLogin(const QString& usuario, const QString& senha, const QString& banco, std::function<void()> fim);
    // Start-up: the reconnection and the show's one login (Mostrar), the
    // start routine's silent login with the stored user, then the settings
    // applied (Iniciar); the settings the dialog stored read again, then the
    // start routine (AplicarConfiguracoes); once the dialog has closed, the
    // login with the stored user telling its outcome, then the schedule
    // (AposConfiguracao).
    void Mostrar();
    void Iniciar();
    void AplicarConfiguracoes();
    void AposConfiguracao();
    // Tells, in the memo and the error log, each warning about how the
    // platform's secrets travel or are kept, once a run.
    void AvisarSeguranca();

signals:
    // The platform session's work raised: no outcome was made.
    void Falha(const QString& mensagem);
    // A login's outcome, told once it is applied: refused (why), taken by
    // the service with a platform database that did not answer
    // (FalhaBancoDoLogin says how), or holding.
    void LoginRecusado(const QString& motivo);
    void BancoDoLoginFalhou();
    void LoginAceito();
    // The login held may have changed: a list read for another leaves the
    // grid.
    void LoginMudou();
    // The connection settings after a step applied them.
    void ConexoesAplicadas(const TConexoesSessao& conexoes);
    // A login's own failure, the error pause's.
    void ErroLogin(const QString& mensagem);
    // The settings were applied by a road (`dizer` says which, and ends the
    // error pause with it), or a login changed what the schedule shows.
    void Aplicar(const TDizer& dizer);
    void Seguir();
    // The show's reconnection failed (`padrao`: the network's words).
    void SemConexao(const QString& origem, const QString& padrao);
    void Memo(const QString& texto);
    // A box, shown once the running job has ended.
    void Aviso(const QString& texto);

private:
    void AplicarSessao(const TPedidoSessao& pedido, const TResultadoSessao& r);
    // The start routine's silent login, then the settings applied;
    // `aplicadas` names where they were applied.
    void PassosDoInicio(const QString& aplicadas);
    void Avisar(const QString& texto);

    TExecutorTrabalhos& FTrabalhos;
    TLoginDaSessao& FLogin;
    const QElapsedTimer& FRelogio;
    TConexoesSessao FConexoes;
    TConfiguracoesDelivery FConfiguracoes;
    bool FLinhaFaltando = false;
    bool FLocalConectado = false;
    bool FNuvemConectada = false;
    QString FUltimoErroConexao;
    QString FBancoInexistente;
    QString FBancoSemConexao;
    QString FFalhaBancoDoLogin;
    QSet<QString> FAvisados;
};
