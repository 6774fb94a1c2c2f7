#pragma once
// The stock entry: purchase items (tmCompra) raise stock and take it back. A
// product's own balance moves, or its origin product's by the link quantity, or a
// composed product's ingredients through a production; the item's stock columns
// record the way taken, so taking back moves exactly what came in.
//
// An item raised already is not raised again, and one not raised is not taken
// back. Each item's movement is one unit of work on the calling thread's
// connection: the balances, the production and the item's stock columns move
// together or not at all. Another document kind is refused before anything is
// read.

#include "vtEstoque.h"

#include <memory>

class TvtEstoqueEntrada final : public ivtEstoqueEntrada {
public:
    explicit TvtEstoqueEntrada(std::shared_ptr<ivtEstoqueProducao> aProducao);

    // Sequencia: the purchase item's key (codprodutocompra).
    void SobeItem(TTipoMovimentacao Tipo, int32_t Sequencia) override;
    void VoltaItem(TTipoMovimentacao Tipo, int32_t Sequencia) override;
    // Every item of the purchase in the database's order; 0 reads nothing. A
    // failure stops there: the items before it stay moved.
    void SobeOperacao(TTipoMovimentacao Tipo, int32_t CodOperacao) override;
    void VoltaOperacao(TTipoMovimentacao Tipo, int32_t CodOperacao) override;

private:
    void SobeEstoqueItem(TTipoMovimentacao Tipo, TOperacaoEntrada& Operacao);
    void VoltaEstoqueItem(TTipoMovimentacao Tipo, TOperacaoEntrada& Operacao);

    std::shared_ptr<ivtEstoqueProducao> FProducao;
};
