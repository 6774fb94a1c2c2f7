// The issuing company: the flags it derives, and the two lookups on the suite's local
// database (an empty table and an issuer whose city is missing both fail alike).
#include "ConexaoLocalSuite.h"
#include "Controller.Emitente.h"
#include "vtException.h"

#include <functional>

namespace {

// Runs all eight combinations of the three flags, so a flag that leaked into a result it should
// not touch would show in some row.
TEST(EmitenteFlags, ProfileAndCloudIdFollowTheirFlagsOnly)
{
    using P = TPerfilExportacao;
    // In the rows, exporta equals ecommerce, and nuvem is somentebanco or online. With ecommerce
    // and online set and somentebanco off, the profile is still peEcommerce: online changes nuvem
    // only.
    struct Caso {
        bool ecommerce, somentebanco, online;
        P perfil;
        bool exporta, nuvem;
    } casos[] = {
        {false, false, false, P::peNenhum, false, false},   {false, false, true, P::peNenhum, false, true},
        {false, true, false, P::peApp, false, true},        {false, true, true, P::peApp, false, true},
        {true, false, false, P::peEcommerce, true, false},  {true, false, true, P::peEcommerce, true, true},
        {true, true, false, P::peAmbos, true, true},        {true, true, true, P::peAmbos, true, true},
    };
    for (const Caso& c : casos) {
        TEmitente e;
        e.Habilitar_Ecommerce = c.ecommerce;
        e.Somentebanco = c.somentebanco;
        e.Orvalisonline = c.online;
        // Labels a failure with the flags as digits: 101 is ecommerce and online without
        // somentebanco.
        const std::string caso = std::to_string(c.ecommerce) + std::to_string(c.somentebanco) + std::to_string(c.online);
        EXPECT_EQ(e.PerfilExportacao(), c.perfil) << caso;
        EXPECT_EQ(e.ExportaEcommerce(), c.exporta) << caso;
        EXPECT_EQ(e.UsaIdNuvem(), c.nuvem) << caso;
    }
    // The rows compare profiles by name; this pins the number behind peAmbos, so a change of that
    // number is noticed.
    EXPECT_EQ(int(TPerfilExportacao::peAmbos), 3);
}

// Starts each case with one city, code 7, and no issuer. The tests add the issuer they need, with
// a city that exists or with one that does not.
class Emitente : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("delete from emitente; delete from cidade");
        Local("insert into cidade (codcidade, nomecidade, uf, codigomunicipio) values (7, 'Recife', 'PE', 2611606)");
    }
};

TEST_F(Emitente, LookupsWithoutAReadableIssuerRaiseArgumentOutOfRange)
{
    // The two lookups return different types; wrapped as functions without a result they can share
    // one loop, where only the exception matters.
    const std::function<void()> consultas[] = {
        [] { TController_Emitente::GetCidadeEmitente(0); },
        [] { TController_Emitente::GetCnpjCPF(); },
    };
    // An empty table, then an issuer whose city row is missing (dropped by the inner join).
    for (const char* preparo : {"", "insert into emitente (codemitente, cnpjcpf, codcidade) values (1, '1', 99)"}) {
        if (*preparo)
            Local(preparo);
        // Both lookups run under each setup. City 99 is not the one SetUp stored, so in the second
        // round the issuer exists but has no city to join.
        for (const auto& consulta : consultas) {
            try {
                consulta();
                // Records the failure without leaving the test, so the remaining lookups still
                // run.
                ADD_FAILURE() << "no exception after '" << preparo << "'";
            } catch (const vt::Exception& e) {
                EXPECT_EQ(e.message(), "Argument out of range") << preparo;
            }
        }
    }
}

TEST_F(Emitente, LookupsGiveTheIssuersCityForAnyCompanyAndItsDocumentAsStored)
{
    Local("insert into emitente (codemitente, razaosocial, cnpjcpf, codcidade) "
          "values (1, 'Loja', '12.345.678/0001-90', 7)");
    // The issuer has code 1, yet each company number, zero and negative included, gives its city:
    // the number does not select the row.
    for (int32_t empresa : {0, 1, 42, -5})
        EXPECT_EQ(TController_Emitente::GetCidadeEmitente(empresa), 7) << empresa;
    EXPECT_EQ(TController_Emitente::GetCnpjCPF(), "12.345.678/0001-90");

    // Read whole locally: the city's columns come from the join, the platform's flags stay off.
    auto dao = TController_Emitente::GetDao();
    const auto lido = dao->Find(0).First();
    EXPECT_EQ(lido->Razaosocial, "Loja");
    EXPECT_EQ(lido->NomeCidade, "Recife");
    EXPECT_EQ(lido->UF, "PE");
    EXPECT_EQ(lido->CodigoMunicipio, 2611606);
    EXPECT_FALSE(lido->UsaIdNuvem());
    EXPECT_EQ(lido->PerfilExportacao(), TPerfilExportacao::peNenhum);
    EXPECT_FALSE(lido->ExportaEcommerce());
}

} // namespace
