#pragma once
#include "DBComponents.h"

// The connection data module: DBPostgres is the local connection every
// controller and data-access object of the program works through
// (TDM1::GetConn hands it out).
class TDMConexao {
public:
    TDMConexao();
    plat::TDBConnection DBPostgres;
};

extern TDMConexao* DMConexao;
