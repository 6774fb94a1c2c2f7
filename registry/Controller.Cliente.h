#pragma once
// The customers' controller on the calling thread's connection.

#include "DTO.Cliente.h"

#include <cstdint>

class TController_Cliente {
public:
    // The code of the customer named exactly "Consumidor Final" (the first with a code
    // of 1 or more that the database returns). When there is none, inserts one with the
    // issuer's city under a fresh code from cliente's sequence and returns that code.
    // Opens no transaction: inside the caller's, the new row goes with it.
    // A failure raises "Erro ao Obter Consumidor Final - " and the failure's message
    // (plat::EConexaoPerdida when the connection was lost, so the caller reconnects).
    // On the unified database (vtBancoUnificado.h): 0, without a query.
    static int32_t GetConsumidorFinal();
};
