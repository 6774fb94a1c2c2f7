#pragma once
// What the tool windows ask of the program's platform session and of the
// worker the long work runs on, so that no tool reaches into the main
// window: the account logged in, a renewed platform connection, the timers
// held while the tool is open, and jobs on the worker.
#include "uPausaTimers.h"

#include <cstdint>

class TTrabalhadorSync;
struct TConexoesCapturadas;

class ISessaoPlataforma : public IPausaTimers {
public:
    // The platform account logged in; 0 when none is.
    virtual int32_t UsuarioPlataforma() const = 0;
    // Reconnects both databases unless running work holds them; a failure
    // begins the error pause.
    virtual void ReconectarNuvem() = 0;
    virtual TTrabalhadorSync& Trabalhador() = 0;
    // The sessions a job opens, as the connections stand now.
    virtual TConexoesCapturadas CapturarConexoes() const = 0;
    // Processes events until the running job has ended and been shown.
    virtual bool AguardarTrabalho(int ms = 120000) = 0;
};
