/*
 * Answers questions about the origin rows that share one codprodutofinal. The three lookups use
 * the same filter and differ in how many rows they ask for: one for the link and the existence
 * test, no limit for the recipe.
 */
#include "Controller.ProdutoOrigemFinal.h"

#include "vtConexaoLocal.h"

using vt::TCVWhere;

std::shared_ptr<vt::ivtDAO<TProdutoOrigemFinal>> TController_ProdutoOrigemFinal::GetDao()
{
    return vt::TvtDAO<TProdutoOrigemFinal>::New(&vt::TConexaoLocal::Atual(), true);
}

std::unique_ptr<TProdutoOrigemFinal> TController_ProdutoOrigemFinal::GetProdBaixar(int32_t CodProdutoFinal)
{
    // With several rows for the product, which one comes back is up to the database; a caller that
    // needs all of them uses GetReceitaComposto.
    return GetDao()->AddWhere(QStringLiteral("codprodutofinal"), CodProdutoFinal, TCVWhere::twIgual).Find(1).First();
}

std::unique_ptr<vt::TObjectList<TProdutoOrigemFinal>>
TController_ProdutoOrigemFinal::GetReceitaComposto(int32_t CodProdutoFinal)
{
    return GetDao()
        ->AddWhere(QStringLiteral("codprodutofinal"), CodProdutoFinal, TCVWhere::twIgual)
        .Find(0)
        .ItensCopia();
}

bool TController_ProdutoOrigemFinal::PossuiReceita(int32_t CodprodutoFinal)
{
    // One row is enough, and a read keeps its prepared statement where a count
    // prepares its own every time.
    auto dao = GetDao();
    dao->Campos({QStringLiteral("codprodutoorigem")})
        .AddWhere(QStringLiteral("codprodutofinal"), CodprodutoFinal, TCVWhere::twIgual)
        .Find(1);
    auto linhas = dao->Itens();
    return linhas->Count() > 0;
}
