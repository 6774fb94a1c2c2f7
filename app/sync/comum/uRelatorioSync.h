#pragma once
// What a service tells the operator while it works. The main window shows it
// (status lines, memo, progress bar); tests record it. Every call comes from
// the thread that runs the service; a worker thread hands its reports to the
// window through queued signals.
#include <QString>

class TRelatorioSync {
public:
    virtual ~TRelatorioSync() = default;
    // The memo's whole text: the last event worth reading.
    virtual void Memo(const QString& texto) { (void)texto; }
    // The status line of the connections and the catalogue.
    virtual void Situacao(const QString& texto) { (void)texto; }
    // The status line of the orders.
    virtual void SituacaoPedidos(const QString& texto) { (void)texto; }
    // `valor` of `maximo` steps of the running stage are done.
    virtual void Progresso(int valor, int maximo) { (void)valor; (void)maximo; }
    // One record of the error log: a failure the operator may look up later.
    virtual void GravarErro(const QString& Funcao, const QString& MSGErro) { (void)Funcao; (void)MSGErro; }
    // Asked between two orders of a pass: true ends the pass there (the
    // program is closing), the order before it kept.
    virtual bool Parar() { return false; }
};
