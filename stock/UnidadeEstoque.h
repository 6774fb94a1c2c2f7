#pragma once
// The unit of work of the stock engine's steps (a balance move, a production, an
// item's movement) on the calling thread's connection. Alone it is a
// plat::TDBUnitOfWork: a transaction of its own, or a savepoint in the caller's.
// Opened while another stock unit is the innermost unit of that connection, it
// joins it instead of adding a savepoint: the enclosing unit already undoes every
// statement of the step when the failure leaves it. Should a failed joined step be
// caught and the enclosing unit asked to commit all the same, that commit raises
// and the enclosing unit is undone, so half a step is never kept.

#include "DBComponents.h"

#include <optional>

class TUnidadeEstoque {
public:
    TUnidadeEstoque();
    ~TUnidadeEstoque();
    TUnidadeEstoque(const TUnidadeEstoque&) = delete;
    TUnidadeEstoque& operator=(const TUnidadeEstoque&) = delete;

    void Commit();

private:
    plat::TDBConnection& FConexao;
    std::optional<plat::TDBUnitOfWork> FUnidade;  // empty: joined FDona
    TUnidadeEstoque* FDona = nullptr;             // the unit holding the savepoint
    TUnidadeEstoque* FAnterior = nullptr;         // the thread's stock unit before this one
    int FProfundidade = 0;                        // the connection's unit depth this unit opened
    bool FPassoFalhou = false;                    // a joined step left without Commit
    bool FFeita = false;
};
