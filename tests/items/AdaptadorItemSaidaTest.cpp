// The stock adapters of the delivery and the table-order items on the suite's
// local database, one body for both kinds: the reads of one item and of a
// document, the write-back of the five stock columns with the quantity the row
// keeps, the rows that are not there, and what a lowering through an origin
// product leaves on the row.
#include "AdaptadorItemSaida.h"
#include "ConexaoLocalSuite.h"
#include "Controller.ProdutoEntrega.h"
#include "Controller.ProdutoPedido.h"
#include "SqlTrace.h"
#include "vtEstoque.h"

#include <algorithm>
#include <functional>

namespace {

// A kind's three stock operations and how its rows are written here.
struct TipoItem {
    TTipoMovimentacao tipo;
    const char* tabela;
    const char* documento;
    const char* cancelado;  // a cancelled row: its column and value
    const char* canceladoValor;
    TAdaptadorItemSaida::TLeItem GetDadosEstoque;
    TAdaptadorItemSaida::TLeItens GetItensOperacao;
    TAdaptadorItemSaida::TGrava SetDadosEstoque;
};

const TipoItem Entregas{TTipoMovimentacao::tmEntrega,
                        "produtoentrega",
                        "codentrega",
                        "cancelado",
                        "true",
                        &TController_ProdutoEntrega::GetDadosEstoque,
                        &TController_ProdutoEntrega::GetDadosEstoqueByCodEntrega,
                        &TController_ProdutoEntrega::SetDadosEstoque};
const TipoItem Pedidos{TTipoMovimentacao::tmPedido,
                       "produtopedido",
                       "codpedido",
                       "situacao",
                       "'Cancelado'",
                       &TController_ProdutoPedido::GetDadosEstoque,
                       &TController_ProdutoPedido::GetDadosEstoqueByCodPedido,
                       &TController_ProdutoPedido::SetDadosEstoque};

class AdaptadorItemSaida : public testsupport::ConexaoLocalSuite, public ::testing::WithParamInterface<TipoItem> {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Esvazia({"produtoentrega", "produtopedido", "entrega", "produtoorigemfinal", "produto", "configuracao"});
        Local("insert into configuracao (utilizarbaixaestoquerestaurante, utilizabaixaautomaticacomposicao) "
              "values (true, true)");
        Local("insert into produto (codproduto, descricao, tipo, quantidade) values "
              "(1, 'X-Burguer', 'Normal', 10), (2, 'Refri', 'Produto Baixar', 0), (20, 'Fardo', 'Normal', 100)");
        Local("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) values (20, 2, 0.5)");
        Local("insert into entrega (codentrega, status) values (7, 'Aberta'), (8, 'Aberta')");
    }
    // An item row of the document; returns its key.
    int Item(int documento, int produto, const QString& extra = QString(), const QString& valores = QString())
    {
        return Valor(QString("insert into %1 (%2, codproduto, quantidade, observacoes%3) values (%4, %5, 2, 'x'%6) "
                             "returning sequencia")
                         .arg(K.tabela, K.documento, extra)
                         .arg(documento)
                         .arg(produto)
                         .arg(valores))
            .toInt();
    }
    QString Flags(int seq)
    {
        return Valor(QString("select format('%s %s %s %s %s', baixouestoque, coalesce(codproducao::text, '-'), "
                             "quantidadeproduto, coalesce(codbaixar::text, '-'), voltouestoque) "
                             "from %1 where sequencia = %2")
                         .arg(K.tabela)
                         .arg(seq))
            .toString();
    }
    // The row but for its five stock columns.
    QString Resto(int seq)
    {
        return Valor(QString("select (to_jsonb(t) - array['baixouestoque', 'codproducao', 'quantidadeproduto', "
                             "'codbaixar', 'voltouestoque'])::text from %1 t where sequencia = %2")
                         .arg(K.tabela)
                         .arg(seq))
            .toString();
    }

    const TipoItem K = GetParam();
};

TEST_P(AdaptadorItemSaida, ReadsAndWritesOnlyTheStockFlags)
{
    const int a = Item(7, 1, ", codproducao, quantidadeproduto, codbaixar, baixouestoque", ", 12, 2.5, 2, true");
    const int acrescimo = Item(7, 2, ", sequenciaacrescimo", QString(", %1").arg(a));
    const int cancelado = Item(7, 1, QString(", %1, voltouestoque").arg(K.cancelado),
                               QString(", %1, null").arg(K.canceladoValor));
    Item(8, 1);

    auto op = K.GetDadosEstoque(a);
    EXPECT_EQ(op->Sequencia, a);
    EXPECT_EQ(op->CodOperacao, 7);
    EXPECT_EQ(op->CodProduto, 1);
    EXPECT_EQ(op->CodCfop, 0);
    EXPECT_EQ(op->Quantidade, 2);
    EXPECT_TRUE(op->BaixouEstoque);
    EXPECT_EQ(op->CodProducao, 12);
    EXPECT_EQ(op->QuantidadeBaixar, 2.5);
    EXPECT_EQ(op->QuantidadeProduto, 0);
    EXPECT_EQ(op->CodBaixarNoEstoque, 0);
    EXPECT_EQ(op->TipoProduto, "");
    EXPECT_EQ(op->CodBaixar, 2);
    EXPECT_FALSE(op->VoltouEstoque);
    EXPECT_FALSE(K.GetDadosEstoque(cancelado)->VoltouEstoque);  // NULL reads as false

    // Written back as read, then with every number 0: 0 keys become NULL. Only
    // the five stock columns change, and the quantity comes back as kept.
    const QString resto = Resto(a);
    EXPECT_EQ(K.SetDadosEstoque(*op), 2.5);
    EXPECT_EQ(Flags(a), "t 12 2.5000 2 f");
    op->CodProducao = 0;
    op->CodBaixar = 0;
    op->QuantidadeBaixar = 0;
    op->VoltouEstoque = true;
    EXPECT_EQ(K.SetDadosEstoque(*op), 0);
    EXPECT_EQ(Flags(a), "t - 0.0000 - t");
    op->QuantidadeBaixar = 1.23456;  // four decimals kept
    EXPECT_EQ(K.SetDadosEstoque(*op), 1.2346);
    EXPECT_EQ(Resto(a), resto);

    // The document's rows, add-on and cancelled ones included.
    auto itens = K.GetItensOperacao(7);
    QList<int> chaves;
    for (const TOperacaoSaida& o : *itens)
        chaves << o.Sequencia;
    std::sort(chaves.begin(), chaves.end());
    EXPECT_EQ(chaves, (QList<int>{a, acrescimo, cancelado}));

    // One statement each, of the stock columns only; one row read at most.
    for (const auto& chamada : std::initializer_list<std::function<void()>>{
             [&] { K.GetDadosEstoque(a); }, [&] { K.GetItensOperacao(7); }, [&] { K.SetDadosEstoque(*op); }}) {
        vt::SqlTrace::Recorder rec(false);
        chamada();
        ASSERT_EQ(rec.Statements().size(), 1);
        EXPECT_FALSE(rec.Statements()[0].contains("observacoes")) << rec.Statements()[0].toStdString();
    }
    vt::SqlTrace::Recorder rec(false);
    K.GetDadosEstoque(a);
    EXPECT_TRUE(rec.Statements()[0].contains(" limit 1", Qt::CaseInsensitive)) << rec.Statements()[0].toStdString();
}

TEST_P(AdaptadorItemSaida, MissingRowsReadAsZeroAndWriteNothing)
{
    const int orfao = Item(7, 1);
    Local("delete from produto where codproduto = 1");  // the inner join hides the item now

    for (int chave : {0, 999, orfao}) {
        auto op = K.GetDadosEstoque(chave);
        EXPECT_EQ(op->Sequencia, 0) << chave;
        EXPECT_EQ(op->CodOperacao, 0) << chave;
        EXPECT_EQ(op->CodProduto, 0) << chave;
        EXPECT_EQ(op->Quantidade, 0) << chave;
        EXPECT_FALSE(op->BaixouEstoque) << chave;
        EXPECT_FALSE(op->VoltouEstoque) << chave;
    }
    // Document 0 is sent as NULL and matches nothing; 8 has no items.
    for (int documento : {0, 7, 8})
        EXPECT_EQ(K.GetItensOperacao(documento)->Count(), 0) << documento;

    TOperacaoSaida op;
    op.Sequencia = 999;
    op.BaixouEstoque = true;
    EXPECT_EQ(K.SetDadosEstoque(op), std::nullopt);
    EXPECT_EQ(Valor(QString("select count(*) from %1 where baixouestoque").arg(K.tabela)).toInt(), 0);
}

// Through the stock exit: the row keeps the origin and what was lowered of it;
// the record's link quantity, origin copy and kind text are not kept, and the
// return still gives back exactly that.
TEST_P(AdaptadorItemSaida, AnOriginLoweringKeepsOnlyTheOriginAndItsQuantity)
{
    const int seq = Item(7, 2);  // 2 x 0.5 of the origin
    const QString resto = Resto(seq);
    const auto saida = NewvtEstoque()->Saida();
    saida->BaixaItem(K.tipo, seq);
    EXPECT_EQ(Flags(seq), "t - 1.0000 20 f");
    EXPECT_EQ(Resto(seq), resto);
    EXPECT_EQ(Valor("select quantidade from produto where codproduto = 20").toDouble(), 99);

    const auto op = K.GetDadosEstoque(seq);
    EXPECT_EQ(op->CodBaixar, 20);
    EXPECT_EQ(op->QuantidadeBaixar, 1);
    EXPECT_EQ(op->CodBaixarNoEstoque, 0);
    EXPECT_EQ(op->QuantidadeProduto, 0);
    EXPECT_EQ(op->TipoProduto, "");

    saida->VoltaOperacao(K.tipo, 7, false);
    EXPECT_EQ(Flags(seq), "t - 1.0000 20 t");
    EXPECT_EQ(Valor("select quantidade from produto where codproduto = 20").toDouble(), 100);
    EXPECT_EQ(Valor("select quantidade from produto where codproduto = 2").toDouble(), 0);
}

INSTANTIATE_TEST_SUITE_P(Itens, AdaptadorItemSaida, ::testing::Values(Entregas, Pedidos),
                         [](const auto& info) { return std::string(info.param.tabela); });

} // namespace
