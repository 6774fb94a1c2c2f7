#include "RoundABNT.h"
#include <gtest/gtest.h>

namespace {
struct Case {
    double value;
    int decimals;
    double expected;
};

// Values typed as exact halves must round as halves, though the double
// behind them sits a hair below or above.
const Case kCases[] = {
    {2.675, 2, 2.68},   // kept 7 is odd: up
    {1.005, 2, 1.00},   // kept 0 is even: stays
    {0.125, 2, 0.12},
    {0.135, 2, 0.14},
    {0.145, 2, 0.14},
    {2.5, 0, 2.0},
    {-2.5, 0, -2.0},
    {-3.5, 0, -4.0},
    {3.5, 0, 4.0},
    {1.0051, 2, 1.01},  // more than half: up although kept digit is even
    {1.0049, 2, 1.00},
    {1.006, 2, 1.01},
    {-2.675, 2, -2.68},
    {-1.0051, 2, -1.01},
    {9.995, 2, 10.0},   // the carry runs into the whole part
    {99.5, 0, 100.0},
    {0.0, 2, 0.0},
    {12.3, 2, 12.3},    // fewer decimals than asked: unchanged
    {1234567.125, 2, 1234567.12},
    {0.005, 2, 0.0},
    {0.015, 2, 0.02},
    // Stock quantities, to four decimals.
    {0.123456, 4, 0.1235},
    {1.23456, 4, 1.2346},
    {123456.78905, 4, 123456.789},    // an exact half on an even digit stays
    {-123456.78905, 4, -123456.789},
    {123456.78915, 4, 123456.7892},
    {0.00005, 4, 0.0},
    {-0.00015, 4, -0.0002},
    {7.0, 4, 7.0},
    {0.0, 4, 0.0},
    // A dropped part above one half by less than the tolerance (0.00001 of the
    // last kept digit) is a half; by the tolerance or more, it goes up.
    {1.234450000001, 4, 1.2344},
    {1.234450000099, 4, 1.2344},
    {1.2344501, 4, 1.2345},
    {1.2345500001, 4, 1.2346},  // odd kept digit: a half goes up anyway
    {-1.234450000001, 4, -1.2344},
    {1.23444999, 4, 1.2344},
    // Large and small magnitudes.
    {98765432.123456, 4, 98765432.1235},
    {0.000049999, 4, 0.0},
    {1e-9, 4, 0.0},
};

// Products as the stock engine forms them (link or recipe quantity times the
// item's quantity): the double lands a hair off the half it stands for, and the
// rule must see the half.
TEST(RoundABNT, ComputedProductsRoundAsTheHalvesTheyStandFor)
{
    const struct {
        double a, b, expected;
    } produtos[] = {
        {0.005, 2.51, 0.0126},  // 0.01255: kept 5 odd, up
        {0.005, 0.17, 0.0008},  // 0.00085: kept 8 even, stays
        {0.019, 2.25, 0.0428},  // 0.04275: kept 7 odd, up
        {0.5, 3.0003, 1.5002},  // 1.50015: kept 1 odd, up
        {2.0, 1.00005, 2.0001},
        {0.1, 0.3, 0.03},
    };
    for (const auto& p : produtos)
        EXPECT_EQ(plat::RoundABNT(p.a * p.b, 4), p.expected) << p.a << " x " << p.b;
}

TEST(RoundABNT, TableOfHalvesAndNeighbours)
{
    for (const auto& c : kCases)
        EXPECT_EQ(plat::RoundABNT(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals << " decimals";
}
}
