#pragma once
// The process-wide pool of prepared queries. A statement is rented, run and given
// back; the pool keeps the query, prepared, for the next statement with the same
// text on the same connection and the same thread. Connections and threads are told
// apart by serial numbers that are never reused, so a query is never handed to
// another thread or to a connection that merely took the place of a freed one.
//
// A query belongs to the thread that made it (Qt Sql objects are freed by their own
// thread): each thread frees its own entries when it ends, and no thread frees an
// idle query of another.

#include <QList>
#include <QString>
#include <cstdint>

namespace plat {
class TDBConnection;
class TDBQuery;
}

namespace vt {

class TvtPoolQuery {
public:
    // Most entries each thread keeps; beyond it the least recently rented idle entry
    // of that thread goes.
    static constexpr int32_t FLimite = 128;

    // A rented query, given back when the handle goes. Used and given back on the
    // thread that rented it; moving it hands the rent on.
    class TAluguel {
    public:
        TAluguel(TAluguel&& AOutro) noexcept : FQuery(AOutro.FQuery) { AOutro.FQuery = nullptr; }
        TAluguel& operator=(TAluguel&& AOutro) noexcept;
        ~TAluguel() { Devolver(FQuery); }
        TAluguel(const TAluguel&) = delete;
        TAluguel& operator=(const TAluguel&) = delete;
        plat::TDBQuery& operator*() const { return *FQuery; }
        plat::TDBQuery* operator->() const { return FQuery; }
        plat::TDBQuery* get() const { return FQuery; }

    private:
        friend class TvtPoolQuery;
        explicit TAluguel(plat::TDBQuery* AQuery) : FQuery(AQuery) {}
        plat::TDBQuery* FQuery;
    };

    // A query on AConn whose text is ASQL. AEfemera asks for one outside the pool
    // (statements on private or MySQL connections).
    static TAluguel Alugar(plat::TDBConnection* AConn, const QString& ASQL, bool AEfemera);

    // Forgets every entry of a connection that is about to be freed. The calling
    // thread's idle entries are freed now; rented ones stay with their renters, who
    // free them when giving them back; idle entries of other threads are only marked,
    // and their own thread frees them at its next rent or when it ends.
    static void LimparConexao(const plat::TDBConnection* AConn);

    // What the pool holds, thread by thread, each thread's in list order; for
    // diagnostics and tests.
    struct TInfoEntrada {
        uint64_t Conexao = 0;  // the connection's serial number
        uint64_t Thread = 0;   // the serial number of the thread that created it
        QString SQL;
        bool EmUso = false;
        int64_t Uso = 0;       // stamp of the last rent
        bool Esquecida = false;  // its connection was forgotten; its thread frees it
        const plat::TDBQuery* Query = nullptr;
    };
    static QList<TInfoEntrada> Entradas();
    // The calling thread's serial number (process-unique, never reused).
    static uint64_t ThreadAtual();

private:
    static plat::TDBQuery* AlugarQuery(plat::TDBConnection* AConn, const QString& ASQL, bool AEfemera);
    // Gives a rented query back (null is allowed). A query the pool does not hold
    // (outside the pool, detached, or after its thread's entries went) is freed.
    static void Devolver(plat::TDBQuery* AQuery);
};

} // namespace vt
