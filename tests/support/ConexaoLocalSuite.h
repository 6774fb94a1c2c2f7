#pragma once
// The suite's local database registered as the thread's connection, as records and
// controllers reach it.
#include "TestDatabases.h"
#include "vtConexaoLocal.h"

#include <initializer_list>
#include <memory>

namespace testsupport {

class ConexaoLocalSuite : public DatabaseSuite {
protected:
    void SetUp() override
    {
        ConfigurePg(Conn, PgName());
        Conn.Connect();
        Registro = std::make_unique<vt::TConexaoLocal::TRegistro>(Conn);
    }
    void TearDown() override { Registro.reset(); }

    void Local(const QString& sql) { Conn.ExecSQL(sql); }
    // Deletes every row of the tables, in the order given (lines before their headers).
    void Esvazia(std::initializer_list<const char*> tabelas)
    {
        for (const char* tabela : tabelas)
            Local(QStringLiteral("delete from ") + QLatin1String(tabela));
    }
    QVariant Valor(const QString& sql)
    {
        plat::TDBQuery q(&Conn);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? QVariant() : q.Fields()[0]->Value();
    }

    plat::TDBConnection Conn;
    std::unique_ptr<vt::TConexaoLocal::TRegistro> Registro;
};

}
