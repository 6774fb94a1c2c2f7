#pragma once
// The error pause: begun by a failure (a connection lost, our own code's
// raise), told on the status lines, in the memo and by one record as it
// begins and one as it ends; its reconnect loop tries both databases again
// at each of its ticks and ends it when both answer; settings applied end
// it too, unless a database that did not answer began it and still does
// not. It reads the session's connections through the unit it was given and
// reports by its signals; the session's timers follow it.
#include "uAgendaDaSessao.h"

#include <QObject>
#include <QString>
#include <functional>

class TExecutorTrabalhos;
class TConexoesDaSessao;

namespace testsupport {
class TSondaSessao;
}

class TPausaPorErro : public QObject {
    Q_OBJECT
    friend class testsupport::TSondaSessao;

public:
    // `estado` reads the schedule's state as it stands.
    TPausaPorErro(TExecutorTrabalhos& trabalhos, TConexoesDaSessao& conexoes, std::function<TEstadoTick()> estado,
                  QObject* parent = nullptr);

    bool Ativa() const { return FAtiva; }
    // A failure: the pause begins (not after "Sair"), said on the status
    // line and in the memo, from `origem`.
    void Falha(const QString& origem, const QString& mensagem);
    // A reconnection failed: the pause, said in the server's own words when
    // it refused us, else as `padrao` (the network).
    void PorConexao(const QString& origem, const QString& padrao);
    // The settings were applied (`fim`: what applied them): settings that
    // could not be read begin the pause; else they end it, unless a database
    // that did not answer began it and still does not.
    void AoAplicarConfiguracoes(const QString& fim);
    // The reconnect loop's tick, as its job: both databases tried again,
    // unless a tool window is open or other work runs.
    void Tentar();
    // While it lasts, its line stands for a login's outcome (with the
    // server's words `causa`, when given): true when it told it.
    bool TomarLogin(const QString& causa);
    // The connections' status line while it lasts.
    QString Linha(const QString& origem) const;
    // A reconnection's attempt failed (`mensagem`), its own work or what a
    // listener of Reconectado met: the pause goes on, saying so.
    void FalhaAoReconectar(const QString& mensagem);

signals:
    // Begun or ended: the timers follow the schedule.
    void Mudou();
    // What the badges show may have changed.
    void PainelMudou();
    // The reconnect loop found both databases: the settings are applied,
    // `dizer` its memo line.
    void Reconectado(const TDizer& dizer);
    void Situacao(const QString& texto);
    void SituacaoPedidos(const QString& texto);
    void Memo(const QString& texto);

private:
    // One record each way.
    void Definir(bool pausa, const QString& origem, const QString& causa);
    void Pausar(const QString& origem, const QString& causa);
    void MostrarReconexao(bool reconectou);
    // Its cause is now the server's words `causa`: the orders' line follows.
    void TomarCausa(const QString& causa);
    // The orders' line while it lasts: what ends it.
    QString LinhaPedidos() const;

    TExecutorTrabalhos& FTrabalhos;
    TConexoesDaSessao& FConexoes;
    std::function<TEstadoTick()> FEstado;
    bool FAtiva = false;
    // Where it began, and the server's words when a refusal began it
    // (empty: the network, or a failure of ours).
    QString FOrigem;
    QString FCausa;
    // The platform database that refusal said its server lacks; empty for
    // any other cause.
    QString FSemBanco;
    // It began because a database did not answer: settings read meanwhile
    // do not end it.
    bool FDeConexao = false;
};
