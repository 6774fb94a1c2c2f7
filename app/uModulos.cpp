#include "uModulos.h"

#include "Application.h"
#include "LogErros.h"
#include "SinaisEncerramento.h"
#include "UDM1.h"
#include "dbDMConexao.h"
#include "uDMImportarPeriodo.h"
#include "uDashboardSync.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

template <class T>
std::unique_ptr<T> Publicar(T*& global, std::unique_ptr<T> modulo)
{
    global = modulo.get();
    return modulo;
}

template <class T>
void Retirar(T*& global, std::unique_ptr<T>& modulo)
{
    modulo.reset();
    global = nullptr;
}

}  // namespace

void TerminarComASessao(TSessaoPrograma& sessao)
{
    QApplication::setQuitOnLastWindowClosed(false);
    // Queued: the loop ends from itself, after what told the end returns.
    QObject::connect(&sessao, &TSessaoPrograma::Fechar, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

TModulos::TModulos(bool comJanela)
    : FConexao(Publicar(DMConexao, std::make_unique<TDMConexao>())),
      FDM1(Publicar(DM1, std::make_unique<TDM1>())),
      FImportarPeriodo(Publicar(DMImportarPeriodo,
                                std::make_unique<TDMImportarPeriodo>(FConexao->DBPostgres, FDM1->DMConexaoNuvem))),
      FSessao(std::make_unique<TSessaoPrograma>())
{
    TSessaoPrograma* sessao = FSessao.get();
    // The main thread's connections follow the session's settings.
    QObject::connect(sessao, &TSessaoPrograma::ConexoesAplicadas, sessao, &AplicarConexoesSessao);
    AplicarConexoesSessao(sessao->Conexoes());
    // Any exception that reaches the application is the error pause.
    plat::TApplication::SetExceptionHandler([sessao](const QString& m) { sessao->AppEvents1Exception(m); });
    if (comJanela)
        FPrincipal.reset(::FPrincipal = new TFPrincipal(*FSessao));
}

TModulos::~TModulos()
{
    EncerrarSessao();
    Retirar(DMImportarPeriodo, FImportarPeriodo);
    Retirar(DM1, FDM1);
    Retirar(DMConexao, FConexao);
}

void TModulos::Iniciar()
{
    if (FPrincipal)
        FPrincipal->show();
    else
        FSessao->Mostrar();
}

void TModulos::EncerrarSessao()
{
    Retirar(::FPrincipal, FPrincipal);
    if (FSessao) {
        plat::TApplication::SetExceptionHandler(nullptr);
        FSessao.reset();
    }
}

// ------------------------------------------------------------ requests to end

namespace {

void Registrar(const QString& durante)
{
    try {
        plat::GravarErro(QStringLiteral("Encerramento"), QStringLiteral("Encerrado por sinal durante ") + durante, false);
    } catch (const std::exception&) {
        // The end goes on without its record rather than not at all.
    }
}

}  // namespace

TPedidosDeFim::TPedidosDeFim() : FSinais(std::make_unique<plat::TSinaisEncerramento>())
{
    connect(FSinais.get(), &plat::TSinaisEncerramento::Recebido, this, &TPedidosDeFim::AoSinal);
}

TPedidosDeFim::~TPedidosDeFim() = default;

void TPedidosDeFim::Ouvir(TSessaoPrograma& sessao)
{
    FSessao = &sessao;
}

void TPedidosDeFim::AposOLaco()
{
    FSessao = nullptr;
    if (FSinais)
        FSinais->OuvirForaDoLaco([this](int sinal) { NoEncerramento(sinal); });
}

int TPedidosDeFim::Terminar(int rc, bool ultimoPasso)
{
    if (FSinais)
        FSinais->Parar(ultimoPasso);
    return FSinal ? 128 + FSinal : rc;
}

void TPedidosDeFim::AoSinal(int sinal)
{
    if (!FSessao) {
        // Only a second copy's box runs a loop before the session exists:
        // the copy was ending, and ends now.
        QCoreApplication::exit(0);
        return;
    }
    const bool primeiro = ++FSinaisOuvidos == 1;
    // A box of the end waits for an operator who may not be there: the
    // first signal ends it as "Sair" would.
    if (FSessao->Encerrando() && FSessao->Trabalho() == TTrabalho::Nenhum && !FSessao->AguardandoOperador()) {
        // The session has told the program to end: it is ending.
        NoEncerramento(sinal);
        return;
    }
    // The first lets the order in progress be written, also after the
    // operator's "Sair": a desktop logout sends its one signal after it.
    if (primeiro) {
        FSessao->PodeFechar(TSessaoPrograma::TPedidoFim::Sinal);
        return;
    }
    Registrar(DescricaoTrabalho(FSessao->Trabalho()));
    std::fflush(stdout);
    std::_Exit(128 + sinal);
}

void TPedidosDeFim::NoEncerramento(int sinal)
{
    // On the main thread, or on the signals' own after the loop.
    if (FOuvidoNoEncerramento.exchange(true))
        return;
    Registrar(QStringLiteral("o encerramento"));
    TDashboardSync::DesistirDoEnvio();
    FSinal = sinal;
}
