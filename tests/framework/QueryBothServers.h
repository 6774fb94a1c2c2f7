#pragma once
// Suites that run each case once on PostgreSQL and once on MariaDB.
#include "DBComponents.h"
#include "TestDatabases.h"

#include <gtest/gtest.h>

namespace fwtest {

enum class Side { Pg, My };

class BothServers : public testsupport::DatabaseSuite, public ::testing::WithParamInterface<Side> {
protected:
    bool Pg() const { return GetParam() == Side::Pg; }
    // Points a connection at this suite's database on the case's server.
    void Configure(plat::TDBConnection& c) const
    {
        if (Pg())
            testsupport::ConfigurePg(c, PgName());
        else
            testsupport::ConfigureMy(c, MyName());
    }
};

inline std::string SideName(const ::testing::TestParamInfo<Side>& info)
{
    return info.param == Side::Pg ? "Pg" : "My";
}

} // namespace fwtest

#define FW_BOTH_SERVERS(suite) \
    INSTANTIATE_TEST_SUITE_P(BothServers, suite, ::testing::Values(fwtest::Side::Pg, fwtest::Side::My), fwtest::SideName)
