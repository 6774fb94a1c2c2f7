/*
 * Writes numbers, currency amounts and date-times as text and reads them back, with separators and
 * patterns taken from the FormatSettings the caller hands in. Doubles are printed by snprintf and
 * then rearranged as text. Date-times go through FormatDateTime, which walks a pattern; DateToStr,
 * TimeToStr and DateTimeToStr build on it, and the pattern letter "c" leads back to DateTimeToStr.
 * The public readers set their out parameter only on success, so a caller's default survives a
 * false. The one shared state is the regional settings, kept behind a mutex and handed out as
 * copies.
 */
#include "vtFormatSettings.h"

#include "vtDateTime.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace vt {

namespace {

std::mutex regionalMutex;
FormatSettings regionalSettings;

QString padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// QChar::isDigit would also accept digits of other scripts, which the narrowing to char in
// TryStrToFloat would garble.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits of one number, optionally signed; the whole text must be the number.
template <typename Int>
bool parseInteger(const QString& text, Int& value)
{
    // A character outside Latin-1 turns into "?" here, which from_chars then refuses.
    const QByteArray latin = text.trimmed().toLatin1();
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    // from_chars takes a leading minus but no plus, so the plus is stepped over by hand.
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return false;
    Int parsed{};
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    // Refuses a number too large for Int (2147483648 as int32_t) and trailing characters, as in
    // "12a", where ptr stops at the "a".
    if (ec != std::errc() || ptr != end)
        return false;
    value = parsed;
    return true;
}

// One piece of a date or time text: digits only.
bool piece(const QString& text, int& value)
{
    // Four digits at most, enough for a year, so toInt below cannot overflow.
    if (text.isEmpty() || text.size() > 4)
        return false;
    for (QChar c : text)
        if (!isAsciiDigit(c))
            return false;
    value = text.toInt();
    return true;
}

bool parseTime(const QString& text, const FormatSettings& fs, double& value)
{
    const QStringList parts = text.split(fs.TimeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int h = 0, n = 0, s = 0, ms = 0;
    if (!piece(parts[0], h) || !piece(parts[1], n))
        return false;
    if (parts.size() == 3) {
        QString sec = parts[2];
        const qsizetype dot = sec.indexOf(fs.DecimalSeparator) >= 0 ? sec.indexOf(fs.DecimalSeparator) : sec.indexOf(u'.');
        if (dot >= 0) {
            QString frac = sec.mid(dot + 1);
            sec.truncate(dot);
            if (frac.size() > 3 || !piece(frac, ms))
                return false;
            // The fraction's digits count from the left: "5" is 500 ms, "25" is 250 ms, "125" is
            // 125 ms.
            ms *= frac.size() == 1 ? 100 : frac.size() == 2 ? 10 : 1;
        }
        if (!piece(sec, s))
            return false;
    }
    return TryEncodeTime(h, n, s, ms, value);
}

// Gives each of the three pieces its meaning by where d, m and y first stand in the short date
// pattern: in "dd/mm/yyyy" they stand at 0, 3 and 6, so 05/02/2024 is 5 February.
bool parseDate(const QString& text, const FormatSettings& fs, double& value)
{
    const QStringList parts = text.split(fs.DateSeparator);
    if (parts.size() != 3)
        return false;
    // The order of day, month and year follows the short date pattern.
    const QString pattern = fs.ShortDateFormat.toLower();
    struct Pos { qsizetype at; char what; };
    Pos order[3] = {{pattern.indexOf(u'd'), 'd'}, {pattern.indexOf(u'm'), 'm'}, {pattern.indexOf(u'y'), 'y'}};
    std::sort(std::begin(order), std::end(order), [](const Pos& a, const Pos& b) { return a.at < b.at; });
    int d = 0, m = 0, y = 0;
    for (int i = 0; i < 3; ++i) {
        int v = 0;
        if (!piece(parts[i].trimmed(), v))
            return false;
        if (order[i].what == 'd') d = v;
        else if (order[i].what == 'm') m = v;
        else {
            y = v;
            // The typed length decides, not the value: "49" becomes 2049, "50" becomes 1950, while
            // "0049" stays the year 49.
            if (parts[i].trimmed().size() <= 2)
                y += y < 50 ? 2000 : 1900;
        }
    }
    return TryEncodeDate(y, m, d, value);
}

} // namespace

FormatSettings FormatSettings::brazilian()
{
    return FormatSettings{};
}

FormatSettings FormatSettings::fixed()
{
    // Only the number separators differ; dates keep the dd/mm/yyyy pattern here too.
    FormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = QChar();
    return fs;
}

// Returns a copy made under the lock, so the caller's settings do not change when another thread
// calls setRegional.
FormatSettings FormatSettings::regional()
{
    std::lock_guard lock(regionalMutex);
    return regionalSettings;
}

void FormatSettings::setRegional(const FormatSettings& settings)
{
    std::lock_guard lock(regionalMutex);
    regionalSettings = settings;
}

// Prints the value in scientific form, strips it to bare digits and an exponent, then places the
// separator itself. With precision 15, 1234.5 prints as 1.23450000000000e+03, giving digits
// "12345" and exponent 3, hence "1234,5" with a comma as separator.
QString FloatToStr(double value, const FormatSettings& fs, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Catches negative zero as well, which would otherwise come out as "-0".
    if (value == 0)
        return QStringLiteral("0");
    // Round to the significant digits first, then lay them out.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
    const QString sci = QString::fromLatin1(buf);
    const qsizetype ePos = sci.indexOf(u'e');
    // Read after rounding: 9.996 at precision 3 prints as 1.00e+01, so the exponent is already 1
    // and the text becomes "10".
    const int exponent = sci.mid(ePos + 1).toInt();
    QString digits = sci.left(ePos);
    const bool negative = digits.startsWith(u'-');
    digits.remove(u'-').remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString out = negative ? QStringLiteral("-") : QString();
    if (exponent >= precision || exponent < -4) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += fs.DecimalSeparator + digits.mid(1);
        out += u'E';
        if (exponent < 0)
            out += u'-';
        out += QString::number(std::abs(exponent));
    } else if (exponent >= 0) {
        const qsizetype intDigits = exponent + 1;
        // 1200 has digits "12" and exponent 3, so two zeros fill it up to four places.
        if (digits.size() <= intDigits)
            out += digits + QString(intDigits - digits.size(), u'0');
        else
            out += digits.left(intDigits) + fs.DecimalSeparator + digits.mid(intDigits);
    } else {
        out += u'0';
        out += fs.DecimalSeparator;
        // 0.0015 has exponent -3: two zeros, then the digits "15", give "0,0015".
        out += QString(-exponent - 1, u'0') + digits;
    }
    return out;
}

QString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings::regional());
}

QString FloatToStrFixed(double value, int decimals, const FormatSettings& fs)
{
    if (!std::isfinite(value))
        return FloatToStr(value, fs);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    QString out = QString::fromLatin1(buf);
    // A tiny negative value rounds to zero; it carries no sign.
    if (out.startsWith(u'-') && std::all_of(out.cbegin() + 1, out.cend(), [](QChar c) { return c == u'0' || c == u'.'; }))
        out.remove(0, 1);
    out.replace(u'.', fs.DecimalSeparator);
    return out;
}

QString CurrToStr(Currency value, const FormatSettings& fs)
{
    const int64_t raw = value.raw();
    // The negation runs in unsigned arithmetic because the lowest int64_t has no positive
    // counterpart.
    const uint64_t magnitude = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    QString out = raw < 0 ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / 10000);
    // Four places with leading zeros keep each digit's weight: raw 10050 splits into 1 and "0050",
    // which trims to "1,005".
    QString frac = QStringLiteral("%1").arg(qulonglong(magnitude % 10000), 4, 10, QLatin1Char('0'));
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (!frac.isEmpty())
        out += fs.DecimalSeparator + frac;
    return out;
}

QString CurrToStr(Currency value)
{
    return CurrToStr(value, FormatSettings::regional());
}

// Walks the pattern once. A run of one field letter, in either case, is one field, and its length
// picks padded or plain digits. Characters that are neither field, quote nor separator are copied
// as they are.
QString FormatDateTime(const QString& pattern, double value, const FormatSettings& fs)
{
    const DateTimeParts p = DecodeDateTime(value);
    QString out;
    // Stays set across separators and literals, which is how "hh:mm" reads mm as minutes; the
    // other letter fields except "c" clear it.
    bool lastWasHour = false;
    qsizetype i = 0;
    const qsizetype len = pattern.size();
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < len && pattern[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < len) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the pattern as literal text; stop + 1 then ends
            // the loop.
            const qsizetype stop = close < 0 ? len : close;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (lc == u'y') {
            const qsizetype n = run(lc);
            out += n <= 2 ? padded(p.year % 100, 2) : padded(p.year, 4);
            i += n;
            lastWasHour = false;
        } else if (lc == u'm') {
            const qsizetype n = run(lc);
            // "m" right after an hour is the minute.
            const int v = lastWasHour ? p.minute : p.month;
            out += n >= 2 ? padded(v, 2) : QString::number(v);
            i += n;
            lastWasHour = false;
        } else if (lc == u'd') {
            const qsizetype n = run(lc);
            // Five or more print the whole short date; three or four still print the two-digit
            // day, not a weekday name.
            if (n >= 5)
                out += FormatDateTime(fs.ShortDateFormat, value, fs);
            else
                out += n >= 2 ? padded(p.day, 2) : QString::number(p.day);
            i += n;
            lastWasHour = false;
        } else if (lc == u'h') {
            const qsizetype n = run(lc);
            out += n >= 2 ? padded(p.hour, 2) : QString::number(p.hour);
            i += n;
            lastWasHour = true;
        } else if (lc == u'n') {
            const qsizetype n = run(lc);
            out += n >= 2 ? padded(p.minute, 2) : QString::number(p.minute);
            i += n;
            lastWasHour = false;
        } else if (lc == u's') {
            const qsizetype n = run(lc);
            out += n >= 2 ? padded(p.second, 2) : QString::number(p.second);
            i += n;
            lastWasHour = false;
        } else if (lc == u'z') {
            const qsizetype n = run(lc);
            out += n >= 3 ? padded(p.msec, 3) : QString::number(p.msec);
            i += n;
            lastWasHour = false;
        } else if (lc == u'c') {
            out += DateTimeToStr(value, fs);
            ++i;
        } else if (c == u'/') {
            out += fs.DateSeparator;
            ++i;
        } else if (c == u':') {
            out += fs.TimeSeparator;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString DateToStr(double value, const FormatSettings& fs)
{
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

QString TimeToStr(double value, const FormatSettings& fs)
{
    return FormatDateTime(fs.LongTimeFormat, value, fs);
}

QString DateTimeToStr(double value, const FormatSettings& fs)
{
    const DateTimeParts p = DecodeDateTime(value);
    QString out = DateToStr(value, fs);
    // Milliseconds count although the default long pattern does not print them: half a second past
    // midnight gives the date and "00:00:00".
    if (p.hour || p.minute || p.second || p.msec)
        out += u' ' + TimeToStr(value, fs);
    return out;
}

bool TryStrToInt(const QString& text, int32_t& value)
{
    return parseInteger(text, value);
}

bool TryStrToInt64(const QString& text, int64_t& value)
{
    return parseInteger(text, value);
}

// Rewrites the text into the form from_chars reads, checking each character on the way: "+1,5E+3"
// under Brazilian settings becomes "1.5e+3", read as 1500. A thousands separator, as in "1.234,5",
// fails, and so do the "INF" and "NAN" that FloatToStr writes.
bool TryStrToFloat(const QString& text, double& value, const FormatSettings& fs)
{
    const QString t = text.trimmed();
    QByteArray latin;
    latin.reserve(t.size());
    bool seenDigit = false, seenSeparator = false, seenExponent = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isAsciiDigit(c)) {
            seenDigit = true;
            latin += char(c.unicode());
        } else if (c == fs.DecimalSeparator && !seenSeparator && !seenExponent) {
            seenSeparator = true;
            latin += '.';
        } else if ((c == u'e' || c == u'E') && seenDigit && !seenExponent) {
            seenExponent = true;
            latin += 'e';
            if (i + 1 < t.size() && (t[i + 1] == u'+' || t[i + 1] == u'-'))
                latin += char(t[++i].unicode());
            if (i + 1 >= t.size())
                return false;
        } else if ((c == u'+' || c == u'-') && i == 0) {
            if (c == u'-')
                latin += '-';
        } else {
            return false;
        }
    }
    if (!seenDigit)
        return false;
    double parsed = 0;
    const auto [ptr, ec] = std::from_chars(latin.constData(), latin.constData() + latin.size(), parsed);
    // Also refuses a value beyond double's range, such as 1E999.
    if (ec != std::errc() || ptr != latin.constData() + latin.size())
        return false;
    value = parsed;
    return true;
}

bool TryStrToBool(const QString& text, bool& value, const FormatSettings& fs)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    double number = 0;
    if (!TryStrToFloat(t, number, fs))
        return false;
    value = number != 0;
    return true;
}

bool TryStrToDateTime(const QString& text, double& value, const FormatSettings& fs)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const qsizetype blank = t.indexOf(u' ');
    const QString first = blank < 0 ? t : t.left(blank);
    const QString rest = blank < 0 ? QString() : t.mid(blank + 1).trimmed();
    double date = 0, time = 0;
    // The date separator alone tells a date from a time, so "10:30" goes to parseTime and must not
    // be followed by anything.
    if (!first.contains(fs.DateSeparator)) {
        // A time alone.
        if (!rest.isEmpty() || !parseTime(first, fs, time))
            return false;
        value = time;
        return true;
    }
    if (!parseDate(first, fs, date))
        return false;
    if (!rest.isEmpty() && !parseTime(rest, fs, time))
        return false;
    value = ComposeDateTime(date, time);
    return true;
}

} // namespace vt
