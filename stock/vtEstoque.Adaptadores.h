#pragma once
// How a document kind's items reach the stock exit. The exit never reads or
// writes an item table itself: each kind that leaves stock (sale, table order,
// delivery) registers an adapter that reads its items as TOperacaoSaida records
// and writes their stock flags back. The item libraries sit above stock, so they
// register at start (RegistrarAdaptadoresEstoque in items/); the program body
// makes that call, and so do the test and benchmark programs. A kind with no
// adapter is refused by the exit. How a new kind joins: stock/README.md.

#include "TiposEstoque.h"
#include "vtObjectList.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class TOperacaoSaida;

class ivtAdaptadorItemSaida {
public:
    virtual ~ivtAdaptadorItemSaida() = default;
    // The item's record; all zero when no item has that key.
    virtual std::unique_ptr<TOperacaoSaida> GetDadosEstoque(int32_t Sequencia) = 0;
    // One record per item of the document, in the database's order.
    virtual std::unique_ptr<vt::TObjectList<TOperacaoSaida>> GetItensOperacao(int32_t CodOperacao) = 0;
    // Writes the record's stock flags onto the item keyed by its Sequencia and
    // answers the quantity lowered on the origin product (QuantidadeBaixar) as
    // the row now holds it; empty when no row has that key.
    virtual std::optional<double> SetDadosEstoque(const TOperacaoSaida& Operacao) = 0;
    // Gives back what the item took from batches when it is returned; only sale
    // items take from batches, so by default there is nothing to give back.
    virtual void VoltaLoteItem(const TOperacaoSaida& Operacao) {}
};

// Registers (or, with null, removes) the adapter of a kind, for every thread.
// Done at start, before any worker runs; a later call replaces the adapter.
void RegistrarAdaptadorSaida(TTipoMovimentacao Tipo, std::shared_ptr<ivtAdaptadorItemSaida> Adaptador);
// The kind's adapter; raises "A saída de estoque não atende itens do tipo …"
// when the kind has none.
std::shared_ptr<ivtAdaptadorItemSaida> AdaptadorSaida(TTipoMovimentacao Tipo);

// "tmEntrega" and so on, as the kinds are named in messages.
QString NomeDoTipoMovimentacao(TTipoMovimentacao Tipo);

// A return moves back what the item's row says went out: a row that keeps
// fewer decimals than were moved would create or destroy stock at every
// return. Raises, naming the item, when the stored quantity (Gravada, as read
// back from the row; empty: no row) differs from the one moved.
void ConfereQuantidadeGravada(TTipoMovimentacao Tipo, int32_t Sequencia, double Movida,
                              std::optional<double> Gravada);
