#include "vtDAO.h"

namespace vt {

std::atomic<int32_t> TvtContadorDAO::FVivos{0};

void TvtContadorDAO::Nasceu()
{
    FVivos.fetch_add(1, std::memory_order_relaxed);
}

void TvtContadorDAO::Morreu()
{
    FVivos.fetch_sub(1, std::memory_order_relaxed);
}

int32_t TvtContadorDAO::Vivos()
{
    return FVivos.load(std::memory_order_relaxed);
}

} // namespace vt
