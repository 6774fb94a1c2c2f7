#pragma once
// The only reads and moves of a product's stock balance (produto.quantidade), on
// the calling thread's connection. A move is one atomic step against the other
// programs that write the same balance: it locks the row, and stores the balance
// and the quantity each rounded to four decimals by ABNT NBR 5891, added or
// subtracted, with no further rounding.

#include "DTO.SaldoProduto.h"
#include "TiposEstoque.h"
#include "vtDAO.h"

#include <cstdint>
#include <memory>

class TController_SaldoProduto {
public:
    static std::shared_ptr<vt::ivtDAO<TSaldoProduto>> GetDao();

    // The product's row; an empty one (Codproduto 0, kind pNormal) when it has none.
    static std::unique_ptr<TSaldoProduto> Get(int32_t Codproduto);
    // A product without a row raises "Argument out of range".
    static TTipoProduto GetTipoProduto(int32_t CodProduto);

    // A product without a row raises "Argument out of range", and a quantity that
    // is no finite number is refused; nothing is written then. Nothing checks the
    // result: a balance may go below zero, and a negative quantity moves the other
    // way. Runs in a unit of work: a savepoint inside the caller's transaction.
    static void AumentaQtd(int32_t CodProduto, double QtdOperacao);
    static void DiminuiQtd(int32_t CodProduto, double QtdOperacao);
};
