// The catalogue API's two process-wide values, released once at the end of
// the program run.
#include "uAtualizacaoAPI.h"

#include <gtest/gtest.h>

TEST(AtualizacaoAPI, TheEndOfTheRunFreesTheListAndEmptiesTheText)
{
    FProdutosFechados = std::make_unique<QStringList>(QStringList{"10", "11"});
    FProdutoForcado = QStringLiteral("12");
    FinalizarAtualizacaoAPI();
    EXPECT_EQ(FProdutosFechados, nullptr);
    EXPECT_TRUE(FProdutoForcado.isEmpty());
    FinalizarAtualizacaoAPI();  // nothing left to free
    EXPECT_EQ(FProdutosFechados, nullptr);
}
