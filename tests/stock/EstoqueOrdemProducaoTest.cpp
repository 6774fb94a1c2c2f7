// The production-order part of the stock engine and the lines' adapter on the
// suite's local database: a line produced, produced again, returned and returned
// again; the refusals; an order that stops at its first refused line; and a
// failure inside a line's movement that leaves everything as it was.
#include "ConexaoLocalSuite.h"
#include "Controller.OrdemProducaoProduto.h"
#include "MensagemDeErro.h"
#include "vtEstoque.OrdemProducao.h"
#include "vtEstoque.Producao.h"

namespace {

using testsupport::Mensagem;

// Each test writes its order lines through Linha, drives Ordem and compares the text that Saldos,
// Flags, Producoes and Estado read back. The texts cover whole tables, so a movement of the wrong
// product shows up as well as a wrong amount.
class EstoqueOrdemProducao : public testsupport::ConexaoLocalSuite {
protected:
    // Composed 5 (recipe 22 x1, 23 x0.5; own balance 1), composed 6 without a
    // recipe, own product 1.
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("set client_min_messages = warning");
        // The order lines are emptied but not seeded again: each test inserts its own, and the
        // expected texts count on no line or production being left from before.
        Esvazia({"producaoproduto", "producao", "ordemproducaoproduto", "produtoorigemfinal", "produto"});
        Local("insert into produto (codproduto, descricao, tipo, quantidade) values "
              "(1, 'Own', 'Normal', 10), (5, 'Lanche', 'Composto', 1), (6, 'Sem receita', 'Composto', 0), "
              "(22, 'Pão', 'Normal', 100), (23, 'Carne', 'Normal', 100)");
        // A row reads ingredient, product, quantity per unit, so 4 units of 5 take 4 of 22 and 4 x
        // 0.5 = 2 of 23.
        Local("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) values "
              "(22, 5, 1), (23, 5, 0.5)");
    }
    void TearDown() override
    {
        // The constraint belongs to the table and outlives the test object. Left behind by a test
        // that stopped early, it would refuse the balances that other tests expect, such as 5
        // reaching 5.
        Local("alter table produto drop constraint if exists teste_saldo");
        ConexaoLocalSuite::TearDown();
    }
    // Inserts a line and returns its generated key. previsao is fixed at 99, so code that took it
    // for the produced quantity would give clearly different balances. extra and valores each
    // begin with a comma and must name the same number of columns and values.
    int Linha(int ordem, int produto, double produzido, const QString& extra = QString(),
              const QString& valores = QString())
    {
        // arg fills the lowest numbered marker still in the text, so the order of the calls is the
        // order of the numbers: extra columns, order, product, quantity, extra values.
        return Valor(QString("insert into ordemproducaoproduto (codordemproducao, codproduto, previsao, produzido%1) "
                             "values (%2, %3, 99, %4%5) returning codordemproducaoproduto")
                         .arg(extra)
                         .arg(ordem)
                         .arg(produto)
                         .arg(produzido)
                         .arg(valores))
            .toInt();
    }
    QString Saldos()
    {
        return Valor("select string_agg(format('%s=%s', codproduto, quantidade), ' ' order by codproduto) "
                     "from produto")
            .toString();
    }
    // Produced, production (P or -), returned.
    QString Flags(int linha)
    {
        // format prints a boolean as t or f, so a produced line reads "t P f". A null flag would
        // print as nothing, which makes "f - f" also a check that the flags hold false and not
        // null.
        return Valor(QString("select format('%s %s %s', baixouestoque, "
                             "case when codproducao is null then '-' else 'P' end, voltouestoque) "
                             "from ordemproducaoproduto where codordemproducaoproduto = %1")
                         .arg(linha))
            .toString();
    }
    QString Producoes()
    {
        // Headers come before the slash and ingredient rows after it: "3 5 4 Produzido / 22 4;23
        // 2" is order 3, product 5, 4 units, then the total of each ingredient. concat_ws skips a
        // null part, so with no productions the text is empty.
        return Valor("select concat_ws(' / ', (select string_agg(format('%s %s %s %s', codordemproducao, "
                     "codprodutogerado, qtdproducao, status), ';' order by codproducao) from producao), "
                     "(select string_agg(format('%s %s', codprodutoproducao, quantidadetot), ';' "
                     "order by sequencia) from producaoproduto))")
            .toString();
    }
    // Balances, productions and every line whole.
    QString Estado()
    {
        // Formatting the row t itself prints its columns without naming them, so a change in a
        // column no test mentions still makes two states differ. It is meant for before and after
        // comparisons, not for a literal expected text.
        return Saldos() + " | " + Producoes() + " | " +
               Valor("select string_agg(format('%s', t), ';' order by codordemproducaoproduto) "
                     "from ordemproducaoproduto t")
                   .toString();
    }

    TvtEstoqueOrdemProducao Ordem{std::make_shared<TvtEstoqueProducao>()};
};

TEST_F(EstoqueOrdemProducao, ALineIsProducedOnceAndReturnedOnce)
{
    const int linha = Linha(3, 5, 4);
    const QString antes = Saldos();

    // Product 5 rises from 1 to 5, 22 falls by 4 and 23 by 4 x 0.5 = 2.
    Ordem.ProduzirItem(linha);
    const QString produzido = "1=10 5=5 6=0 22=96 23=98";
    EXPECT_EQ(Saldos(), produzido);
    EXPECT_EQ(Flags(linha), "t P f");
    EXPECT_EQ(Producoes(), "3 5 4 Produzido / 22 4;23 2");

    // The line is already marked produced, so the repeat must neither raise nor move stock. A
    // second movement would take 22 down to 92.
    Ordem.ProduzirItem(linha);
    EXPECT_EQ(Saldos(), produzido);

    // The return puts the line back to its unproduced state, with no link to the production and
    // voltouestoque still false. The production itself stays, marked Desfeito, with its ingredient
    // rows.
    Ordem.VoltaItem(linha);
    EXPECT_EQ(Saldos(), antes);
    EXPECT_EQ(Flags(linha), "f - f");
    EXPECT_EQ(Producoes(), "3 5 4 Desfeito / 22 4;23 2");

    // Nothing is produced any more, so this return does nothing and raises nothing. That differs
    // from a line marked produced with no production linked, which is refused in the next test.
    Ordem.VoltaItem(linha);
    EXPECT_EQ(Saldos(), antes);
}

TEST_F(EstoqueOrdemProducao, RefusalsMoveNothing)
{
    // extra and valores are handed to Linha. The last case uses them to mark a line produced while
    // codproducao stays null, so the return finds no production to undo.
    const struct Caso {
        const char* nome;
        int produto;
        const char* extra;
        const char* valores;
        bool produzir;
        const char* mensagem;
    } casos[] = {
        {"own product", 1, "", "", true, "Somente produtos do tipo composto podem ser produzidos."},
        {"product without a row", 77, "", "", true, "Somente produtos do tipo composto podem ser produzidos."},
        {"composed without a recipe", 6, "", "", true, "O produto não possui receita."},
        {"produced without its production", 5, ", baixouestoque", ", true", false,
         "Não existe produção registrada para este item."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Local("delete from ordemproducaoproduto");
        const int linha = Linha(3, c.produto, 2, c.extra, c.valores);
        const QString antes = Estado();
        EXPECT_EQ(Mensagem([&] { c.produzir ? Ordem.ProduzirItem(linha) : Ordem.VoltaItem(linha); }),
                  QString::fromUtf8(c.mensagem));
        EXPECT_EQ(Estado(), antes);
    }
}

TEST_F(EstoqueOrdemProducao, AnOrderStopsAtItsFirstRefusedLine)
{
    const int primeira = Linha(3, 5, 1);
    const int recusada = Linha(3, 6, 1);
    const int depois = Linha(3, 5, 2);
    // A line of another order. If either operation on order 3 reached it, 22 would move by 10 more
    // and the balances below would not match.
    Linha(4, 5, 10);

    // Order 0 has no lines, so the call must pass without an exception.
    Ordem.ProduzirOperacao(0);
    EXPECT_EQ(Mensagem([&] { Ordem.ProduzirOperacao(3); }), "O produto não possui receita.");
    // The line before the refusal keeps its production: an order is not undone as a whole. The
    // line after it is not reached, even though its product could be produced.
    EXPECT_EQ(Flags(primeira), "t P f");
    EXPECT_EQ(Flags(recusada), "f - f");
    EXPECT_EQ(Flags(depois), "f - f");
    EXPECT_EQ(Saldos(), "1=10 5=2 6=0 22=99 23=99.5");

    // The two lines that were not produced are passed over without an error, and the one produced
    // line goes back.
    Ordem.VoltaOperacao(3);
    EXPECT_EQ(Flags(primeira), "f - f");
    EXPECT_EQ(Saldos(), "1=10 5=1 6=0 22=100 23=100");
}

// The product's raise comes after the ingredients were lowered and the production
// written; when it fails, none of that stays, and the line is not marked produced.
// A failed return likewise leaves the line produced.
TEST_F(EstoqueOrdemProducao, AFailedMovementLeavesEverythingAsItWas)
{
    const int linha = Linha(3, 5, 4);
    // Producing 4 would take product 5 from 1 to 5, above the limit of 2. The ingredients have no
    // limit here, so the failure comes late in the movement.
    Local("alter table produto add constraint teste_saldo check (quantidade <= 2 or codproduto <> 5) not valid");
    // The second round reuses the same line, which works only because the first failure left it
    // unproduced.
    for (bool dentro : {false, true}) {
        SCOPED_TRACE(dentro ? "inside a transaction" : "alone");
        const QString antes = Estado();
        // The caller commits after the failure, so any part of the production still pending in its
        // transaction would become permanent and show in Estado.
        if (dentro)
            Conn.StartTransaction();
        EXPECT_NE(Mensagem([&] { Ordem.ProduzirItem(linha); }), "");
        if (dentro)
            Conn.Commit();
        EXPECT_EQ(Estado(), antes);
    }

    Local("alter table produto drop constraint teste_saldo");
    Ordem.ProduzirItem(linha);
    // After producing, 22 stands at 96, which the limit allows. The return would raise it to 100
    // and is refused.
    Local("alter table produto add constraint teste_saldo check (quantidade <= 96 or codproduto <> 22) not valid");
    const QString produzido = Estado();
    EXPECT_NE(Mensagem([&] { Ordem.VoltaItem(linha); }), "");
    EXPECT_EQ(Estado(), produzido);
    EXPECT_EQ(Flags(linha), "t P f");
}

TEST_F(EstoqueOrdemProducao, TheAdapterReadsTheProducedQuantityAndWritesOnlyTheFlags)
{
    using C = TController_OrdemProducaoProduto;
    // imei is a column outside the stock record; its value must survive the write further down.
    const int linha = Linha(3, 5, 4, ", imei", ", 'tab-1'");
    const int orfa = Linha(3, 77, 1);

    auto op = C::GetDadosEstoque(linha);
    EXPECT_EQ(op->Sequencia, linha);
    EXPECT_EQ(op->CodOperacao, 3);
    EXPECT_EQ(op->CodProduto, 5);
    EXPECT_EQ(op->Quantidade, 4);  // produzido, not previsao
    // No key, an unknown key and a line whose product has no row give the same zeroed record, not
    // an exception or a null pointer.
    for (int chave : {0, 999, orfa}) {
        auto vazio = C::GetDadosEstoque(chave);
        EXPECT_EQ(vazio->Sequencia, 0) << chave;
        EXPECT_EQ(vazio->Quantidade, 0) << chave;
        EXPECT_FALSE(vazio->BaixouEstoque) << chave;
    }
    // Order 3 has two lines, but the one whose product has no row is left out of the list.
    EXPECT_EQ(C::GetDadosEstoqueByCodOrdemProducao(3)->Count(), 1);
    EXPECT_EQ(C::GetDadosEstoqueByCodOrdemProducao(4)->Count(), 0);

    Local("insert into producao (codproducao) values (40)");
    op->BaixouEstoque = true;
    op->CodProducao = 40;
    // Quantity and product are changed on the record only to show that the write ignores them: the
    // row must still hold 4 and 5 afterwards.
    op->Quantidade = 8;
    op->CodProduto = 1;
    C::SetDadosEstoque(*op);
    EXPECT_EQ(Valor(QString("select format('%s %s %s %s %s %s %s', codordemproducao, codproducao, codproduto, "
                            "previsao, produzido, baixouestoque, imei) from ordemproducaoproduto "
                            "where codordemproducaoproduto = %1")
                        .arg(linha))
                  .toString(),
              "3 40 5 99 4 t tab-1");
    // A zero code is stored as null, which Flags shows as "-". The produced flag is still true on
    // the record, so it stays t.
    op->CodProducao = 0;
    C::SetDadosEstoque(*op);
    EXPECT_EQ(Flags(linha), "t - f");
}

} // namespace
