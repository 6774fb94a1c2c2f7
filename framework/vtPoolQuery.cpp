#include "vtPoolQuery.h"

#include "DBComponents.h"

#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace vt {

namespace {

// ------------------------------------------------------------ thread serials

// Threads are known by serial numbers handed out on first use. A thread's serial is
// struck from the living set when its thread-local mark is destroyed, that is when
// the thread ends. The main thread is never struck: its mark dies only at exit.
struct RegistroThreads {
    std::mutex lock;
    std::unordered_set<uint64_t> vivas;
    uint64_t proxima = 1;
};

RegistroThreads& Registro()
{
    // Never freed: marks of other threads may be destroyed during process exit.
    static RegistroThreads* registro = new RegistroThreads;
    return *registro;
}

// Taken during static initialisation, which runs on the main thread.
const std::thread::id gThreadPrincipal = std::this_thread::get_id();

struct MarcaThread {
    uint64_t serial;
    bool principal;

    MarcaThread() : principal(std::this_thread::get_id() == gThreadPrincipal)
    {
        auto& r = Registro();
        std::lock_guard<std::mutex> guard(r.lock);
        serial = r.proxima++;
        r.vivas.insert(serial);
    }
    ~MarcaThread()
    {
        if (principal)
            return;
        auto& r = Registro();
        std::lock_guard<std::mutex> guard(r.lock);
        r.vivas.erase(serial);
    }
};

thread_local MarcaThread tMarca;

// ---------------------------------------------------------------------- pool

struct TEntrada {
    QString Chave;
    uint64_t Conn = 0;  // serial of the connection the query was made for
    std::unique_ptr<plat::TDBQuery> Query;
    bool EmUso = false;
    int64_t Uso = 0;
    uint64_t Thread = 0;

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
        }
    }
};

using ListaEntradas = std::vector<std::unique_ptr<TEntrada>>;

struct EstadoPool {
    std::mutex lock;
    std::unique_ptr<ListaEntradas> itens = std::make_unique<ListaEntradas>();
    int64_t contador = 0;
};

EstadoPool& Pool()
{
    // Never freed, so a query given back during process exit still finds the lock;
    // the entries themselves go at exit (Finalizador).
    static EstadoPool* pool = new EstadoPool;
    return *pool;
}

// At exit the idle queries are freed; rented ones are left to their renters, and
// from then on every rent is outside the pool.
struct Finalizador {
    Finalizador() { Pool(); }
    ~Finalizador()
    {
        auto& p = Pool();
        std::unique_ptr<ListaEntradas> itens;
        std::lock_guard<std::mutex> guard(p.lock);
        itens.swap(p.itens);
        for (auto& e : *itens)
            if (e->EmUso)
                (void)e->Query.release();
        itens.reset();
    }
} gFinalizador;

std::unique_ptr<plat::TDBQuery> NovaQuery(plat::TDBConnection* AConn, const QString& ASQL)
{
    auto q = std::make_unique<plat::TDBQuery>(AConn);
    q->SetSQL(ASQL);
    return q;
}

} // namespace

uint64_t TvtPoolQuery::ThreadAtual()
{
    return tMarca.serial;
}

bool TvtPoolQuery::ThreadViva(uint64_t AThread)
{
    auto& r = Registro();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.vivas.count(AThread) > 0;
}

QString TvtPoolQuery::Chave(const plat::TDBConnection* AConn, const QString& ASQL)
{
    const uint64_t conn = AConn ? AConn->Id() : 0;
    return QStringLiteral("%1|%2|")
               .arg(conn, 8, 16, QLatin1Char('0'))
               .arg(ThreadAtual(), 8, 16, QLatin1Char('0'))
               .toUpper()
           + ASQL;
}

plat::TDBQuery* TvtPoolQuery::Alugar(plat::TDBConnection* AConn, const QString& ASQL, bool AEfemera)
{
    if (AEfemera || FLimite < 1)
        return NovaQuery(AConn, ASQL).release();

    const QString chave = Chave(AConn, ASQL);
    auto& p = Pool();
    std::lock_guard<std::mutex> guard(p.lock);
    if (!p.itens)
        return NovaQuery(AConn, ASQL).release();

    for (auto& e : *p.itens)
        if (!e->EmUso && e->Chave == chave) {
            e->EmUso = true;
            e->Uso = ++p.contador;
            return e->Query.get();
        }

    auto e = std::make_unique<TEntrada>();
    e->Query = NovaQuery(AConn, ASQL);
    e->Chave = chave;
    e->Conn = AConn ? AConn->Id() : 0;
    e->EmUso = true;
    e->Uso = ++p.contador;
    e->Thread = ThreadAtual();
    plat::TDBQuery* query = e->Query.get();
    p.itens->push_back(std::move(e));
    DescartarExcedente();
    return query;
}

// Runs under the pool's lock, on the thread that just added an entry.
void TvtPoolQuery::DescartarExcedente()
{
    ListaEntradas& itens = *Pool().itens;
    const uint64_t atual = ThreadAtual();

    // Idle entries of threads that have ended; each other thread is asked once.
    std::unordered_set<uint64_t> vivas, mortas;
    for (size_t i = itens.size(); i-- > 0;) {
        const uint64_t t = itens[i]->Thread;
        if (t == atual || vivas.count(t))
            continue;
        if (!mortas.count(t)) {
            if (ThreadViva(t)) {
                vivas.insert(t);
                continue;
            }
            mortas.insert(t);
        }
        if (!itens[i]->EmUso)
            itens.erase(itens.begin() + ptrdiff_t(i));
    }

    // The per-thread limit: drop the least recently rented idle entries; rented ones
    // are never taken from their renter.
    int64_t quantas = 0;
    for (const auto& e : itens)
        if (e->Thread == atual)
            ++quantas;
    while (quantas > FLimite) {
        int64_t menor = std::numeric_limits<int64_t>::max();
        ptrdiff_t escolhida = -1;
        for (size_t i = 0; i < itens.size(); ++i) {
            const auto& e = itens[i];
            if (e->Thread == atual && !e->EmUso && e->Uso < menor) {
                menor = e->Uso;
                escolhida = ptrdiff_t(i);
            }
        }
        if (escolhida < 0)
            break;
        itens.erase(itens.begin() + escolhida);
        --quantas;
    }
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

    auto& p = Pool();
    {
        std::lock_guard<std::mutex> guard(p.lock);
        if (p.itens) {
            for (auto it = p.itens->begin(); it != p.itens->end(); ++it) {
                if ((*it)->Query.get() != AQuery)
                    continue;
                // A query that could not be reset is not handed out again.
                if (resetFalhou)
                    p.itens->erase(it);
                else
                    (*it)->EmUso = false;
                return;
            }
        }
    }
    delete AQuery;
}

void TvtPoolQuery::LimparConexao(const plat::TDBConnection* AConn)
{
    if (!AConn)
        return;
    const uint64_t conn = AConn->Id();
    auto& p = Pool();
    std::lock_guard<std::mutex> guard(p.lock);
    if (!p.itens)
        return;
    ListaEntradas& itens = *p.itens;
    for (size_t i = itens.size(); i-- > 0;) {
        if (itens[i]->Conn != conn)
            continue;
        if (itens[i]->EmUso)
            (void)itens[i]->Query.release();  // now its renter's alone
        itens.erase(itens.begin() + ptrdiff_t(i));
    }
}

QList<TvtPoolQuery::TInfoEntrada> TvtPoolQuery::Entradas()
{
    QList<TInfoEntrada> result;
    auto& p = Pool();
    std::lock_guard<std::mutex> guard(p.lock);
    if (!p.itens)
        return result;
    for (const auto& e : *p.itens)
        result.append({e->Conn, e->Thread, e->Query ? e->Query->SQL() : QString(), e->EmUso, e->Uso,
                       e->Query.get()});
    return result;
}

} // namespace vt
