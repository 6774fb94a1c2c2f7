#pragma once
// The customers' controller on the calling thread's connection.

#include "DTO.Cliente.h"

#include <QString>
#include <cstdint>

namespace plat {
class TDBConnection;
}

class TController_Cliente {
public:
    // The code of the customer named exactly "Consumidor Final" (the first with a code
    // of 1 or more that the database returns). When there is none, inserts one with the
    // issuer's city under a fresh code from cliente's sequence and returns that code:
    // copies asking at once take turns on a lock of the program's own, held to the end
    // of the transaction that inserts it, and look again once they hold it, so it is
    // inserted once. Inside the caller's transaction the new row (and the lock) go with
    // it; without one the look and the insert are a transaction of their own.
    // A failure raises "Erro ao Obter Consumidor Final - " and the failure's message
    // (plat::EConexaoPerdida when the connection was lost, so the caller reconnects; a
    // statement the server refused keeps its SQLSTATE, so a lock waited for past the
    // session's limit is told as a row another program holds).
    // On the unified database (vtBancoUnificado.h): 0, without a query.
    static int32_t GetConsumidorFinal();

    // Copies of the program take turns on one telephone: the lock of `Telefone` (its
    // digits in the form all its forms share, TelefoneAlternativo), held to the end of
    // the caller's transaction, waiting at most EsperaMs (the session's own limit when
    // that is shorter) and giving the session's wait back after. No till takes it. Past
    // the wait it fails as a row another program holds (SQLSTATE 55P03).
    static void TravarTelefone(plat::TDBConnection& Conexao, const QString& Telefone, int EsperaMs);
    // The same lock tried without waiting, as an expression of a statement that binds
    // ChaveTravaTelefone to `:<Parametro>`: true when taken.
    static QString SqlTentarTravarTelefone(const QString& Parametro);
    // The lock's key for a telephone's digits: the first four bytes of their MD5, so
    // every copy, on any machine, takes the same lock for the same number.
    static int32_t ChaveTravaTelefone(const QString& Telefone);
};
