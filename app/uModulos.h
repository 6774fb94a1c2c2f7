#pragma once
// What the program body makes, in its order: the data modules, the program's
// session and, with a display, the main window; destroyed in the reverse
// order. The session is wired to what the main thread keeps beside it (the
// data modules' connections, the handler of exceptions that escape an event)
// here, so it runs the same with a window or without one.
#include <QObject>

#include <atomic>
#include <memory>

namespace plat {
class TSinaisEncerramento;
}
class TDMConexao;
class TDM1;
class TDMImportarPeriodo;
class TFPrincipal;
class TSessaoPrograma;

// The program's event loop ends when the session has ended, and only then:
// closing its last visible window (a tool's, a box's, with the main window in
// the notification area) ends nothing.
void TerminarComASessao(TSessaoPrograma& sessao);

class TModulos {
public:
    explicit TModulos(bool comJanela);
    ~TModulos();
    TModulos(const TModulos&) = delete;
    TModulos& operator=(const TModulos&) = delete;

    TSessaoPrograma& Sessao() { return *FSessao; }
    // Null without a display.
    TFPrincipal* Janela() { return FPrincipal.get(); }
    // The start: the window shown (which starts the session), or the
    // session's start routine without one.
    void Iniciar();
    // The window, then the session, which lets the job in progress end and
    // joins its worker; the data modules stay until the modules go.
    void EncerrarSessao();

private:
    std::unique_ptr<TDMConexao> FConexao;
    std::unique_ptr<TDM1> FDM1;
    std::unique_ptr<TDMImportarPeriodo> FImportarPeriodo;
    std::unique_ptr<TSessaoPrograma> FSessao;
    std::unique_ptr<TFPrincipal> FPrincipal;
};

// The one way in for a request to end from outside the program (SIGINT,
// SIGTERM: a desktop session ending, a service manager, the demo script),
// with a display or without one, also while a tool window or a box runs its
// own event loop. Signals are counted apart from "Sair" and the main
// window's close (a desktop logout may send its one SIGTERM after either):
// - the first, before or after "Sair", is "Sair" (the session's PodeFechar):
//   the order in progress is written, nothing new starts, then the program
//   ends, waiting for no box (nobody may be at the screen: a box of the end
//   open then ends with the program);
// - a second while a job still runs ends the program at once, told in the
//   error log (the server rolls back what the order had not committed);
// - one, first or not, that comes once the session has ended, while the
//   program ends (after the event loop too, when a thread of the signals'
//   own hears it), is told in the error log, and the end stops waiting for
//   the dashboard service; it still stores the queued dashboard movements,
//   then ends with the signal's status (SinalNoEncerramento).
// Before the session exists, a signal ends the box of a second copy.
class TPedidosDeFim : public QObject {
    Q_OBJECT
public:
    // Installs the handlers (plat::TSinaisEncerramento): made right after
    // the application, so no signal finds the default action.
    TPedidosDeFim();
    ~TPedidosDeFim() override;

    // From now on a signal goes to this session, until AposOLaco.
    void Ouvir(TSessaoPrograma& sessao);
    // Once the event loop has returned, before the session goes.
    void AposOLaco();
    // The signal heard while the program ended (0: none); its record is
    // written.
    int SinalNoEncerramento() const { return FSinal; }
    // Stops listening (a record being written is finished first) and
    // answers the program's status: 128 plus the signal heard while it
    // ended, else `rc`. The earlier handlers are back; with `ultimoPasso`
    // (the program's own end: nothing is left for a signal to end, and
    // nothing could record it any more) the two signals are ignored instead
    // while the process exits.
    int Terminar(int rc, bool ultimoPasso = false);

private:
    void AoSinal(int sinal);
    void NoEncerramento(int sinal);

    std::unique_ptr<plat::TSinaisEncerramento> FSinais;
    TSessaoPrograma* FSessao = nullptr;
    // The signals heard on the main thread, "Sair" not counted.
    int FSinaisOuvidos = 0;
    std::atomic<bool> FOuvidoNoEncerramento{false};
    std::atomic<int> FSinal{0};
};
