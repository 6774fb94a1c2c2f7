#pragma once
// The production-order part of the stock engine: each line of a production order
// makes its composed product from the recipe (a production that lowers the
// ingredients) and raises the product's own balance by the quantity produced; a
// return undoes both. Lines are read and written through their adapter
// (TController_OrdemProducaoProduto). No setting applies here.
//
// Each line's production or return is one unit of work on the calling thread's
// connection (a savepoint inside the caller's transaction): the line's flags are
// written only when the balances moved, and a failure leaves balances, production
// and flags as they were.

#include "vtEstoque.h"

#include <memory>

class TvtEstoqueOrdemProducao final : public ivtEstoqueOrdemProducao {
public:
    explicit TvtEstoqueOrdemProducao(std::shared_ptr<ivtEstoqueProducao> aProducao);

    // Produces a line not produced yet. A product that is not composed, or has no
    // recipe, is refused before anything is written.
    void ProduzirItem(int32_t Sequencia) override;
    // Undoes a produced line and leaves it not produced. A line never produced, or
    // marked returned, is left alone; a produced line without its production code
    // is refused.
    void VoltaItem(int32_t Sequencia) override;
    // Every line of the order in the database's order; 0 reads nothing. A failure
    // stops there: the lines before it stay moved.
    void VoltaOperacao(int32_t CodOperacao) override;
    void ProduzirOperacao(int32_t CodOperacao) override;

private:
    void ProduzirEstoqueItem(TOperacaoSaida& Operacao);
    void VoltaEstoqueItem(TOperacaoSaida& Operacao);

    std::shared_ptr<ivtEstoqueProducao> FProducao;
};
