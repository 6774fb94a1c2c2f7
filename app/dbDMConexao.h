#pragma once
#include "DBComponents.h"
#include "vtConexaoLocal.h"

// The connection data module: DBPostgres is the local connection every
// controller and data-access object of the main thread works through. It is
// registered as the main thread's local connection while the module lives;
// a worker thread registers a copy of its own.
class TDMConexao {
public:
    TDMConexao();
    plat::TDBConnection DBPostgres;

private:
    vt::TConexaoLocal::TRegistro FRegistro{DBPostgres};
};

extern TDMConexao* DMConexao;
