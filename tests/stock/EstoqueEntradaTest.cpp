// The stock entry on the suite's local database, with the real production engine:
// each product kind raised its own way and taken back exactly, an item raised
// once, the refusals and failures that leave every balance and row as before, and
// whole purchases.
#include "MensagemDeErro.h"
#include "ProdutoCompraSuite.h"
#include "SqlTrace.h"
#include "vtEstoque.Entrada.h"
#include "vtEstoque.Producao.h"
#include "vtException.h"

#include <functional>

namespace {

using TM = TTipoMovimentacao;

// What Saldos() gives for the products SetUp inserts, as code=quantity in code order. It has to
// change together with that insert, since most cases compare against it after taking stock back.
const char* const SaldosIniciais = "1=10 2=10 3=10 4=0 5=0 6=0 7=5 8=10 9=10 10=0";

// The message of the exception f raises; empty when it raises none.
using testsupport::Mensagem;

// Keeps the statements whose first word writes, so selects and transaction commands do not count.
// A case can thus demand that nothing was written while still allowing the reads that led to that
// decision.
QStringList Escritas(const vt::SqlTrace::Recorder& rec)
{
    QStringList escritas;
    for (const QString& s : rec.Statements()) {
        const QString t = s.trimmed().toLower();
        if (t.startsWith("update") || t.startsWith("insert") || t.startsWith("delete"))
            escritas << s;
    }
    return escritas;
}

// Each case starts from the same ten products, links, recipe and fiscal codes, and adds its own
// purchase items. In the texts compared with Colunas the four parts are the raised flag, the
// origin product, the quantity moved on the origin and the production's code; an item never raised
// shows four dashes.
class EstoqueEntrada : public ProdutoCompraSuite {
protected:
    // 4 ("Produto Baixar") and 5 ("Acréscimo") are linked to origin 3; 6 is a
    // "Produto Baixar" without a link; 7 is composed of 8 (0.5 a unit) and 9 (2);
    // 10 is composed without a recipe. Fiscal code 1 keeps items out of stock.
    void SetUp() override
    {
        ProdutoCompraSuite::SetUp();
        // Silences notices such as the one "drop trigger if exists" gives when there is no
        // trigger.
        Local("set client_min_messages = warning");
        Local("delete from producaoproduto; delete from producao; delete from produtoorigemfinal; "
              "delete from produto; delete from produtocompra; delete from cfop");
        Local("insert into produto (codproduto, descricao, tipo, quantidade) values "
              "(1, 'Arroz', 'Normal', 10), (2, 'Camisa', 'Grade', 10), (3, 'Refrigerante', 'Normal', 10), "
              "(4, 'Refrigerante lata', 'Produto Baixar', 0), (5, 'Gelo', 'Acréscimo', 0), "
              "(6, 'Sem vínculo', 'Produto Baixar', 0), (7, 'Kit', 'Composto', 5), (8, 'Pão', 'Normal', 10), "
              "(9, 'Queijo', 'Normal', 10), (10, 'Sem receita', 'Composto', 0)");
        // In a 'B' row the quantity is what the origin moves for one unit of the linked product;
        // in a 'C' row it is what one unit of the composed product takes of the ingredient.
        Local("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade, tipo) values "
              "(3, 4, 0.5, 'B'), (3, 5, 0.333333, 'B'), (8, 7, 0.5, 'C'), (9, 7, 2, 'C')");
        Local("insert into cfop (codcfop, codigo, naoalteraestoque) values (1, 1949, true), (2, 1102, false)");
    }
    // The trigger sits on a table that outlives the case, and left there it would refuse updates
    // in later ones. Not every case creates it, hence "if exists"; it goes before the suite's own
    // TearDown, while the connection still serves.
    void TearDown() override
    {
        Local("drop trigger if exists teste_falha on produtocompra");
        ProdutoCompraSuite::TearDown();
    }

    // The stock columns are left out, so a new item starts with them NULL. The fiscal code goes
    // into the statement as bare text, which lets the default "null" become a real NULL.
    void Item(int cod, int compra, int produto, double quantidade, const QString& cfop = "null")
    {
        Local(QString("insert into produtocompra (codprodutocompra, codcompra, codproduto, quantidade, codcfop) "
                      "values (%1, %2, %3, %4, %5)")
                  .arg(cod)
                  .arg(compra)
                  .arg(produto)
                  .arg(quantidade)
                  .arg(cfop));
    }
    // One text for all balances, so a comparison also catches a product that moved when it should
    // not have, and a failure shows the whole picture.
    QString Saldos()
    {
        return Valor("select string_agg(format('%s=%s', codproduto, quantidade), ' ' order by codproduto) "
                     "from produto")
            .toString();
    }
    // The balances and every row of the item and production tables, as one text.
    QString Estado()
    {
        // Whole rows are turned into JSON, so a change in any column shows without the columns
        // being listed here. An empty table gives NULL, which concat_ws leaves out.
        return Valor("select concat_ws(' / ', "
                     "(select string_agg(format('%s=%s', codproduto, quantidade), ' ' order by codproduto) "
                     "from produto), "
                     "(select string_agg(to_jsonb(t)::text, ';' order by codprodutocompra) from produtocompra t), "
                     "(select string_agg(to_jsonb(t)::text, ';' order by codproducao) from producao t), "
                     "(select string_agg(to_jsonb(t)::text, ';' order by sequencia) from producaoproduto t))")
            .toString();
    }
    int Producoes() { return Valor("select count(*) from producao").toInt(); }
    // The write-back of the item fails, after the item's balances have moved.
    void FalhaEscritaDo(int cod)
    {
        // Only the chosen item's row is refused; other rows pass through "return new". Being
        // replaceable, the function can be pointed at another item later in the same case, as is
        // done with 705 and then 701.
        Local(QString("create or replace function teste_falha_escrita() returns trigger language plpgsql as $$ "
                      "begin if new.codprodutocompra = %1 then raise exception 'escrita recusada'; end if; "
                      "return new; end $$")
                  .arg(cod));
        // A second call in one case would otherwise meet the trigger of the first.
        Local("drop trigger if exists teste_falha on produtocompra");
        // It fires on updates only, so items can still be inserted while it is in place.
        Local("create trigger teste_falha before update on produtocompra for each row "
              "execute function teste_falha_escrita()");
    }

    // Built together with the fixture, so before SetUp has filled the tables, and new for each
    // case.
    TvtEstoqueEntrada Entrada{std::make_shared<TvtEstoqueProducao>()};
};

// Each item is taken back before the next is raised, so every case starts from the initial
// balances. Three units of product 4 move origin 3 by 3 x 0.5 = 1.5, from 10 to 11.5, while
// product 4 itself stays at 0. For product 5 the product is 0.999999, which moves the origin by 1.
TEST_F(EstoqueEntrada, OwnAndOriginProductsRiseTheirWayAndTakingBackMovesExactlyThatBack)
{
    const struct {
        int produto;
        double quantidade;
        const char* saldos;
        const char* colunas;
    } casos[] = {
        {1, 2, "1=12 2=10 3=10 4=0 5=0 6=0 7=5 8=10 9=10 10=0", "true:0:0:-"},
        {2, 2.5, "1=10 2=12.5 3=10 4=0 5=0 6=0 7=5 8=10 9=10 10=0", "true:0:0:-"},
        {4, 3, "1=10 2=10 3=11.5 4=0 5=0 6=0 7=5 8=10 9=10 10=0", "true:3:1.5:-"},
        // The origin moves by the rounded product; the item keeps it unrounded.
        {5, 3, "1=10 2=10 3=11 4=0 5=0 6=0 7=5 8=10 9=10 10=0", "true:3:0.999999:-"},
    };
    int cod = 700;
    for (const auto& c : casos) {
        Item(++cod, 70, c.produto, c.quantidade);
        Entrada.SobeItem(TM::tmCompra, cod);
        EXPECT_EQ(Saldos(), c.saldos) << c.produto;
        EXPECT_EQ(Colunas(cod), c.colunas) << c.produto;

        Entrada.VoltaItem(TM::tmCompra, cod);
        EXPECT_EQ(Saldos(), SaldosIniciais) << c.produto;
        // An item taken back shows false and zeros, unlike one never raised, whose columns are
        // still NULL.
        EXPECT_EQ(Colunas(cod), "false:0:0:-") << c.produto;
    }
    // Only composed products go through a production, so none of these four may leave one.
    EXPECT_EQ(Producoes(), 0);
    EXPECT_FALSE(Conn.InTransaction());
}

// The row must give back what came in: a column that cannot keep the quantity
// raised on the origin refuses the raise, and nothing moves.
TEST_F(EstoqueEntrada, AQuantityTheRowCannotKeepIsRefused)
{
    auto tipo = [this](const char* numeric) {
        Local(QString("alter table produtocompra alter column quantidadebaixar type %1").arg(numeric));
        Conn.Disconnect();  // statements prepared against the old type cannot serve
        Conn.Connect();
    };
    tipo("numeric(15,1)");
    // Restores the column's type when the test ends, also when an exception ends it early, since
    // the table outlives the case. It calls tipo by reference, so it has to be declared after it:
    // locals are destroyed in reverse order.
    struct Volta {
        std::function<void()> f;
        ~Volta() { f(); }
    } volta{[&] { tipo("double precision"); }};
    Item(801, 80, 4, 2.5);  // 2.5 x 0.5 = 1.25 on origin 3
    // Taken after the type change and the insert, so the comparison sees only what the raise did.
    const QString antes = Estado();
    EXPECT_EQ(Mensagem([&] { Entrada.SobeItem(TM::tmCompra, 801); }),
              "O item 801 (tmCompra) não guarda a quantidade movida no estoque: movida 1.2500, gravada 1.3000. "
              "A movimentação foi desfeita; a coluna precisa de ao menos 4 casas decimais");
    EXPECT_EQ(Estado(), antes);
    Item(802, 80, 4, 2);  // 1.0 fits: raised and taken back as usual
    Entrada.SobeItem(TM::tmCompra, 802);
    EXPECT_EQ(Colunas(802), "true:3:1.0:-");
    Entrada.VoltaItem(TM::tmCompra, 802);
    EXPECT_EQ(Saldos(), SaldosIniciais);
}

// Two kits raise product 8 by 2 x 0.5 = 1, to 11, and product 9 by 2 x 2 = 4, to 14. The kit's own
// balance stays at 5, as the stock is kept in its ingredients.
TEST_F(EstoqueEntrada, AComposedItemRaisesItsIngredientsThroughAProductionThatItsUndoDeletes)
{
    Item(705, 70, 7, 2);
    Entrada.SobeItem(TM::tmCompra, 705);
    EXPECT_EQ(Saldos(), "1=10 2=10 3=10 4=0 5=0 6=0 7=5 8=11 9=14 10=0");
    // With no production the query's value would convert to 0, so the check below stops the test
    // before that number is used as a code.
    const int producao = Valor("select codproducao from producao").toInt();
    ASSERT_GT(producao, 0);
    EXPECT_EQ(Colunas(705), QString("true:0:0:%1").arg(producao));
    // The production points back to its purchase and item, and the item's last column points to
    // the production; the undo has to clear both sides.
    EXPECT_TRUE(Valor(QString("select codcompra = 70 and sequenciaitem = 705 and tipoentrada and "
                              "codprodutogerado = 7 and qtdproducao = 2 from producao where codproducao = %1")
                          .arg(producao))
                    .toBool());
    // One row for each ingredient of the recipe.
    EXPECT_EQ(Valor("select count(*) from producaoproduto").toInt(), 2);

    Entrada.VoltaItem(TM::tmCompra, 705);
    EXPECT_EQ(Saldos(), SaldosIniciais);
    EXPECT_EQ(Producoes(), 0);
    EXPECT_EQ(Valor("select count(*) from producaoproduto").toInt(), 0);
    EXPECT_EQ(Colunas(705), "false:0:0:-");
}

// A second raise must be recognised from the item itself. Without that, product 1 would rise to
// 14, and a second production would replace the first in the item's column, leaving one that no
// undo could find.
TEST_F(EstoqueEntrada, AnItemRaisedAlreadyIsNotRaisedAgain)
{
    Item(701, 70, 1, 2);
    Item(705, 70, 7, 2);
    Entrada.SobeItem(TM::tmCompra, 701);
    Entrada.SobeItem(TM::tmCompra, 705);
    const QString depois = Estado();
    {
        // Covers the repeats only, by item and by whole purchase. They may read, but not write.
        vt::SqlTrace::Recorder rec(false);
        Entrada.SobeItem(TM::tmCompra, 701);
        Entrada.SobeItem(TM::tmCompra, 705);
        Entrada.SobeOperacao(TM::tmCompra, 70);
        EXPECT_EQ(Escritas(rec), QStringList{});
    }
    EXPECT_EQ(Estado(), depois);
    EXPECT_EQ(Producoes(), 1);

    // So the one production taken back leaves the ingredients as they were.
    Entrada.VoltaOperacao(TM::tmCompra, 70);
    EXPECT_EQ(Saldos(), SaldosIniciais);
    EXPECT_EQ(Producoes(), 0);
}

// The three items are all inserted before the state is taken, so each refusal is compared with the
// same text. Product 6 has no origin, 10 has no recipe and 99 has no row.
TEST_F(EstoqueEntrada, AnItemThatCannotRiseFailsWithItsMessageAndNothingMoves)
{
    const struct {
        int produto;
        const char* mensagem;
    } casos[] = {
        {6, "Sem Produto Baixar Vínculado!"},
        {10, "Sem Itens na Composição"},
        {99, "Argument out of range"},  // no such product
    };
    int cod = 700;
    for (const auto& c : casos)
        Item(++cod, 70, c.produto, 2);
    const QString antes = Estado();
    // Starts the numbering again, so the second loop meets items 701 to 703 in the order they were
    // inserted.
    cod = 700;
    for (const auto& c : casos) {
        const int item = ++cod;
        EXPECT_EQ(Mensagem([&] { Entrada.SobeItem(TM::tmCompra, item); }), QString(c.mensagem)) << c.produto;
        EXPECT_EQ(Estado(), antes) << c.produto;
    }
    // A refusal must also close the transaction it was raised in, or later statements would run
    // inside it.
    EXPECT_FALSE(Conn.InTransaction());
}

// Product 1 goes from 10 to 17 by items 702 and 703, 3 and 4 units; item 701 adds nothing because
// of its fiscal code.
TEST_F(EstoqueEntrada, AFiscalCodeThatKeepsStockOutIsSkippedAndCodeZeroAsksForNoCode)
{
    Item(701, 70, 1, 2, "1");
    Item(702, 70, 1, 3, "2");
    Item(703, 70, 1, 4);
    const QString antes = Colunas(701);
    {
        vt::SqlTrace::Recorder rec(false);
        Entrada.SobeItem(TM::tmCompra, 701);
        EXPECT_EQ(Escritas(rec), QStringList{});
    }
    EXPECT_EQ(Saldos(), SaldosIniciais);
    EXPECT_EQ(Colunas(701), antes);

    {
        vt::SqlTrace::Recorder rec(false);
        Entrada.SobeItem(TM::tmCompra, 702);
        // Counts the reads of the fiscal code's table by its alias; filtering on "cfop" alone
        // would also match the column codcfop in the item's own statements.
        EXPECT_EQ(rec.Statements().filter("cfop cf").size(), 1);
    }
    EXPECT_EQ(Colunas(702), "true:0:0:-");
    {
        vt::SqlTrace::Recorder rec(false);
        Entrada.SobeItem(TM::tmCompra, 703);
        EXPECT_EQ(rec.Statements().filter("cfop cf"), QStringList{});
    }
    EXPECT_EQ(Colunas(703), "true:0:0:-");
    EXPECT_DOUBLE_EQ(Valor("select quantidade from produto where codproduto = 1").toDouble(), 17);

    // Taking back does not ask the code: what came in goes out.
    Local("update produtocompra set subiuestoque = true where codprodutocompra = 701");
    // Item 701 was marked as raised by hand, with a fiscal code that would have kept it out. Its 2
    // units still leave, from 17 to 15: the flag decides, not the code.
    Entrada.VoltaItem(TM::tmCompra, 701);
    EXPECT_DOUBLE_EQ(Valor("select quantidade from produto where codproduto = 1").toDouble(), 15);
    EXPECT_EQ(Colunas(701), "false:0:0:-");
}

// The balances are set to 0 after the raise, as if the goods had been sold. Taking back then gives
// 0 - 2 = -2 for product 1 and 0 - 1.5 = -1.5 for origin 3, with no refusal.
TEST_F(EstoqueEntrada, TakingBackMayGoBelowZeroAndAnItemNeverRaisedWritesNothing)
{
    Item(701, 70, 1, 2);
    Item(702, 70, 4, 3);
    Entrada.SobeItem(TM::tmCompra, 701);
    Entrada.SobeItem(TM::tmCompra, 702);
    Local("update produto set quantidade = 0 where codproduto in (1, 3)");
    Entrada.VoltaItem(TM::tmCompra, 701);
    Entrada.VoltaItem(TM::tmCompra, 702);
    EXPECT_EQ(Saldos(), "1=-2 2=10 3=-1.5 4=0 5=0 6=0 7=5 8=10 9=10 10=0");

    Item(703, 70, 1, 2);
    const QString antes = Estado();
    vt::SqlTrace::Recorder rec(false);
    Entrada.VoltaItem(TM::tmCompra, 703);
    Entrada.VoltaItem(TM::tmCompra, 701);  // taken back already
    Entrada.VoltaItem(TM::tmCompra, 799);  // no such item
    // Three reasons to do nothing, and none raises: the item was never raised, it was taken back
    // already, or it does not exist.
    EXPECT_EQ(Escritas(rec), QStringList{});
    EXPECT_EQ(Estado(), antes);
}

// Item 711 belongs to purchase 71 and must stay untouched by both calls on 70. The balances are
// the single cases added up: 2 on product 1, 1.5 on origin 3, and 1 and 4 on the kit's
// ingredients.
TEST_F(EstoqueEntrada, AWholePurchaseRisesAndIsTakenBackItemByItemAndZeroReadsNothing)
{
    Item(701, 70, 1, 2);
    Item(702, 70, 4, 3);
    Item(703, 70, 7, 2);
    Item(711, 71, 2, 5);
    Entrada.SobeOperacao(TM::tmCompra, 70);
    EXPECT_EQ(Saldos(), "1=12 2=10 3=11.5 4=0 5=0 6=0 7=5 8=11 9=14 10=0");
    EXPECT_EQ(Colunas(701), "true:0:0:-");
    EXPECT_EQ(Colunas(702), "true:3:1.5:-");
    EXPECT_EQ(Colunas(703), QString("true:0:0:%1").arg(Valor("select codproducao from producao").toInt()));
    EXPECT_EQ(Colunas(711), "-:-:-:-");

    {
        // A purchase code of zero returns before the database is asked, in both directions.
        vt::SqlTrace::Recorder rec(false);
        Entrada.SobeOperacao(TM::tmCompra, 0);
        Entrada.VoltaOperacao(TM::tmCompra, 0);
        EXPECT_EQ(rec.Statements(), QStringList{});
    }

    Entrada.VoltaOperacao(TM::tmCompra, 70);
    EXPECT_EQ(Saldos(), SaldosIniciais);
    EXPECT_EQ(Producoes(), 0);
    for (int cod : {701, 702, 703})
        EXPECT_EQ(Colunas(cod), "false:0:0:-") << cod;
    EXPECT_EQ(Colunas(711), "-:-:-:-");
}

// Without a transaction of the caller's, each item is a unit of its own. Item 721 stays raised,
// 722 fails and 723 is not reached, so a caller that wants all or nothing has to open a
// transaction around the call.
TEST_F(EstoqueEntrada, AFailurePartWayThroughAPurchaseStopsThereAndEachItemStaysWhole)
{
    Item(721, 72, 1, 1);
    Item(722, 72, 6, 1);  // no link
    Item(723, 72, 2, 1);
    EXPECT_EQ(Mensagem([&] { Entrada.SobeOperacao(TM::tmCompra, 72); }), "Sem Produto Baixar Vínculado!");
    EXPECT_EQ(Saldos(), "1=11 2=10 3=10 4=0 5=0 6=0 7=5 8=10 9=10 10=0");
    EXPECT_EQ(Colunas(721), "true:0:0:-");
    EXPECT_EQ(Colunas(722), "-:-:-:-");
    EXPECT_EQ(Colunas(723), "-:-:-:-");
}

// The item's balances, its production and its stock columns are one unit: a
// write-back the server refuses takes the item's moves back with it.
TEST_F(EstoqueEntrada, AFailedWriteBackUndoesTheItemsMovesAndTheCallersTransactionGoesOn)
{
    Item(701, 70, 1, 2);
    Item(702, 70, 4, 3);
    Item(705, 70, 7, 2);
    FalhaEscritaDo(705);
    {
        // The caller's transaction spans all three raises. In PostgreSQL an error makes a
        // transaction refuse further statements until it is rolled back, at least to a savepoint,
        // so raising 702 after the failure shows that only the failed item's part was undone.
        plat::TDBTransaction chamador(Conn);
        Entrada.SobeItem(TM::tmCompra, 701);
        EXPECT_TRUE(Mensagem([&] { Entrada.SobeItem(TM::tmCompra, 705); }).contains("escrita recusada"));
        EXPECT_TRUE(Conn.InTransaction());
        Entrada.SobeItem(TM::tmCompra, 702);
        chamador.Commit();
    }
    // Items 701 and 702 are kept by the commit, while products 8 and 9 are back at 10.
    EXPECT_EQ(Saldos(), "1=12 2=10 3=11.5 4=0 5=0 6=0 7=5 8=10 9=10 10=0");
    EXPECT_EQ(Producoes(), 0);
    EXPECT_EQ(Valor("select count(*) from producaoproduto").toInt(), 0);
    EXPECT_EQ(Colunas(705), "-:-:-:-");

    // Taking back: the balance stays up while the item says it is.
    FalhaEscritaDo(701);
    // The trigger now watches 701 and no caller's transaction is open, so the undo has to roll
    // back by itself and leave none behind.
    EXPECT_TRUE(Mensagem([&] { Entrada.VoltaItem(TM::tmCompra, 701); }).contains("escrita recusada"));
    EXPECT_EQ(Saldos(), "1=12 2=10 3=11.5 4=0 5=0 6=0 7=5 8=10 9=10 10=0");
    EXPECT_EQ(Colunas(701), "true:0:0:-");
    EXPECT_FALSE(Conn.InTransaction());

    // Once the server takes the write, the purchase goes back whole.
    Local("drop trigger teste_falha on produtocompra");
    // Item 705 was never raised, so the undo of the whole purchase passes over it.
    Entrada.VoltaOperacao(TM::tmCompra, 70);
    EXPECT_EQ(Saldos(), SaldosIniciais);
}

// The block ends without a Commit, so the transaction rolls back as it goes out of scope, and the
// work done for each item inside it goes too.
TEST_F(EstoqueEntrada, TheCallersRollbackLeavesEveryBalanceAndRowAsBefore)
{
    Item(701, 70, 1, 2);
    Item(705, 70, 7, 2);
    const QString antes = Estado();
    {
        plat::TDBTransaction chamador(Conn);
        Entrada.SobeOperacao(TM::tmCompra, 70);
        // Shows that the purchase really moved something; otherwise the equality after the
        // rollback would hold for a call that did nothing.
        EXPECT_NE(Estado(), antes);
    }
    EXPECT_EQ(Estado(), antes);
}

// Item 701 exists, so the refusal cannot come from a missing row, and the empty statement list
// shows that the kind is checked before any read.
TEST_F(EstoqueEntrada, AnotherDocumentKindIsRefusedBeforeAnythingIsRead)
{
    Item(701, 70, 1, 2);
    for (TM tipo : {TM::tmVenda, TM::tmPedido, TM::tmEntrega, TM::tmPedidoVenda, TM::tmOrdemProducao}) {
        vt::SqlTrace::Recorder rec(false);
        EXPECT_EQ(Mensagem([&] { Entrada.SobeItem(tipo, 701); }), "Operação Não Suportada") << int(tipo);
        EXPECT_EQ(Mensagem([&] { Entrada.VoltaItem(tipo, 701); }), "Operação Não Suportada") << int(tipo);
        EXPECT_EQ(Mensagem([&] { Entrada.SobeOperacao(tipo, 70); }), "Operação Não Suportada") << int(tipo);
        EXPECT_EQ(Mensagem([&] { Entrada.VoltaOperacao(tipo, 70); }), "Operação Não Suportada") << int(tipo);
        // With code zero these two return without the refusal, so for whole operations the check
        // for zero comes before the check of the kind. Swapping the two would make these calls
        // raise.
        Entrada.SobeOperacao(tipo, 0);
        Entrada.VoltaOperacao(tipo, 0);
        EXPECT_EQ(rec.Statements(), QStringList{}) << int(tipo);
    }
    EXPECT_EQ(Saldos(), SaldosIniciais);
    EXPECT_EQ(Colunas(701), "-:-:-:-");
}

} // namespace
