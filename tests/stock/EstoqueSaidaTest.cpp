// The stock exit on the suite's local database, for delivery and table-order
// items alike: every way of lowering an item (by its key, or as its writer read
// it) followed through return, second return, lowering again and return with
// clearing; the settings that stop it; the refusals; and failures injected at
// each write of an item's movement that leave balances, productions and flags as
// they were, with and without a caller's transaction.
#include "ConexaoLocalSuite.h"
#include "Controller.ProdutoEntrega.h"
#include "DTO.OperacaoSaida.h"
#include "DTO.SaldoProduto.h"
#include "LogErros.h"
#include "MensagemDeErro.h"
#include "PastaPrograma.h"
#include "RegistroEstoqueItens.h"
#include "SqlTrace.h"
#include "vtEstoque.Adaptadores.h"
#include "vtEstoque.Producao.h"
#include "vtEstoque.Saida.h"
#include "vtException.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

namespace {

using TM = TTipoMovimentacao;

using testsupport::Mensagem;

// An item kind the exit serves, as its rows are written and read here.
struct TipoItem {
    TM tipo;
    const char* nome;       // as messages name the kind
    const char* tabela;     // the item table
    const char* documento;  // the item's document column, also producao's
    const char* cancelado;  // a cancelled row: its column and value
    const char* canceladoValor;
    const char* principal;  // an add-on row's main item
};

const TipoItem Entregas{TM::tmEntrega, "tmEntrega", "produtoentrega", "codentrega", "cancelado", "true",
                        "sequenciaacrescimo"};
const TipoItem Pedidos{TM::tmPedido, "tmPedido", "produtopedido", "codpedido", "situacao", "'Cancelado'",
                       "sequenciaacrescimo"};
const TipoItem Vendas{TM::tmVenda, "tmVenda", "produtovenda", "codvenda", "statusatualizado", "true",
                      "sequenciaprincipal"};

class EstoqueSaida : public testsupport::ConexaoLocalSuite {
protected:
    // Own products 1 (10), 8 (2), 9 (1.99996); "Produto Baixar" 2 linked to 20
    // (0.5 a unit) and 3 without a link; "Acréscimo" 4 linked to 21 (2 a unit);
    // composed 5 (recipe 22 x1, 23 x0.5), 6 (no recipe), 7 (recipe 22 x1, own 10).
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("set client_min_messages = warning");
        Local("delete from producaoproduto");
        Local("delete from producao");
        Local("delete from produtoentrega");
        Local("delete from produtopedido");
        Local("delete from loteprodutovendanf");
        Local("delete from loteproduto");
        Local("delete from produtovenda");
        Local("delete from cfop");
        Local("delete from entrega");
        Local("delete from produtoorigemfinal");
        Local("delete from produto");
        Local("delete from configuracao");
        Local("insert into configuracao (utilizarbaixaestoquerestaurante, utilizabaixaautomaticacomposicao) "
              "values (true, true)");
        Local("insert into produto (codproduto, descricao, tipo, quantidade) values "
              "(1, 'Own', 'Normal', 10), (8, 'Equal', 'Normal', 2), (9, 'Almost', 'Grade', 1.99996), "
              "(2, 'Lata', 'Produto Baixar', 0), (3, 'Sem vinculo', 'Produto Baixar', 0), "
              "(4, 'Bacon', 'Acréscimo', 0), (5, 'Lanche', 'Composto', 0), (6, 'Sem receita', 'Composto', 0), "
              "(7, 'Pronto', 'Composto', 10), "
              "(20, 'Fardo', 'Normal', 100), (21, 'Bacon kg', 'Normal', 100), (22, 'Pão', 'Normal', 100), "
              "(23, 'Carne', 'Normal', 100), (24, 'Queijo', 'Normal', 0.5)");
        Local("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) values "
              "(20, 2, 0.5), (21, 4, 2), (22, 5, 1), (23, 5, 0.5), (22, 7, 1)");
        Local("insert into entrega (codentrega, status) values (1, 'Aberta')");
    }
    void TearDown() override
    {
        Local("alter table produto drop constraint if exists teste_saldo");
        for (const char* tabela :
             {"produto", "produtoentrega", "produtopedido", "produtovenda", "producao", "producaoproduto", "loteproduto"})
            Local(QString("drop trigger if exists teste_falha on %1").arg(tabela));
        Local("drop function if exists teste_falha()");
        ConexaoLocalSuite::TearDown();
    }
    // An item of document 1 of the kind under test.
    int Item(int produto, const QString& quantidade, const QString& extra = QString(),
             const QString& valores = QString())
    {
        return Valor(QString("insert into %1 (%2, codproduto, quantidade%3) values (1, %4, %5%6) returning sequencia")
                         .arg(K.tabela, K.documento, extra)
                         .arg(produto)
                         .arg(quantidade, valores))
            .toInt();
    }
    // Every row the statement (quando: "insert", "update") writes to the table
    // fails, until SemFalha.
    void Falha(const QString& tabela, const char* quando)
    {
        Local("create or replace function teste_falha() returns trigger language plpgsql as $$ "
              "begin raise exception 'falha injetada'; end $$");
        Local(QString("create trigger teste_falha before %1 on %2 for each row execute function teste_falha()")
                  .arg(quando, tabela));
    }
    void SemFalha(const QString& tabela) { Local(QString("drop trigger if exists teste_falha on %1").arg(tabela)); }
    QString Saldos()
    {
        return Valor("select string_agg(format('%s=%s', codproduto, round(quantidade::numeric, 4)), ' ' "
                     "order by codproduto) from produto")
            .toString();
    }
    // Baixou, production (P or -), quantity lowered on the origin, origin,
    // returned (a sale item keeps a 0 quantity and a false flag as NULL).
    QString Flags(int seq)
    {
        return Valor(QString("select format('%s %s %s %s %s', baixouestoque, "
                             "case when codproducao is null then '-' else 'P' end, "
                             "round(coalesce(quantidadeproduto, 0), 4), coalesce(codbaixar::text, '-'), "
                             "coalesce(voltouestoque, false)) "
                             "from %1 where sequencia = %2")
                         .arg(K.tabela)
                         .arg(seq))
            .toString();
    }
    // Balances, every production row and every item's flags, as one text.
    QString Estado()
    {
        return Valor("select concat_ws(' / ', "
                     "(select string_agg(format('%s=%s', codproduto, quantidade), ' ' order by codproduto) "
                     "from produto), "
                     "(select string_agg(to_jsonb(t)::text, ';' order by codproducao) from producao t), "
                     "(select string_agg(to_jsonb(t)::text, ';' order by sequencia) from producaoproduto t), "
                     "(select string_agg(format('%s %s %s %s %s %s', sequencia, baixouestoque, codproducao, "
                     "quantidadeproduto, codbaixar, voltouestoque), ';' order by sequencia) from produtoentrega), "
                     "(select string_agg(format('%s %s %s %s %s %s', sequencia, baixouestoque, codproducao, "
                     "quantidadeproduto, codbaixar, voltouestoque), ';' order by sequencia) from produtopedido), "
                     "(select string_agg(format('%s %s %s %s %s %s %s %s %s', sequencia, baixouestoque, codproducao, "
                     "quantidadeproduto, codbaixar, voltouestoque, quantidadebaixar, codbaixarnoestoque, tipoproduto), "
                     "';' order by sequencia) from produtovenda), "
                     "(select string_agg(to_jsonb(t)::text, ';' order by codloteprodutovendanf) "
                     "from loteprodutovendanf t), "
                     "(select string_agg(format('%s=%s', codloteproduto, quantidadelote), ' ' order by codloteproduto) "
                     "from loteproduto))")
            .toString();
    }
    // A balance with the product's code replaced, in the text of Saldos().
    static QString Com(QString saldos, const QStringList& trocas)
    {
        for (const QString& t : trocas) {
            const QString cod = t.section('=', 0, 0);
            saldos.replace(QRegularExpression("(^| )" + cod + "=[^ ]+"), "\\1" + t);
        }
        return saldos;
    }
    int Producoes(const QString& condicao = "true")
    {
        return Valor("select count(*) from producao where " + condicao).toInt();
    }

    std::shared_ptr<TvtEstoqueProducao> Producao = std::make_shared<TvtEstoqueProducao>();
    TvtEstoqueSaida Saida{Producao};
    TipoItem K = Entregas;
};

// The cases every item kind the exit serves goes through alike.
class EstoqueSaidaPorTipo : public EstoqueSaida, public ::testing::WithParamInterface<TipoItem> {
protected:
    void SetUp() override
    {
        EstoqueSaida::SetUp();
        K = GetParam();
    }
};

TEST_P(EstoqueSaidaPorTipo, EveryWayOfLoweringIsReturnedExactlyAndLoweredAgain)
{
    const struct Caso {
        const char* nome;
        int produto;
        const char* quantidade;
        bool composicao;        // utilizabaixaautomaticacomposicao
        QStringList baixado;    // balances after lowering
        const char* flags;      // the item's flags after lowering
        bool producao;
    } casos[] = {
        {"own product", 1, "3", true, {"1=7.0000"}, "t - 0.0000 - f", false},
        {"balance equal to the quantity", 8, "2", true, {"8=0.0000"}, "t - 0.0000 - f", false},
        {"1.99996 covers 2", 9, "2", true, {"9=0.0000"}, "t - 0.0000 - f", false},
        {"origin with a link", 2, "3", true, {"20=98.5000"}, "t - 1.5000 20 f", false},
        {"origin without a link", 3, "3", true, {"3=-3.0000"}, "t - 0.0000 - f", false},
        {"add-on through its link", 4, "1.5", true, {"21=97.0000"}, "t - 3.0000 21 f", false},
        {"composed, setting off", 5, "2", false, {"5=-2.0000"}, "t - 0.0000 - f", false},
        {"composed with a recipe", 5, "2", true, {"22=98.0000", "23=99.0000"}, "t P 0.0000 - f", true},
        {"composed without a recipe", 6, "2", true, {"6=-2.0000"}, "t - 0.0000 - f", false},
        {"composed with enough own balance", 7, "2", true, {"7=8.0000"}, "t - 0.0000 - f", false},
    };
    // First lowered by its key, or as its writer does right after storing it:
    // with the row and the product's kind in hand, an own or grid product's
    // lowering reads neither the row nor the product.
    for (const bool lido : {false, true})
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nome) + (lido ? ", as read by its writer" : ", by its key"));
        Local("delete from producaoproduto");
        Local("delete from producao");
        Local(QString("delete from %1").arg(K.tabela));
        Local(QString("update configuracao set utilizabaixaautomaticacomposicao = %1").arg(c.composicao ? "true" : "false"));
        const int seq = Item(c.produto, c.quantidade);
        const QString antes = Saldos();

        if (lido) {
            auto itens = AdaptadorSaida(K.tipo)->GetItensOperacao(1);
            ASSERT_EQ(itens->Count(), 1);
            const TTipoProduto tipo =
                TipoProdutoDe(Valor(QString("select tipo from produto where codproduto = %1").arg(c.produto)).toString());
            vt::SqlTrace::Recorder rec(false);
            Saida.BaixaItemLido(K.tipo, (*itens)[0], tipo);
            const bool porSi = tipo == TTipoProduto::pNormal || tipo == TTipoProduto::pGrade;
            EXPECT_EQ(rec.Statements().filter(QRegularExpression("^select .*from produto(entrega|pedido)? ",
                                                                 QRegularExpression::CaseInsensitiveOption))
                          .isEmpty(),
                      porSi)
                << rec.Statements().join('\n').toStdString();
        } else {
            Saida.BaixaItem(K.tipo, seq);
        }
        const QString baixado = Com(antes, c.baixado);
        EXPECT_EQ(Saldos(), baixado);
        EXPECT_EQ(Flags(seq), c.flags);
        EXPECT_EQ(Producoes(QString("status = 'Produzido' and %1 = 1").arg(K.documento)), c.producao ? 1 : 0);

        Saida.BaixaItem(K.tipo, seq);  // lowered already: nothing moves
        EXPECT_EQ(Saldos(), baixado);

        Saida.VoltaItem(K.tipo, seq, false);
        EXPECT_EQ(Saldos(), antes);
        EXPECT_EQ(Flags(seq), QString(c.flags).replace(QRegularExpression("f$"), "t"));
        EXPECT_EQ(Producoes("status = 'Desfeito'"), c.producao ? 1 : 0);

        Saida.VoltaItem(K.tipo, seq, false);  // returned already
        Saida.BaixaItem(K.tipo, seq);         // returned rows are not lowered by BaixaItem
        EXPECT_EQ(Saldos(), antes);

        Saida.BaixaOperacaoQueJaVoltouEstoque(K.tipo, 1, false);
        EXPECT_EQ(Saldos(), baixado);
        EXPECT_EQ(Flags(seq), c.flags);

        Saida.VoltaItem(K.tipo, seq, true);
        EXPECT_EQ(Saldos(), antes);
        EXPECT_EQ(Flags(seq), "f - 0.0000 - f");
        Saida.BaixaItem(K.tipo, seq);  // cleared: lowered afresh
        EXPECT_EQ(Saldos(), baixado);
        Saida.VoltaOperacao(K.tipo, 1, true);
        EXPECT_EQ(Saldos(), antes);
    }
}

TEST_P(EstoqueSaidaPorTipo, WithoutRestaurantLoweringNothingIsWritten)
{
    Local("update configuracao set utilizarbaixaestoquerestaurante = false");
    const int proprio = Item(1, "3"), origem = Item(2, "3"), composto = Item(5, "2");
    if (K.tipo == TM::tmVenda) {
        // A sale lowers whatever the restaurant setting says.
        Saida.BaixaItem(K.tipo, proprio);
        EXPECT_EQ(Flags(proprio), "t - 0.0000 - f");
        EXPECT_FALSE(Saida.VerificarQuantidade(K.tipo, 1, 1000));
        return;
    }
    const QString antes = Estado();
    vt::SqlTrace::Recorder rec(false);
    for (int seq : {proprio, origem, composto})
        Saida.BaixaItem(K.tipo, seq);
    Saida.BaixaOperacaoQueJaVoltouEstoque(K.tipo, 1, false);
    EXPECT_EQ(Estado(), antes);
    for (const QString& s : rec.Statements())
        EXPECT_FALSE(s.startsWith("update", Qt::CaseInsensitive) || s.startsWith("insert", Qt::CaseInsensitive))
            << s.toStdString();
    EXPECT_TRUE(Saida.VerificarQuantidade(K.tipo, 1, 1000));
}

// One item's lowering decides on the product as the item's own read found it,
// with no read of its own; a delivery lowered again as a list reads each item's
// product afresh, so a product that appears twice is decided on its new balance.
TEST_F(EstoqueSaida, EachItemDecidesOnItsProductsBalanceAsItStands)
{
    const int a = Item(7, "6"), b = Item(7, "6");
    {
        vt::SqlTrace::Recorder rec(false);
        Saida.BaixaItem(TM::tmEntrega, a);
        for (const QString& s : rec.Statements())
            EXPECT_FALSE(s.contains("FROM produto p", Qt::CaseInsensitive)) << s.toStdString();
    }
    EXPECT_EQ(Flags(a), "t - 0.0000 - f");
    {
        vt::SqlTrace::Recorder rec(false);
        Saida.BaixaItem(TM::tmEntrega, b);  // 4 left of its own: made from the recipe, read once
        EXPECT_EQ(rec.Statements().filter("FROM produtoorigemfinal", Qt::CaseInsensitive).size(), 1);
    }
    EXPECT_EQ(Flags(b), "t P 0.0000 - f");
    EXPECT_EQ(Saldos(), Com(Saldos(), {"7=4.0000", "22=94.0000"}));

    Saida.VoltaOperacao(TM::tmEntrega, 1, false);
    EXPECT_EQ(Saldos(), Com(Saldos(), {"7=10.0000", "22=100.0000"}));
    Saida.BaixaOperacaoQueJaVoltouEstoque(TM::tmEntrega, 1, false);
    EXPECT_EQ(Saldos(), Com(Saldos(), {"7=4.0000", "22=94.0000"}));
    EXPECT_EQ(Producoes("status = 'Produzido'"), 1);
}

TEST_P(EstoqueSaidaPorTipo, ReturningTheDocumentTakesAddOnAndCancelledRows)
{
    const int principal = Item(1, "1");
    const int acrescimo = Item(4, "1", QString(", ") + K.principal, QString(", %1").arg(principal));
    const int cancelado = Item(2, "2", QString(", ") + K.cancelado, QString(", ") + K.canceladoValor);
    const QString antes = Saldos();
    for (int seq : {principal, acrescimo, cancelado})
        Saida.BaixaItem(K.tipo, seq);
    EXPECT_EQ(Saldos(), Com(antes, {"1=9.0000", "20=99.0000", "21=98.0000"}));

    {
        vt::SqlTrace::Recorder rec(false);
        Saida.VoltaOperacao(K.tipo, 0, false);
        Saida.BaixaOperacaoQueJaVoltouEstoque(K.tipo, 0, false);
        EXPECT_TRUE(rec.Statements().isEmpty()) << rec.Statements().join('\n').toStdString();
    }
    Saida.VoltaOperacao(K.tipo, 1, false);
    EXPECT_EQ(Saldos(), antes);
    for (int seq : {principal, acrescimo, cancelado})
        EXPECT_TRUE(Flags(seq).startsWith("t ") && Flags(seq).endsWith(" t")) << Flags(seq).toStdString();
    Saida.VoltaOperacao(K.tipo, 1, false);  // a second return moves nothing
    EXPECT_EQ(Saldos(), antes);
}

TEST_P(EstoqueSaidaPorTipo, RefusalsMoveAndWriteNothing)
{
    const int nan = Item(1, "'NaN'");
    const int orfao = Item(1, "1");
    Local(QString("update %1 set codproduto = 999 where sequencia = %2").arg(K.tabela).arg(orfao));
    const QString antes = Estado();

    EXPECT_TRUE(Mensagem([&] { Saida.BaixaItem(K.tipo, nan); }).startsWith("Quantidade inválida"));
    EXPECT_EQ(Mensagem([&] { Saida.BaixaItem(K.tipo, orfao); }),
              QString("Item %1 (%2) não encontrado: sem o item, seu produto ou seu documento, o estoque não "
                      "foi baixado")
                  .arg(orfao)
                  .arg(K.nome));
    EXPECT_EQ(Mensagem([&] { Saida.VoltaItem(K.tipo, orfao, true); }), "");
    for (TM tipo : {TM::tmPedidoVenda, TM::tmCompra, TM::tmOrdemProducao})
        EXPECT_TRUE(Mensagem([&] { Saida.BaixaItem(tipo, nan); }).startsWith("A saída de estoque não atende itens"));
    EXPECT_EQ(Mensagem([&] { Saida.VoltaOperacao(TM::tmPedidoVenda, 1, false); }),
              "A saída de estoque não atende itens do tipo tmPedidoVenda");
    EXPECT_EQ(Estado(), antes);
}

// The exit reaches a kind's items only through the adapter registered for it:
// without one the kind is refused before anything moves; a kind given one is
// lowered and returned through it, and a return asks it to give back batches.
class TAdaptadorContado final : public ivtAdaptadorItemSaida {
public:
    std::unique_ptr<TOperacaoSaida> GetDadosEstoque(int32_t Sequencia) override
    {
        ++Leituras;
        return Entrega->GetDadosEstoque(Sequencia);
    }
    std::unique_ptr<vt::TObjectList<TOperacaoSaida>> GetItensOperacao(int32_t CodOperacao) override
    {
        ++Leituras;
        return Entrega->GetItensOperacao(CodOperacao);
    }
    std::optional<double> SetDadosEstoque(const TOperacaoSaida& Operacao) override
    {
        ++Escritas;
        return Entrega->SetDadosEstoque(Operacao);
    }
    void VoltaLoteItem(const TOperacaoSaida& Operacao) override { Lotes << Operacao.Sequencia; }

    std::shared_ptr<ivtAdaptadorItemSaida> Entrega = TController_ProdutoEntrega::AdaptadorEstoque();
    int Leituras = 0, Escritas = 0;
    QList<int32_t> Lotes;
};

TEST_F(EstoqueSaida, EachKindGoesThroughTheAdapterItRegistered)
{
    // Whatever happens below, the process's table is as the program registers it.
    struct Restaura {
        ~Restaura() { RegistrarAdaptadoresEstoque(); }
    } restaura;
    const int seq = Item(1, "2");
    const QString antes = Estado(), saldos = Saldos();

    RegistrarAdaptadorSaida(TM::tmEntrega, nullptr);
    for (const auto& chamada : std::initializer_list<std::function<void()>>{
             [&] { Saida.BaixaItem(TM::tmEntrega, seq); },
             [&] { Saida.VoltaItem(TM::tmEntrega, seq, true); },
             [&] { Saida.VoltaOperacao(TM::tmEntrega, 1, false); },
             [&] { Saida.BaixaOperacaoQueJaVoltouEstoque(TM::tmEntrega, 1, false); }})
        EXPECT_EQ(Mensagem(chamada), "A saída de estoque não atende itens do tipo tmEntrega");
    EXPECT_EQ(Estado(), antes);

    // The same rows served as another kind, through an adapter put in the place
    // of that kind's own.
    const auto contado = std::make_shared<TAdaptadorContado>();
    RegistrarAdaptadorSaida(TM::tmPedido, contado);
    Saida.BaixaItem(TM::tmPedido, seq);
    EXPECT_EQ(Flags(seq), "t - 0.0000 - f");
    EXPECT_EQ(Saldos(), Com(saldos, {"1=8.0000"}));
    Saida.BaixaItem(TM::tmPedido, seq);  // lowered once
    EXPECT_EQ(contado->Escritas, 1);
    EXPECT_TRUE(contado->Lotes.isEmpty());

    Saida.VoltaOperacao(TM::tmPedido, 1, true);
    EXPECT_EQ(contado->Lotes, QList<int32_t>{seq});
    EXPECT_EQ(Saldos(), saldos);
    Saida.VoltaItem(TM::tmPedido, seq, true);  // not lowered: no batch to give back
    EXPECT_EQ(contado->Lotes, QList<int32_t>{seq});
    EXPECT_EQ(contado->Escritas, 2);
    EXPECT_GE(contado->Leituras, 4);
}

// A quantity lowered with four decimals is kept with all four, so the return
// gives back exactly what went out, through an origin link and through a
// production; a row that cannot keep them refuses the movement.
TEST_P(EstoqueSaidaPorTipo, FourDecimalsMovedAreKeptAndGivenBackExactly)
{
    Local("update produtoorigemfinal set quantidade = 0.005 where codprodutofinal = 2");
    Local("update produtoorigemfinal set quantidade = 0.005 where codprodutofinal = 5 and codprodutoorigem = 22");
    auto exatos = [this] {
        return Valor("select string_agg(format('%s=%s', codproduto, quantidade), ' ' order by codproduto) "
                     "from produto")
            .toString();
    };
    const QString inicial = Saldos(), inicialExato = exatos();
    const int origem = Item(2, "2.51");
    const int composto = Item(5, "2.51");
    Saida.BaixaItem(K.tipo, origem);
    Saida.BaixaItem(K.tipo, composto);
    // 0.005 x 2.51 = 0.01255, a half on an odd digit: 0.0126.
    EXPECT_EQ(Flags(origem), "t - 0.0126 20 f");
    EXPECT_EQ(Saldos(), Com(inicial, {"20=99.9874", "22=99.9874", "23=98.7450"}));
    Saida.VoltaOperacao(K.tipo, 1, false);
    EXPECT_EQ(exatos(), inicialExato);

    // As a shop's older schema might have it: three decimals. A new session, as
    // the program would have on such a database (statements prepared against the
    // other column type cannot serve it).
    const QString original =
        Valor(QString("select format_type(atttypid, atttypmod) from pg_attribute where attrelid = '%1'::regclass "
                      "and attname = 'quantidadeproduto'")
                  .arg(K.tabela))
            .toString();
    auto tipo = [this](const QString& numeric) {
        Local(QString("alter table %1 alter column quantidadeproduto type %2").arg(K.tabela, numeric));
        Conn.Disconnect();
        Conn.Connect();
    };
    Local(QString("delete from %1").arg(K.tabela));
    tipo("numeric(15,3)");
    struct Volta {
        std::function<void()> f;
        ~Volta() { f(); }
    } volta{[&] { tipo(original); }};
    const int cortado = Item(2, "2.51");
    const QString antes = Estado();
    EXPECT_EQ(Mensagem([&] { Saida.BaixaItem(K.tipo, cortado); }),
              QString("O item %1 (%2) não guarda a quantidade movida no estoque: movida 0.0126, gravada "
                      "0.0130. A movimentação foi desfeita; a coluna precisa de ao menos 4 casas decimais")
                  .arg(cortado)
                  .arg(K.nome));
    EXPECT_EQ(Estado(), antes);
}

// A failure planted at each write of a lowering: the balance, the production's
// header, its lines, an ingredient, the item's flags.
TEST_P(EstoqueSaidaPorTipo, AFailureInsideAMovementLeavesEverythingAsBefore)
{
    // A lowering that drives a balance below zero part-way is refused.
    Local("update produtoorigemfinal set codprodutoorigem = 24 where codprodutofinal = 5 and codprodutoorigem = 23");
    Local("alter table produto add constraint teste_saldo check (quantidade >= 0) not valid");
    const QString item = K.tabela;
    const struct {
        const char* nome;
        int produto;
        const char* quantidade;
        QString tabela;  // empty: the balance check refuses it
        const char* quando;
    } casos[] = {
        {"own product, its balance", 1, "11", {}, nullptr},
        {"own product, its flags", 1, "1", item, "update"},
        {"origin product, its balance", 2, "300", {}, nullptr},
        {"origin product, its flags", 2, "3", item, "update"},
        {"production, its header", 5, "0.5", "producao", "insert"},
        {"production, its lines", 5, "0.5", "producaoproduto", "insert"},
        {"production, second ingredient", 5, "2", {}, nullptr},
        {"production, its flags", 5, "0.5", item, "update"},
    };
    for (const auto& c : casos) {
        for (bool dentro : {false, true}) {
            SCOPED_TRACE(QString("%1, %2").arg(c.nome, dentro ? "inside a transaction" : "alone").toStdString());
            Local(QString("delete from %1").arg(K.tabela));
            const int seq = Item(c.produto, c.quantidade);
            if (!c.tabela.isEmpty())
                Falha(c.tabela, c.quando);
            const QString antes = Estado();
            if (dentro)
                Conn.StartTransaction();
            // Refused where it was planted, by the trigger or by the balance check.
            EXPECT_TRUE(Mensagem([&] { Saida.BaixaItem(K.tipo, seq); })
                            .contains(c.tabela.isEmpty() ? "teste_saldo" : "falha injetada"));
            if (dentro) {
                // The caller's transaction is still usable after the failed item.
                EXPECT_EQ(Valor(QString("select count(*) from %1").arg(K.tabela)).toInt(), 1);
                Conn.Commit();
            }
            EXPECT_EQ(Estado(), antes);
            if (!c.tabela.isEmpty())
                SemFalha(c.tabela);
        }
    }
    // Nothing else stood in the way: each lowers once the failure is gone.
    Local("alter table produto drop constraint teste_saldo");
    for (const auto& c : casos) {
        Local(QString("delete from %1").arg(K.tabela));
        const int seq = Item(c.produto, c.quantidade);
        Saida.BaixaItem(K.tipo, seq);
        EXPECT_TRUE(Flags(seq).startsWith("t ")) << c.nome;
    }
}

// A failure planted at each write of a return: the balance, the production's
// status, the item's flags; with and without clearing.
TEST_P(EstoqueSaidaPorTipo, AFailedReturnLeavesTheItemLowered)
{
    const int origem = Item(2, "4");
    const int composto = Item(5, "0.5");
    Saida.BaixaItem(K.tipo, origem);
    Saida.BaixaItem(K.tipo, composto);
    ASSERT_TRUE(Flags(composto).startsWith("t P ")) << Flags(composto).toStdString();
    const QString antes = Estado();
    const QString item = K.tabela;
    const struct {
        const char* nome;
        int seq;
        QString tabela;  // empty: the balance check refuses it
        const char* quando;
    } casos[] = {
        {"origin product, its balance", origem, {}, nullptr},
        {"origin product, its flags", origem, item, "update"},
        {"production, an ingredient", composto, {}, nullptr},
        {"production, its status", composto, "producao", "update"},
        {"production, its flags", composto, item, "update"},
    };
    for (const auto& c : casos) {
        for (bool limpa : {false, true}) {
            SCOPED_TRACE(QString("%1, %2").arg(c.nome, limpa ? "clearing" : "keeping").toStdString());
            if (c.tabela.isEmpty())
                Local("alter table produto add constraint teste_saldo check (quantidade <= 99.9) not valid");
            else
                Falha(c.tabela, c.quando);
            EXPECT_TRUE(Mensagem([&] { Saida.VoltaItem(K.tipo, c.seq, limpa); })
                            .contains(c.tabela.isEmpty() ? "teste_saldo" : "falha injetada"));
            EXPECT_EQ(Estado(), antes);
            if (c.tabela.isEmpty())
                Local("alter table produto drop constraint teste_saldo");
            else
                SemFalha(c.tabela);
        }
    }
}

TEST_F(EstoqueSaida, VerificarQuantidadeByKind)
{
    Local("update produto set permitivendernegativo = (codproduto in (3, 6))");
    const struct {
        int produto;
        double quantidade;
        bool esperado;
    } casos[] = {
        {1, 10, true},  {1, 10.0001, false}, {9, 2, true},     {2, 200, true},   {2, 200.0002, false},
        {3, 5, true},   {4, 50, true},       {4, 51, false},   {5, 200, false},  {5, 100, true},
        {6, 5, true},   {7, 10, true},       {7, 100, true},   {7, 101, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Saida.VerificarQuantidade(TM::tmEntrega, c.produto, c.quantidade), c.esperado)
            << c.produto << " x " << c.quantidade;
    Local("update configuracao set estoquenegativo = true");
    EXPECT_TRUE(Saida.VerificarQuantidade(TM::tmVenda, 1, 1000));
}

// A sale item's fiscal operation may keep stock still; a returned sale item
// gives back the batch allocations in force, once: a second return, or a
// return after lowering again, finds them cancelled. An allocation whose batch
// cannot take its quantity back stays in force, logged, and the item's return
// goes through, alone or inside a caller's transaction.
TEST_F(EstoqueSaida, ASaleItemGivesItsBatchesBackOnce)
{
    K = Vendas;
    QTemporaryDir pasta;
    plat::SetPastaPrograma(pasta.path());
    struct Volta {
        ~Volta() { plat::SetPastaPrograma(QString()); }
    } volta;
    Local("insert into cfop (codcfop, codigo, naoalteraestoque) values (50, 5929, true), (51, 5102, false)");
    const int parado = Item(1, "2", ", codcfop", ", 50");
    const int item = Item(1, "2", ", codcfop", ", 51");
    Local("insert into loteproduto (codloteproduto, codproduto, numerolote, quantidadelote) values "
          "(1, 1, 'L1', 5), (2, 1, 'L2', 0)");
    Local(QString("insert into loteprodutovendanf (codloteprodutovendanf, sequenciaprodutovenda, codproduto, "
                  "codloteproduto, qlote, cancelado) values (10, %1, 1, 1, 1.5, false), (11, %1, 1, 2, 0.5, null), "
                  "(12, %1, 1, 1, 7, true), (13, %2, 1, 1, 2, false)")
              .arg(item)
              .arg(parado));
    auto lotes = [this] {
        return Valor("select concat((select string_agg(format('%s=%s', codloteproduto, quantidadelote), ' ' "
                     "order by codloteproduto) from loteproduto), ' / ', (select string_agg(format('%s:%s:%s', "
                     "codloteprodutovendanf, coalesce(cancelado::text, '-'), voltouestoque), ' ' order by "
                     "codloteprodutovendanf) from loteprodutovendanf))")
            .toString();
    };
    const QString inicio = lotes();
    EXPECT_EQ(inicio, "1=5.0000 2=0.0000 / 10:false:f 11:-:f 12:true:f 13:false:f");

    const QString antes = Estado();
    Saida.BaixaItem(TM::tmVenda, parado);  // its operation keeps stock still
    Saida.VoltaItem(TM::tmVenda, parado, true);
    EXPECT_EQ(Estado(), antes);

    const QString saldos = Saldos();
    Saida.BaixaItem(TM::tmVenda, item);
    EXPECT_EQ(Flags(item), "t - 0.0000 - f");
    EXPECT_EQ(Saldos(), Com(saldos, {"1=8.0000"}));
    EXPECT_EQ(lotes(), inicio);  // lowering takes nothing from batches here

    Saida.VoltaItem(TM::tmVenda, item, false);
    const QString devolvidos = "1=6.5000 2=0.5000 / 10:true:t 11:true:t 12:true:f 13:false:f";
    EXPECT_EQ(lotes(), devolvidos);
    EXPECT_EQ(Saldos(), saldos);
    Saida.VoltaItem(TM::tmVenda, item, false);  // returned already
    EXPECT_EQ(lotes(), devolvidos);
    Saida.BaixaOperacaoQueJaVoltouEstoque(TM::tmVenda, 1, false);
    EXPECT_EQ(Saldos(), Com(saldos, {"1=8.0000"}));
    Saida.VoltaOperacao(TM::tmVenda, 1, true);  // lowered again and returned: the batches once
    EXPECT_EQ(lotes(), devolvidos);
    EXPECT_EQ(Saldos(), saldos);

    // A batch that refuses its quantity back.
    Local("update loteprodutovendanf set cancelado = false, voltouestoque = false where codloteprodutovendanf = 10");
    Falha("loteproduto", "update");
    for (bool dentro : {false, true}) {
        SCOPED_TRACE(dentro ? "inside a transaction" : "alone");
        Saida.BaixaItem(TM::tmVenda, item);
        if (dentro)
            Conn.StartTransaction();
        Saida.VoltaItem(TM::tmVenda, item, true);
        if (dentro)
            Conn.Commit();
        EXPECT_EQ(Saldos(), saldos);
        EXPECT_EQ(Flags(item), "f - 0.0000 - f");
        EXPECT_EQ(lotes(), "1=6.5000 2=0.5000 / 10:false:f 11:true:t 12:true:f 13:false:f");
    }
    QFile log(plat::ArquivoLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(texto.contains("falha injetada")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Alocação 10")) << texto.toStdString();
    SemFalha("loteproduto");
}

INSTANTIATE_TEST_SUITE_P(Itens, EstoqueSaidaPorTipo, ::testing::Values(Entregas, Pedidos, Vendas),
                         [](const auto& info) { return std::string(info.param.tabela); });

} // namespace
