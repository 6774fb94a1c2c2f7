/*
 * Converts date values to JSON text and back. Writing appends the time only when some part of it
 * is nonzero; reading tries a table of fixed-position layouts, each checked digit by digit and
 * then as a date and time, and keeps the first that fits.
 */
#include "vtJson.utils.h"

#include "vtFormatSettings.h"

namespace vt {

namespace {

// The digits at 1-based positions [from, from + count); false when any is missing or
// is not a digit.
bool digitsAt(const QString& text, int from, int count, int& value)
{
    // Guards the indexing below: a date alone has 10 characters, so asking for the hour at 12
    // stops here (10 < 13).
    if (text.size() < from - 1 + count)
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[from - 1 + i];
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    value = v;
    return true;
}

struct Form {
    int year, month, day, hour, minute, second; // 1-based positions, hour 0 for a date alone
};

bool readForm(const QString& text, const Form& f, double& value)
{
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
    if (!digitsAt(text, f.year, 4, y) || !digitsAt(text, f.month, 2, m) || !digitsAt(text, f.day, 2, d))
        return false;
    double date = 0, time = 0;
    if (!TryEncodeDate(y, m, d, date))
        return false;
    if (f.hour) {
        if (!digitsAt(text, f.hour, 2, h) || !digitsAt(text, f.minute, 2, n) || !digitsAt(text, f.second, 2, s))
            return false;
        if (!TryEncodeTime(h, n, s, 0, time))
            return false;
    }
    value = ComposeDateTime(date, time);
    return true;
}

} // namespace

QString DateTimeToIso8601(double value, bool fixedPattern)
{
    if (value == 0)
        return QString();
    const DateTimeParts p = DecodeDateTime(value);
    const FormatSettings fs = FormatSettings::regional();
    QString out = fixedPattern ? FormatDateTime(QStringLiteral("yyyy'-'mm'-'dd"), value, fs) : DateToStr(value, fs);
    // Milliseconds count although the pattern drops them: half a second past midnight still writes
    // "00:00:00".
    if (p.hour || p.minute || p.second || p.msec)
        out += u' ' + FormatDateTime(QStringLiteral("hh:nn:ss"), value, fs);
    return out;
}

TDateTime Iso8601ToDateTime(const QString& text)
{
    // Within each order the longer layout comes first, or the date alone would match and lose the
    // time. "2024-05-10 25:00:00" fails the first on its hour and is read by the second as the
    // date alone.
    static const Form forms[] = {
        {1, 6, 9, 12, 15, 18},
        {1, 6, 9, 0, 0, 0},
        {7, 4, 1, 12, 15, 18},
        {7, 4, 1, 0, 0, 0},
    };
    double value = 0;
    for (const Form& f : forms)
        if (readForm(text, f, value))
            return TDateTime(value);
    return TDateTime();
}

const FormatSettings& vtJsonFormatSettings()
{
    static const FormatSettings settings = FormatSettings::fixed();
    return settings;
}

} // namespace vt
