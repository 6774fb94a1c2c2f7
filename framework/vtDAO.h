#pragma once
// The data-access layer's bookkeeping: how many data-access objects are alive in the
// process, so a leak shows as a count that never returns to its resting value.

#include <atomic>
#include <cstdint>

namespace vt {

class TvtContadorDAO {
public:
    // Called at the end of a data-access object's constructor and in its destructor;
    // each is one atomic step, so objects may come and go on any thread.
    static void Nasceu();
    static void Morreu();
    static int32_t Vivos();

private:
    static std::atomic<int32_t> FVivos;
};

} // namespace vt
