#pragma once
// The one way tests reach inside the program's session: a state set where no
// operation of the session leads there in a test's time (a timer's interval,
// a job as if it ran), and the worker's own test seams.
#include "uSessaoPrograma.h"

namespace testsupport {

class TSondaSessao {
public:
    static QTimer& Temporizador(TSessaoPrograma& s, TTemporizador t) { return *s.FTimers[size_t(t)]; }
    static TTrabalhadorSync& Trabalhador(TSessaoPrograma& s) { return *s.FTrabalhador; }
    // Called on the worker after each order of a period batch.
    static std::function<void(plat::TDBConnection&, int)>& AposPedidoPeriodo(TSessaoPrograma& s)
    {
        return s.FAposPedidoPeriodo;
    }
    // As if the job ran (its badge and the ticks' decisions see it); with
    // TTrabalho::Nenhum, as if it ended (the jobs waiting begin).
    static void DefinirTrabalho(TSessaoPrograma& s, TTrabalho t)
    {
        if (t == TTrabalho::Nenhum && s.FTrabalho != TTrabalho::Nenhum)
            s.Concluir();
        else
            s.FTrabalho = t;
    }
};

}  // namespace testsupport
