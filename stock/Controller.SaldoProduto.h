#pragma once
// The only reads and moves of a product's stock balance (produto.quantidade), on
// the calling thread's connection. A move is one atomic step against the other
// programs that write the same balance: it locks the row, and stores the balance
// and the quantity each rounded to four decimals by ABNT NBR 5891, added or
// subtracted, with no further rounding. A balance of at most four decimals is its
// own rounding, so the server adds the rounded quantity to it in one statement that
// locks the row as it writes; any other balance is read locked first. Moves of
// several balances at once (a production's ingredients) take one statement per
// step for all their rows.

#include "DTO.SaldoProduto.h"
#include "TiposEstoque.h"
#include "vtDAO.h"

#include <cstdint>
#include <memory>
#include <vector>

// One balance of a move of several: the product and the quantity it moves by.
struct TMovimentoSaldo {
    int32_t CodProduto = 0;
    double QtdOperacao = 0;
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
    static void AumentaQtdLista(const std::vector<TMovimentoSaldo>& Movimentos);
    static void DiminuiQtdLista(const std::vector<TMovimentoSaldo>& Movimentos);
};
