#pragma once
// The point-of-sale sales' controller on the calling thread's connection. Nothing
// here writes.

#include "DTO.Venda.h"
#include "vtDAO.h"

#include <cstdint>
#include <memory>

class TController_Venda {
public:
    static std::shared_ptr<vt::ivtDAO<TVenda>> GetDao();

    // A copy of the sale with its joined columns; key 0 when there is none, also
    // for a sale whose model and series row is missing.
    static std::unique_ptr<TVenda> GetVenda(int32_t CodVenda);
};
