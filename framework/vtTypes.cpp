/*
 * Scales doubles and whole units into Currency's count, raising an error before a cast or product
 * could overflow.
 */
#include "vtTypes.h"

#include "vtException.h"

#include <cmath>
#include <limits>

namespace vt {

Currency Currency::fromDouble(double value)
{
    // A tie: 0.03125 scales to 312.5 and becomes 312.
    const double scaled = std::nearbyint(value * 10000.0);
    // 2^63 is exactly representable; anything at or past it does not fit.
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0)
        throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (Double) into type (Currency)"));
    return fromRaw(static_cast<int64_t>(scaled));
}

Currency Currency::fromInt64(int64_t units)
{
    // Truncates to 922337203685477, so the product below fits for either sign.
    constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 10000;
    if (units > limit || units < -limit)
        throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (Int64) into type (Currency)"));
    return fromRaw(units * 10000);
}

} // namespace vt
