#pragma once
// The stock exit: the items of sales, table orders and deliveries leave stock
// and come back, each kind read and written through the adapter it registered
// (vtEstoque.Adaptadores.h). An item's product is lowered itself when its
// balance covers the quantity; otherwise an origin product ("Produto Baixar",
// "Acréscimo") is lowered in its place, or a composed product is produced from
// its recipe. The way taken is written onto the
// item's stock flags so that a return moves back exactly what went out.
//
// Each item's movement is one unit of work on the calling thread's connection (a
// savepoint inside the caller's transaction): the flags are written only when the
// balances moved, and a failure leaves balances, productions and flags as they
// were before the exception reaches the caller.
//
// A kind with no adapter registered raises before anything moves.

#include "vtEstoque.Adaptadores.h"
#include "vtEstoque.h"

#include <memory>

class TvtEstoqueSaida final : public ivtEstoqueSaida {
public:
    explicit TvtEstoqueSaida(std::shared_ptr<ivtEstoqueProducao> aProducao);

    // Changes nothing. True when negative stock is allowed, when the kind does not
    // lower stock now, or when the balance (or, for origin and composed products,
    // what moves in its place) covers the quantity.
    bool VerificarQuantidade(TTipoMovimentacao Tipo, int32_t CodProduto, double Quantidade) override;
    // Lowers an item not lowered yet. A key that reads back no item raises.
    void BaixaItem(TTipoMovimentacao Tipo, int32_t Sequencia) override;
    // Reads nothing of the item; the product's balance only for the kinds that
    // decide on it (an own or grid product goes out by itself whatever it is).
    void BaixaItemLido(TTipoMovimentacao Tipo, TOperacaoSaida& Operacao, TTipoProduto TipoDoProduto) override;
    // Gives back a lowered item; LimpaDadosEstoque leaves it as never lowered,
    // otherwise it is marked returned. A missing or unlowered item is left alone.
    void VoltaItem(TTipoMovimentacao Tipo, int32_t Sequencia, bool LimpaDadosEstoque) override;
    // Every item of the document in turn; stops at the first failure, the items
    // before it staying returned (the caller's transaction decides).
    void VoltaOperacao(TTipoMovimentacao Tipo, int32_t CodOperacao, bool LimpaDadosEstoque) override;
    // Lowers afresh the returned items of the document. LimpaDadosEstoque is not used.
    void BaixaOperacaoQueJaVoltouEstoque(TTipoMovimentacao Tipo, int32_t CodOperacao,
                                         bool LimpaDadosEstoque) override;

private:
    void VoltaEstoqueItem(TTipoMovimentacao Tipo, ivtAdaptadorItemSaida& Adaptador, TOperacaoSaida& Operacao,
                          bool LimpaDadosEstoque);

    std::shared_ptr<ivtEstoqueProducao> FProducao;
};
