// The program body: registers what the lower libraries reach through
// interfaces, creates the data modules and the main window in their order and
// runs the message loop.
#include "Application.h"
#include "Controller.Entrega.h"
#include "DBComponents.h"
#include "NamedMutex.h"
#include "LogErros.h"
#include "Prompt.h"
#include "RegistroEstoqueItens.h"
#include "uAmbientes.h"
#include "uAtualizacaoAPI.h"
#include "uDashboardEntregaSync.h"
#include "uDashboardSync.h"
#include "uModulos.h"
#include "uSessaoPrograma.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// Without a display nobody sees the window: the session's status lines and
// memo go to standard output as they change.
void EspelharNaSaida(TSessaoPrograma& sessao)
{
    auto ultimos = std::make_shared<QStringList>(QStringList{QString(), QString(), QString()});
    auto imprimir = [ultimos](int i, const char* nome, const QString& texto) {
        if (texto != (*ultimos)[i] && !texto.isEmpty()) {
            std::printf("[%s] %s\n", nome, texto.toUtf8().constData());
            std::fflush(stdout);
        }
        (*ultimos)[i] = texto;
    };
    QObject::connect(&sessao, &TSessaoPrograma::Situacao, &sessao,
                     [imprimir](const QString& t) { imprimir(0, "Label1", t); });
    QObject::connect(&sessao, &TSessaoPrograma::SituacaoPedidos, &sessao,
                     [imprimir](const QString& t) { imprimir(1, "Label2", t); });
    QObject::connect(&sessao, &TSessaoPrograma::Memo, &sessao,
                     [imprimir](const QString& t) { imprimir(2, "Memo1", t); });
}

// One copy at a time, settled before any timer, connection or window exists:
// a second copy shows its message and ends without a tick, even while its
// message box runs an event loop. Null when this copy must end, with `rc` its
// exit code; the operator has been told why.
std::unique_ptr<plat::TNamedMutex> TravarInstancia(int& rc, bool semTela)
{
    try {
        auto trava = std::make_unique<plat::TNamedMutex>(QStringLiteral("Entregaponte"));
        if (!trava->AlreadyExisted())
            return trava;
        const QString texto = QStringLiteral("O Orvalis Importação Exportação Delivery Já Estava Aberto");
        // Started from a terminal (the demo script), the terminal hears it
        // too; without a display the console prompt already writes it there.
        if (!semTela) {
            std::fprintf(stderr, "%s\n", texto.toUtf8().constData());
            std::fflush(stderr);
        }
        plat::Prompt().ShowMessage(texto);
        rc = 0;
    } catch (const std::exception& e) {
        // Not knowing whether another copy runs is no reason to run two.
        plat::Prompt().ShowMessage(plat::ErrorMessage(e));
        rc = 1;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    plat::TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Entregaponte"));
    // Heard from the start, with a display or without one: a signal before
    // the session exists waits for it.
    TPedidosDeFim fim;
    const bool semTela = QGuiApplication::platformName() == QLatin1String("offscreen");
    static plat::TConsolePrompt console;
    if (semTela)
        plat::SetPromptService(&console);
    int rc = 0;
    const std::unique_ptr<plat::TNamedMutex> trava = TravarInstancia(rc, semTela);
    if (!trava)
        return fim.Terminar(rc);

    // What the lower libraries reach through interfaces, registered before any
    // module, timer or thread exists.
    RegistrarAdaptadoresEstoque();
    // The dashboard engine starts itself on its first movement; without the
    // service's address it stores movements and posts nothing.
    TDashboardSync::DefinirEndereco(LerEnderecoDashboard());
    // A delivery saved finished or cancelled becomes a dashboard movement.
    TController_Entrega::DefineFilaDashboard(std::make_shared<TFilaDashboardEntrega>());

    // The body owns the data modules, the session and the window; the global
    // names only point at them, each cleared once its module has gone.
    std::optional<TModulos> modulos(std::in_place, !semTela);
    TSessaoPrograma& sessao = modulos->Sessao();
    TerminarComASessao(sessao);
    // Ctrl+C, a stop from the demo script or from the desktop session.
    fim.Ouvir(sessao);
    if (semTela) {
        EspelharNaSaida(sessao);
        // The session's boxes go to the console prompt.
        QObject::connect(&sessao, &TSessaoPrograma::Aviso, &sessao,
                         [](const QString& texto) { plat::Prompt().ShowMessage(texto); });
        std::printf("Entregaponte em execução, sem janela.\n");
        std::fflush(stdout);
    }
    modulos->Iniciar();
    rc = app.exec();
    // The end, in uModulos' order: the window, then the session (its job has
    // ended; its worker is joined). Then the prompts; nothing queues a
    // dashboard movement any more; the engine stores what is queued and
    // stops; the data modules go last.
    fim.AposOLaco();
    modulos->EncerrarSessao();
    plat::SetPromptService(nullptr);
    TController_Entrega::DefineFilaDashboard(nullptr);
    TDashboardSync::Finalizar();
    if (const int sinal = fim.SinalNoEncerramento()) {
        // A signal while ending: the queued movements are stored; the
        // dashboard's post in progress is not waited for, so nothing that
        // the engine's worker may still use goes before the process does.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(128 + sinal);
    }
    FinalizarAtualizacaoAPI();
    modulos.reset();
    // Only the process's own exit is left (the application and the statics
    // go): a signal from here on has nothing left to end.
    return fim.Terminar(rc, true);
}
