#pragma once
// The signals that ask a process to end (SIGINT, SIGTERM), heard by the event
// loop: the handler only writes the signal's number to one end of a socket
// pair, and a notifier on the other end tells it here, on the thread that
// made this object, as any other event. Nothing polls.
#include <QObject>

class QSocketNotifier;

namespace plat {

class TSinaisEncerramento : public QObject {
    Q_OBJECT
public:
    // At most one at a time: it installs the process's handlers for the two
    // signals, and puts the earlier ones back when it goes.
    explicit TSinaisEncerramento(QObject* parent = nullptr);
    ~TSinaisEncerramento() override;

signals:
    // Each signal received, in order, with its number.
    void Recebido(int sinal);

private:
    void Ler();
    QSocketNotifier* FNotificador = nullptr;
};

}  // namespace plat
