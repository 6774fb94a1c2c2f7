#pragma once
// How long the GUI thread went unanswered: a 10 ms timer probe.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace testsupport {

// How long the calling thread has waited for a CPU while it could run, in
// ms, as the kernel counts it (its schedstat); 0 when the kernel does not
// say, and every gap then counts whole.
inline qint64 EsperaPorProcessadorMs()
{
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = f.readAll().simplified().split(' ');
    return campos.size() >= 2 ? campos[1].toLongLong() / 1000000 : 0;
}

// The longest the GUI thread went without serving a 10 ms timer while
// `ocupado` held (at most `ms`), less the time in that gap it waited for a
// CPU it could not get. What is left is what the thread itself did or
// waited on: work run on it (a job's statements, a wait for the worker)
// counts whole, while a machine so loaded that the thread waited its turn
// for a processor counts nothing, however long the gap was.
inline qint64 MaiorEspera(const std::function<bool()>& ocupado, int ms)
{
    QTimer sonda;
    QElapsedTimer desde, total;
    qint64 maior = 0;
    qint64 naFila = EsperaPorProcessadorMs();
    const auto medir = [&] {
        const qint64 parede = desde.restart();
        const qint64 fila = EsperaPorProcessadorMs();
        maior = std::max(maior, parede - (fila - naFila));
        naFila = fila;
    };
    desde.start();
    total.start();
    QObject::connect(&sonda, &QTimer::timeout, medir);
    sonda.start(10);
    while (ocupado() && total.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    medir();
    return maior;
}

}  // namespace testsupport
