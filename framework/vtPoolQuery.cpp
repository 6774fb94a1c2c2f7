#include "vtPoolQuery.h"

#include "DBComponents.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace vt {

namespace {

struct TEntrada {
    uint64_t Conn = 0;  // serial of the connection the query was made for
    QString SQL;
    std::unique_ptr<plat::TDBQuery> Query;
    bool EmUso = false;
    bool Esquecida = false;
    int64_t Uso = 0;

    TEntrada() = default;
    TEntrada(const TEntrada&) = delete;
    TEntrada& operator=(const TEntrada&) = delete;
    ~TEntrada()
    {
        try {
            if (Query)
                Query->Close();
            Query.reset();
        } catch (...) {
            // In a destructor a raise ends the program; a statement that
            // fails to close goes with its session.
        }
    }
};

using ListaEntradas = std::vector<std::unique_ptr<TEntrada>>;

// One thread's entries. Only that thread adds entries or frees them; another thread
// reads them, marks them forgotten or takes a rented one off the list (its renter
// frees it), always under the pool's lock.
struct TPoolThread {
    uint64_t Thread = 0;
    ListaEntradas Itens;
    int64_t Contador = 0;
    bool TemEsquecidas = false;
};

struct EstadoPool {
    std::mutex lock;
    std::vector<TPoolThread*> threads;  // the living threads that used the pool
    uint64_t proxima = 1;
};

EstadoPool& Pool()
{
    // Never freed: threads may end, and give queries back, during process exit.
    static EstadoPool* pool = new EstadoPool;
    return *pool;
}

// Rented entries go to their renters, who free them when giving them back.
void SoltarAlugadas(ListaEntradas& itens)
{
    for (auto& e : itens)
        if (e->EmUso)
            (void)e->Query.release();
}

// Plain values, so they can still be read after the thread's guard is gone.
thread_local uint64_t tSerial = 0;
thread_local bool tEncerrada = false;

// Made on a thread's first use of the pool; its destructor runs on that thread when
// it ends and frees the thread's idle queries there.
struct GuardaThread {
    TPoolThread pool;

    GuardaThread()
    {
        auto& p = Pool();
        std::lock_guard<std::mutex> guard(p.lock);
        pool.Thread = p.proxima++;
        tSerial = pool.Thread;
        p.threads.push_back(&pool);
    }
    ~GuardaThread()
    {
        ListaEntradas itens;
        {
            auto& p = Pool();
            std::lock_guard<std::mutex> guard(p.lock);
            std::erase(p.threads, &pool);
            itens.swap(pool.Itens);
            tEncerrada = true;
        }
        SoltarAlugadas(itens);
    }
};

// Null once the thread's entries went (the thread is ending): from then on every rent
// is outside the pool.
TPoolThread* PoolDaThread()
{
    if (tEncerrada)
        return nullptr;
    thread_local GuardaThread guarda;
    return &guarda.pool;
}

std::unique_ptr<plat::TDBQuery> NovaQuery(plat::TDBConnection* AConn, const QString& ASQL)
{
    auto q = std::make_unique<plat::TDBQuery>(AConn);
    q->SetSQL(ASQL);
    return q;
}

// Moves the entries at the chosen positions out of the list, keeping the order of the
// rest; the caller frees them outside the lock.
template <typename Escolhe>
void Retirar(ListaEntradas& itens, ListaEntradas& retiradas, Escolhe escolhe)
{
    auto fim = std::stable_partition(itens.begin(), itens.end(), [&](const auto& e) { return !escolhe(*e); });
    std::move(fim, itens.end(), std::back_inserter(retiradas));
    itens.erase(fim, itens.end());
}

// Runs under the pool's lock, on the owning thread: entries of forgotten connections
// go, then the least recently rented idle entries beyond the limit. Rented entries are
// never taken from their renter.
void Descartar(TPoolThread& pool, ListaEntradas& descartadas)
{
    if (pool.TemEsquecidas) {
        Retirar(pool.Itens, descartadas, [](const TEntrada& e) { return e.Esquecida; });
        pool.TemEsquecidas = false;
    }
    ListaEntradas& itens = pool.Itens;
    while (itens.size() > size_t(TvtPoolQuery::FLimite)) {
        auto escolhida = itens.end();
        int64_t menor = std::numeric_limits<int64_t>::max();
        for (auto it = itens.begin(); it != itens.end(); ++it)
            if (!(*it)->EmUso && (*it)->Uso < menor) {
                menor = (*it)->Uso;
                escolhida = it;
            }
        if (escolhida == itens.end())
            break;
        descartadas.push_back(std::move(*escolhida));
        itens.erase(escolhida);
    }
}

} // namespace

TvtPoolQuery::TAluguel& TvtPoolQuery::TAluguel::operator=(TAluguel&& AOutro) noexcept
{
    if (this != &AOutro) {
        Devolver(FQuery);
        FQuery = AOutro.FQuery;
        AOutro.FQuery = nullptr;
    }
    return *this;
}

uint64_t TvtPoolQuery::ThreadAtual()
{
    PoolDaThread();
    return tSerial;
}

TvtPoolQuery::TAluguel TvtPoolQuery::Alugar(plat::TDBConnection* AConn, const QString& ASQL, bool AEfemera)
{
    return TAluguel(AlugarQuery(AConn, ASQL, AEfemera));
}

plat::TDBQuery* TvtPoolQuery::AlugarQuery(plat::TDBConnection* AConn, const QString& ASQL, bool AEfemera)
{
    TPoolThread* pool = AEfemera || FLimite < 1 ? nullptr : PoolDaThread();
    if (!pool)
        return NovaQuery(AConn, ASQL).release();

    const uint64_t conn = AConn ? AConn->Id() : 0;
    auto& p = Pool();
    {
        std::lock_guard<std::mutex> guard(p.lock);
        for (auto& e : pool->Itens)
            if (!e->EmUso && !e->Esquecida && e->Conn == conn && e->SQL == ASQL) {
                e->EmUso = true;
                e->Uso = ++pool->Contador;
                return e->Query.get();
            }
    }

    // Only this thread adds to its list, so the query is made outside the lock.
    auto e = std::make_unique<TEntrada>();
    e->Query = NovaQuery(AConn, ASQL);
    e->SQL = ASQL;
    e->Conn = conn;
    e->EmUso = true;
    plat::TDBQuery* query = e->Query.get();
    ListaEntradas descartadas;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        e->Uso = ++pool->Contador;
        pool->Itens.push_back(std::move(e));
        Descartar(*pool, descartadas);
    }
    return query;
}

void TvtPoolQuery::Devolver(plat::TDBQuery* AQuery)
{
    if (!AQuery)
        return;

    // Outside the lock: only the renter touches a rented query.
    bool resetFalhou = false;
    try {
        if (AQuery->Active()) {
            if (AQuery->UpdatesPending())
                AQuery->CancelUpdates();
            AQuery->Close();
        }
        for (auto& param : AQuery->Params())
            param.Clear();
    } catch (...) {
        resetFalhou = true;
    }

    TPoolThread* propria = PoolDaThread();
    std::unique_ptr<TEntrada> descartada;
    auto& p = Pool();
    {
        std::lock_guard<std::mutex> guard(p.lock);
        // Its own thread's list first; a handle moved to another thread gives the query
        // back to the list of the thread that made it.
        auto devolve = [&](TPoolThread& pool) {
            for (auto it = pool.Itens.begin(); it != pool.Itens.end(); ++it) {
                if ((*it)->Query.get() != AQuery)
                    continue;
                (*it)->EmUso = false;
                // A query that could not be reset is not handed out again.
                if (resetFalhou && &pool == propria) {
                    descartada = std::move(*it);
                    pool.Itens.erase(it);
                } else if (resetFalhou) {
                    (*it)->Esquecida = true;
                    pool.TemEsquecidas = true;
                }
                return true;
            }
            return false;
        };
        if (propria && devolve(*propria))
            return;
        for (TPoolThread* t : p.threads)
            if (t != propria && devolve(*t))
                return;
    }
    delete AQuery;
}

void TvtPoolQuery::LimparConexao(const plat::TDBConnection* AConn)
{
    if (!AConn)
        return;
    const uint64_t conn = AConn->Id();
    TPoolThread* propria = PoolDaThread();
    ListaEntradas descartadas;
    auto& p = Pool();
    std::lock_guard<std::mutex> guard(p.lock);
    for (TPoolThread* t : p.threads) {
        ListaEntradas alugadas;
        Retirar(t->Itens, alugadas, [&](const TEntrada& e) { return e.Conn == conn && e.EmUso; });
        SoltarAlugadas(alugadas);
        if (t == propria) {
            Retirar(t->Itens, descartadas, [&](const TEntrada& e) { return e.Conn == conn; });
            continue;
        }
        // Another thread's idle query is freed by that thread, never here.
        for (auto& e : t->Itens)
            if (e->Conn == conn) {
                e->Esquecida = true;
                t->TemEsquecidas = true;
            }
    }
}

QList<TvtPoolQuery::TInfoEntrada> TvtPoolQuery::Entradas()
{
    QList<TInfoEntrada> result;
    auto& p = Pool();
    std::lock_guard<std::mutex> guard(p.lock);
    for (const TPoolThread* t : p.threads)
        for (const auto& e : t->Itens)
            result.append({e->Conn, t->Thread, e->Query ? e->Query->SQL() : QString(), e->EmUso, e->Uso,
                           e->Esquecida, e->Query.get()});
    return result;
}

} // namespace vt
