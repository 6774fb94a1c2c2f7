#pragma once
// Number and date texts never follow the process locale. The regional form (Brazilian
// unless the program sets another) is what the operator reads; the fixed form, with "."
// as decimal separator, is what SQL and JSON carry.

#include "vtTypes.h"

#include <QChar>
#include <QString>
#include <cstdint>

namespace vt {

struct FormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    // Date-time patterns: yyyy yy m mm d dd h hh n nn s ss z zzz, "/" and ":" stand for
    // the separators above, text in quotes is literal.
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString ShortTimeFormat = QStringLiteral("hh:nn");

    static FormatSettings brazilian();
    // The Brazilian settings with "." as decimal separator and no thousands separator.
    static FormatSettings fixed();
    // The process-wide regional settings (Brazilian until setRegional is called; the
    // program and the tests set them before other threads start).
    static FormatSettings regional();
    static void setRegional(const FormatSettings& settings);
};

// General form: at most `precision` significant digits, no trailing zeros, no decimal
// separator for whole numbers; exponent form ("1E15", "1,5E-5") from 10^precision up
// and below 0.0001. NaN and infinities give "NAN", "INF", "-INF".
QString FloatToStr(double value, const FormatSettings& fs, int precision = 15);
QString FloatToStr(double value);
// Exactly `decimals` decimals, no thousands separator.
QString FloatToStrFixed(double value, int decimals, const FormatSettings& fs);
// Up to four decimals, no trailing zeros.
QString CurrToStr(Currency value, const FormatSettings& fs);
QString CurrToStr(Currency value);

QString FormatDateTime(const QString& pattern, double value, const FormatSettings& fs);
QString DateToStr(double value, const FormatSettings& fs);
QString TimeToStr(double value, const FormatSettings& fs);
// The short date, then a blank and the long time unless the time of day is midnight.
QString DateTimeToStr(double value, const FormatSettings& fs);

// Text readers: blanks around the text are allowed, nothing else; no thousands separators.
bool TryStrToInt(const QString& text, int32_t& value);
bool TryStrToInt64(const QString& text, int64_t& value);
bool TryStrToFloat(const QString& text, double& value, const FormatSettings& fs);
// "True"/"False" in any case, or a number (non-zero is true).
bool TryStrToBool(const QString& text, bool& value, const FormatSettings& fs);
// A date in the order of ShortDateFormat with DateSeparator, optionally followed by a
// blank and a time "h:n[:s[.z]]" with TimeSeparator; or a time alone (day 0).
bool TryStrToDateTime(const QString& text, double& value, const FormatSettings& fs);

} // namespace vt
