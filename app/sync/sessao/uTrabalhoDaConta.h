#pragma once
// Work for a platform account as a value: what the operator chose, with the
// login it was chosen for, as the job runner takes it (PedirDaConta). The
// runner makes the two checks once for every such job: before the job
// starts it is refused unless that login holds (the session's texts,
// TLoginDaSessao::RecusaPara), and on the worker, before each of its steps,
// the account stored now is read again (ContaAindaArmazenada). The job's own
// code does only its work.
#include "uLoginPlataforma.h"
#include "uTrabalho.h"

#include <QString>
#include <functional>
#include <optional>

struct TTrabalhoDaConta {
    TTrabalho Tipo = TTrabalho::Ferramenta;
    // The login the operator chose it with; none: the login holding when its
    // turn comes (a listing, which carries that login to what is chosen
    // from it).
    std::optional<TLoginPlataforma> Escolhido;
    // A listing asked while no login holds is refused too; one that lists
    // what it finds for none (the item list, whose window says so) is not.
    bool RecusaSemLogin = true;
    // The job's start, with the login it runs for: what it asks of the
    // worker runs after the stored account was read again.
    std::function<void(const TLoginPlataforma& login)> Iniciar;
    // Heard instead of the start, with why (e.g. "a conta da plataforma
    // mudou nas configurações"): the job then ends without a step.
    std::function<void(const QString& recusa)> Recusado;
    // Heard instead of the start when a stop takes it out of the queue.
    std::function<void()> Parado;
};

// On the worker, on its records' session: the account stored now is the one
// `login` was made for, or this raises (nothing is done for one that may no
// longer be stored, nor when the row holding it is gone). A login made for
// no known account (set as it stands) holds for whatever is stored.
void ContaAindaArmazenada(const TLoginPlataforma& login);
