// The helpers that read the local database or the framework's codecs.
#include "AppFixture.h"
#include "UDM1.h"
#include "uUteis.h"
#include "vtFuncoesSQL.h"

#include <gtest/gtest.h>

using testsupport::AppFixture;

class UteisBancoTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        WriteAmbientesIni(DefaultAmbientes());
        WriteArquivoIni(QStringLiteral("[bd]\nnome=%1\n").arg(PgName()));
        CreateModules();
        if (!DM1->GetConn().Connected()) {
            testsupport::ConfigurePg(DM1->GetConn(), PgName());
            DM1->GetConn().Connect();
        }
        Local("delete from ibpt");
    }
};

TEST_F(UteisBancoTest, IbptEstimateRoundedByTheHalfEvenRule)
{
    Local("insert into ibpt values ('22030000', 5, 13.45), ('11111111', 0, 50), ('33333333', 7, 10)");
    struct Caso {
        const char* Ncm;
        double Valor;
        double Esperado;
    } casos[] = {
        {"22030000", 100.0, 13.45},
        {"33333333", 26.75, 2.68},   // 2.675: kept 7 is odd, goes up
        {"33333333", 10.05, 1.00},   // 1.005: kept 0 is even, stays
        {"33333333", 1.25, 0.12},    // 0.125
        {"33333333", -26.75, -2.68},
        {"33333333", 0.0, 0.0},
        {"11111111", 100.0, 0.0},    // a row without an IBPT code
        {"99999999", 100.0, 0.0},    // no row at all
        {"22030000' or '1'='1", 100.0, 0.0},  // the code is a bound value
    };
    for (const auto& c : casos)
        EXPECT_EQ(TUteis::CalculaIbpt(c.Ncm, c.Valor), c.Esperado) << c.Ncm << " " << c.Valor;
}

TEST_F(UteisBancoTest, GzipFormReadsBackAndIsAGzipStream)
{
    const QString texto = QStringLiteral("{\"produto\":\"Pão de queijo\",\"qtde\":3}").repeated(50);
    const QString gz = TUteis::toGZIP(texto);
    EXPECT_EQ(vt::TvtFuncoesSQL::FromGZIP(gz), texto);
    const QByteArray bytes = QByteArray::fromBase64(gz.toLatin1());
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8b);
    EXPECT_LT(gz.size(), texto.size());
}

// The main data module carries the schema scripts and the version query; the
// query reads the settings table as the schema has it.
TEST_F(UteisBancoTest, TheMainDataModuleCarriesTheSchemaScriptsAndVersionQuery)
{
    EXPECT_EQ(DM1->AtualizacaoBanco_.ListaAtualizacoes().Count(), TAtualizacaoBanco::kScriptsGuardados);
    EXPECT_EQ(DM1->QExecutaComando_.SQL(), "");
    EXPECT_EQ(DM1->QVersaoBanco.Connection(), &DM1->ZConnection1);
    if (!DM1->ZConnection1.Connected()) {
        testsupport::ConfigurePg(DM1->ZConnection1, PgName());
        DM1->ZConnection1.Connect();
    }
    DM1->QVersaoBanco.Open();
    EXPECT_EQ(DM1->QVersaoBanco.Fields().size(), 2u);
    EXPECT_NE(DM1->QVersaoBanco.FindField("versaobanco"), nullptr);
    DM1->QVersaoBanco.Close();
}
