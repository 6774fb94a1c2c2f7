#pragma once
// The signals that ask a process to end (SIGINT, SIGTERM), heard by the event
// loop: the handler only writes the signal's number to one end of a socket
// pair, and a notifier on the other end tells it here, on the thread that
// made this object, as any other event. Nothing polls. Once the event loop
// has returned, nothing dispatches the notifier: a thread of this object's
// own reads the pair instead, so a signal is still heard while the process
// ends.
#include <QObject>

#include <functional>
#include <thread>

class QSocketNotifier;

namespace plat {

class TSinaisEncerramento : public QObject {
    Q_OBJECT
public:
    // At most one at a time: it installs the process's handlers for the two
    // signals, and puts the earlier ones back when it goes (Parar).
    explicit TSinaisEncerramento(QObject* parent = nullptr);
    ~TSinaisEncerramento() override;

    // Stops listening, once a call in progress (OuvirForaDoLaco) has ended
    // and no handler is still writing, and puts the earlier handlers back; with `ignorar`, for a process's
    // last step when nothing is left for a signal to end, the two signals
    // are ignored instead until the process exits. Once; the destructor
    // does it (without ignoring) when it was not done.
    void Parar(bool ignorar = false);

    // After the event loop (call it on the thread that made this object):
    // each signal from now on, and one received and not yet told, calls
    // `ao` with its number on a thread of this object's own, until this
    // object goes (which waits for a call in progress). Recebido is no
    // longer emitted.
    void OuvirForaDoLaco(std::function<void(int)> ao);

signals:
    // Each signal received, in order, with its number.
    void Recebido(int sinal);

private:
    void Ler();
    QSocketNotifier* FNotificador = nullptr;
    std::thread FLeitor;
    bool FParado = false;
};

}  // namespace plat
