// The production engine on the suite's local database: the rows a production
// writes and the balances it moves, the refusals that write nothing, undoing with
// the stored totals, the availability check, and failures part-way that leave
// every balance and row as before.
#include "Clock.h"
#include "ConexaoLocalSuite.h"
#include "DTO.OperacaoEntrada.h"
#include "DTO.OperacaoSaida.h"
#include "MensagemDeErro.h"
#include "SqlTrace.h"
#include "vtEstoque.Producao.h"
#include "vtException.h"

#include <functional>

namespace {

using TM = TTipoMovimentacao;

// The refusal test loops over this list, so a kind that is not in it gets no check there.
const TM TodosOsTipos[] = {TM::tmVenda, TM::tmPedido, TM::tmEntrega, TM::tmPedidoVenda, TM::tmCompra,
                           TM::tmOrdemProducao};

// The operation code ends up in the document column and the sequence in sequenciaitem. The
// defaults differ, 40 and 400, so a swap of the two would be noticed.
TOperacaoSaida Saida(int codProduto, double quantidade, int codOperacao = 40, int sequencia = 400)
{
    TOperacaoSaida op;
    op.CodOperacao = codOperacao;
    op.Sequencia = sequencia;
    op.CodProduto = codProduto;
    op.Quantidade = quantidade;
    return op;
}

// Callers keep the result in a variable when they pass it to CriarProducaoEntrada, because the
// engine writes the new production's code into it.
TOperacaoEntrada Entrada(int codProduto, double quantidade)
{
    TOperacaoEntrada op;
    op.CodOperacao = 70;
    op.Sequencia = 700;
    op.CodProduto = codProduto;
    op.Quantidade = quantidade;
    return op;
}

// The message of the exception f raises; empty when it raises none.
using testsupport::Mensagem;

// Tests call Engine directly and judge it by balances, header conditions and the full text of
// Estado. Failures are provoked in the database itself, by a trigger or a constraint, so the
// engine runs its normal path up to the refused statement.
class EstoqueProducao : public testsupport::ConexaoLocalSuite {
protected:
    // 1 is composed of 2 (0.5 a unit), 3 (1) and 4 (0.25); 5 of 2, 3, 4 and 6;
    // 9 is composed but has no recipe. Every ingredient starts at 10.
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("set client_min_messages = warning");
        // With a fixed clock the production's date can be compared with a literal. Ten seconds
        // before midnight, a time shifted forward even slightly would give the 16th.
        plat::SetClock([] { return QDateTime(QDate(2026, 3, 15), QTime(23, 59, 50)); });
        Local("delete from producaoproduto");
        Local("delete from producao");
        Local("delete from produtoorigemfinal");
        Local("delete from produto");
        Local("insert into produto (codproduto, descricao, tipo, quantidade, permitivendernegativo) values "
              "(1, 'Lanche', 'Composto', 5, false), (2, 'Pão', 'Normal', 10, false), "
              "(3, 'Carne', 'Normal', 10, false), (4, 'Queijo', 'Normal', 10, false), "
              "(5, 'Combo', 'Composto', 5, false), (6, 'Molho', 'Normal', 10, false), "
              "(9, 'Sem receita', 'Composto', 3, false)");
        Receita(1, {{2, "0.5"}, {3, "1"}, {4, "0.25"}});
        Receita(5, {{2, "1"}, {3, "1"}, {4, "1"}, {6, "0.2"}});
    }
    void TearDown() override
    {
        // The trigger and the constraint live in the database and the clock is set globally, so
        // all three have to be taken back here even when a test ended early.
        Local("drop trigger if exists teste_falha on produto");
        Local("alter table producao drop constraint if exists teste_sem_desfeito");
        plat::SetClock({});
        ConexaoLocalSuite::TearDown();
    }
    // Adds lines to a recipe without clearing it first; a caller that wants another recipe deletes
    // the old one. Quantities travel as text, so 0.333333 reaches the database with exactly these
    // digits.
    void Receita(int final, const QList<QPair<int, QString>>& linhas)
    {
        for (const auto& [origem, quantidade] : linhas)
            Local(QString("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade, tipo) "
                          "values (%1, %2, %3, 'C')")
                      .arg(origem)
                      .arg(final)
                      .arg(quantidade));
    }
    double Saldo(int cod)
    {
        return Valor(QString("select quantidade from produto where codproduto = %1").arg(cod)).toDouble();
    }
    // The database evaluates condicao on the production's header, so one call can check several
    // columns. Unused columns need "is null", since a comparison with null yields null and not
    // true.
    bool Cabecalho(int cod, const QString& condicao)
    {
        return Valor(QString("select %1 from producao where codproducao = %2").arg(condicao).arg(cod)).toBool();
    }
    int Linhas(int cod)
    {
        return Valor(QString("select count(*) from producaoproduto where codproducao = %1").arg(cod)).toInt();
    }
    // The balances and every row of the two production tables, as one text.
    QString Estado()
    {
        // to_jsonb takes in every column of a row, keys and status included, so two equal texts
        // mean that no production row was added, removed or altered. Of produto only the balances
        // are compared.
        return Valor("select concat_ws(' / ', "
                     "(select string_agg(format('%s=%s', codproduto, quantidade), ' ' order by codproduto) "
                     "from produto), "
                     "(select string_agg(to_jsonb(t)::text, ';' order by codproducao) from producao t), "
                     "(select string_agg(to_jsonb(t)::text, ';' order by sequencia) from producaoproduto t))")
            .toString();
    }
    // The balance moves after the first `passam` of this session fail.
    void FalhaAposMovimentos(int passam)
    {
        // A new sequence restarts the count at 1. nextval is not undone by a rollback, so the
        // count keeps going whatever the engine takes back. With passam = 2, the first two row
        // updates pass and the third raises.
        Local("drop sequence if exists teste_movimentos");
        Local("create sequence teste_movimentos");
        Local(QString("create or replace function teste_falha_movimento() returns trigger language plpgsql as $$ "
                      "begin if nextval('teste_movimentos') > %1 then raise exception 'movimento recusado'; end if; "
                      "return new; end $$")
                  .arg(passam));
        // The trigger counts each updated row of produto, whoever updates it, including an update
        // made by the test. It is dropped first because creating one under an existing name fails.
        Local("drop trigger if exists teste_falha on produto");
        Local("create trigger teste_falha before update on produto for each row "
              "execute function teste_falha_movimento()");
    }
    // The function and the sequence stay behind but do nothing without the trigger; the next
    // FalhaAposMovimentos replaces both.
    void SemFalha() { Local("drop trigger if exists teste_falha on produto"); }

    TvtEstoqueProducao Engine;
};

TEST_F(EstoqueProducao, AnExitOfTwoUnitsRecordsTheProductionAndLowersEachIngredient)
{
    const TOperacaoSaida op = Saida(1, 2);
    const int cod = Engine.CriarProducaoSaida(TM::tmEntrega, op);
    ASSERT_GT(cod, 0);
    // An exit hands the new code back only as the return value; its record is const. An entry also
    // writes it into the record.
    EXPECT_EQ(op.CodProducao, 0);
    EXPECT_EQ(Valor("select count(*) from producao").toInt(), 1);
    EXPECT_TRUE(Cabecalho(cod, "status = 'Produzido' and codentrega = 40 and sequenciaitem = 400 and "
                               "codprodutogerado = 1 and qtdproducao = 2 and not tipoentrada and data = '2026-03-15'"));
    EXPECT_TRUE(Cabecalho(cod, "codvenda is null and codpedido is null and codcompra is null and "
                               "codordemproducao is null"));
    // Each ingredient row holds product, quantity per unit and total: for 2 units, 0.5 gives 1, 1
    // gives 2 and 0.25 gives 0.5. The balances below fall from 10 by these totals.
    EXPECT_EQ(Valor(QString("select string_agg(format('%s:%s:%s', codprodutoproducao, quantidadeunt, quantidadetot), "
                            "' ' order by codprodutoproducao) from producaoproduto where codproducao = %1")
                        .arg(cod))
                  .toString(),
              "2:0.5:1 3:1:2 4:0.25:0.5");
    EXPECT_DOUBLE_EQ(Saldo(2), 9);
    EXPECT_DOUBLE_EQ(Saldo(3), 8);
    EXPECT_DOUBLE_EQ(Saldo(4), 9.5);
    EXPECT_DOUBLE_EQ(Saldo(1), 5);  // the composed product itself does not move
    EXPECT_FALSE(Conn.InTransaction());
}

TEST_F(EstoqueProducao, EachExitKindNamesItsOwnDocumentColumn)
{
    const struct {
        TM tipo;
        const char* coluna;
    } casos[] = {{TM::tmVenda, "codvenda"},
                 {TM::tmPedido, "codpedido"},
                 {TM::tmEntrega, "codentrega"},
                 {TM::tmOrdemProducao, "codordemproducao"}};
    for (const auto& c : casos) {
        const int cod = Engine.CriarProducaoSaida(c.tipo, Saida(1, 1, 77, 770));
        // All five document columns are read for each kind, so a code written to a second column
        // is caught as well as one written to the wrong column.
        for (const char* coluna : {"codvenda", "codpedido", "codentrega", "codordemproducao", "codcompra"}) {
            const QString esperado = QString(coluna) == c.coluna ? "= 77" : "is null";
            EXPECT_TRUE(Cabecalho(cod, QString("%1 %2").arg(coluna, esperado))) << c.coluna << " " << coluna;
        }
        EXPECT_TRUE(Cabecalho(cod, "sequenciaitem = 770")) << c.coluna;
    }
}

TEST_F(EstoqueProducao, LineTotalsAreRoundedToFourDecimalsAndMoveAsStored)
{
    // 3 x 0.333333 is 0.999999, which is stored as 1; 0.123456 goes up to 0.1235 and 0.12344 down
    // to 0.1234.
    const struct {
        const char* porUnidade;
        double quantidade;
        double total;
    } casos[] = {
        {"0.333333", 3, 1},
        {"0.123456", 1, 0.1235},
        {"0.12344", 1, 0.1234},
        {"0.5", 0, 0},     // used as given
        {"0.5", -2, -1},   // a negative quantity moves the other way
    };
    for (const auto& c : casos) {
        // Product 9 starts without a recipe and gets a new one of a single line per case, so one
        // row holds the whole result.
        Local("delete from produtoorigemfinal where codprodutofinal = 9");
        Receita(9, {{6, c.porUnidade}});
        const double antes = Saldo(6);
        const int cod = Engine.CriarProducaoSaida(TM::tmVenda, Saida(9, c.quantidade));
        // Only the total is rounded; the quantity per unit keeps its six decimals.
        EXPECT_DOUBLE_EQ(Valor(QString("select quantidadeunt from producaoproduto where codproducao = %1").arg(cod))
                             .toDouble(),
                         QString(c.porUnidade).toDouble())
            << c.porUnidade;
        EXPECT_DOUBLE_EQ(Valor(QString("select quantidadetot from producaoproduto where codproducao = %1").arg(cod))
                             .toDouble(),
                         c.total)
            << c.porUnidade << " x " << c.quantidade;
        EXPECT_TRUE(Cabecalho(cod, QString("qtdproducao = %1").arg(c.quantidade))) << c.quantidade;
        // The balance must move by the stored total, not by the unrounded product. In the first
        // case the two differ by 0.000001, far more than the tolerance, so the check tells them
        // apart.
        EXPECT_NEAR(antes - Saldo(6), c.total, 1e-9) << c.porUnidade << " x " << c.quantidade;
    }
}

TEST_F(EstoqueProducao, AnEmptyRecipeOrAKindNotServedIsRefusedBeforeAnythingIsWritten)
{
    const QString antes = Estado();
    vt::SqlTrace::Recorder rec(false);
    const QString sem = "Sem Itens na Composição";
    // Product 9 has no recipe, and this message comes even for kinds the call does not serve: the
    // recipe is checked before the kind.
    for (TM tipo : TodosOsTipos) {
        const int t = int(tipo);
        EXPECT_EQ(Mensagem([&] { Engine.CriarProducaoSaida(tipo, Saida(9, 1)); }), sem) << t;
        TOperacaoEntrada entrada = Entrada(9, 1);
        EXPECT_EQ(Mensagem([&] { Engine.CriarProducaoEntrada(tipo, entrada); }), sem) << t;
        EXPECT_EQ(entrada.CodProducao, 0) << t;
    }
    EXPECT_EQ(Mensagem([&] { Engine.CriarProducaoAvulsa(9, 1); }), sem);
    EXPECT_EQ(Mensagem([&] { Engine.VerificaQuantidade(9, 1); }), sem);
    EXPECT_EQ(Mensagem([&] { Engine.CriarProducaoAvulsa(2, 1); }), sem);  // not composed at all

    const QString nao = "Operação Não Suportada";
    // With a recipe present, the refusal now depends on the kind. Exits turn down these two, while
    // entries accept only tmCompra, which is why the next loop skips it.
    for (TM tipo : {TM::tmPedidoVenda, TM::tmCompra})
        EXPECT_EQ(Mensagem([&] { Engine.CriarProducaoSaida(tipo, Saida(1, 1)); }), nao) << int(tipo);
    for (TM tipo : TodosOsTipos) {
        if (tipo == TM::tmCompra)
            continue;
        TOperacaoEntrada entrada = Entrada(1, 1);
        EXPECT_EQ(Mensagem([&] { Engine.CriarProducaoEntrada(tipo, entrada); }), nao) << int(tipo);
        EXPECT_EQ(entrada.CodProducao, 0) << int(tipo);
    }
    // Estado would not show a write that was made and then undone. Looking at the recorded
    // statements does, so the refusals must be decided by reading alone.
    for (const QString& s : rec.Statements())
        EXPECT_TRUE(s.trimmed().startsWith("select", Qt::CaseInsensitive)) << s.toStdString();
    EXPECT_EQ(Estado(), antes);
    EXPECT_FALSE(Conn.InTransaction());
}

TEST_F(EstoqueProducao, AnEntryRaisesTheIngredientsAndItsUndoLeavesNoRow)
{
    const QString antes = Estado();
    TOperacaoEntrada op = Entrada(1, 2);
    const int cod = Engine.CriarProducaoEntrada(TM::tmCompra, op);
    ASSERT_GT(cod, 0);
    EXPECT_EQ(op.CodProducao, cod);
    EXPECT_TRUE(Cabecalho(cod, "codcompra = 70 and sequenciaitem = 700 and tipoentrada and status = 'Produzido' "
                               "and qtdproducao = 2 and codprodutogerado = 1"));
    EXPECT_TRUE(Cabecalho(cod, "codvenda is null and codpedido is null and codentrega is null and "
                               "codordemproducao is null"));
    EXPECT_EQ(Linhas(cod), 3);
    // An entry moves the ingredients upwards: 10 + 2 x 0.5 = 11, 10 + 2 = 12 and 10 + 2 x 0.25 =
    // 10.5. The composed product keeps its own balance.
    EXPECT_DOUBLE_EQ(Saldo(2), 11);
    EXPECT_DOUBLE_EQ(Saldo(3), 12);
    EXPECT_DOUBLE_EQ(Saldo(4), 10.5);
    EXPECT_DOUBLE_EQ(Saldo(1), 5);

    // Undoing an entry deletes the header and its lines, unlike the undo of an exit, which keeps
    // them and changes the status.
    Engine.VoltaProducaoEntrada(cod);
    EXPECT_EQ(Estado(), antes);
    EXPECT_EQ(Linhas(cod), 0);
    EXPECT_FALSE(Conn.InTransaction());
}

TEST_F(EstoqueProducao, AProductionOutsideAnyDocumentRaisesTheProductOnce)
{
    const int cod = Engine.CriarProducaoAvulsa(5, 5);
    // Here the product itself also moves, from 5 to 10; raising it twice would give 15. Ingredient
    // 6 loses 5 x 0.2 = 1 and the other three lose 5 each.
    EXPECT_DOUBLE_EQ(Saldo(5), 10);
    EXPECT_DOUBLE_EQ(Saldo(2), 5);
    EXPECT_DOUBLE_EQ(Saldo(3), 5);
    EXPECT_DOUBLE_EQ(Saldo(4), 5);
    EXPECT_DOUBLE_EQ(Saldo(6), 9);
    EXPECT_EQ(Linhas(cod), 4);
    EXPECT_TRUE(Cabecalho(cod, "codprodutogerado = 5 and qtdproducao = 5 and status = 'Produzido' and not tipoentrada "
                               "and sequenciaitem is null and codvenda is null and codpedido is null and "
                               "codentrega is null and codcompra is null and codordemproducao is null"));
}

TEST_F(EstoqueProducao, UndoingAnExitGivesBackTheStoredTotalsAndKeepsTheRows)
{
    // Only balances are compared here, because Estado would also contain the header, whose status
    // is meant to change.
    const QString saldos = Valor("select string_agg(quantidade::text, ' ' order by codproduto) from produto").toString();
    const int cod = Engine.CriarProducaoSaida(TM::tmPedido, Saida(1, 3));
    const QString linhas = Valor("select string_agg(to_jsonb(t)::text, ';' order by sequencia) from producaoproduto t")
                               .toString();
    // The recipe changes after the production: the undo does not look at it.
    Local("update produtoorigemfinal set quantidade = quantidade * 7 where codprodutofinal = 1");
    Local("delete from produtoorigemfinal where codprodutofinal = 1 and codprodutoorigem = 4");
    // The recipe now has larger quantities, lacks 4 and includes 6. An undo worked out from it
    // would return 3 x 3.5 = 10.5 of ingredient 2 in place of the 1.5 taken, nothing of 4, and 6
    // units of 6 that were not used.
    Receita(1, {{6, "2"}});

    Engine.VoltaProducaoSaida(cod);
    EXPECT_EQ(Valor("select string_agg(quantidade::text, ' ' order by codproduto) from produto").toString(), saldos);
    EXPECT_TRUE(Cabecalho(cod, "status = 'Desfeito' and codpedido = 40 and not tipoentrada"));
    EXPECT_EQ(Valor("select string_agg(to_jsonb(t)::text, ';' order by sequencia) from producaoproduto t").toString(),
              linhas);
    EXPECT_FALSE(Conn.InTransaction());
}

TEST_F(EstoqueProducao, VerificaQuantidadeChecksEachIngredientOnItsOwn)
{
    // For 2 units the recipe needs 1 of ingredient 2 and 2 of ingredient 3. A balance of 0.99996
    // rounds to 1.0000 and is enough, while 0.9998 stays short unless that ingredient may go
    // negative. Plenty of one ingredient does not make up for a lack of another.
    const struct {
        const char* saldo2;
        bool negativo2;
        const char* saldo3;
        bool negativo3;
        double quantidade;
        bool esperado;
    } casos[] = {
        {"0", true, "-5", true, 100, true},           // every ingredient may go below zero
        {"0.99996", false, "100", false, 2, true},    // 1.0000 covers 1
        {"0.9998", false, "100", false, 2, false},
        {"0.9998", true, "100", false, 2, true},
        {"100", false, "1.9999", false, 2, false},
        {"1", false, "2", false, 2, true},
        {"-1", false, "2", false, 0, false},          // nothing needed, but below zero already
    };
    // Recipe of 1: 2 at 0.5 and 3 at 1; 4 may go below zero here.
    Local("update produto set permitivendernegativo = true where codproduto = 4");
    for (const auto& c : casos) {
        Local(QString("update produto set quantidade = %1, permitivendernegativo = %2 where codproduto = 2")
                  .arg(c.saldo2, c.negativo2 ? "true" : "false"));
        Local(QString("update produto set quantidade = %1, permitivendernegativo = %2 where codproduto = 3")
                  .arg(c.saldo3, c.negativo3 ? "true" : "false"));
        const QString antes = Estado();
        // The check is a question only: it must read without writing, and the balances stay the
        // same whether the answer is yes or no.
        vt::SqlTrace::Recorder rec(false);
        EXPECT_EQ(Engine.VerificaQuantidade(1, c.quantidade), c.esperado)
            << c.saldo2 << " " << c.saldo3 << " x " << c.quantidade;
        for (const QString& s : rec.Statements())
            EXPECT_TRUE(s.trimmed().startsWith("select", Qt::CaseInsensitive)) << s.toStdString();
        EXPECT_EQ(Estado(), antes);
    }
    EXPECT_TRUE(Engine.PossuiReceita(1));
    EXPECT_FALSE(Engine.PossuiReceita(9));
}

// Each operation fails part-way: after the header and some of the moves, or, for
// the exit's undo, after every ingredient went back.
TEST_F(EstoqueProducao, AFailurePartWayLeavesEveryBalanceAndRowAsBefore)
{
    // These two productions are made before any failure is set up, so that the undo cases below
    // have something complete to undo.
    const int saida = Engine.CriarProducaoSaida(TM::tmEntrega, Saida(1, 2));
    TOperacaoEntrada compra = Entrada(5, 1);
    const int entrada = Engine.CriarProducaoEntrada(TM::tmCompra, compra);

    // Product 1 has three ingredients and 5 has four. So the exit fails at its second ingredient,
    // its undo at the third and the entry's undo at the fourth, while the production outside a
    // document gets through four ingredients and fails when the product is raised.
    const struct {
        const char* nome;
        int passam;  // balance moves that go through before the failure
        std::function<void()> chamada;
    } casos[] = {
        {"CriarProducaoSaida", 1, [&] { Engine.CriarProducaoSaida(TM::tmVenda, Saida(1, 2)); }},
        {"CriarProducaoAvulsa", 4, [&] { Engine.CriarProducaoAvulsa(5, 2); }},  // at the product itself
        {"VoltaProducaoSaida", 2, [&] { Engine.VoltaProducaoSaida(saida); }},
        {"VoltaProducaoEntrada", 3, [&] { Engine.VoltaProducaoEntrada(entrada); }},
    };
    for (const auto& c : casos) {
        const QString antes = Estado();
        FalhaAposMovimentos(c.passam);
        // The database may wrap the trigger's text in more words, so the message is searched and
        // not compared whole. Finding it also proves that the provoked failure was the one that
        // stopped the call.
        EXPECT_TRUE(Mensagem(c.chamada).contains("movimento recusado")) << c.nome;
        SemFalha();
        EXPECT_EQ(Estado(), antes) << c.nome;
        EXPECT_FALSE(Conn.InTransaction()) << c.nome;
    }

    // The entry's record does not keep the code of a production that is gone.
    const QString antes = Estado();
    TOperacaoEntrada outra = Entrada(1, 1);
    outra.CodProducao = 0;
    // Product 1 has three ingredients, so the entry fails at its last one, when the header already
    // exists and has a code.
    FalhaAposMovimentos(2);
    EXPECT_TRUE(Mensagem([&] { Engine.CriarProducaoEntrada(TM::tmCompra, outra); }).contains("movimento recusado"));
    SemFalha();
    EXPECT_EQ(outra.CodProducao, 0);
    EXPECT_EQ(Estado(), antes);

    // The exit's undo refused at its very last step, the status.
    Local("alter table producao add constraint teste_sem_desfeito check (status <> 'Desfeito')");
    // All ingredient moves pass here and only the status change is refused, so the moves must be
    // undone with it. The constraint could be added at all because the failed undo above left the
    // production as Produzido.
    EXPECT_FALSE(Mensagem([&] { Engine.VoltaProducaoSaida(saida); }).isEmpty());
    EXPECT_EQ(Estado(), antes);
}

TEST_F(EstoqueProducao, InsideTheCallersTransactionAFailureUndoesOnlyTheProduction)
{
    {
        plat::TDBTransaction chamador(Conn);
        // The caller's own change comes first, so that the end of the test can tell whether it
        // outlived the failed production.
        Local("update produto set descricao = 'Pão francês' where codproduto = 2");
        const QString antes = Estado();
        FalhaAposMovimentos(2);
        EXPECT_TRUE(Mensagem([&] { Engine.CriarProducaoSaida(TM::tmEntrega, Saida(1, 2)); })
                        .contains("movimento recusado"));
        SemFalha();
        // After an error PostgreSQL refuses further statements in a transaction until it goes back
        // to a savepoint. The production must therefore undo its own part and leave the caller's
        // transaction open and usable.
        EXPECT_TRUE(Conn.InTransaction());
        EXPECT_EQ(Estado(), antes);
        // The transaction goes on: a production after the failure is kept with it.
        Engine.CriarProducaoSaida(TM::tmEntrega, Saida(1, 2));
        chamador.Commit();
    }
    EXPECT_EQ(Valor("select descricao from produto where codproduto = 2").toString(), "Pão francês");
    EXPECT_EQ(Valor("select count(*) from producao").toInt(), 1);
    // Only the second production counts: 10 - 2 = 8. Had the moves of the failed one stayed, the
    // balance would be lower.
    EXPECT_DOUBLE_EQ(Saldo(3), 8);

    // The caller's rollback takes a production back with the rest of its work.
    const QString antes = Estado();
    {
        // No Commit is called on this one, so leaving the block rolls everything back; the engine
        // must not have committed the production on its own.
        plat::TDBTransaction chamador(Conn);
        Engine.CriarProducaoSaida(TM::tmEntrega, Saida(1, 2));
    }
    EXPECT_EQ(Estado(), antes);
}

} // namespace
