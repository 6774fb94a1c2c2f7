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

}
