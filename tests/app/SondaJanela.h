#pragma once
// How long the GUI thread went unanswered: a 10 ms timer probe.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace testsupport {

// The longest the GUI thread went without serving a 10 ms timer while
// `ocupado` held (at most `ms`).
inline qint64 MaiorEspera(const std::function<bool()>& ocupado, int ms)
{
    QTimer sonda;
    QElapsedTimer desde, total;
    qint64 maior = 0;
    desde.start();
    total.start();
    QObject::connect(&sonda, &QTimer::timeout, [&] { maior = std::max(maior, desde.restart()); });
    sonda.start(10);
    while (ocupado() && total.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    maior = std::max(maior, desde.elapsed());
    return maior;
}

}  // namespace testsupport
