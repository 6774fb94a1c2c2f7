#include "SinaisEncerramento.h"

#include "Exception.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace plat {

namespace {

// The pair's write end for the handler; -1 with no object alive. The handler
// may run on any thread: it reads the end once, and counts itself in while
// it may still write to it, so Parar closes the end only once no handler can.
std::atomic<int> gEscrita{-1};
std::atomic<int> gDentro{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may use only lock-free atomics");
int gPar[2] = {-1, -1};
struct sigaction gAnteriores[2];
const int kSinais[2] = {SIGINT, SIGTERM};

extern "C" void AoSinal(int sinal)
{
    // Only what a handler may do: write one byte, errno kept.
    const int erro = errno;
    ++gDentro;
    const int escrita = gEscrita.load();
    const char byte = static_cast<char>(sinal);
    if (escrita >= 0 && ::write(escrita, &byte, 1) < 0) {
        // Nothing a handler could do about it.
    }
    --gDentro;
    errno = erro;
}

// One byte from the pair's read end: the signal's number, 0 once the write
// end has been shut (or the pair failed).
int LerSinal(bool esperar)
{
    for (;;) {
        char byte = 0;
        const ssize_t n = ::recv(gPar[1], &byte, 1, esperar ? 0 : MSG_DONTWAIT);
        if (n == 1)
            return static_cast<unsigned char>(byte);
        if (n < 0 && errno == EINTR)
            continue;
        return 0;
    }
}

}  // namespace

TSinaisEncerramento::TSinaisEncerramento(QObject* parent) : QObject(parent)
{
    if (gEscrita.load() >= 0)
        throw Exception(QStringLiteral("Os sinais de encerramento já são ouvidos por outro objeto."));
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPar) != 0)
        throw Exception(QStringLiteral("Não foi possível ouvir os sinais de encerramento."));
    // A full pair drops the byte rather than hold the handler, and Parar,
    // which waits for it.
    ::fcntl(gPar[0], F_SETFL, ::fcntl(gPar[0], F_GETFL) | O_NONBLOCK);
    gEscrita.store(gPar[0]);
    FNotificador = new QSocketNotifier(gPar[1], QSocketNotifier::Read, this);
    connect(FNotificador, &QSocketNotifier::activated, this, &TSinaisEncerramento::Ler);
    struct sigaction acao {};
    acao.sa_handler = AoSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSinais[i], &acao, &gAnteriores[i]);
}

TSinaisEncerramento::~TSinaisEncerramento()
{
    Parar();
}

void TSinaisEncerramento::Parar(bool ignorar)
{
    if (FParado)
        return;
    FParado = true;
    struct sigaction ignorada {};
    ignorada.sa_handler = SIG_IGN;
    sigemptyset(&ignorada.sa_mask);
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSinais[i], ignorar ? &ignorada : &gAnteriores[i], nullptr);
    // A handler already running on another thread may hold the write end:
    // it is shut and closed only once none is inside.
    gEscrita.store(-1);
    while (gDentro.load() != 0)
        std::this_thread::yield();
    delete FNotificador;
    FNotificador = nullptr;
    // The reader tells what is still in the pair, then sees its end.
    ::shutdown(gPar[0], SHUT_WR);
    if (FLeitor.joinable())
        FLeitor.join();
    ::close(gPar[0]);
    ::close(gPar[1]);
    gPar[0] = gPar[1] = -1;
}

void TSinaisEncerramento::OuvirForaDoLaco(std::function<void(int)> ao)
{
    if (FParado || FLeitor.joinable())
        return;
    delete FNotificador;
    FNotificador = nullptr;
    FLeitor = std::thread([ao = std::move(ao)] {
        while (const int sinal = LerSinal(true))
            ao(sinal);
    });
}

void TSinaisEncerramento::Ler()
{
    if (const int sinal = LerSinal(false))
        emit Recebido(sinal);
}

}  // namespace plat
