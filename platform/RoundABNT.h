#pragma once
// Rounding of money and quantities by ABNT NBR 5891: a dropped part above half
// goes up, below half stays, exactly half makes the kept digit even. Negatives
// round like their magnitude.
namespace plat {
// The decision is taken on the value's first 15 significant digits, where a
// double holds what was typed or computed without binary noise: 2.675 is the
// half it was typed as, not 2.67499999..., and 0.005 x 2.51 is the half
// 0.01255 it stands for. A dropped part that exceeds one half by less than
// Delta (in units of the last kept digit) counts as an exact half.
double RoundABNT(double value, int decimals, double Delta = 0.00001);
}
