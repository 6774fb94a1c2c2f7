// The delivery item on the suite's local database: the note folded with options
// and add-ons in both layouts and the joined read (its stock adapter is tested
// with the order item's, AdaptadorItemSaidaTest.cpp).
#include "ConexaoLocalSuite.h"
#include "Controller.ConfiguracaoUnica.h"
#include "Controller.ProdutoEntrega.h"
#include "ListasItem.h"
#include "SqlTrace.h"
#include "vtException.h"
#include "vtFormatSettings.h"

namespace {

using PE = TController_ProdutoEntrega;

// Fixture for the note and the joined read. Each test starts with no row in configuracao2, so a
// test that needs the note's settings has to call Config2 first, and one that wants them missing
// just leaves it out.
class ProdutoEntrega : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        // The expected notes write 2.5 as "2,5", so the decimal separator is fixed here instead of
        // being left to the machine's regional settings.
        vt::FormatSettings::setRegional(vt::FormatSettings::brazilian());
        Local("delete from configuracao2");
        Local("delete from produtoentrega");
        Local("delete from entrega");
        Local("delete from produto");
        Local("delete from grupo");
        Local("insert into grupo (codgrupo, nomegrupo) values (3, 'Lanches')");
        // Product 1 has a group and product 2 has none; the joined read below uses product 1, so
        // both its product and group names can be checked.
        Local("insert into produto (codproduto, codgrupo, descricao, tipo, quantidade) values "
              "(1, 3, 'X-Burguer', 'Normal', 10), (2, null, 'Refri', 'Produto Baixar', 0)");
        Local("insert into entrega (codentrega, status) values (7, 'Aberta'), (8, 'Aberta')");
    }
    // Replaces the settings with a single row. A null QString stores SQL NULL, while an empty one
    // stores '', so the two cases can be told apart.
    void Config2(const QString& rotulo, bool multiLinha)
    {
        Local("delete from configuracao2");
        Local(QString("insert into configuracao2 (codconfiguracao, identificacaoacrescimo, rest_quebrarlinhaobsitens) "
                      "values (1, %1, %2)")
                  .arg(rotulo.isNull() ? "null" : "'" + rotulo + "'", multiLinha ? "true" : "false"));
    }
};

// Each case is one settings row plus one item. Empty options show how the separator works: {"",
// "Coca"} gives "Coca" with no leading comma, but {"A", "", "B"} gives "A, , B", so only an empty
// start goes without one.
TEST_F(ProdutoEntrega, TheNoteFoldsOptionsAndAddOnsInBothLayouts)
{
    const struct Caso {
        const char* nome;
        const char* rotulo;  // nullptr: the column is NULL
        bool multiLinha;
        const char* obs;
        QList<const char*> opcoes;
        QList<Acr> acrescimos;
        const char* esperado;
    } casos[] = {
        {"blank note, nothing else", "", false, "  \t ", {}, {}, ""},
        {"blank note, multi-line", "", true, "   ", {}, {}, ""},
        {"one word", "", false, "sem cebola", {}, {}, "OBS: sem cebola\r\n"},
        {"leading blanks kept", "", true, "  bem passado ", {}, {}, "OBS:   bem passado \r\n"},
        {"single-line options, untrimmed", "", false, "", {" Grande", "Coca "}, {},
         "OPÇÕES:  Grande, Coca \r\n"},
        {"single-line, empty first option", "", false, "", {"", "Coca"}, {}, "OPÇÕES: Coca\r\n"},
        {"single-line, empty middle option", "", false, "", {"A", "", "B"}, {}, "OPÇÕES: A, , B\r\n"},
        {"multi-line options, trimmed", "", true, "", {" Grande ", "Coca"}, {},
         "OPÇÕES: \r\n        Grande\r\n        Coca\r\n"},
        {"blank label becomes ACRESC:", "   ", false, "", {}, {{1, "Bacon"}}, "ACRESC: 1 bacon\r\n"},
        {"null label becomes ACRESC:", nullptr, false, "", {}, {{1, "Bacon"}}, "ACRESC: 1 bacon\r\n"},
        {"label kept with its blanks", " Extra: ", false, "", {}, {{2, "OVO"}}, " Extra:  2 ovo\r\n"},
        {"single-line add-ons, 2 and 2,5", "ADIC:", false, "", {}, {{2, "Bacon"}, {2.5, "Queijo Extra"}},
         "ADIC: 2 bacon, 2,5 queijo extra\r\n"},
        {"accented capitals stay", "ADIC:", false, "", {}, {{1, "PÃO ÁRABE"}}, "ADIC: 1 pÃo Árabe\r\n"},
        {"multi-line add-ons", "ADIC:", true, "", {}, {{2, "Bacon"}, {0.5, "CHEDDAR"}},
         "ADIC:\r\n        2 bacon\r\n        0,5 cheddar\r\n"},
        {"all three, multi-line", "", true, "OBS", {"Média"}, {{3, "Catupiry"}},
         "OBS: OBS\r\nOPÇÕES: \r\n        Média\r\nACRESC:\r\n        3 catupiry\r\n"},
        {"all three, single-line", "", false, "x", {"P", "M"}, {{1, "A"}, {1, "B"}},
         "OBS: x\r\nOPÇÕES: P, M\r\nACRESC: 1 a, 1 b\r\n"},
    };
    for (const Caso& c : casos) {
        // A nullptr label becomes a null QString and so a NULL column; "" stays an empty string.
        Config2(c.rotulo ? QString::fromUtf8(c.rotulo) : QString(), c.multiLinha);
        // A new item for each case, since PoeListas appends and would otherwise pile up the lists
        // of earlier cases.
        TProdutoEntrega item;
        item.Observacoes = QString::fromUtf8(c.obs);
        PoeListas(item, c.opcoes, c.acrescimos);
        EXPECT_EQ(item.GetObsComAcrescimo(), QString::fromUtf8(c.esperado)) << c.nome;
    }
}

TEST_F(ProdutoEntrega, AnEmptySecondSettingsTableRaises)
{
    // SetUp emptied configuracao2 and Config2 is not called, so the settings read finds no row.
    TProdutoEntrega item;
    item.Observacoes = "x";
    EXPECT_THROW(item.GetObsComAcrescimo(), vt::Exception);
}

// Inside the settings scope the note's settings are read once; a read that
// ends in a raise is not kept, and the values go with the scope.
TEST_F(ProdutoEntrega, TheOneReadScopeReadsTheSettingsOnceAndKeepsNoFailure)
{
    TProdutoEntrega item;
    auto bacon = std::make_unique<TAcrescimo>();
    bacon->Quantidade = 1;
    bacon->Descricao = "Bacon";
    item.Acrescimos.Add(std::move(bacon));
    {
        const TConfiguracaoUnica escopo;
        // The table is still empty here. Had this failure been kept, the call after Config2 would
        // raise too.
        EXPECT_THROW(item.GetObsComAcrescimo(), vt::Exception);
        Config2("ADIC:", false);
        // Recording starts after the failed read, so that read does not enter the count below.
        vt::SqlTrace::Recorder rec(false);
        EXPECT_EQ(item.GetObsComAcrescimo(), "ADIC: 1 bacon\r\n");
        // The row changes while the scope is alive, yet the next note must keep the old label and
        // the single-line layout.
        Config2("EXTRA:", true);
        EXPECT_EQ(item.GetObsComAcrescimo(), "ADIC: 1 bacon\r\n");
        qsizetype leituras = 0;
        // The statement must start with select because Config2's own "delete from configuracao2"
        // contains the same table text.
        for (const auto& e : rec.Entries())
            leituras += e.Sql.startsWith("select", Qt::CaseInsensitive) &&
                        e.Sql.contains("from configuracao2", Qt::CaseInsensitive);
        EXPECT_EQ(leituras, 1);
    }
    // The scope ended at the brace above, so this call reads the table again and gets the second
    // label and the multi-line layout.
    EXPECT_EQ(item.GetObsComAcrescimo(), "EXTRA:\r\n        1 bacon\r\n");
}

TEST_F(ProdutoEntrega, SavedAndReadBackWithItsJoinsAndEmptyLists)
{
    TProdutoEntrega item;
    item.Codentrega = 7;
    item.Codproduto = 1;
    item.Quantidade = 1.5;
    item.Observacoes = "OBS: x\r\n";
    // An add-on is present at saving so that the empty list read back at the end shows that lists
    // are not restored with the row.
    item.Acrescimos.Add(std::make_unique<TAcrescimo>());
    PE::GetDao()->InsertOrUpdate(item, 0);
    // The later queries look the row up by this key, so the test stops here if none was assigned.
    ASSERT_GT(item.Sequencia, 0);
    // These three were never set on the item; saving fills them from the product, group and
    // delivery rows.
    EXPECT_EQ(item.Descricao, "X-Burguer");
    EXPECT_EQ(item.Grupo, "Lanches");
    EXPECT_EQ(item.StatusEntrega, "Aberta");
    // Numbers left at zero must reach the table as NULL, not 0, and the note must keep its line
    // break.
    EXPECT_EQ(Valor(QString("select format('%s|%s|%s|%s', impressao is null, codproducao is null, codbaixar is null, "
                            "observacoes) from produtoentrega where sequencia = %1")
                        .arg(item.Sequencia))
                  .toString(),
              "t|t|t|OBS: x\r\n");

    auto lido = PE::GetDao()->AddWhere("sequencia", item.Sequencia, vt::TCVWhere::twIgual).Find(0).First();
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Tipo, "Normal");
    EXPECT_EQ(lido->Codgrupo, 3);
    EXPECT_EQ(lido->Acrescimos.Count(), 0);
    EXPECT_EQ(lido->Opcoes.Count(), 0);
}

} // namespace
