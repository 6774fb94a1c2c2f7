#pragma once
// What the mapper and statement tests need on the real servers: the test tables of
// each side and a statement run with the mapper's parameters bound.
#include "DBComponents.h"
#include "DTO.CampoValor.h"
#include "QueryBothServers.h"

namespace rttitest {

// Creates (when missing) and empties the tables of the test entities on the
// connection's server.
void PreparaTabelas(plat::TDBConnection& conn);
// Binds each parameter by name, dates and times as the column types they are.
void Liga(plat::TDBQuery& q, const vt::TvtParams& params);
// A query on conn with the statement and its parameters, opened.
std::unique_ptr<plat::TDBQuery> Abre(plat::TDBConnection& conn, const QString& sql, const vt::TvtParams& params = {});
int Executa(plat::TDBConnection& conn, const QString& sql, const vt::TvtParams& params = {});
// The integer of the first column of the first row.
int64_t Escalar(plat::TDBConnection& conn, const QString& sql);

// Each case once per server, connected to the suite's database with the test tables
// present and empty, and the regional settings fixed.
class TabelasNosDoisServidores : public fwtest::BothServers {
protected:
    void SetUp() override;

    plat::TDBConnection conn;
};

} // namespace rttitest
