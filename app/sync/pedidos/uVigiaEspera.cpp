#include "uVigiaEspera.h"

#include <chrono>

namespace {

// How often the watch asks: often enough for a status line, far from
// loading the server.
constexpr auto kIntervalo = std::chrono::milliseconds(250);

}  // namespace

TVigiaEspera::TVigiaEspera(plat::TDBConnection& conexao, std::function<void()> aoEsperar)
    : FAoEsperar(std::move(aoEsperar))
{
    int pid = 0;
    try {
        plat::TDBQuery q(&conexao);
        q.SetSQL(QStringLiteral("select pg_backend_pid() as pid"));
        q.Open();
        pid = q.FieldByName(QStringLiteral("pid")).AsInteger();
        q.Close();
    } catch (const std::exception&) {
        // The work it watches will meet the same failure and tell it.
        return;
    }
    FThread = std::thread([this, configuracao = conexao.Configuracao(), pid] { Vigiar(configuracao, pid); });
}

TVigiaEspera::~TVigiaEspera()
{
    {
        const std::lock_guard<std::mutex> trava(FTrava);
        FParar = true;
    }
    FFim.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void TVigiaEspera::Vigiar(plat::TConfiguracaoConexao configuracao, int pid)
{
    try {
        plat::TDBConnection sessao;
        sessao.AplicarConfiguracao(configuracao);
        sessao.Connect();
        plat::TDBQuery q(&sessao);
        q.SetSQL(QStringLiteral("select exists (select 1 from pg_locks where pid = cast(:pid as integer) and not "
                                "granted) as espera"));
        q.ParamByName(QStringLiteral("pid")) = pid;
        bool esperava = false;
        std::unique_lock<std::mutex> trava(FTrava);
        while (!FParar) {
            trava.unlock();
            q.Open();
            const bool espera = q.FieldByName(QStringLiteral("espera")).AsBoolean();
            q.Close();
            if (espera && !esperava && FAoEsperar)
                FAoEsperar();
            esperava = espera;
            trava.lock();
            FFim.wait_for(trava, kIntervalo, [this] { return FParar; });
        }
    } catch (const std::exception&) {
        // Only the status line loses what it would have said.
    }
}
