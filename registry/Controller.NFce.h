#pragma once
// The NFC-e of a sale, read on the calling thread's connection.

#include "DTO.NFce.h"
#include "vtDAO.h"

#include <memory>

class TController_NFce {
public:
    static std::shared_ptr<vt::ivtDAO<TNFce>> GetDao();

    // The NFC-e of the sale (the first row the database returns, no order), or an empty
    // record when it has none; either way it names the sale asked for.
    static std::unique_ptr<TNFce> Get(int32_t CodVenda);
};
