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
};

TEST(RoundABNT, TableOfHalvesAndNeighbours)
{
    for (const auto& c : kCases)
        EXPECT_EQ(plat::RoundABNT(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals << " decimals";
}
}
