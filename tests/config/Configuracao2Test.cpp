// The second settings table through its controller, on the suite's local database
// registered as the thread's connection.
#include "Controller.Configuracao2.h"
#include "ConexaoLocalSuite.h"
#include "vtException.h"

#include <functional>

namespace {

class Configuracao2 : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        // The base set-up runs before the first Local call. Emptying the table here means the rows
        // a test inserts are the only ones its reads can find.
        ConexaoLocalSuite::SetUp();
        Local("delete from configuracao2");
    }
};

using C2 = TController_Configuracao2;

TEST_F(Configuracao2, FirstRowReadsGiveTheRowsValuesAndInitialValuesForNulls)
{
    Local("insert into configuracao2 (codconfiguracao, codcaixaintegracao, integracao_etapa_em_rota, tef_ip, "
          "identificacaoacrescimo, app_codcaixa, ativaregrasreforma, pdv_alerta_tela_cheia, tefsmartpos, "
          "rest_quebrarlinhaobsitens, cashbackporcentagemmaxima, cashbackvalidade, cashback_mesa) "
          "values (1, 12, true, '10.0.0.5', '++', 3, true, true, true, true, 7.5, 30, true)");
    EXPECT_EQ(C2::GetCodCaixaIntegracao(), 12);
    EXPECT_TRUE(C2::GetIntegracaoEtapaEmRota());
    EXPECT_EQ(C2::Tef_Ip(), "10.0.0.5");
    EXPECT_EQ(C2::IdentificacaoAcrescimo(), "++");
    EXPECT_EQ(C2::AppCodCaixa(), 3);
    EXPECT_TRUE(C2::AtivaRegrasReforma());
    EXPECT_TRUE(C2::Pdv_Alerta_Tela_Cheia());
    EXPECT_TRUE(C2::TefSmartpos());
    EXPECT_TRUE(C2::Rest_QuebrarLinhaObsItens());
    EXPECT_DOUBLE_EQ(C2::CashbackPorcentagemMaxima(), 7.5);
    EXPECT_EQ(C2::CashbackValidade(), 30);
    EXPECT_TRUE(C2::cashback_mesa());
    EXPECT_EQ(C2::GetConfig2()->Tef_Ip, "10.0.0.5");

    // Null columns leave the property at its initial value.
    EXPECT_FALSE(C2::GetIntegracaoSolicitarEntregador());
    EXPECT_EQ(C2::GetIntegracaoPainelRefreshSeg(), 0);
    EXPECT_EQ(C2::Tef_Codigoloja(), "");
    EXPECT_FALSE(C2::cashback_pdv());
}

TEST_F(Configuracao2, OnAnEmptyTableFirstRowReadsRaiseAndTheOthersGiveInitialValues)
{
    // Kept as callables so the loop can hold four reads to one expectation. Each runs in its own
    // try, so a raise ends that read and not the test.
    const std::function<void()> primeiras[] = {
        [] { C2::GetCodCaixaIntegracao(); }, [] { C2::IdentificacaoAcrescimo(); },
        [] { C2::AtivaRegrasReforma(); },    [] { C2::GetIntegracaoPorCampo("integracao_pix"); },
    };
    for (const auto& le : primeiras) {
        try {
            le();
            // Records the failure without leaving the loop, so the remaining reads are still
            // tried.
            ADD_FAILURE() << "no exception";
        } catch (const vt::Exception& e) {
            EXPECT_EQ(e.message(), "Argument out of range");
        }
    }
    EXPECT_FALSE(C2::Pdv_Alerta_Tela_Cheia());
    EXPECT_FALSE(C2::TefSmartpos());
    EXPECT_FALSE(C2::cashback_mesa());
    EXPECT_EQ(C2::CashbackValidade(), 0);
    EXPECT_DOUBLE_EQ(C2::CashbackPorcentagemMaxima(), 0.0);
    const auto config = C2::GetConfig2();
    // A fatal check, because the next lines dereference the pointer.
    ASSERT_TRUE(config);
    EXPECT_EQ(config->CodConfiguracao, 0);
    EXPECT_EQ(config->Tef_Ip, "");
    // A nullable field: with no row it has no value at all, which is kept apart from holding 0.
    EXPECT_FALSE(config->app_codformapagamento_destaquedesconto_addprodutopedido.GetHasValue());
}

TEST_F(Configuracao2, GuardedReadsGiveFalseWhenTheStatementFails)
{
    Local("insert into configuracao2 (codconfiguracao, pdv_alerta_tela_cheia, tefsmartpos) values (1, true, true)");
    // The row holds true in both columns, so a false below can only come from the failed statement
    // and not from the data.
    Local("alter table configuracao2 rename to configuracao2_fora");
    EXPECT_FALSE(C2::Pdv_Alerta_Tela_Cheia());
    EXPECT_FALSE(C2::TefSmartpos());
    // The contrast to the two guarded reads: here the error reaches the caller.
    EXPECT_ANY_THROW(C2::GetCodCaixaIntegracao());
    // The next SetUp deletes from this name, so the table must get it back. The checks above are
    // EXPECTs, which do not leave the test when they fail.
    Local("alter table configuracao2_fora rename to configuracao2");
}

TEST_F(Configuracao2, SettersWriteEveryRow)
{
    // Two rows, so a setter that reached just one of them would bring the count below down to 1.
    Local("insert into configuracao2 (codconfiguracao) values (1), (2)");
    C2::SetCodCaixaIntegracao(9);
    C2::SetIntegracaoEtapaEmRota(true);
    // The two calls write different columns: the first leaves the integrador column true, the
    // second sets the painel column to false.
    C2::SetIntegracaoImpressaoLocal(true, true);
    C2::SetIntegracaoImpressaoLocal(false, false);
    // The quote checks that the value arrives as data. The query below writes the same text as
    // 'a''b', a doubled quote being SQL's form of one.
    C2::setTef_Ip("a'b");
    C2::SetIntegracao("integracao_pix", 4);
    // All the setters are checked in one condition, so 2 needs each of them to have reached both
    // rows. A null in the painel column would not pass either, since "not null" is null in SQL.
    EXPECT_EQ(Valor("select count(*) from configuracao2 where codcaixaintegracao = 9 and integracao_etapa_em_rota "
                    "and integracao_impressao_local_integrador and not integracao_impressao_local_painel "
                    "and tef_ip = 'a''b' and integracao_pix = 4")
                  .toInt(),
              2);
    // Column names match without regard to case: the setter was given the lower-case form.
    EXPECT_EQ(C2::GetIntegracaoPorCampo("INTEGRACAO_PIX"), 4);
}

TEST_F(Configuracao2, ColumnsNamedByTheCaller)
{
    Local("insert into configuracao2 (codconfiguracao, integracao_pix, tef_ip) values (1, 5, 'x')");
    EXPECT_EQ(C2::GetIntegracaoPorCampo("integracao_pix"), 5);
    // A blank name answers 0 without raising, although the row has 5 in its column.
    EXPECT_EQ(C2::GetIntegracaoPorCampo("   "), 0);
    // A name that maps no column sends nothing.
    EXPECT_NO_THROW(C2::SetIntegracao("integracao_nenhuma", 8));
    // A name that is no identifier never reaches the statement.
    EXPECT_ANY_THROW(C2::GetIntegracaoPorCampo("integracao_pix from configuracao2; --"));
    EXPECT_EQ(Valor("select integracao_pix from configuracao2").toInt(), 5);
}

TEST_F(Configuracao2, LastExportStampTouchesOnlyItsRow)
{
    Local("insert into configuracao2 (codconfiguracao) values (1), (2)");
    TConfiguracao2 config;
    // The stamp finds its row by this key; the other properties keep their initial values.
    config.CodConfiguracao = 2;
    C2::AtualizaUltimaExportacaoApi(config);
    // The stamp is also written into the caller's object, whose date must now lie after a
    // default-constructed one.
    EXPECT_GT(config.UltimaExportacaoImportacaoApi, vt::TDateTime());
    EXPECT_TRUE(Valor("select ultimaexportacaoimportacaoapi from configuracao2 where codconfiguracao = 1").isNull());
    EXPECT_FALSE(Valor("select ultimaexportacaoimportacaoapi from configuracao2 where codconfiguracao = 2").isNull());
}

} // namespace
