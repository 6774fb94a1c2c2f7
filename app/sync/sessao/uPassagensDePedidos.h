#pragma once
// The order ticks' work, in either mode: the tick's reconnection or settings
// read and login when it needs them, then one pass (uPassagemPedidos, on
// the worker), and how the pass's end is told: the settings it read taken,
// its notes on the memo and the orders' status line, a row or table another
// program held (that tick's refusal), a failure (the error pause's). It
// holds the pending list the grid shows, for the login it was read with,
// and reads it again when asked. It reads the session through what it was
// given and reports by its signals.
#include "DBComponents.h"
#include "uAgendaDaSessao.h"
#include "uLoginDaSessao.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class TExecutorTrabalhos;
class TConexoesDaSessao;
struct TPassagemPedidos;
struct TResultadoTrabalho;

class TPassagensDePedidos : public QObject {
    Q_OBJECT

public:
    // `estado` reads the schedule's state as it stands; `login` and
    // `relogio` are the session's login and its clock.
    TPassagensDePedidos(TExecutorTrabalhos& trabalhos, TConexoesDaSessao& conexoes, const TLoginDaSessao& login,
                        const QElapsedTimer& relogio, std::function<TEstadoTick()> estado,
                        QObject* parent = nullptr);

    // An order tick of the mode, as its job.
    void Tick(bool modoRestaurante);
    // Reads the pending orders again, after the job running (a pass reads
    // them too).
    void Reler();
    // The pending orders as a skip read them again for `login`: what befell
    // the order in progress, shown after "Sair" too.
    void MostrarListaDoPulo(const plat::TDBQuery::TLinhas& linhas, const TLoginPlataforma& login);
    // The login changed: a list read for another is taken off the grid.
    void SeguirLogin();
    // What a listener of Seguir(`dizer`) met following it (`falha`): told
    // as the pass's own failure, never the pause.
    void FalhaAoSeguir(const TDizer& dizer, const QString& falha);

    // What the services told while a job ran, as the session's sink heard
    // it: an order pass's own texts are noted, so its end tells only what
    // the pass did not, and every order it left pending.
    void NotarMemo(const QString& texto);
    void NotarSituacao();
    // Whether the memo shows what an order pass said (the next pass that
    // goes through then says that none is left with a problem).
    void MemoDePassagem(bool dePassagem) { FMemoDePassagem = dePassagem; }

signals:
    // A pass begins: its badge counts from zero.
    void Iniciada();
    // The tick's failure (the error pause's), and a reconnection that
    // failed (`padrao`: the network's words).
    void Falhou(const QString& origem, const QString& mensagem);
    void SemConexao(const QString& origem, const QString& padrao);
    // The tick's end, or what a pass read: the timers follow the schedule,
    // telling `dizer`.
    void Seguir(const TDizer& dizer);
    void SituacaoPedidos(const QString& texto);
    void Memo(const QString& texto);
    // The pending orders as a job read them for `login`, with the order a
    // pass's failure stopped on (0: none); none, and no login, once the
    // login they were listed with holds no more.
    void PedidosPendentes(const plat::TDBQuery::TLinhas& linhas, int pedidoParado, const TLoginPlataforma& login);

private:
    void PassagemDoTick(bool modoRestaurante);
    // A tick without a login for the account stored, or while the imports
    // are off: the settings read again (no platform, no reconnection, no
    // pause); found on again with a login and the connections up, the pass
    // now; else the login tried when LogarNoTick says.
    void VerificacaoSemLogin(bool modoRestaurante);
    // The order tick's login with the stored account, then its end.
    void LogarNoTick(bool modoRestaurante);
    // Whether an order tick without a login tries one now.
    bool LoginNoTick() const;
    // A tick's end: what the imports do told; the timers follow the schedule.
    void ConcluirTick(bool modoRestaurante);
    // One pass of the mode's import; `depois` gets the step's failure (empty
    // when it went through or was refused by a row or table in use, which
    // EmUso tells), whether orders were looked at, and what the pass's own
    // end raised (empty when nothing): it is heard whatever that end met.
    struct TFimPassagem {
        QString Erro;
        bool Passou = false;
        QString FalhaNoFim;
        QString EmUso, DetalheEmUso;
        // The pass read another account stored: the tick logs in with it
        // before what the imports do is told.
        bool Logar = false;
    };
    void Passagem(bool modoRestaurante, std::function<void(const TFimPassagem&)> depois);
    // False when the pass read another account stored and the tick logs in
    // first: what the imports do is told after that login.
    bool ConcluirPassagem(bool modoRestaurante, const TLoginPlataforma& login, const TResultadoTrabalho& r,
                          const TPassagemPedidos& passagem);
    // A row or table another program held past the wait (`mensagem`, the
    // server's own words in `detalhe`): this tick's refusal, told on the
    // orders' line, the memo and the error log, and tried again at the next
    // tick; never the pause.
    void RegistroEmUso(const QString& origem, const QString& mensagem, const QString& detalhe);
    void DizerPedidos(const QString& origem, const QString& texto);
    // The list shown, read for `login`: the login it was listed with is what
    // a skip from it carries. After "Sair" only the skip's is shown.
    void MostrarLista(const plat::TDBQuery::TLinhas& linhas, int pedidoParado, const TLoginPlataforma& login,
                      bool doPedidoEmAndamento = false);

    TExecutorTrabalhos& FTrabalhos;
    TConexoesDaSessao& FConexoes;
    const TLoginDaSessao& FLogin;
    const QElapsedTimer& FRelogio;
    std::function<TEstadoTick()> FEstado;
    // The login the list shown was read for; none while it shows nothing
    // read.
    std::optional<TLoginPlataforma> FLoginDaLista;
    // What the running pass has said so far, and its memos (how many, and
    // all of them); whether the memo shows what a pass said.
    bool FMemoNaPassagem = false, FSituacaoNaPassagem = false;
    int FMemosNaPassagem = 0;
    QString FMemoDaPassagem;
    bool FMemoDePassagem = false;
};
