#include "vtConexaoLocal.h"

#include "vtException.h"
#include "vtPoolQuery.h"

namespace vt {

namespace {

// Each thread sees only what it registered itself.
thread_local plat::TDBConnection* tAtual = nullptr;

} // namespace

plat::TDBConnection& TConexaoLocal::Atual()
{
    if (!tAtual)
        throw Exception(QStringLiteral("Nenhuma conexão local registrada nesta thread"));
    return *tAtual;
}

bool TConexaoLocal::Registrada()
{
    return tAtual != nullptr;
}

TConexaoLocal::TRegistro::TRegistro(plat::TDBConnection& conn) : FAnterior(tAtual)
{
    tAtual = &conn;
}

TConexaoLocal::TRegistro::~TRegistro()
{
    tAtual = FAnterior;
}

TConexaoLocal::TCopiaDaThread::TCopiaDaThread(const plat::TConfiguracaoConexao& configuracao)
{
    FConexao.AplicarConfiguracao(configuracao);
    FConexao.Connect();
    FRegistro.emplace(FConexao);
}

TConexaoLocal::TCopiaDaThread::~TCopiaDaThread()
{
    FRegistro.reset();
    // The pool keeps no query of a connection that is going away.
    TvtPoolQuery::LimparConexao(&FConexao);
    try {
        FConexao.Disconnect();
    } catch (...) {
        // Destroyed by another thread than its own: the connection's destructor
        // still closes it.
    }
}

} // namespace vt
