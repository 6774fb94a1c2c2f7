/*
 * Converts between day-count doubles, calendar parts and Qt's date and time types. Reading goes
 * through DecodeDateTime, so DateOf, TimeOf and the ToQ functions share one rounding to
 * milliseconds and agree on the day near midnight. Writing goes through the encoders or the FromQ
 * functions, with ComposeDateTime joining a date and a time.
 */
#include "vtDateTime.h"

#include "Clock.h"
#include "vtException.h"

#include <cmath>

namespace vt {

namespace {

// Julian day of 1899-12-30, day 0 of the representation.
constexpr qint64 JulianDayOfZero = 2415019;

QDate DateFromDays(qint64 days)
{
    return QDate::fromJulianDay(JulianDayOfZero + days);
}

} // namespace

DateTimeParts DecodeDateTime(double value)
{
    // Bounding the value first keeps the product below within qint64: 3.0e6 days are about 2.6e14
    // ms. The year check further down sets the exact range.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        throw EConvertError(QStringLiteral("Invalid date-time value: %1").arg(value));
    // The magnitude is split and the sign put back on the days alone, because the time of day runs
    // forward even before day 0: -1.25 gives day -1 and 21600000 ms, that is 1899-12-29 06:00.
    const qint64 total = std::llround(std::fabs(value) * MSecsPerDay);
    qint64 days = total / MSecsPerDay;
    if (value < 0)
        days = -days;
    const qint64 ms = total % MSecsPerDay;
    const QDate date = DateFromDays(days);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        throw EConvertError(QStringLiteral("Invalid date-time value: %1").arg(value));
    DateTimeParts p;
    p.year = date.year();
    p.month = date.month();
    p.day = date.day();
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.msec = int(ms % 1000);
    return p;
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
}

// On failure result keeps its old value, so the answer must be tested before using it.
bool TryEncodeDate(int year, int month, int day, double& result)
{
    if (!IsValidDate(year, month, day))
        return false;
    result = double(QDate(year, month, day).toJulianDay() - JulianDayOfZero);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, double& result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // 13:45:10 becomes 49510000 ms, a fraction of about 0.573032.
    result = double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / MSecsPerDay;
    return true;
}

double EncodeDate(int year, int month, int day)
{
    double r = 0;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

double EncodeTime(int hour, int minute, int second, int msec)
{
    double r = 0;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return r;
}

double ComposeDateTime(double date, double time)
{
    // Day -1 at 06:00 is -1 - 0.25 = -1.25; adding would give -0.75, which decodes as 18:00 on
    // 1899-12-30.
    return date >= 0 ? date + time : date - time;
}

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, msec));
}

QDate ToQDate(double value)
{
    const DateTimeParts p = DecodeDateTime(value);
    return QDate(p.year, p.month, p.day);
}

QTime ToQTime(double value)
{
    const DateTimeParts p = DecodeDateTime(value);
    return QTime(p.hour, p.minute, p.second, p.msec);
}

QDateTime ToQDateTime(double value)
{
    return QDateTime(ToQDate(value), ToQTime(value));
}

double DateOf(double value)
{
    return FromQDate(ToQDate(value));
}

double TimeOf(double value)
{
    // The sign goes with the date, so -1.25 yields 0.25.
    return FromQTime(ToQTime(value));
}

double FromQDate(const QDate& date)
{
    // An invalid date becomes 0, the same value as 1899-12-30, so ToQDate turns it back into that
    // valid day and not into a null date.
    return date.isValid() ? double(date.toJulianDay() - JulianDayOfZero) : 0.0;
}

double FromQTime(const QTime& time)
{
    return time.isValid() ? double(time.msecsSinceStartOfDay()) / MSecsPerDay : 0.0;
}

double FromQDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    return ComposeDateTime(FromQDate(dateTime.date()), FromQTime(dateTime.time()));
}

TDateTime Now()
{
    return TDateTime(FromQDateTime(plat::Now()));
}

TDate Date()
{
    return TDate(DateOf(Now().value));
}

} // namespace vt
