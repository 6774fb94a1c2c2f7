#pragma once
// The restaurant tables' controller on the calling thread's connection: a table
// with, when asked, its current order and the order's items and payments, and
// the reads of an order, its items and its payments on their own. Nothing here
// writes.

#include "DTO.Mesa.h"
#include "DTO.PagamentoParcial.h"
#include "DTO.Pedido.h"
#include "DTO.ProdutoPedido.h"
#include "vtDAO.h"

#include <QString>

#include <cstdint>
#include <memory>

// A table as GetMesa reads it. The table, its order and the order's two lists
// belong here; Mesa->Pedido and Pedido->Produtos / Pagamentos only point at
// them, so the whole read goes with this value, and a read that fails half-way
// leaves nothing behind.
struct TMesaLida {
    std::unique_ptr<TMesa> Mesa;
    std::unique_ptr<TPedido> Pedido;                                // only when asked
    std::unique_ptr<vt::TObjectList<TProdutoPedido>> Produtos;      // only when asked
    std::unique_ptr<vt::TObjectList<TPagamentoParcial>> Pagamentos; // only when asked
};

class TController_Mesa {
public:
    static std::shared_ptr<vt::ivtDAO<TMesa>> GetDaoMesa();
    static std::shared_ptr<vt::ivtDAO<TPedido>> GetDaoPedido();
    static std::shared_ptr<vt::ivtDAO<TProdutoPedido>> GetDaoProdPedido();

    // The table with code Codmesa when it is above 0; else the one named as nome
    // read as a number ("007" finds "7"; a name that is no number looks for "0");
    // else, with an empty nome, the first table of all. No table: key 0.
    // With Pedido, the table's current order (key 0 when it has none), and on
    // it, with Produtos, its main items by insertion time (cancelled ones only
    // with ExibeCancelados) and, with Pagamentos, its payments that are not
    // cancelled. Without Pedido the other two flags count for nothing.
    static TMesaLida GetMesa(int32_t Codmesa, const QString& nome, bool Pedido, bool Produtos, bool Pagamentos,
                             bool ExibeCancelados);
    // A copy of the order, its two lists unset; key 0 when there is none.
    static std::unique_ptr<TPedido> GetPedido(int32_t CodPedido);
    // The order's items by insertion time; add-on rows only with
    // ExibeAcrescimos, and only those "Válido" without ExibeCancelados.
    static std::unique_ptr<vt::TObjectList<TProdutoPedido>> GetProdutos(int32_t CodPedido, bool ExibeCancelados,
                                                                        bool ExibeAcrescimos);
    // The order's payments in the database's order; a payment whose form is gone
    // never comes. Without ExibeCancelados only those whose flag is false.
    static std::unique_ptr<vt::TObjectList<TPagamentoParcial>> GetPagamentos(int32_t CodPedido,
                                                                             bool ExibeCancelados);
};
