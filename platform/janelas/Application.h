#pragma once
// The application object: any exception that escapes an event handler goes to
// one handler instead of ending the program.
#include <QApplication>
#include <functional>

namespace plat {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The handler gets the exception's message; without one the message goes
    // to the debug output.
    static void SetExceptionHandler(std::function<void(const QString&)> handler);
    // What notify does with an exception, callable from other event loops.
    static void HandleException(const QString& message);
};

// An operator's action (a click, a menu item) whose failure goes to the
// handler straight from the action: an exception that unwinds through Qt's
// delivery of the click leaves Qt's own bookkeeping of that click behind.
std::function<void()> Protegido(std::function<void()> Acao);

}
