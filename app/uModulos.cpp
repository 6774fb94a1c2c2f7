#include "uModulos.h"

#include "Application.h"
#include "UDM1.h"
#include "dbDMConexao.h"
#include "uDMImportarPeriodo.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"

#include <QApplication>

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
