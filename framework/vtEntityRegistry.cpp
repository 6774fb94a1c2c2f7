#include "vtEntityRegistry.h"

#include <mutex>

namespace vt {

namespace {

// Filled by static initialisers of any unit, so it is made on first use.
struct Registry {
    std::mutex lock;
    std::vector<EntityType> types;
};

Registry& TheRegistry()
{
    static Registry r;
    return r;
}

} // namespace

bool RegisterEntityType(const ClassInfo& (*describe)(), const char* header)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    r.types.push_back({describe, QString::fromUtf8(header)});
    return true;
}

std::vector<EntityType> EntityTypes()
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    return r.types;
}

} // namespace vt
