#pragma once
// The point-of-sale items on the calling thread's connection, and the adapter
// through which the stock exit reads a sale item as a TOperacaoSaida and writes
// its stock flags back (kind tmVenda). Unlike the restaurant items, a sale
// item names its fiscal operation and keeps all eight stock columns, and what
// it took from product batches is given back when its stock is returned.

#include "DTO.OperacaoSaida.h"
#include "DTO.ProdutoVenda.h"
#include "vtDAO.h"
#include "vtEstoque.Adaptadores.h"

#include <cstdint>
#include <memory>
#include <optional>

class TController_ProdutoVenda {
public:
    static std::shared_ptr<vt::ivtDAO<TProdutoVenda>> GetDao();

    // The items of a sale by sequencia, whole and joined. Without
    // RecuperaCancelados only the items in force (statusatualizado not true).
    static std::unique_ptr<vt::TObjectList<TProdutoVenda>> GetProdutos(int32_t CodVenda, bool RecuperaCancelados);

    // The item's stock record; all zero when no item has that key (also when its
    // product row is gone: the item is read joined to it).
    static std::unique_ptr<TOperacaoSaida> GetDadosEstoque(int32_t Sequencia);
    // One record per item of the sale, cancelled ones included, in the
    // database's order; none for sale 0.
    static std::unique_ptr<vt::TObjectList<TOperacaoSaida>> GetDadosEstoqueByCodVenda(int32_t CodVenda);
    // The quantities cross: column quantidadeproduto is the record's
    // QuantidadeBaixar, column quantidadebaixar its QuantidadeProduto.
    static std::unique_ptr<TOperacaoSaida> ProdutoVendaToOperacaoSaida(const TProdutoVenda& PV);
    // Writes the eight stock flags (crossed as read) onto the item keyed by
    // Operacao.Sequencia in one statement, keys, quantities and the returned
    // flag NULL when 0 or false and an empty kind NULL; answers
    // quantidadeproduto as the row now keeps it. No such item, no change and no
    // answer.
    static std::optional<double> SetDadosEstoque(const TOperacaoSaida& Operacao);
    // The above as the stock exit's adapter for tmVenda, with the return of the
    // item's batch allocations (TReceituario::ApagaLote on each in force).
    static std::shared_ptr<ivtAdaptadorItemSaida> AdaptadorEstoque();
};
