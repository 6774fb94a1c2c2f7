// Writes one error record that asks for a picture of the screen, with a red
// window at the top left of the screen, into the program folder given as its
// argument. LogErrosTest runs it on an X server of its own.
#include "LogErros.h"
#include "PastaPrograma.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: captura_tela <pasta do programa>\n");
        return 2;
    }
    // The capture must end owner-only whatever the umask would give it.
    umask(0);
    plat::SetPastaPrograma(QString::fromLocal8Bit(argv[1]));

    QWidget janela(nullptr, Qt::FramelessWindowHint);
    QPalette cores = janela.palette();
    cores.setColor(QPalette::Window, Qt::red);
    janela.setPalette(cores);
    janela.setAutoFillBackground(true);
    janela.setGeometry(0, 0, 200, 100);
    janela.show();
    const QDeadlineTimer prazo(10000);
    while (!(janela.windowHandle() && janela.windowHandle()->isExposed()) && !prazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!janela.windowHandle()->isExposed()) {
        std::fprintf(stderr, "a janela não apareceu\n");
        return 3;
    }
    // Painted and on the server before the screen is read.
    janela.repaint();
    QCoreApplication::processEvents();
    QGuiApplication::sync();

    try {
        plat::GravarErro(QStringLiteral("Captura"), QString(), QString(), QStringLiteral("com a tela"), true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
