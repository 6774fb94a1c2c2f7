#pragma once
// The stock engine's interfaces. One engine (ivtEstoque) hands out its four parts:
// the exit (sale, table-order and delivery items leave stock and come back), the
// entry (purchase items), the production order, and the production of composed
// products from their recipes, which the other three share. Engines and parts are
// shared through std::shared_ptr; every failure is an exception.
//
// The engine never touches an item table itself: each document kind has an item
// adapter that reads an item into a TOperacaoSaida or TOperacaoEntrada and writes
// its stock flags back, so an item is lowered once and returned exactly.

#include "TiposEstoque.h"

#include <cstdint>
#include <memory>

class TOperacaoEntrada;
class TOperacaoSaida;

class ivtEstoqueSaida {
public:
    virtual ~ivtEstoqueSaida() = default;
    // Whether the quantity may leave stock.
    virtual bool VerificarQuantidade(TTipoMovimentacao Tipo, int32_t CodProduto, double Quantidade) = 0;
    // Sequencia: the item's key.
    virtual void BaixaItem(TTipoMovimentacao Tipo, int32_t Sequencia) = 0;
    // The same for an item whose writer has just read its row back: Operacao as
    // the item's adapter reads it, TipoDoProduto the kind of its product.
    virtual void BaixaItemLido(TTipoMovimentacao Tipo, TOperacaoSaida& Operacao, TTipoProduto TipoDoProduto) = 0;
    virtual void VoltaItem(TTipoMovimentacao Tipo, int32_t Sequencia, bool LimpaDadosEstoque) = 0;
    // CodOperacao: the document; every item of it, in the adapter's order.
    virtual void VoltaOperacao(TTipoMovimentacao Tipo, int32_t CodOperacao, bool LimpaDadosEstoque) = 0;
    virtual void BaixaOperacaoQueJaVoltouEstoque(TTipoMovimentacao Tipo, int32_t CodOperacao,
                                                 bool LimpaDadosEstoque) = 0;
};

class ivtEstoqueEntrada {
public:
    virtual ~ivtEstoqueEntrada() = default;
    virtual void SobeItem(TTipoMovimentacao Tipo, int32_t Sequencia) = 0;
    virtual void VoltaItem(TTipoMovimentacao Tipo, int32_t Sequencia) = 0;
    virtual void SobeOperacao(TTipoMovimentacao Tipo, int32_t CodOperacao) = 0;
    virtual void VoltaOperacao(TTipoMovimentacao Tipo, int32_t CodOperacao) = 0;
};

class ivtEstoqueOrdemProducao {
public:
    virtual ~ivtEstoqueOrdemProducao() = default;
    virtual void ProduzirItem(int32_t Sequencia) = 0;
    virtual void VoltaItem(int32_t Sequencia) = 0;
    virtual void VoltaOperacao(int32_t CodOperacao) = 0;
    virtual void ProduzirOperacao(int32_t CodOperacao) = 0;
};

class ivtEstoqueProducao {
public:
    virtual ~ivtEstoqueProducao() = default;
    // Records the production of a purchased composed product and stores its code
    // in Operacao.CodProducao.
    virtual int32_t CriarProducaoEntrada(TTipoMovimentacao Tipo, TOperacaoEntrada& Operacao) = 0;
    // The code of the new production; Operacao is only read.
    virtual int32_t CriarProducaoSaida(TTipoMovimentacao Tipo, const TOperacaoSaida& Operacao) = 0;
    // CriarProducaoSaida when the product has a recipe; 0, with nothing written,
    // when it has none: PossuiReceita and the production on one read of the recipe.
    virtual int32_t CriarProducaoSaidaSeHouverReceita(TTipoMovimentacao Tipo, const TOperacaoSaida& Operacao) = 0;
    virtual void VoltaProducaoEntrada(int32_t CodProducao) = 0;
    virtual void VoltaProducaoSaida(int32_t CodProducao) = 0;
    // Whether the recipe's ingredients cover the quantity.
    virtual bool VerificaQuantidade(int32_t CodprodutoFinal, double Quantidade) = 0;
    virtual bool PossuiReceita(int32_t CodProdutoFinal) = 0;
    virtual int32_t CriarProducaoAvulsa(int32_t CodprodutoFinal, double Quantidade) = 0;
};

class ivtEstoque {
public:
    virtual ~ivtEstoque() = default;
    virtual std::shared_ptr<ivtEstoqueEntrada> Entrada() = 0;
    virtual std::shared_ptr<ivtEstoqueSaida> Saida() = 0;
    virtual std::shared_ptr<ivtEstoqueOrdemProducao> OrdemProducao() = 0;
    // The production part the other three share.
    virtual std::shared_ptr<ivtEstoqueProducao> Producao() = 0;
};

// The engine's facade: one production part, made with the facade and shared by its
// entry, exit and production-order parts; never shared between two facades. Every
// call of a part accessor hands out the same part object, and a part stays usable
// after the facade that made it is gone.
class TvtEstoque final : public ivtEstoque {
public:
    TvtEstoque();

    std::shared_ptr<ivtEstoqueEntrada> Entrada() override;
    std::shared_ptr<ivtEstoqueSaida> Saida() override;
    std::shared_ptr<ivtEstoqueOrdemProducao> OrdemProducao() override;
    std::shared_ptr<ivtEstoqueProducao> Producao() override;

private:
    std::shared_ptr<ivtEstoqueEntrada> FEntrada;
    std::shared_ptr<ivtEstoqueSaida> FSaida;
    std::shared_ptr<ivtEstoqueProducao> FProducao;
    std::shared_ptr<ivtEstoqueOrdemProducao> FOrdemProducao;
};

// A new facade with new parts; nothing is kept between calls.
std::shared_ptr<ivtEstoque> NewvtEstoque();
