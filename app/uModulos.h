#pragma once
// What the program body makes, in its order: the data modules, the program's
// session and, with a display, the main window; destroyed in the reverse
// order. The session is wired to what the main thread keeps beside it (the
// data modules' connections, the handler of exceptions that escape an event)
// here, so it runs the same with a window or without one.
#include <memory>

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
