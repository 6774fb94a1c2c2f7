// The table-order item on the suite's local database: the note folded with
// options and add-ons in both layouts, and the listing the restaurant-table
// controller makes of an order's items with the joined facts (its stock adapter
// is tested with the delivery item's, AdaptadorItemSaidaTest.cpp).
#include "ConexaoLocalSuite.h"
#include "Controller.ProdutoPedido.h"
#include "ListasItem.h"
#include "SqlTrace.h"
#include "vtFormatSettings.h"

namespace {

using PP = TController_ProdutoPedido;
using vt::TCVWhere;

// Rows go in through plain SQL and come back through the DAO, so a test compares what the
// controller reads with what was written. Chaves cuts a listing down to its keys, in list order,
// so one comparison covers both the choice of rows and their order.
class ProdutoPedido : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        // GetObs writes quantities in the regional format: with the Brazilian one 2.5 reads "2,5",
        // as the note's cases expect.
        vt::FormatSettings::setRegional(vt::FormatSettings::brazilian());
        Esvazia({"produtopedido", "produto", "grupo", "vendedor"});
        Local("insert into grupo (codgrupo, nomegrupo) values (3, 'Lanches')");
        Local("insert into vendedor (codvendedor, nome) values (5, 'Ana')");
        // Product 2 has no group, so a listing that demanded one would lose its rows.
        Local("insert into produto (codproduto, codgrupo, descricao, tipo, quantidade, naocobrartaxa, "
              "indicadorrodizio) values (1, 3, 'X-Burguer', 'Normal', 10, true, true), "
              "(2, null, 'Refri', 'Produto Baixar', 0, false, false)");
    }
    // An item row of the order; returns its key.
    int Item(int pedido, int produto, const QString& extra = QString(), const QString& valores = QString())
    {
        // Both extra and valores must start with a comma and name the same number of columns: ",
        // datahorainsercao" goes with ", '2024-05-01 12:01'". The chained arg calls fill the
        // markers one after another, so extra must not hold a marker such as %2 itself.
        return Valor(QString("insert into produtopedido (codpedido, codproduto, quantidade, situacao%1) "
                             "values (%2, %3, 3, 'Válido'%4) returning sequencia")
                         .arg(extra)
                         .arg(pedido)
                         .arg(produto)
                         .arg(valores))
            .toInt();
    }
    // As the restaurant-table controller lists an order's items.
    std::unique_ptr<vt::TObjectList<TProdutoPedido>> Lista(int pedido, bool acrescimos, bool cancelados)
    {
        auto dao = PP::GetDao();
        dao->AddWhere(QStringLiteral("codpedido"), pedido, TCVWhere::twIgual);
        // In SQL a null link is not equal to 0, so this condition drops rows with a null
        // sequenciaacrescimo along with the add-ons.
        if (!acrescimos)
            dao->AddWhere(QStringLiteral("sequenciaacrescimo"), 0, TCVWhere::twIgual);
        if (!cancelados)
            dao->AddWhere(QStringLiteral("situacao"), QStringLiteral("Válido"), TCVWhere::twIgual);
        // The caller owns the returned list, which is used after the local dao has ended.
        return dao->Order(QStringLiteral("datahorainsercao")).Find(0).ItensCopia();
    }
    static QList<int> Chaves(const vt::TObjectList<TProdutoPedido>& itens)
    {
        QList<int> chaves;
        for (const TProdutoPedido& i : itens)
            chaves << i.Sequencia;
        return chaves;
    }
};

TEST_F(ProdutoPedido, TheNoteFoldsOptionsAndAddOnsInBothLayouts)
{
    // The one-line layout puts a line break only between sections, while the other ends each line
    // with one and indents entries by eight blanks. On one line a comma is added once some text
    // has been gathered: "" and "Coca" give "Coca", but "A", "" and "B" give "A, , B".
    const struct Caso {
        const char* nome;
        const char* rotulo;
        const char* obs;
        QList<const char*> opcoes;
        QList<Acr> acrescimos;
        const char* linhaUnica;
        const char* quebraLinha;
    } casos[] = {
        {"blank note, nothing else", "ADIC:", "  \t ", {}, {}, "", ""},
        {"one word", "", "sem cebola", {}, {}, "OBS: sem cebola", "OBS: sem cebola\r\n"},
        {"leading blanks kept", "", "  bem passado", {}, {}, "OBS:   bem passado", "OBS:   bem passado\r\n"},
        {"note, two options, two add-ons, empty label", "", "bem passado", {"Grande", "Coca"},
         {{1, "Bacon"}, {2.5, "Queijo Extra"}},
         "OBS: bem passado\r\nOPÇÕES: Grande, Coca\r\nACRESC: 1 bacon, 2,5 queijo extra",
         "OBS: bem passado\r\nOPÇÕES: \r\n        Grande\r\n        Coca\r\nACRESC:\r\n        1 bacon\r\n"
         "        2,5 queijo extra\r\n"},
        {"blank label becomes ACRESC:", " \t ", "", {}, {{1, "Bacon"}}, "ACRESC: 1 bacon",
         "ACRESC:\r\n        1 bacon\r\n"},
        {"label kept with its blanks", " Extra: ", "", {}, {{2, "OVO"}}, " Extra:  2 ovo",
         " Extra: \r\n        2 ovo\r\n"},
        {"options all empty", "", "", {"", ""}, {}, "", "OPÇÕES: \r\n        \r\n        \r\n"},
        {"empty first option", "", "", {"", "Coca"}, {}, "OPÇÕES: Coca", "OPÇÕES: \r\n        \r\n        Coca\r\n"},
        {"empty middle option", "", "", {"A", "", "B"}, {}, "OPÇÕES: A, , B",
         "OPÇÕES: \r\n        A\r\n        \r\n        B\r\n"},
        {"options trimmed only on many lines", "", "", {" Grande "}, {}, "OPÇÕES:  Grande ",
         "OPÇÕES: \r\n        Grande\r\n"},
        {"accented capitals stay", "ADIC:", "", {}, {{1, "PÃO ÁRABE"}}, "ADIC: 1 pÃo Árabe",
         "ADIC:\r\n        1 pÃo Árabe\r\n"},
    };
    // Nothing is read: the settings table is empty.
    Local("delete from configuracao2");
    // Created after the delete, so that the statements checked at the end can only come from the
    // loop.
    vt::SqlTrace::Recorder rec(false);
    for (const Caso& c : casos) {
        TProdutoPedido item;
        item.Observacoes = QString::fromUtf8(c.obs);
        PoeListas(item, c.opcoes, c.acrescimos);
        const QString rotulo = QString::fromUtf8(c.rotulo);
        // Both layouts are asked of the same item, so the first call must leave its note and lists
        // as they were.
        EXPECT_EQ(item.GetObs(rotulo, false), QString::fromUtf8(c.linhaUnica)) << c.nome;
        EXPECT_EQ(item.GetObs(rotulo, true), QString::fromUtf8(c.quebraLinha)) << c.nome;
    }
    EXPECT_TRUE(rec.Statements().isEmpty()) << rec.Statements().join('\n').toStdString();
}

TEST_F(ProdutoPedido, TheTableListingTakesValidMainItemsByInsertionTimeWithTheirJoins)
{
    // Insertion times run backwards against the keys: a is stored first but has the latest time.
    // Ordering by key would therefore give a, b instead of b, a.
    const int a = Item(10, 1, ", codvendedor, datahorainsercao, observacoes", ", 5, '2024-05-01 12:02', 'sem sal'");
    const int b = Item(10, 2, ", datahorainsercao", ", '2024-05-01 12:01'");
    const int acrescimo = Item(10, 2, ", sequenciaacrescimo, datahorainsercao",
                               QString(", %1, '2024-05-01 12:00'").arg(a));
    const int cancelado = Item(10, 1, ", datahorainsercao", ", '2024-05-01 11:59'");
    // Item always writes 'Válido', so the cancelled state has to be set afterwards.
    Local(QString("update produtopedido set situacao = 'Cancelado' where sequencia = %1").arg(cancelado));
    // An explicit null overrides the column's default. The row is absent from the main items but
    // appears once the add-on condition is left out.
    const int semAcrescimo = Item(10, 1, ", sequenciaacrescimo, datahorainsercao", ", null, '2024-05-01 11:58'");
    // Another order's row with an earlier time would come first if the order condition were lost.
    Item(11, 1, ", datahorainsercao", ", '2024-05-01 11:57'");
    Item(10, 999, ", datahorainsercao", ", '2024-05-01 11:56'");  // its product is gone

    const auto validos = Lista(10, false, false);
    EXPECT_EQ(Chaves(*validos), (QList<int>{b, a}));
    const TProdutoPedido& x = (*validos)[1];
    EXPECT_EQ(x.Garcon, "Ana");
    EXPECT_EQ(x.Grupo, "Lanches");
    EXPECT_EQ(x.Codgrupo, 3);
    EXPECT_EQ(x.Descricao, "X-Burguer");
    EXPECT_EQ(x.Tipo, "Normal");
    EXPECT_TRUE(x.NaoCobrarTaxa);
    EXPECT_TRUE(x.IndicadorRodizio);
    EXPECT_EQ(x.Observacoes, "sem sal");
    EXPECT_EQ(x.Situacao, "Válido");
    // Row a does have an add-on row, yet the listing leaves the item's own lists empty: it does
    // not fill them.
    EXPECT_EQ(x.Acrescimos.Count(), 0);
    EXPECT_EQ(x.Opcoes.Count(), 0);
    // No waiter, no group: left empty.
    EXPECT_EQ((*validos)[0].Garcon, "");
    EXPECT_EQ((*validos)[0].Grupo, "");
    EXPECT_EQ((*validos)[0].Descricao, "Refri");

    // With add-on and cancelled rows, as the dashboard lists them; the row of a
    // product that is gone never shows.
    EXPECT_EQ(Chaves(*Lista(10, true, true)), (QList<int>{semAcrescimo, cancelado, acrescimo, b, a}));
    // An order without rows gives an empty list, not a null pointer, since the result is
    // dereferenced directly.
    EXPECT_EQ(Lista(0, true, true)->Count(), 0);

    // A new row takes its insertion time and add-on link from the table.
    const int novo =
        Valor("insert into produtopedido (codpedido, codproduto) values (12, 1) returning sequencia").toInt();
    // The insert names neither the link nor the status. Being listed with add-ons left out shows
    // that the link defaulted to 0; the status condition is off because the insert sets no status.
    EXPECT_EQ(Chaves(*Lista(12, false, true)), QList<int>{novo});
    EXPECT_FALSE(Valor(QString("select datahorainsercao from produtopedido where sequencia = %1").arg(novo)).isNull());
}

} // namespace
