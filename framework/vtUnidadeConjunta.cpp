#include "vtUnidadeConjunta.h"

#include "vtConexaoLocal.h"
#include "vtException.h"

namespace vt {

namespace {

// The innermost open unit holding a savepoint or transaction on this thread;
// each one links to the one opened before it.
thread_local TUnidadeConjunta* tAtual = nullptr;

const QString& MensagemPadrao()
{
    static const QString m = QStringLiteral("Uma etapa da gravação falhou: a gravação foi desfeita por inteiro");
    return m;
}

} // namespace

TUnidadeConjunta::TUnidadeConjunta(TModo modo, const QString& mensagemFalha)
    : TUnidadeConjunta(TConexaoLocal::Atual(), modo, mensagemFalha)
{
}

TUnidadeConjunta::TUnidadeConjunta(plat::TDBConnection& conexao, TModo modo, const QString& mensagemFalha)
    : FConexao(conexao), FMensagemFalha(mensagemFalha.isEmpty() ? MensagemPadrao() : mensagemFalha)
{
    // Joining is only safe while nothing else opened a unit inside the enclosing
    // one: that unit's own undo would not cover a failed step.
    if (modo == TModo::Junta && tAtual && &tAtual->FConexao == &FConexao &&
        FConexao.UnitDepth() == tAtual->FProfundidade) {
        FDona = tAtual;
        return;
    }
    FUnidade.emplace(FConexao);
    FProfundidade = FConexao.UnitDepth();
    FDona = this;
    FAnterior = tAtual;
    tAtual = this;
    FAberta = true;
}

TUnidadeConjunta::~TUnidadeConjunta()
{
    if (FDona != this) {
        if (!FFeita && FDona->FFalhaDoPasso.isEmpty())
            FDona->FFalhaDoPasso = FMensagemFalha;
        return;
    }
    Sai();
    // FUnidade undoes everything unless it was committed.
}

// Off the thread's list, so no later step joins a finished unit.
void TUnidadeConjunta::Sai()
{
    if (!FAberta)
        return;
    FAberta = false;
    if (tAtual == this) {
        tAtual = FAnterior;
        return;
    }
    for (TUnidadeConjunta* u = tAtual; u; u = u->FAnterior)
        if (u->FAnterior == this) {
            u->FAnterior = FAnterior;
            return;
        }
}

void TUnidadeConjunta::Commit()
{
    FFeita = true;
    if (FDona != this)
        return;
    Sai();
    if (!FFalhaDoPasso.isEmpty())
        throw Exception(FFalhaDoPasso);  // FUnidade undoes it when it goes
    FUnidade->Commit();
}

void TUnidadeConjunta::Rollback()
{
    if (FDona != this)
        return;
    Sai();
    FUnidade->Rollback();
}

void TUnidadeConjunta::AposConfirmar(std::function<void()> Acao)
{
    if (FFeita || !FDona->FUnidade)
        throw Exception(QStringLiteral("A unidade de trabalho já terminou"));
    FDona->FUnidade->AposConfirmar(std::move(Acao));
}

bool TUnidadeConjunta::Nested() const
{
    return FDona != this || FUnidade->Nested();
}

} // namespace vt
