#pragma once
// The production engine: a composed product keeps no stock of its own, so its
// movement becomes a production (a header and one line per recipe row) that moves
// the ingredients' balances, and undoing it moves back exactly the stored line
// totals. Creating or undoing a production is one unit of work on the calling
// thread's connection: a failure part-way leaves no header, no line and no balance
// moved. The engine holds no state; one instance is shared by the stock parts.

#include "vtEstoque.h"

class TvtEstoqueProducao final : public ivtEstoqueProducao {
public:
    TvtEstoqueProducao() = default;

    // A purchase (tmCompra only) raises the ingredients. The new code is in
    // Operacao.CodProducao before the first line is written; on failure the record
    // gets its earlier code back.
    int32_t CriarProducaoEntrada(TTipoMovimentacao Tipo, TOperacaoEntrada& Operacao) override;
    // A sale, table order, delivery or production order lowers the ingredients.
    int32_t CriarProducaoSaida(TTipoMovimentacao Tipo, const TOperacaoSaida& Operacao) override;
    int32_t CriarProducaoSaidaSeHouverReceita(TTipoMovimentacao Tipo, const TOperacaoSaida& Operacao) override;
    // Lowers the ingredients again and deletes the lines, then the header.
    void VoltaProducaoEntrada(int32_t CodProducao) override;
    // Raises the ingredients again; the rows stay, the header as "Desfeito".
    void VoltaProducaoSaida(int32_t CodProducao) override;
    // Each ingredient that may not go below zero checked on its own against the
    // balance the recipe read joined in; nothing is written.
    bool VerificaQuantidade(int32_t CodprodutoFinal, double Quantidade) override;
    bool PossuiReceita(int32_t CodProdutoFinal) override;
    // Outside any document: lowers the ingredients and raises the product itself.
    int32_t CriarProducaoAvulsa(int32_t CodprodutoFinal, double Quantidade) override;
};
