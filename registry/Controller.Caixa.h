#pragma once
// The cash registers' number lookup on the calling thread's connection.

#include "DTO.Caixa.h"
#include "vtDAO.h"

#include <memory>

class TController_Caixa {
public:
    static std::shared_ptr<vt::ivtDAO<TCaixa>> GetDao();

    // The number of the register with that code as stored (blanks kept; NULL gives an
    // empty text), from the first row the database returns. No such register raises
    // "Argument out of range".
    static QString GetNumeroCaixa(int32_t CodCaixa);
};
