#pragma once
// Date-time values: a double counting days since 1899-12-30, the time of day as its
// fraction, 0 meaning "no date". TDateTime, TDate and TTime are distinct types over the
// same double so that overloads and entity descriptions can tell them apart.

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <type_traits>

namespace vt {

inline constexpr int MSecsPerDay = 86400000;

// One template, three distinct types: a TDate never converts to a TTime by accident.
template <typename Tag>
struct DayCount {
    double value = 0;
    constexpr DayCount() = default;
    constexpr explicit DayCount(double v) : value(v) {}
    friend constexpr bool operator==(DayCount, DayCount) = default;
    friend constexpr auto operator<=>(DayCount, DayCount) = default;

    // Days, whole or with a fraction of a day, later or earlier.
    friend constexpr DayCount operator+(DayCount d, double days) { return DayCount(d.value + days); }
    friend constexpr DayCount operator+(double days, DayCount d) { return DayCount(d.value + days); }
    friend constexpr DayCount operator-(DayCount d, double days) { return DayCount(d.value - days); }
    // The days from b to a.
    friend constexpr double operator-(DayCount a, DayCount b) { return a.value - b.value; }
    constexpr DayCount& operator+=(double days) { value += days; return *this; }
    constexpr DayCount& operator-=(double days) { value -= days; return *this; }
};

// A date, a date-time and a time compare as their day counts: a TDate is midnight of
// its day, a TTime a time of 1899-12-30.
template <typename A, typename B>
    requires(!std::is_same_v<A, B>)
constexpr bool operator==(DayCount<A> a, DayCount<B> b)
{
    return a.value == b.value;
}
template <typename A, typename B>
    requires(!std::is_same_v<A, B>)
constexpr auto operator<=>(DayCount<A> a, DayCount<B> b)
{
    return a.value <=> b.value;
}

using TDateTime = DayCount<struct DateTimeTag>;
using TDate = DayCount<struct DateTag>;
using TTime = DayCount<struct TimeTag>;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// Splits a value into its parts. The value is rounded to whole milliseconds first, so
// 13:45:10 stored as 0.57303240740... decodes as 13:45:10 and not 13:45:09; a rounding
// that reaches midnight carries into the next day. Raises EConvertError for values
// that are not finite or fall outside the years 1 to 9999.
DateTimeParts DecodeDateTime(double value);

bool IsValidDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, double& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, double& result);
// As the Try forms; raise EConvertError when the parts name no date or time.
double EncodeDate(int year, int month, int day);
double EncodeTime(int hour, int minute, int second, int msec);
// A date plus a time of day; before 1899-12-30 the time is subtracted, as the
// representation counts the fraction away from zero.
double ComposeDateTime(double date, double time);
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

// Whole days and the fraction alone (as the decoding rounds them).
double DateOf(double value);
double TimeOf(double value);

// The injectable clock's now (plat::Now), and its day alone.
TDateTime Now();
TDate Date();

// Bridges to Qt, used where values meet Qt Sql and pictures of dates on screen.
QDate ToQDate(double value);
QTime ToQTime(double value);
QDateTime ToQDateTime(double value);
double FromQDate(const QDate& date);
double FromQTime(const QTime& time);
double FromQDateTime(const QDateTime& dateTime);

} // namespace vt
