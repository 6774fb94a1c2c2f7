#pragma once
// The catalogue export, the tick's and the click's on "Enviar Produtos Para
// Site": the checks, the reconnection (which reads the settings again), the
// export on the worker (uExportadorCatalogo: the account's lock another copy
// may hold, the stamp), and why a click sent nothing, answered in a box. A
// row or table another program held is that export's refusal, never the
// pause. It reads the session through what it was given and reports by its
// signals.
#include "uAgendaDaSessao.h"
#include "uLoginDaSessao.h"

#include <QObject>
#include <QString>
#include <functional>

class TExecutorTrabalhos;
class TConexoesDaSessao;

class TEnvioCatalogo : public QObject {
    Q_OBJECT

public:
    // `estado` reads the schedule's state as it stands; `login` is the
    // session's.
    TEnvioCatalogo(TExecutorTrabalhos& trabalhos, TConexoesDaSessao& conexoes, const TLoginDaSessao& login,
                   std::function<TEstadoTick()> estado, QObject* parent = nullptr);

    // The catalogue tick, as its job.
    void Tick();
    // "Enviar Produtos Para Site": never entered twice, nor inside an order
    // pass, a reconnection, a login or the show routine (the export
    // reconnects): refused then, and the status line says what it waits for.
    void Clique();
    // What a listener of Seguir met following it (`falha`): the export's
    // failure, as the system's.
    void FalhaAoSeguir(const QString& falha);

signals:
    // An export of the tick begins: its badge counts from zero.
    void Iniciado();
    // The export's failure (the error pause's), and a local database that
    // did not answer (`padrao`: the network's words).
    void Falhou(const QString& origem, const QString& mensagem);
    void SemConexao(const QString& origem, const QString& padrao);
    // What the reconnection read, or the tick's end: the timers follow the
    // schedule, telling `dizer`.
    void Seguir(const TDizer& dizer);
    void Situacao(const QString& texto);
    void Memo(const QString& texto);
    // A box, shown once the running job has ended.
    void Aviso(const QString& texto);

private:
    // The tick while the settings held say it sends nothing: they are read
    // again, and it sends when they now say so.
    void Leitura();
    void EnvioDoTick();
    void ConcluirTick();
    // The checks and the reconnection, then the export; `depois` gets the
    // failure's text, empty when it went through or did not start.
    void Enviar(std::function<void(const QString&)> depois);
    void Exportar(const std::function<void(const QString&)>& depois);
    // Why a click sent nothing, as its box says it; empty when it sent.
    QString MotivoDoClique() const;
    // A row or table another program held past the wait (`mensagem`, the
    // server's own words in `detalhe`): this export's refusal, told on the
    // status line, the memo and the error log, and tried again at the next
    // tick; never the pause.
    void RegistroEmUso(const QString& mensagem, const QString& detalhe);
    void Avisar(const QString& texto);

    TExecutorTrabalhos& FTrabalhos;
    TConexoesDaSessao& FConexoes;
    const TLoginDaSessao& FLogin;
    std::function<TEstadoTick()> FEstado;
    // The last export sent nothing: another copy held the account's lock,
    // or another program a row it writes (why, as its box says it).
    bool FComOutraCopia = false;
    QString FEmUso;
};
