// The sale items' stock adapter on the suite's local database: the record of
// one item and of a sale with the two quantities crossed both ways, the
// write-back of the eight stock columns with their NULL rules and nothing
// else, and the rows that are not there.
#include "ConexaoLocalSuite.h"
#include "Controller.ProdutoVenda.h"
#include "SqlTrace.h"

#include <algorithm>
#include <functional>

namespace {

using PV = TController_ProdutoVenda;

class AdaptadorProdutoVenda : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Esvazia({"loteprodutovendanf", "loteproduto", "produtovenda", "produto"});
        Local("insert into produto (codproduto, descricao, tipo, quantidade) values (1, 'Refri', 'Normal', 10), "
              "(2, 'Lata', 'Produto Baixar', 0)");
    }
    int Item(int venda, int produto, const QString& extra = QString(), const QString& valores = QString())
    {
        return Valor(QString("insert into produtovenda (codvenda, codproduto, quantidade, infadprod%1) "
                             "values (%2, %3, 2.5, 'x'%4) returning sequencia")
                         .arg(extra)
                         .arg(venda)
                         .arg(produto)
                         .arg(valores))
            .toInt();
    }
    // The eight stock columns, NULL as "-".
    QString Estoque(int seq)
    {
        return Valor(QString("select concat_ws(' ', coalesce(baixouestoque::text, '-'), "
                             "coalesce(codproducao::text, '-'), coalesce(quantidadebaixar::text, '-'), "
                             "coalesce(codbaixar::text, '-'), coalesce(voltouestoque::text, '-'), "
                             "coalesce(quantidadeproduto::text, '-'), coalesce(codbaixarnoestoque::text, '-'), "
                             "coalesce(tipoproduto, '-')) from produtovenda where sequencia = %1")
                         .arg(seq))
            .toString();
    }
    QString Resto(int seq)
    {
        return Valor(QString("select (to_jsonb(t) - array['baixouestoque', 'codproducao', 'quantidadebaixar', "
                             "'codbaixar', 'voltouestoque', 'quantidadeproduto', 'codbaixarnoestoque', "
                             "'tipoproduto'])::text from produtovenda t where sequencia = %1")
                         .arg(seq))
            .toString();
    }
};

TEST_F(AdaptadorProdutoVenda, ReadsAndWritesTheStockFlagsWithTheQuantitiesCrossed)
{
    const int a = Item(7, 2,
                       ", codcfop, baixouestoque, codproducao, quantidadebaixar, codbaixar, voltouestoque, "
                       "quantidadeproduto, codbaixarnoestoque, tipoproduto",
                       ", 9, true, 12, 0.5, 20, null, 3, 20, 'Produto Baixar'");
    const int cancelado = Item(7, 1, ", statusatualizado", ", true");
    Item(8, 1);

    auto op = PV::GetDadosEstoque(a);
    EXPECT_EQ(op->Sequencia, a);
    EXPECT_EQ(op->CodOperacao, 7);
    EXPECT_EQ(op->CodProduto, 2);
    EXPECT_EQ(op->CodCfop, 9);
    EXPECT_EQ(op->Quantidade, 2.5);
    EXPECT_TRUE(op->BaixouEstoque);
    EXPECT_EQ(op->CodProducao, 12);
    EXPECT_EQ(op->QuantidadeBaixar, 3);    // column quantidadeproduto
    EXPECT_EQ(op->QuantidadeProduto, 0.5);  // column quantidadebaixar
    EXPECT_EQ(op->CodBaixar, 20);
    EXPECT_EQ(op->CodBaixarNoEstoque, 20);
    EXPECT_EQ(op->TipoProduto, "Produto Baixar");
    EXPECT_FALSE(op->VoltouEstoque);  // NULL
    EXPECT_EQ(op->Status, "");

    // Written back as read: the columns it came from. Then as never lowered:
    // false, and NULL in the seven others. Nothing else of the row changes.
    const QString resto = Resto(a);
    EXPECT_EQ(PV::SetDadosEstoque(*op), 3);
    EXPECT_EQ(Estoque(a), "true 12 0.5000 20 - 3.0000 20 Produto Baixar");
    op->VoltouEstoque = true;
    op->QuantidadeBaixar = 1.23456;
    EXPECT_EQ(PV::SetDadosEstoque(*op), 1.2346);  // four decimals kept
    EXPECT_EQ(Estoque(a), "true 12 0.5000 20 true 1.2346 20 Produto Baixar");
    op->LimpaDadosEstoque();
    EXPECT_EQ(PV::SetDadosEstoque(*op), 0);
    EXPECT_EQ(Estoque(a), "false - - - - - - -");
    EXPECT_EQ(Resto(a), resto);

    // The sale's rows, cancelled ones included; none for sale 0 or one without items.
    auto itens = PV::GetDadosEstoqueByCodVenda(7);
    QList<int> chaves;
    for (const TOperacaoSaida& o : *itens)
        chaves << o.Sequencia;
    std::sort(chaves.begin(), chaves.end());
    EXPECT_EQ(chaves, (QList<int>{a, cancelado}));
    EXPECT_EQ(PV::GetDadosEstoqueByCodVenda(0)->Count(), 0);
    EXPECT_EQ(PV::GetDadosEstoqueByCodVenda(99)->Count(), 0);

    // No such item: an all-zero record, and a write-back that changes nothing.
    const auto nenhum = PV::GetDadosEstoque(a + 100);
    EXPECT_EQ(nenhum->Sequencia, 0);
    EXPECT_EQ(nenhum->CodProduto, 0);
    EXPECT_FALSE(nenhum->BaixouEstoque);
    op->Sequencia = a + 100;
    EXPECT_FALSE(PV::SetDadosEstoque(*op).has_value());
    // Nor is one whose product row is gone.
    Local(QString("update produtovenda set codproduto = 999 where sequencia = %1").arg(cancelado));
    EXPECT_EQ(PV::GetDadosEstoque(cancelado)->Sequencia, 0);

    // One statement each, of the stock columns only; one row read at most.
    op->Sequencia = a;
    for (const auto& chamada : std::initializer_list<std::function<void()>>{
             [&] { PV::GetDadosEstoque(a); }, [&] { PV::GetDadosEstoqueByCodVenda(7); },
             [&] { PV::SetDadosEstoque(*op); }}) {
        vt::SqlTrace::Recorder rec(false);
        chamada();
        ASSERT_EQ(rec.Statements().size(), 1);
        EXPECT_FALSE(rec.Statements()[0].contains("infadprod")) << rec.Statements()[0].toStdString();
    }
    vt::SqlTrace::Recorder rec(false);
    PV::GetDadosEstoque(a);
    EXPECT_TRUE(rec.Statements()[0].contains(" limit 1", Qt::CaseInsensitive)) << rec.Statements()[0].toStdString();
}

} // namespace
