#pragma once
// The settings the synchronisation with the delivery platform runs by (the
// timers, the login, the catalogue export's reserve, how orders come in), as
// one value: read through both settings controllers on the calling thread's
// connection, then handed to another thread and only read there.

#include "DTO.Configuracao.h"
#include "DTO.Configuracao2.h"

#include <memory>

struct TConfiguracoesDelivery {
    // Null when not read, or when its table has no row.
    std::shared_ptr<const TConfiguracao> Configuracao;
    std::shared_ptr<const TConfiguracao2> Configuracao2;
    // Read, and a table had no row: settings that are not there, never
    // their initial values (a rewrite or a restore may leave a table empty
    // for a while).
    bool LinhaFaltando = false;

    // Both rows were read.
    bool Lidas() const { return Configuracao && Configuracao2; }
    // The read came back: both rows, or a row missing. Neither: not read
    // (the database could not be asked).
    bool Respondidas() const { return Lidas() || LinhaFaltando; }

    // Raises what the reads raise; nothing is kept of a failed read.
    static TConfiguracoesDelivery Ler();
};
