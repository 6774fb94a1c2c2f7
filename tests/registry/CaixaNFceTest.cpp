// The cash-register number lookup, the refusal of key writes on the keyless register
// table, and the NFC-e of a sale.
#include "Controller.Caixa.h"
#include "Controller.NFce.h"
#include "ConexaoLocalSuite.h"
#include "MensagemDeErro.h"
#include "SqlTrace.h"
#include "vtDateTime.h"

#include <functional>

namespace {

class Caixa : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("delete from caixa");
        Local("insert into caixa (codcaixa, numerocaixa, status) values (1, ' 01 ', 'Aberto'), (2, null, null), "
              "(3, '0003', null), (0, '0', null)");
    }
    QString Linhas()
    {
        return Valor("select string_agg(concat_ws('/', codcaixa, numerocaixa, status), '; ' order by codcaixa) "
                     "from caixa")
            .toString();
    }
};

TEST_F(Caixa, NumberLookupGivesTheNumberAsStoredAndFailsForAMissingRegister)
{
    const struct {
        int32_t codigo;
        const char* numero;
    } casos[] = {{1, " 01 "}, {2, ""}, {3, "0003"}, {0, "0"}};
    for (const auto& c : casos)
        EXPECT_EQ(TController_Caixa::GetNumeroCaixa(c.codigo), c.numero) << c.codigo;
    for (int32_t ausente : {404, -1})
        EXPECT_EQ(testsupport::Mensagem([=] { TController_Caixa::GetNumeroCaixa(ausente); }), "Argument out of range")
            << ausente;
}

// The table has no key: a write by key is refused before anything is sent, instead of
// the server refusing a statement with an empty condition or, worse, taking it.
TEST_F(Caixa, WritesByKeyAreRefusedWithNothingSent)
{
    const QString antes = Linhas();
    auto dao = TController_Caixa::GetDao();
    TCaixa caixa;
    caixa.Codcaixa = 1;
    caixa.Numerocaixa = "9999";
    const QString recusa = "%1 em caixa sem condição de chave: nenhuma linha foi alterada";
    const std::pair<QString, std::function<void()>> casos[] = {
        {recusa.arg("InsertOrUpdate"), [&] { dao->InsertOrUpdate(caixa, 0); }},
        {recusa.arg("InsertSemPkERetorno"), [&] { dao->InsertSemPkERetorno(caixa); }},
        {recusa.arg("Update"), [&] { dao->Update(caixa); }},
        {recusa.arg("Update"), [&] { dao->Update({"numerocaixa"}, caixa); }},
    };
    vt::SqlTrace::Recorder rec(false);
    for (const auto& [mensagem, escrita] : casos)
        EXPECT_EQ(testsupport::Mensagem(escrita), mensagem);
    EXPECT_TRUE(rec.Statements().isEmpty()) << rec.Statements().join('\n').toStdString();
    EXPECT_EQ(Linhas(), antes);
}

class NFce : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("delete from nfce");
    }
};

TEST_F(NFce, TheSalesRecordOrAnEmptyOneThatNamesTheSale)
{
    Local("insert into nfce (codnfce, codvenda, nprot, chnfe, status, cstat, xmotivo, dhrecibo, datanfce, "
          "naoconfirmada, cont_dhcont, cont_indpres) values (3, 50, '135240000001', '3524', '  ', '100', "
          "'Autorizado o uso da NF-e', null, '2024-03-01', true, '2024-03-01 10:15', '1'), "
          "(4, null, 'P', null, 'Autorizada', null, null, null, null, null, null, null)");
    const auto nfce = TController_NFce::Get(50);
    EXPECT_EQ(nfce->Codnfce, 3);
    EXPECT_EQ(nfce->Codvenda, 50);
    EXPECT_EQ(nfce->Nprot, "135240000001");
    EXPECT_EQ(nfce->Chnfe, "3524");
    EXPECT_EQ(nfce->Status, "  ");
    EXPECT_EQ(nfce->Cstat, "100");
    EXPECT_EQ(nfce->Xmotivo, "Autorizado o uso da NF-e");
    EXPECT_EQ(nfce->Dhrecibo, vt::TDateTime());
    EXPECT_EQ(nfce->Cont_dhcont, vt::TDateTime(vt::EncodeDateTime(2024, 3, 1, 10, 15, 0, 0)));
    EXPECT_EQ(nfce->Datanfce, vt::TDate(vt::EncodeDate(2024, 3, 1)));
    EXPECT_TRUE(nfce->Naoconfirmada);
    EXPECT_EQ(nfce->Cont_indpres, "1");

    // No row: a new empty record carrying the sale asked for. Sale 0 is asked for like
    // any other, and a record without a sale is not its record.
    for (int32_t venda : {51, 0}) {
        const auto vazia = TController_NFce::Get(venda);
        EXPECT_EQ(vazia->Codvenda, venda);
        EXPECT_EQ(vazia->Codnfce, 0) << venda;
        EXPECT_EQ(vazia->Nprot, "") << venda;
        EXPECT_EQ(vazia->Status, "") << venda;
        EXPECT_EQ(vazia->Dhrecibo, vt::TDateTime()) << venda;
        EXPECT_FALSE(vazia->Naoconfirmada) << venda;
    }
}

} // namespace
