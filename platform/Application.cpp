#include "Application.h"
#include "DebugOutput.h"

#include <exception>

namespace plat {

namespace {
std::function<void(const QString&)> gHandler;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TApplication::SetExceptionHandler(std::function<void(const QString&)> handler)
{
    gHandler = std::move(handler);
}

void TApplication::HandleException(const QString& message)
{
    if (gHandler)
        gHandler(message);
    else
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
