#pragma once
// Currency: fixed point with four decimals, held as a 64-bit count of ten-thousandths,
// so sums of money never pick up binary fractions.

#include <compare>
#include <cstdint>

namespace vt {

class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.raw_ = tenThousandths; return c; }
    // Rounds to the nearest ten-thousandth (ties to even); raises EVariantOverflowError
    // for values outside the range or not finite.
    static Currency fromDouble(double value);
    static Currency fromInt64(int64_t units);

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / 10000.0; }

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency, Currency) = default;
    friend constexpr Currency operator+(Currency a, Currency b) { return fromRaw(a.raw_ + b.raw_); }
    friend constexpr Currency operator-(Currency a, Currency b) { return fromRaw(a.raw_ - b.raw_); }
    constexpr Currency operator-() const { return fromRaw(-raw_); }

private:
    int64_t raw_ = 0;
};

} // namespace vt
