#pragma once
// The purchase items' stock adapter: reads an item's stock state into a
// TOperacaoEntrada for the stock entry and writes it back, on the calling thread's
// connection. Only the four stock columns are ever written.

#include "DTO.OperacaoEntrada.h"
#include "DTO.ProdutoCompra.h"
#include "vtDAO.h"
#include "vtObjectList.h"

#include <cstdint>
#include <memory>

class TController_ProdutoCompra {
public:
    static std::shared_ptr<vt::ivtDAO<TProdutoCompra>> GetDao();

    // The item with that key; a record of all 0 and false when no row has it.
    static std::unique_ptr<TOperacaoEntrada> GetDadosEstoque(int32_t CodProdutoCompra);
    // Every item of the purchase, in the database's order; empty for 0.
    static std::unique_ptr<vt::TObjectList<TOperacaoEntrada>> GetDadosEstoqueByCodCompra(int32_t CodCompra);
    // subiuestoque, codbaixarnoestoque, quantidadebaixar and codproducao (0 as NULL)
    // of the row whose key is Operacao.Sequencia; no such row, no change.
    static void SetDadosEstoque(const TOperacaoEntrada& Operacao);
};
