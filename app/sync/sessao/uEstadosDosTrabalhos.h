#pragma once
// What the operator is told of the jobs: the two status lines, as last told
// (after "Sair" only the end's own line and what befell the order in
// progress), and what each job is doing as the schedule answered, told once
// per change on its line, in the memo and in the error log. It reads the
// session through what it was given and reports by its signals.
#include "uAgendaDaSessao.h"
#include "uLoginDaSessao.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class TExecutorTrabalhos;
class TConexoesDaSessao;

class TEstadosDosTrabalhos : public QObject {
    Q_OBJECT

public:
    // `pausaAtiva` reads whether the error pause lasts, which tells its own
    // texts.
    TEstadosDosTrabalhos(TExecutorTrabalhos& trabalhos, const TConexoesDaSessao& conexoes,
                         const TLoginDaSessao& login, std::function<bool()> pausaAtiva, QObject* parent = nullptr);

    // The status lines; after "Sair" only the orders' line is written, and
    // only with what befell the order in progress (`pedidoEmAndamento`).
    void DizerSituacao(const QString& texto);
    void DizerSituacaoPedidos(const QString& texto, bool pedidoEmAndamento = false);
    // "Sair" came while a job runs: the operator's last status line.
    void DizerAoEncerrar(const QString& texto);
    // What each job is doing as the schedule `a` answered, each change told
    // once however it was met (none before the settings were first
    // applied), with what the road tells beside it (`dizer`).
    void DizerEstados(const TAgenda& a, const TDizer& dizer);
    // A login now holds: a refusal the connections' line still tells holds
    // no more.
    void LoginAceito();

signals:
    void Situacao(const QString& texto);
    void SituacaoPedidos(const QString& texto);
    void Memo(const QString& texto);
    // Whether the memo now shows an order pass's word (the orders' state
    // told while the imports are off), or another's.
    void MemoDePassagem(bool dePassagem);

private:
    // The export's state as the connections' status line shows it.
    QString LinhaDoCatalogo(TEstadoCatalogo estado) const;

    TExecutorTrabalhos& FTrabalhos;
    const TConexoesDaSessao& FConexoes;
    const TLoginDaSessao& FLogin;
    std::function<bool()> FPausaAtiva;
    // What each job was last told doing, and the sentence it was told in.
    std::optional<TEstadoPedidos> FEstadoPedidos;
    std::optional<TEstadoCatalogo> FEstadoCatalogo;
    QString FTextoPedidos, FTextoCatalogo;
    QString FUltimaSituacao;         // Label1 as last told
    QString FUltimaSituacaoPedidos;  // Label2 as last told
};
