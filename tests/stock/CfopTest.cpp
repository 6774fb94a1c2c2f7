// Whether a fiscal operation code moves stock, on the suite's local database.
#include "ConexaoLocalSuite.h"
#include "Controller.CFOP.h"
#include "SqlTrace.h"
#include "vtException.h"

namespace {

class Cfop : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("delete from cfop");
        // Row 0 is flagged on purpose: were code 0 looked up, it would give true, so the false
        // expected below shows the row is not read. The flag is found by codcfop, not by codigo
        // such as 5102.
        Local("insert into cfop (codcfop, codigo, nomecfop, naoalteraestoque) values "
              "(0, 0, 'zero', true), (1, 5102, 'venda', false), (2, 5949, 'outra', true), (3, 5929, 'nula', null)");
    }
};

TEST_F(Cfop, CodeZeroMovesStockWithoutAQuery)
{
    vt::SqlTrace::Recorder rec(false);
    EXPECT_FALSE(TController_CFOP::NaoAlteraEstoque(0));
    EXPECT_EQ(rec.Statements(), QStringList{});
}

// The NULL of row 3 counts as false, so such a code moves stock.
TEST_F(Cfop, TheFlagOfTheCodesRowAndNullAsFalse)
{
    EXPECT_FALSE(TController_CFOP::NaoAlteraEstoque(1));
    EXPECT_TRUE(TController_CFOP::NaoAlteraEstoque(2));
    EXPECT_FALSE(TController_CFOP::NaoAlteraEstoque(3));
}

TEST_F(Cfop, ACodeWithoutARowRaisesArgumentOutOfRange)
{
    // Unlike zero, a code without a row is an error and not a default, whether it is past the last
    // row or negative.
    for (int codigo : {4, -1}) {
        try {
            TController_CFOP::NaoAlteraEstoque(codigo);
            ADD_FAILURE() << codigo << ": no exception";
        } catch (const vt::Exception& e) {
            EXPECT_EQ(e.message(), "Argument out of range") << codigo;
        }
    }
}

} // namespace
