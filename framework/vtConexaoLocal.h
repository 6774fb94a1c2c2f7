#pragma once
// The local database connection of the calling thread. Records and controllers
// ask here instead of reaching for the data modules: the main thread registers
// its own connection, each worker a copy of it made for that thread, since a
// connection serves only the thread that opened it.

#include "DBComponents.h"

#include <optional>

namespace vt {

class TConexaoLocal {
public:
    // Throws when the calling thread registered none.
    static plat::TDBConnection& Atual();
    static bool Registrada();

    // Registers a connection for the calling thread while it lives; the one
    // registered before comes back when it goes.
    class TRegistro {
    public:
        explicit TRegistro(plat::TDBConnection& conn);
        ~TRegistro();
        TRegistro(const TRegistro&) = delete;
        TRegistro& operator=(const TRegistro&) = delete;

    private:
        plat::TDBConnection* FAnterior;
    };

    // A worker's own connection with the settings `configuracao`, connected and
    // registered for the calling thread; unregistered and closed when it goes.
    // The settings are taken by the thread that owns the model connection
    // (its Configuracao()) before the worker starts: the live connection is
    // rewritten there at each reconnection.
    class TCopiaDaThread {
    public:
        explicit TCopiaDaThread(const plat::TConfiguracaoConexao& configuracao);
        // Never from the live connection: it would be read on the worker.
        TCopiaDaThread(const plat::TDBConnection&) = delete;
        ~TCopiaDaThread();
        TCopiaDaThread(const TCopiaDaThread&) = delete;
        TCopiaDaThread& operator=(const TCopiaDaThread&) = delete;
        plat::TDBConnection& Conexao() { return FConexao; }

    private:
        plat::TDBConnection FConexao;
        std::optional<TRegistro> FRegistro;
    };
};

} // namespace vt
