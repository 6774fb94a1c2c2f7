#include "Application.h"
#include "DebugOutput.h"
#include "GanchoTexto.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <exception>

namespace plat {

namespace {
// notify runs on every thread that receives events (a worker with an event loop
// of its own too), so the handler is read from any of them.
constinit TGanchoTexto gHandler;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt's own texts (the standard buttons "Sim", "Não", "Cancelar", the
    // context menus) in the operator's language, from Qt's translations
    // package; without it they stay in English.
    auto* traducao = new QTranslator(this);
    if (traducao->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(traducao);
    else
        delete traducao;
}

void TApplication::SetExceptionHandler(std::function<void(const QString&)> handler)
{
    gHandler = std::move(handler);
}

void TApplication::HandleException(const QString& message)
{
    if (!gHandler(message))
        OutputDebugText(message);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleException(QString::fromUtf8(e.what()));
    } catch (...) {
        HandleException(QStringLiteral("Erro desconhecido"));
    }
    return false;
}

std::function<void()> Protegido(std::function<void()> Acao)
{
    return [Acao = std::move(Acao)] {
        try {
            Acao();
        } catch (const std::exception& e) {
            TApplication::HandleException(QString::fromUtf8(e.what()));
        } catch (...) {
            TApplication::HandleException(QStringLiteral("Erro desconhecido"));
        }
    };
}

}
