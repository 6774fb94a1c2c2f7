// The stock records: a new one is empty, and clearing its stock data leaves the
// item's own data alone.
#include "DTO.OperacaoEntrada.h"
#include "DTO.OperacaoSaida.h"

#include <gtest/gtest.h>

namespace {

// Fills an outgoing and an incoming stock record by hand, calls LimpaDadosEstoque on each, and
// checks the fields in two groups: those that must return to zero, false or empty, and those that
// must keep their values. It needs no database.
TEST(OperacaoSaida, ClearingStockDataKeepsTheItemsOwnData)
{
    TOperacaoSaida op;
    // Read before the first assignment, so these values can come only from the record's own
    // initialisation.
    EXPECT_EQ(op.CodOperacao, 0);
    EXPECT_FALSE(op.BaixouEstoque);
    EXPECT_TRUE(op.TipoProduto.isEmpty());

    // Each field gets a value other than its empty one, so a field the clearing skipped, or one it
    // wiped by mistake, shows below.
    op.CodOperacao = 7;
    op.Sequencia = 70;
    op.CodProduto = 3;
    op.CodCfop = 5102;
    op.Quantidade = 2.5;
    op.Status = "x";
    op.BaixouEstoque = true;
    op.VoltouEstoque = true;
    op.CodBaixar = 9;
    op.QuantidadeBaixar = 1.25;
    op.CodProducao = 4;
    op.QuantidadeProduto = 0.5;
    op.CodBaixarNoEstoque = 9;
    op.TipoProduto = "Produto Baixar";

    op.LimpaDadosEstoque();
    EXPECT_FALSE(op.BaixouEstoque);
    EXPECT_FALSE(op.VoltouEstoque);
    EXPECT_EQ(op.CodBaixar, 0);
    EXPECT_EQ(op.QuantidadeBaixar, 0.0);
    EXPECT_EQ(op.CodProducao, 0);
    EXPECT_EQ(op.QuantidadeProduto, 0.0);
    EXPECT_EQ(op.CodBaixarNoEstoque, 0);
    EXPECT_TRUE(op.TipoProduto.isEmpty());
    EXPECT_EQ(op.CodOperacao, 7);
    EXPECT_EQ(op.Sequencia, 70);
    EXPECT_EQ(op.CodProduto, 3);
    EXPECT_EQ(op.CodCfop, 5102);
    EXPECT_EQ(op.Quantidade, 2.5);
    EXPECT_EQ(op.Status, "x");
}

TEST(OperacaoEntrada, ClearingStockDataKeepsTheItemsOwnData)
{
    TOperacaoEntrada op;
    op.CodOperacao = 7;
    op.Sequencia = 70;
    op.CodProduto = 3;
    op.CodCfop = 1102;
    op.Quantidade = 2.5;
    // This record has one flag where the outgoing one has BaixouEstoque and VoltouEstoque.
    op.SubiuEstoque = true;
    op.CodBaixar = 9;
    op.QuantidadeBaixar = 1.25;
    op.CodProducao = 4;

    op.LimpaDadosEstoque();
    EXPECT_FALSE(op.SubiuEstoque);
    EXPECT_EQ(op.CodBaixar, 0);
    EXPECT_EQ(op.QuantidadeBaixar, 0.0);
    EXPECT_EQ(op.CodProducao, 0);
    EXPECT_EQ(op.CodOperacao, 7);
    EXPECT_EQ(op.Sequencia, 70);
    EXPECT_EQ(op.CodProduto, 3);
    EXPECT_EQ(op.CodCfop, 1102);
    EXPECT_EQ(op.Quantidade, 2.5);
}

} // namespace
