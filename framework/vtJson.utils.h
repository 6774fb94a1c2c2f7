#pragma once
// The one text form of dates, times and date-times in JSON: "yyyy-mm-dd" or
// "yyyy-mm-dd hh:nn:ss" (no "T", no time zone); 0 is no date and has no text.

#include "vtDateTime.h"
#include "vtFormatSettings.h"

#include <QString>

namespace vt {

// Empty text for 0; the date alone when the time of day (to the millisecond) is midnight;
// else the date, a blank and the time with whole seconds. With `fixedPattern` false the
// date follows the regional short date form instead.
QString DateTimeToIso8601(double value, bool fixedPattern = true);
inline QString DateTimeToIso8601(TDateTime value, bool fixedPattern = true) { return DateTimeToIso8601(value.value, fixedPattern); }
inline QString DateTimeToIso8601(TDate value, bool fixedPattern = true) { return DateTimeToIso8601(value.value, fixedPattern); }
inline QString DateTimeToIso8601(TTime value, bool fixedPattern = true) { return DateTimeToIso8601(value.value, fixedPattern); }

// Reads by fixed positions, first form that names an existing date (and time) wins:
// "yyyy?mm?dd?hh?nn?ss", "yyyy?mm?dd", "dd?mm?yyyy?hh?nn?ss", "dd?mm?yyyy" (the
// characters between the pieces are not looked at); anything else gives 0.
TDateTime Iso8601ToDateTime(const QString& text);

// The number settings of every number JSON writes or reads as text: "." as decimal
// separator, no thousands separator.
const FormatSettings& vtJsonFormatSettings();

} // namespace vt
