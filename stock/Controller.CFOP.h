#pragma once
// Whether a fiscal operation code moves stock, asked by the stock engine before it
// moves an item; on the calling thread's connection.

#include "DTO.Cfop.h"
#include "vtDAO.h"

#include <cstdint>
#include <memory>

class TController_CFOP {
public:
    static std::shared_ptr<vt::ivtDAO<TCfop>> GetDao();

    // The code's naoalteraestoque (NULL: false). Code 0 is false without a query;
    // a code that no row has raises "Argument out of range".
    static bool NaoAlteraEstoque(int32_t CodCfop);
};
