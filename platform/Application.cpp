#include "Application.h"
#include "DebugOutput.h"
#include "GanchoTexto.h"

#include <exception>

namespace plat {

namespace {
// notify runs on every thread that receives events (a worker with an event loop
// of its own too), so the handler is read from any of them.
constinit TGanchoTexto gHandler;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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

}
