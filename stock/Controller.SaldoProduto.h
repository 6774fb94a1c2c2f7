#pragma once
// The only reads and moves of a product's stock balance (produto.quantidade), on
// the calling thread's connection. A move is one atomic step against the other
// programs that write the same balance: it locks the row, and stores the balance
// and the quantity each rounded to four decimals by ABNT NBR 5891, added or
// subtracted, with no further rounding. Moves of several balances at once (a
// production's ingredients) lock and write all their rows in one statement each.

#include "DTO.SaldoProduto.h"
#include "TiposEstoque.h"
#include "vtDAO.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One balance of a move of several: the product, the quantity it moves by and,
// when the caller has just read it (without a lock), the balance it read.
struct TMovimentoSaldo {
    int32_t CodProduto = 0;
    double QtdOperacao = 0;
    std::optional<double> SaldoLido;
};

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
    // way. Runs in a unit of work: a savepoint inside the caller's transaction, or
    // part of the stock unit it runs in (UnidadeEstoque.h).
    static void AumentaQtd(int32_t CodProduto, double QtdOperacao);
    static void DiminuiQtd(int32_t CodProduto, double QtdOperacao);
    // Several moves as one, each stored as the single move above stores it, in the
    // list's order (a product listed twice moves twice). The rows are locked in key
    // order. A quantity that is no finite number refuses the whole list before
    // anything is written; a missing product raises and the unit writes nothing.
    // Balances the caller read are written in one statement that locks each row
    // and writes it only while it still holds exactly that balance; the others,
    // and those that changed meanwhile, are read locked and written as above.
    static void AumentaQtdLista(const std::vector<TMovimentoSaldo>& Movimentos);
    static void DiminuiQtdLista(const std::vector<TMovimentoSaldo>& Movimentos);
};
