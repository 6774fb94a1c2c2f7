#pragma once
// Edit-mask formatting of stored values, as the telephone and CEP forms use
// it: "<mask>;0;_" where "9" (or "0", "#", "L", "A", …) is a position for one
// character of the value and every other character is a literal.
//
// The value's characters fill the positions from the left, with the literals
// in between. With fewer characters than positions the text ends after the
// last character placed (no trailing literals or blanks); with more, the
// surplus characters are appended, so nothing typed is ever lost.
#include <QString>

namespace plat {
QString FormatMaskText(const QString& editMask, const QString& value);
}
