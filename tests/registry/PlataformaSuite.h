#pragma once
// The suite's local database as the thread's connection, and its platform database on
// a connection of the case's own, for records mapped on both sides.
#include "ConexaoLocalSuite.h"
#include "vtPoolQuery.h"

namespace registrotest {

class PlataformaSuite : public testsupport::ConexaoLocalSuite {
protected:
    void TearDown() override
    {
        // The pool keeps prepared queries per connection; this one goes with the case.
        vt::TvtPoolQuery::LimparConexao(&My);
        ConexaoLocalSuite::TearDown();
    }

    plat::TDBConnection& Plataforma()
    {
        if (!My.Connected()) {
            testsupport::ConfigureMy(My, MyName);
            My.Connect();
        }
        return My;
    }
    void NaPlataforma(const QString& sql) { Plataforma().ExecSQL(sql); }
    QVariant ValorNaPlataforma(const QString& sql)
    {
        plat::TDBQuery q(&Plataforma());
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? QVariant() : q.Fields()[0]->Value();
    }

    plat::TDBConnection My;
};

}
