#include "SinaisEncerramento.h"

#include "Exception.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

namespace {

// The pair's write end for the handler; -1 with no object alive.
volatile int gEscrita = -1;
int gPar[2] = {-1, -1};
struct sigaction gAnteriores[2];
const int kSinais[2] = {SIGINT, SIGTERM};

extern "C" void AoSinal(int sinal)
{
    // Only what a handler may do: write one byte, errno kept.
    const int erro = errno;
    const char byte = static_cast<char>(sinal);
    if (gEscrita >= 0 && ::write(gEscrita, &byte, 1) < 0) {
        // Nothing a handler could do about it.
    }
    errno = erro;
}

}  // namespace

TSinaisEncerramento::TSinaisEncerramento(QObject* parent) : QObject(parent)
{
    if (gEscrita >= 0)
        throw Exception(QStringLiteral("Os sinais de encerramento já são ouvidos por outro objeto."));
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPar) != 0)
        throw Exception(QStringLiteral("Não foi possível ouvir os sinais de encerramento."));
    gEscrita = gPar[0];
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
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSinais[i], &gAnteriores[i], nullptr);
    gEscrita = -1;
    delete FNotificador;
    ::close(gPar[0]);
    ::close(gPar[1]);
    gPar[0] = gPar[1] = -1;
}

void TSinaisEncerramento::Ler()
{
    char byte = 0;
    if (::read(gPar[1], &byte, 1) == 1)
        emit Recebido(static_cast<unsigned char>(byte));
}

}  // namespace plat
