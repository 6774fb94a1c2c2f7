// The platform's login service for the demo: answers "autenticar.php" under
// "/api" for one account given on the command line.
//   plataforma-standin <port> <usuario> <senha> <user_id>
#include "HttpStandIn.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrlQuery>
#include <csignal>
#include <cstdio>

namespace {
// A signal handler may do very little, so it only sets this flag and the timer in main does the
// quitting.
volatile std::sig_atomic_t gStop = 0;
void Stop(int) { gStop = 1; }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name plus four arguments.
    if (args.size() != 5) {
        std::fprintf(stderr, "uso: plataforma-standin <porta> <usuario> <senha> <user_id>\n");
        return 2;
    }
    const QString usuario = args[2], senha = args[3];
    // Goes into the JSON without quotes, so it has to be a valid JSON value such as a number.
    const QByteArray userId = args[4].toUtf8();
    tools::HttpStandIn server(quint16(args[1].toUInt()));
    if (server.Port() == 0) {
        std::fprintf(stderr, "porta %s indisponível\n", qPrintable(args[1]));
        return 1;
    }
    server.SetHandler("/api/autenticar.php", [=](const tools::HttpStandIn::Request& r) {
        // In form encoding a plus means a space. It is replaced before percent-decoding so that an
        // escaped plus survives: "a+b%2Bc" becomes "a b+c".
        const QUrlQuery form(QString::fromUtf8(r.Body).replace(u'+', u' '));
        tools::HttpStandIn::Response resp;
        if (form.queryItemValue("usuario", QUrl::FullyDecoded) == usuario &&
            form.queryItemValue("senha", QUrl::FullyDecoded) == senha)
            resp.Body = "{\"erro\": \"\", \"user_id\": " + userId + "}";
        else
            resp.Body = "{\"erro\": \"Usuário ou senha inválidos\"}";
        return resp;
    });
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    std::printf("plataforma-standin em http://127.0.0.1:%u/api\n", server.Port());
    // Output to a pipe or file is buffered, so without the flush a waiting script would not see
    // this line.
    std::fflush(stdout);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (gStop)
            QCoreApplication::quit();
    });
    // Checks the flag five times a second; leaving through exec() lets the server's destructor
    // stop its thread.
    watch.start(200);
    return app.exec();
}
