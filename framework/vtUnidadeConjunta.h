#pragma once
// A unit of work for the steps of a larger write, on the calling thread's
// connection. Alone it is a plat::TDBUnitOfWork: a transaction of its own, or a
// savepoint in the caller's. A step unit opened while another unit of this kind
// is the innermost unit of that connection joins it instead of adding a
// savepoint: the enclosing unit already undoes every statement of the step
// when the failure leaves it. Should a failed joined step be caught and the
// enclosing unit asked to commit all the same, that commit raises and the
// enclosing unit is undone, so half a step is never kept.
//
// A unit whose caller carries on after a failure (an import that answers a
// refused order with an error and goes on) must keep its own savepoint: it is
// opened as Propria, which never joins but lets the steps inside join it.

#include "DBComponents.h"

#include <QString>
#include <functional>
#include <optional>

namespace vt {

class TUnidadeConjunta {
public:
    enum class TModo {
        Junta,    // a step: joins the enclosing unit when it can
        Propria,  // always its own transaction or savepoint
    };

    // On the calling thread's local connection (TConexaoLocal). `mensagemFalha`:
    // what the enclosing commit raises when this step failed joined and the
    // failure was caught.
    explicit TUnidadeConjunta(TModo modo = TModo::Junta, const QString& mensagemFalha = QString());
    // On a connection the caller holds (a service's own), of this thread.
    TUnidadeConjunta(plat::TDBConnection& conexao, TModo modo, const QString& mensagemFalha = QString());
    ~TUnidadeConjunta();
    TUnidadeConjunta(const TUnidadeConjunta&) = delete;
    TUnidadeConjunta& operator=(const TUnidadeConjunta&) = delete;

    void Commit();
    // Undoes the unit now; a joined step only marks itself failed, the
    // enclosing unit undoes it.
    void Rollback();
    // Inside a transaction that someone else opened.
    bool Nested() const;
    // Runs Acao once the outermost transaction commits with this unit's work
    // in it (at once when this unit is that transaction's commit); dropped when
    // this unit, the one it joined or one around them is undone. For what tells
    // a peer that the work is done: the peer never hears of work that was undone.
    void AposConfirmar(std::function<void()> Acao);

private:
    void Sai();

    plat::TDBConnection& FConexao;
    std::optional<plat::TDBUnitOfWork> FUnidade;  // empty: joined FDona
    TUnidadeConjunta* FDona = nullptr;            // the unit holding the savepoint
    TUnidadeConjunta* FAnterior = nullptr;        // the thread's open unit before this one
    QString FMensagemFalha;
    QString FFalhaDoPasso;                        // set when a joined step left without Commit
    int FProfundidade = 0;                        // the connection's unit depth this unit opened
    bool FFeita = false;
    bool FAberta = false;                         // on the thread's list of open units
};

} // namespace vt
