// Origin links and recipes, read joined to the origin's product row.
#include "ConexaoLocalSuite.h"
#include "Controller.ProdutoOrigemFinal.h"

namespace {

using POF = TController_ProdutoOrigemFinal;

class ProdutoOrigemFinal : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("delete from produtoorigemfinal");
        Local("delete from produto");
        // 1: "Produto Baixar" of origin 2; 3: "Composto" of 4, 5 and the deleted 99;
        // 6: only a row whose origin is gone.
        Local("insert into produto (codproduto, tipo, quantidade, permitivendernegativo, custodecompra, custoreal) "
              "values (1, 'Produto Baixar', 0, false, 0, 0), (2, 'Normal', 7.5, true, 3.25, 3.5), "
              "(3, 'Composto', 0, false, 0, 0), (4, 'Normal', 10, false, 1, 1), (5, 'Normal', null, null, 0, 0), "
              "(6, 'Produto Baixar', 0, false, 0, 0)");
        Local("insert into produtoorigemfinal (id, codprodutoorigem, codprodutofinal, quantidade, tipo, "
              "registraritem, descontarpreco, precoreceita, percentualpreco) values "
              "(10, 2, 1, 0.5, 'B', true, true, 1.5, 20), "
              "(20, 4, 3, 2, 'C', false, false, 0, 0), (21, 99, 3, 1, 'C', false, false, 0, 0), "
              "(22, 5, 3, 0.25, 'C', false, false, 0, 0), "
              "(30, 99, 6, 1, 'B', false, false, 0, 0)");
    }
};

TEST_F(ProdutoOrigemFinal, TheLinkCarriesItsRowAndTheOriginsBalanceAndFlag)
{
    const auto link = POF::GetProdBaixar(1);
    EXPECT_EQ(link->Id, 10);
    EXPECT_EQ(link->Codprodutoorigem, 2);
    EXPECT_EQ(link->Codprodutofinal, 1);
    EXPECT_DOUBLE_EQ(link->Quantidade, 0.5);  // the row's own quantidade
    EXPECT_DOUBLE_EQ(link->QtdOrigem, 7.5);   // the origin's balance
    EXPECT_TRUE(link->Permitivendernegativo);
    EXPECT_EQ(link->Tipo, "B");
    EXPECT_TRUE(link->Registraritem);
    EXPECT_TRUE(link->Descontarpreco);
    EXPECT_DOUBLE_EQ(link->Precoreceita, 1.5);
    EXPECT_DOUBLE_EQ(link->CustoDeCompra, 3.25);
    EXPECT_DOUBLE_EQ(link->CustoReal, 3.5);
    EXPECT_DOUBLE_EQ(link->PercentualPreco, 20);
    EXPECT_EQ(link->Empresa_id, 0);

    // The balance is read as it is now.
    Local("update produto set quantidade = 1.25 where codproduto = 2");
    EXPECT_DOUBLE_EQ(POF::GetProdBaixar(1)->QtdOrigem, 1.25);
}

TEST_F(ProdutoOrigemFinal, RowsWhoseOriginIsGoneAreNeitherReturnedNorCounted)
{
    const auto receita = POF::GetReceitaComposto(3);
    ASSERT_EQ(receita->Count(), 2);
    QList<int> origens;
    for (const TProdutoOrigemFinal& r : *receita)
        origens << r.Codprodutoorigem;
    std::sort(origens.begin(), origens.end());
    EXPECT_EQ(origens, (QList<int>{4, 5}));
    for (const TProdutoOrigemFinal& r : *receita)
        if (r.Codprodutoorigem == 5) {
            EXPECT_DOUBLE_EQ(r.Quantidade, 0.25);
            EXPECT_EQ(r.QtdOrigem, 0.0);  // NULL balance
            EXPECT_FALSE(r.Permitivendernegativo);
        }
    EXPECT_TRUE(POF::PossuiReceita(3));

    // A product whose only row lost its origin behaves as one without rows.
    EXPECT_EQ(POF::GetProdBaixar(6)->Codprodutoorigem, 0);
    EXPECT_EQ(POF::GetReceitaComposto(6)->Count(), 0);
    EXPECT_FALSE(POF::PossuiReceita(6));
}

TEST_F(ProdutoOrigemFinal, AProductWithoutRowsGetsEmptyAnswers)
{
    const auto link = POF::GetProdBaixar(4);
    EXPECT_EQ(link->Id, 0);
    EXPECT_EQ(link->Codprodutoorigem, 0);
    EXPECT_EQ(link->Quantidade, 0.0);
    EXPECT_EQ(link->QtdOrigem, 0.0);
    EXPECT_FALSE(link->Permitivendernegativo);
    EXPECT_TRUE(link->Tipo.isEmpty());
    EXPECT_EQ(POF::GetReceitaComposto(4)->Count(), 0);
    EXPECT_FALSE(POF::PossuiReceita(4));
    // Asked for a composed product, the link read returns one of its recipe rows.
    const int origem = POF::GetProdBaixar(3)->Codprodutoorigem;
    EXPECT_TRUE(origem == 4 || origem == 5) << origem;
    // And a single link row counts as a recipe.
    EXPECT_TRUE(POF::PossuiReceita(1));
}

} // namespace
