#include "RoundABNT.h"
#include <charconv>
#include <cmath>
#include <string>

namespace plat {
namespace {
// Adds one to the last digit of a digit string, carrying leftwards.
void AddOne(std::string& digits)
{
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}
}

double RoundABNT(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0 || decimals < 0)
        return value;
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    const std::string text(buf, res.ptr);
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (static_cast<int>(fraction.size()) <= decimals)
        return value;

    std::string kept = whole + fraction.substr(0, decimals);
    const std::string dropped = fraction.substr(decimals);
    const bool restNonZero = dropped.find_first_not_of('0', 1) != std::string::npos;
    const char first = dropped[0];
    const bool keptOdd = (kept.back() - '0') % 2 == 1;
    if (first > '5' || (first == '5' && (restNonZero || keptOdd)))
        AddOne(kept);

    std::string out = kept.substr(0, kept.size() - decimals);
    if (decimals > 0)
        out += '.' + kept.substr(kept.size() - decimals);
    double magnitude = 0.0;
    std::from_chars(out.data(), out.data() + out.size(), magnitude);
    return value < 0 ? -magnitude : magnitude;
}
}
