#pragma once
// The payments of point-of-sale sales on the calling thread's connection. Nothing
// here writes.

#include "DTO.PgtoVenda.h"
#include "vtDAO.h"

#include <cstdint>
#include <memory>

class TController_PgtoVenda {
public:
    static std::shared_ptr<vt::ivtDAO<TPgtoVenda>> GetDao();

    // The sale's payments in the database's order; a payment whose form is gone
    // never comes, and sale 0 has none. Without RecuperaCancelados only those
    // whose cancelado is false (CanceladoPos is not looked at).
    static std::unique_ptr<vt::TObjectList<TPgtoVenda>> GetPagamentos(int32_t CodVenda, bool RecuperaCancelados);
};
