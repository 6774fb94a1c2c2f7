// Date-time values: decoding rounds to milliseconds, texts follow the settings given,
// and the JSON date texts read and write the fixed pattern.
#include "Clock.h"
#include "vtDateTime.h"
#include "vtException.h"
#include "vtFormatSettings.h"
#include "vtJson.utils.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Checks date-times held as a double, where the whole part counts days from 30 December 1899 and
// the fraction is the time of day. Expected values come from the Encode functions, QDateTime or
// literal texts, and are compared with what decoding, arithmetic, formatting and parsing return.
// The regional settings and the clock live outside the fixture: the settings are put back before
// each test, while a test that replaces the clock has to restore it itself.
class DateTimeTest : public ::testing::Test {
protected:
    // Needed by calls that pass no settings, such as DateTimeToIso8601 with false, whose expected
    // text is in Brazilian order.
    void SetUp() override { FormatSettings::setRegional(FormatSettings::brazilian()); }
};

TEST_F(DateTimeTest, DecodingRoundsToMillisecondsFirst)
{
    // 13:45:10 as a fraction sits just below the exact second.
    const double t = (13 * 3600 + 45 * 60 + 10) / 86400.0;
    const DateTimeParts p = DecodeDateTime(t);
    EXPECT_EQ(p.hour, 13);
    EXPECT_EQ(p.minute, 45);
    EXPECT_EQ(p.second, 10);
    EXPECT_EQ(p.msec, 0);
    // Half a millisecond before midnight rounds into the next day.
    const DateTimeParts next = DecodeDateTime(EncodeDate(2024, 5, 17) + 1 - 0.4 / MSecsPerDay);
    // The value is 0.4 ms short of midnight, so rounding gives a full 86,400,000 ms. That must
    // carry into day 18 at hour 0, not show as hour 24 of day 17.
    EXPECT_EQ(next.day, 18);
    EXPECT_EQ(next.hour, 0);
    // Before day zero the fraction still counts forward within its day.
    const DateTimeParts before = DecodeDateTime(-1.25);
    // The whole part is cut toward zero: -1.25 is day -1, 29 December, plus 0.25 of a day, 06:00.
    // Taking the floor would give 28 December at 18:00.
    EXPECT_EQ(QDate(before.year, before.month, before.day), QDate(1899, 12, 29));
    EXPECT_EQ(before.hour, 6);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
}

TEST_F(DateTimeTest, DaysAddSubtractAndCompareAcrossTheTypes)
{
    const double dia = EncodeDate(2024, 2, 28);
    const double meioDia = EncodeTime(12, 0, 0, 0);
    const TDate d(dia);
    const TDateTime dt(dia + meioDia);
    // Arithmetic: the result's calendar date and time.
    const struct {
        const char* nome;
        TDateTime valor;
        QDateTime esperado;
    } contas[] = {
        {"date-time + 1", dt + 1, QDateTime(QDate(2024, 2, 29), QTime(12, 0))},
        {"date-time + 2 (leap year)", dt + 2, QDateTime(QDate(2024, 3, 1), QTime(12, 0))},
        {"1 + date-time", 1 + dt, QDateTime(QDate(2024, 2, 29), QTime(12, 0))},
        {"date-time - 59", dt - 59, QDateTime(QDate(2023, 12, 31), QTime(12, 0))},
        {"date-time + a quarter day", dt + 0.25, QDateTime(QDate(2024, 2, 28), QTime(18, 0))},
        {"date-time - 1.5", dt - 1.5, QDateTime(QDate(2024, 2, 27), QTime(0, 0))},
        {"date + 366 as date-time", TDateTime((d + 366).value), QDateTime(QDate(2025, 2, 28), QTime(0, 0))},
    };
    // Results are compared as calendar values, so a wrong leap day shows up as a wrong date; nome
    // tells which row failed.
    for (const auto& c : contas)
        EXPECT_EQ(ToQDateTime(c.valor.value), c.esperado) << c.nome;
    EXPECT_DOUBLE_EQ(dt - TDateTime(dia), 0.5);
    // The gap is 2 days because 29 February 2024 lies between the dates.
    EXPECT_DOUBLE_EQ(TDate(EncodeDate(2024, 3, 1)) - d, 2);
    TDate passo = d;
    passo += 3;
    passo -= 1;
    EXPECT_EQ(passo, TDate(EncodeDate(2024, 3, 1)));

    // A date is midnight of its day; a time is a time of day zero.
    EXPECT_TRUE(d < dt);
    EXPECT_TRUE(dt > d);
    EXPECT_TRUE(d == TDateTime(dia));
    EXPECT_TRUE(TDateTime(dia) == d);
    EXPECT_TRUE(d != dt);
    EXPECT_TRUE(d + 1 > dt);
    // A bare time is 0.5 here, while the date is 45350, so the time sorts before it.
    EXPECT_TRUE(TTime(meioDia) < d);
    EXPECT_TRUE(TTime(meioDia) == TDateTime(meioDia));
    EXPECT_TRUE(TDate() <= TTime());
}

TEST_F(DateTimeTest, NowAndDateComeFromTheClock)
{
    // Half a second before midnight, rounding to whole seconds would push both results into 6
    // March.
    plat::SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 500)); });
    const TDateTime agora = Now();
    const TDate hoje = Date();
    // SetUp does not touch the clock, so the fixed one would otherwise stay in place for later
    // tests.
    plat::SetClock({});
    EXPECT_EQ(ToQDateTime(agora.value), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 500)));
    EXPECT_EQ(hoje, TDate(EncodeDate(2024, 3, 5)));
    EXPECT_TRUE(hoje <= agora && agora < hoje + 1);
}

TEST_F(DateTimeTest, EncodingAndQtBridge)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2024, 5, 17), 45429.0);
    // A day the month lacks throws instead of rolling over into March.
    EXPECT_THROW(EncodeDate(2024, 2, 30), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_EQ(ToQDate(45429.0), QDate(2024, 5, 17));
    EXPECT_EQ(ToQTime(0.5), QTime(12, 0));
    EXPECT_EQ(FromQDateTime(QDateTime(QDate(2024, 5, 17), QTime(12, 0))), 45429.5);
    EXPECT_THROW(DecodeDateTime(std::numeric_limits<double>::quiet_NaN()), EConvertError);
}

TEST_F(DateTimeTest, RegionalTexts)
{
    const FormatSettings br = FormatSettings::brazilian();
    const double v = EncodeDateTime(2024, 5, 7, 8, 5, 3, 0);
    EXPECT_EQ(DateToStr(v, br), QStringLiteral("07/05/2024"));
    EXPECT_EQ(TimeToStr(v, br), QStringLiteral("08:05:03"));
    EXPECT_EQ(DateTimeToStr(v, br), QStringLiteral("07/05/2024 08:05:03"));
    // A value at exact midnight is written without its time.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 5, 7), br), QStringLiteral("07/05/2024"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd_mm_yyyy-hh_nn"), v, br), QStringLiteral("07_05_2024-08_05"));
    // The same letter has two meanings: m after d is the month, mm after h is the minutes. The
    // pattern above uses nn for minutes.
    EXPECT_EQ(FormatDateTime(QStringLiteral("d/m/yy h:mm"), v, br), QStringLiteral("7/5/24 8:05"));

    double read = 0;
    ASSERT_TRUE(TryStrToDateTime(QStringLiteral("07/05/2024 08:05:03"), read, br));
    EXPECT_EQ(read, v);
    ASSERT_TRUE(TryStrToDateTime(QStringLiteral("13:45"), read, br));
    EXPECT_EQ(read, EncodeTime(13, 45, 0, 0));
    EXPECT_FALSE(TryStrToDateTime(QStringLiteral("2024-05-07"), read, br));
    // A bad hour rejects the whole text here, whereas Iso8601ToDateTime keeps the date.
    EXPECT_FALSE(TryStrToDateTime(QStringLiteral("07/05/2024 25:00"), read, br));
}

TEST_F(DateTimeTest, Iso8601Writing)
{
    // Zero gives an empty text, and milliseconds are dropped, not rounded: 10.600 s stays 10. Half
    // a second past midnight still prints 00:00:00, because the time is left out only when the
    // value has no fraction.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, ""},
        {EncodeTime(13, 45, 10, 0), "1899-12-30 13:45:10"},
        {EncodeDateTime(2024, 5, 17, 13, 45, 10, 0), "2024-05-17 13:45:10"},
        {EncodeDate(2024, 5, 17), "2024-05-17"},
        {EncodeDateTime(2024, 5, 17, 13, 45, 10, 600), "2024-05-17 13:45:10"},
        {EncodeDateTime(2024, 5, 17, 0, 0, 0, 500), "2024-05-17 00:00:00"},
        {EncodeDate(1, 1, 1), "0001-01-01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTimeToIso8601(c.value), QLatin1String(c.text)) << c.text;
    EXPECT_EQ(DateTimeToIso8601(EncodeDate(2024, 5, 17), false), QStringLiteral("17/05/2024"));
}

TEST_F(DateTimeTest, Iso8601Reading)
{
    const double may17 = EncodeDate(2024, 5, 17);
    const double withTime = EncodeDateTime(2024, 5, 17, 13, 45, 10, 0);
    // Unreadable dates give 0 instead of throwing, the same result as an empty text. Pieces need
    // their full width, so a one-digit month fails, and a trailing fraction or Z changes nothing.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"2024-05-17 13:45:10", withTime},
        {"2024-05-17", may17},
        {"17/05/2024 13:45:10", withTime},
        {"17/05/2024", may17},
        // The characters between the pieces are not looked at.
        {"2024x05y17T13h45m10", withTime},
        {"2024-05-17T13:45:10.123Z", withTime},
        {"17.05.2024", may17},
        // A time that does not exist leaves the date alone.
        {"2024-05-17 25:00:00", may17},
        {"2024-13-01", 0},
        {"2024-02-30", 0},
        {"20240517", 0},
        {"45429", 0},
        {"", 0},
        {"abcd-ef-gh", 0},
        {"2024-5-17", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Iso8601ToDateTime(QLatin1String(c.text)).value, c.expected) << c.text;
}

TEST_F(DateTimeTest, EverySecondOfADayRoundTrips)
{
    const double day = EncodeDate(2024, 5, 17);
    for (int s = 0; s < 86400; ++s) {
        // For s = 49510 this gives 13, 825 % 60 = 45 and 10, that is 13:45:10.
        const double value = ComposeDateTime(day, EncodeTime(s / 3600, s / 60 % 60, s % 60, 0));
        const QString text = DateTimeToIso8601(value);
        const TDateTime back = Iso8601ToDateTime(text);
        // Equality is exact, so reading must rebuild the very same double. At s = 0 the text has
        // no time part and must still return the plain day.
        ASSERT_EQ(back.value, value) << text.toStdString();
    }
}

} // namespace
