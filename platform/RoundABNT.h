#pragma once
// Rounding of money and quantities by ABNT NBR 5891: a dropped part above half
// goes up, below half stays, exactly half makes the kept digit even. Negatives
// round like their magnitude.
namespace plat {
// The decision is taken on the shortest decimal text that reads back as the
// same double, so 2.675 is the half it was typed as, not 2.67499999...
double RoundABNT(double value, int decimals);
}
