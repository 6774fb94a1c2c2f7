#pragma once
// The process-wide pool of prepared queries. A statement is rented, run and given
// back; the pool keeps the query, prepared, for the next statement with the same
// text on the same connection and the same thread. Connections and threads are told
// apart by serial numbers that are never reused, so a query is never handed to
// another thread or to a connection that merely took the place of a freed one.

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

    // A query on AConn whose text is ASQL. AEfemera asks for one outside the pool
    // (statements on private or MySQL connections). The renter uses it only on this
    // thread and gives it back with Devolver, also when the statement fails.
    static plat::TDBQuery* Alugar(plat::TDBConnection* AConn, const QString& ASQL, bool AEfemera);
    // Gives a rented query back (null is allowed). A query the pool does not hold
    // (outside the pool, detached, or after the pool ended) is freed.
    static void Devolver(plat::TDBQuery* AQuery);
    // Forgets every entry of a connection that is about to be freed; queries still
    // rented stay with their renters, who free them through Devolver.
    static void LimparConexao(const plat::TDBConnection* AConn);

    // Rents on construction and gives back on destruction.
    class TAluguel {
    public:
        TAluguel(plat::TDBConnection* AConn, const QString& ASQL, bool AEfemera)
            : FQuery(Alugar(AConn, ASQL, AEfemera)) {}
        ~TAluguel() { Devolver(FQuery); }
        TAluguel(const TAluguel&) = delete;
        TAluguel& operator=(const TAluguel&) = delete;
        plat::TDBQuery& operator*() const { return *FQuery; }
        plat::TDBQuery* operator->() const { return FQuery; }
        plat::TDBQuery* get() const { return FQuery; }

    private:
        plat::TDBQuery* FQuery;
    };

    // What the pool holds, in list order; for diagnostics and tests.
    struct TInfoEntrada {
        uint64_t Conexao = 0;  // the connection's serial number
        uint64_t Thread = 0;   // the serial number of the thread that created it
        QString SQL;
        bool EmUso = false;
        int64_t Uso = 0;       // stamp of the last rent
        const plat::TDBQuery* Query = nullptr;
    };
    static QList<TInfoEntrada> Entradas();
    // The calling thread's serial number (process-unique, never reused).
    static uint64_t ThreadAtual();

private:
    static QString Chave(const plat::TDBConnection* AConn, const QString& ASQL);
    static bool ThreadViva(uint64_t AThread);
    static void DescartarExcedente();
};

} // namespace vt
