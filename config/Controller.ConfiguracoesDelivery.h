#pragma once
// The settings the synchronisation with the delivery platform runs by (the
// timers, the login, the catalogue export's reserve, how orders come in), as
// one value: read through both settings controllers on the calling thread's
// connection, then handed to another thread and only read there.

#include "DTO.Configuracao.h"
#include "DTO.Configuracao2.h"

#include <memory>

struct TConfiguracoesDelivery {
    std::shared_ptr<const TConfiguracao> Configuracao;
    std::shared_ptr<const TConfiguracao2> Configuracao2;

    // Both rows were read (a table without a row reads as initial values).
    bool Lidas() const { return Configuracao && Configuracao2; }

    // Raises what the reads raise; nothing is kept of a failed read.
    static TConfiguracoesDelivery Ler();
};
