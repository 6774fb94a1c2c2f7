/*
 * Stores, reads and deletes the ingredient lines of a production. Salvar handles one line by its
 * key, while reading and deleting take all lines that share a codproducao.
 */
#include "Controller.ProducaoProduto.h"

#include "vtConexaoLocal.h"

using vt::TCVWhere;

std::shared_ptr<vt::ivtDAO<TProducaoProduto>> TController_ProducaoProduto::GetDao()
{
    return vt::TvtDAO<TProducaoProduto>::New(&vt::TConexaoLocal::Atual(), true);
}

void TController_ProducaoProduto::Salvar(TProducaoProduto& ProdProduto)
{
    GetDao()->InsertOrUpdate(ProdProduto, 0);
}

void TController_ProducaoProduto::Inserir(vt::TObjectList<TProducaoProduto>& Linhas)
{
    GetDao()->Insert(true, Linhas, 0);
}

std::unique_ptr<vt::TObjectList<TProducaoProduto>> TController_ProducaoProduto::GetItensProducao(int32_t CodProducao)
{
    // The DAO is held only for this statement, so the rows leave it as a copy the caller owns.
    return GetDao()->AddWhere(QStringLiteral("codproducao"), CodProducao, TCVWhere::twIgual).Find(0).ItensCopia();
}

void TController_ProducaoProduto::DeleteByCodProducao(int32_t CodProducao)
{
    GetDao()->Delete(QStringLiteral("codproducao"), CodProducao, 0);
}
