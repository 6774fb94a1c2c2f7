#pragma once
// Lookups of the issuing company on the calling thread's connection. Each reads the
// first row the database returns (no order); with no row (an empty table, or an issuer
// whose city is missing) it raises "Argument out of range".

#include "DTO.Emitente.h"
#include "vtDAO.h"

#include <memory>

class TController_Emitente {
public:
    static std::shared_ptr<vt::ivtDAO<TEmitente>> GetDao();

    // The issuer's city code. Empresa_ID filters only platform rows with a company
    // column, which the issuer has not: any value gives the same result.
    static int32_t GetCidadeEmitente(int32_t Empresa_ID);
    // The issuer's CNPJ/CPF as stored, punctuation included.
    static QString GetCnpjCPF();
};
