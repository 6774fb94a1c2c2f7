/*
 * Keeps the switch in one process-wide atomic that starts false until a store.
 */
#include "vtBancoUnificado.h"

#include <atomic>

namespace vt {

namespace {
std::atomic<bool> GBancoUnificado{false};
}

bool BancoUnificado()
{
    return GBancoUnificado.load();
}

void DefineBancoUnificado(bool Unificado)
{
    GBancoUnificado.store(Unificado);
}

} // namespace vt
