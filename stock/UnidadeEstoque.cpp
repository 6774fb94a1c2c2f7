#include "UnidadeEstoque.h"

#include "vtConexaoLocal.h"
#include "vtException.h"

namespace {

// The innermost stock unit holding a savepoint or transaction on this thread.
thread_local TUnidadeEstoque* tAtual = nullptr;

} // namespace

TUnidadeEstoque::TUnidadeEstoque() : FConexao(vt::TConexaoLocal::Atual())
{
    // Joining is only safe while nothing else opened a unit inside the stock one:
    // that unit's own undo would not cover a failed step.
    if (tAtual && &tAtual->FConexao == &FConexao && FConexao.UnitDepth() == tAtual->FProfundidade) {
        FDona = tAtual;
        return;
    }
    FUnidade.emplace(FConexao);
    FProfundidade = FConexao.UnitDepth();
    FDona = this;
    FAnterior = tAtual;
    tAtual = this;
}

TUnidadeEstoque::~TUnidadeEstoque()
{
    if (FDona != this) {
        if (!FFeita)
            FDona->FPassoFalhou = true;
        return;
    }
    tAtual = FAnterior;
    // FUnidade undoes everything unless it was committed.
}

void TUnidadeEstoque::Commit()
{
    FFeita = true;
    if (FDona != this)
        return;
    if (FPassoFalhou)
        throw vt::Exception(
            QStringLiteral("Uma etapa da movimentação de estoque falhou: a movimentação foi desfeita por inteiro"));
    FUnidade->Commit();
}
