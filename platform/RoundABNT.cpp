#include "RoundABNT.h"
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace plat {
namespace {

constexpr int kDigitosSignificativos = 15;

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

// |value| as the digits of its whole part and of its fraction, read from its
// first 15 significant digits.
void Digitos(double value, std::string& whole, std::string& fraction)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                   kDigitosSignificativos - 1);
    const std::string text(buf, res.ptr);  // "d.dddddddddddddde±xx"
    const auto e = text.find('e');
    const int expoente = std::atoi(text.c_str() + e + 1);
    const std::string mantissa = text.substr(0, 1) + text.substr(2, e - 2);
    if (expoente < 0) {
        whole = "0";
        fraction = std::string(size_t(-expoente - 1), '0') + mantissa;
    } else if (size_t(expoente) + 1 >= mantissa.size()) {
        whole = mantissa + std::string(size_t(expoente) + 1 - mantissa.size(), '0');
        fraction.clear();
    } else {
        whole = mantissa.substr(0, size_t(expoente) + 1);
        fraction = mantissa.substr(size_t(expoente) + 1);
    }
}

}  // namespace

double RoundABNT(double value, int decimals, double Delta)
{
    if (!std::isfinite(value) || value == 0.0 || decimals < 0)
        return value;
    std::string whole, fraction;
    Digitos(value, whole, fraction);
    if (static_cast<int>(fraction.size()) <= decimals)
        return value;

    std::string kept = whole + fraction.substr(0, decimals);
    // The dropped part in units of the last kept digit: 0.<dropped digits>.
    const std::string dropped = "0." + fraction.substr(decimals);
    double resto = 0.0;  // from_chars: never the process locale's decimal mark
    std::from_chars(dropped.data(), dropped.data() + dropped.size(), resto);
    const bool keptOdd = (kept.back() - '0') % 2 == 1;
    const bool metade = dropped[2] == '5' && resto - 0.5 < Delta;
    if (metade ? keptOdd : resto > 0.5)
        AddOne(kept);

    std::string out = kept.substr(0, kept.size() - decimals);
    if (decimals > 0)
        out += '.' + kept.substr(kept.size() - decimals);
    double magnitude = 0.0;
    std::from_chars(out.data(), out.data() + out.size(), magnitude);
    return value < 0 ? -magnitude : magnitude;
}
}  // namespace plat
