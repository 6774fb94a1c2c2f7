#pragma once
// The two kinds the stock engine works with. The program's shared helpers
// (app/uUteis.h) include this header, so the engine and the rest of the program
// name them the same way.

// The document whose items move stock; the order is the stored ordinal (0 to 5).
enum class TTipoMovimentacao {
    tmVenda,         // a sale
    tmPedido,        // a table order
    tmEntrega,       // a delivery or counter sale (items in produtoentrega)
    tmPedidoVenda,   // a back-office order
    tmCompra,        // a purchase
    tmOrdemProducao  // a production order
};

// How a product's stock behaves; the order is the stored ordinal (0 to 4).
enum class TTipoProduto {
    pNormal,    // its own balance moves
    pGrade,     // a product with a size grid; its own balance moves
    pBaixar,    // the balance of its origin product moves
    pComposto,  // made from a recipe: the ingredients move
    pAcrescimo  // an add-on; the balance of its origin product moves
};
