#pragma once
// The batch allocations of sale items on the calling thread's connection.

#include "DTO.LoteProdutoVendaNF.h"
#include "vtDAO.h"

#include <cstdint>
#include <memory>

class TController_LoteProdutoVendaNF {
public:
    static std::shared_ptr<vt::ivtDAO<TLoteProdutoVendaNF>> GetDao();
    // The allocations of the sale item that are in force (cancelado not true)
    // and whose batch exists, by allocation key; never null, empty for item 0.
    static std::unique_ptr<vt::TObjectList<TLoteProdutoVendaNF>> GetLoteProdutoVenda(int32_t Sequencia);
};
