// The shop's settings table through its controller, on the suite's local database
// registered as the thread's connection.
#include "Controller.Configuracao.h"
#include "ConexaoLocalSuite.h"
#include "vtException.h"

namespace {

class Configuracao : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        // The first test needs an empty table to get its exception, and the second needs exactly
        // its own two rows for the counts.
        Local("delete from configuracao");
    }
    // The condition goes into the SQL as written; rows where it evaluates to null are not counted.
    int Linhas(const QString& condicao) { return Valor("select count(*) from configuracao where " + condicao).toInt(); }
};

using C = TController_Configuracao;

TEST_F(Configuracao, ReadsTakeTheRowAndRaiseOnAnEmptyTable)
{
    // Caught by hand so the message can be checked as well as the type.
    try {
        C::ZerarSequenciaDiaria();
        ADD_FAILURE() << "no exception";
    } catch (const vt::Exception& e) {
        EXPECT_EQ(e.message(), "Argument out of range");
    }
    Conn.ExecSQL("insert into configuracao (codconfiguracao, estoquenegativo, taxaentrega, codigofreteautomatico) "
                 "values (1, true, 4.5, 'F1')");
    EXPECT_TRUE(C::EstoqueNegativo());
    EXPECT_DOUBLE_EQ(C::Taxaentrega(), 4.5);
    EXPECT_EQ(C::CodigoFreteAutomatico(), "F1");
    EXPECT_FALSE(C::ZerarSequenciaDiaria()); // null column
}

TEST_F(Configuracao, WritesChangeEveryRow)
{
    // With two rows, a write that reached just one would count 1, not 2.
    Conn.ExecSQL("insert into configuracao (codconfiguracao) values (1), (2)");
    C::setZerarSequenciaDiaria(true);
    // One setter call must turn on both columns in both rows.
    EXPECT_EQ(Linhas("zerarsequenciadiaria and zerarsequenciadiariabalcao"), 2);
    EXPECT_TRUE(C::ZerarSequenciaDiaria());
    C::setZerarSequenciaDiaria(false);
    // Since "not null" is null in SQL, a count of 2 proves false was stored, not null.
    EXPECT_EQ(Linhas("not zerarsequenciadiaria and not zerarsequenciadiariabalcao"), 2);
    C::SetContingenciaForcada(true);
    EXPECT_EQ(Linhas("contingenciaforcada"), 2);
}

} // namespace
