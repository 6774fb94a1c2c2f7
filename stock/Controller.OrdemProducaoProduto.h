#pragma once
// The production-order lines on the calling thread's connection, and the adapter
// through which the production-order part of the stock engine reads a line as a
// TOperacaoSaida and writes its stock flags back (kind tmOrdemProducao). A line
// keeps BaixouEstoque, CodProducao and VoltouEstoque.

#include "DTO.OperacaoSaida.h"
#include "DTO.OrdemProducaoProduto.h"
#include "vtDAO.h"

#include <cstdint>
#include <memory>

class TController_OrdemProducaoProduto {
public:
    static std::shared_ptr<vt::ivtDAO<TOrdemProducaoProduto>> GetDao();

    // The line's stock record; all zero when no line has that key.
    static std::unique_ptr<TOperacaoSaida> GetDadosEstoque(int32_t CodOrdemProducaoProduto);
    // One record per line of the order, in the database's order.
    static std::unique_ptr<vt::TObjectList<TOperacaoSaida>> GetDadosEstoqueByCodOrdemProducao(
        int32_t CodOrdemProducao);
    // Writes the three stock columns onto the line keyed by Operacao.Sequencia; no
    // such line, no change.
    static void SetDadosEstoque(const TOperacaoSaida& Operacao);
};
