// Nullable<T>: empty is not the same as holding the default value.
#include "vtFormatSettings.h"
#include "vtNullable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vt;

namespace {

// Checks how Nullable<T> keeps "empty" apart from a held default, over the column types: text and
// Variant forms, creation from values, Variants and pointers, comparison and access. The fixture
// sets the Brazilian regional settings before each test, because ToString() without an argument
// follows them. A table of Row closures lets one loop apply the same checks to different types.
// The conversion rules are asserted at compile time, so breaking them stops the build.
class NullableTest : public ::testing::Test {
protected:
    void SetUp() override { FormatSettings::setRegional(FormatSettings::brazilian()); }
};

// One row per member type: an empty record, one holding the default value and one
// holding a typical value, with the texts and Variants each must give.
struct Row {
    const char* type;
    std::function<QString(int)> text;     // 0 empty, 1 default, 2 typical
    // The closures hide T, which lets rows for different types share one array.
    std::function<Variant(int)> variant;
    std::function<bool(int, int)> equals;
};

template <typename T>
Row row(const char* type, T typical)
{
    // Captures typical by value, and each closure below copies make in turn, since they are called
    // after row() has returned.
    auto make = [typical](int which) {
        return which == 0 ? Nullable<T>() : which == 1 ? Nullable<T>(T{}) : Nullable<T>(typical);
    };
    return Row{type, [make](int w) { return make(w).ToString(); }, [make](int w) { return make(w).ToVariant(); },
               [make](int a, int b) { return make(a) == make(b); }};
}

// Dates are day counts from 1899-12-30 and times are fractions of a day: may17 is 45429 and
// t134510 is 49510 / 86400, about 0.573. Their sum is therefore the date with its time.
const double may17 = EncodeDate(2024, 5, 17);
const double t134510 = EncodeTime(13, 45, 10, 0);

TEST_F(NullableTest, EmptyIsNotTheDefaultValue)
{
    // Each typical value must differ from T{}, or the last check in the loop, default against
    // typical, would fail; hence true for bool. The cast to int64_t comes before the shift because
    // 1 << 40 overflows a 32-bit int.
    const Row rows[] = {
        row<QString>("string", QStringLiteral("abc")),
        row<bool>("bool", true),
        row<int32_t>("int32", 7),
        row<int64_t>("int64", int64_t(1) << 40),
        row<double>("double", 2.5),
        row<Currency>("currency", Currency::fromRaw(12345)),
        row<TDate>("date", TDate(may17)),
        row<TTime>("time", TTime(t134510)),
        row<TDateTime>("datetime", TDateTime(may17 + t134510)),
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(r.text(0), QStringLiteral("Null"));
        EXPECT_TRUE(r.variant(0).isNull());
        // The default value must survive the trip to a Variant as a real value; a null here would
        // turn a stored 0 or empty text into a missing one.
        EXPECT_FALSE(r.variant(1).isNull());
        EXPECT_TRUE(r.equals(0, 0));
        EXPECT_FALSE(r.equals(0, 1));
        EXPECT_FALSE(r.equals(1, 0));
        EXPECT_TRUE(r.equals(1, 1));
        EXPECT_TRUE(r.equals(2, 2));
        EXPECT_FALSE(r.equals(1, 2));
    }
}

TEST_F(NullableTest, TextOfHeldValues)
{
    // Currency raw values count ten-thousandths and trailing zeros are dropped: 12500 gives 1,25
    // and -10000 gives -1. A date-time at midnight shows its date alone.
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        {Nullable<QString>(QString()).ToString(), ""},
        {Nullable<QString>(QStringLiteral("Ação")).ToString(), "Ação"},
        {Nullable<bool>(true).ToString(), "True"},
        {Nullable<bool>(false).ToString(), "False"},
        {Nullable<int32_t>(-12).ToString(), "-12"},
        {Nullable<int64_t>(int64_t(1) << 40).ToString(), "1099511627776"},
        {Nullable<double>(1234.5).ToString(), "1234,5"},
        {Nullable<double>(0.1 + 0.2).ToString(), "0,3"},
        {Nullable<Currency>(Currency::fromRaw(12500)).ToString(), "1,25"},
        {Nullable<Currency>(Currency::fromRaw(-10000)).ToString(), "-1"},
        {Nullable<TDate>(TDate(may17)).ToString(), "17/05/2024"},
        {Nullable<TTime>(TTime(t134510)).ToString(), "13:45:10"},
        {Nullable<TDateTime>(TDateTime(may17 + t134510)).ToString(), "17/05/2024 13:45:10"},
        {Nullable<TDateTime>(TDateTime(may17)).ToString(), "17/05/2024"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST_F(NullableTest, TextFollowsTheSettingsGiven)
{
    FormatSettings us = FormatSettings::fixed();
    // The slash in the pattern stands for DateSeparator, so with '-' set the result is 2024-05-17
    // although the pattern is written with slashes.
    us.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    us.DateSeparator = u'-';
    EXPECT_EQ(Nullable<double>(1.5).ToString(us), QStringLiteral("1.5"));
    EXPECT_EQ(Nullable<TDate>(TDate(may17)).ToString(us), QStringLiteral("2024-05-17"));
}

TEST_F(NullableTest, VariantFormsOfHeldValues)
{
    // A held empty string becomes a string Variant, not a null one.
    EXPECT_EQ(Nullable<QString>(QString()).ToVariant(), Variant(QString()));
    EXPECT_EQ(Nullable<bool>(true).ToVariant(), Variant(true));
    EXPECT_EQ(Nullable<int32_t>(3).ToVariant(), Variant(3));
    EXPECT_EQ(Nullable<int64_t>(3).ToVariant(), Variant(int64_t(3)));
    EXPECT_EQ(Nullable<double>(2.5).ToVariant(), Variant(2.5));
    EXPECT_EQ(Nullable<Currency>(Currency::fromRaw(5)).ToVariant(), Variant(Currency::fromRaw(5)));
    // Dates and times are plain day counts; only a date-time is a date-time Variant.
    EXPECT_EQ(Nullable<TDate>(TDate(may17)).ToVariant(), Variant(may17));
    EXPECT_EQ(Nullable<TTime>(TTime(t134510)).ToVariant(), Variant(t134510));
    EXPECT_EQ(Nullable<TDateTime>(TDateTime(may17)).ToVariant(), Variant(TDateTime(may17)));
    // No call to ToVariant() here: a Nullable converts to Variant implicitly, unlike its
    // conversion to T, which has to be asked for.
    const Variant implicitForm = Nullable<int32_t>(3);
    EXPECT_EQ(implicitForm, Variant(3));
}

TEST_F(NullableTest, CreationFromVariant)
{
    // An unassigned Variant and a null one both give an empty Nullable.
    EXPECT_FALSE(Nullable<int32_t>(Variant()).GetHasValue());
    EXPECT_FALSE(Nullable<int32_t>(Variant::null()).GetHasValue());
    EXPECT_FALSE(Nullable<QString>::Create(Variant::null()).GetHasValue());
    EXPECT_EQ(Nullable<QString>(Variant("x")).GetValue(), QStringLiteral("x"));
    EXPECT_EQ(Nullable<bool>(Variant(true)).GetValue(), true);
    EXPECT_EQ(Nullable<int32_t>(Variant(9)).GetValue(), 9);
    EXPECT_EQ(Nullable<double>(Variant(1.5)).GetValue(), 1.5);
    EXPECT_EQ(Nullable<TDate>(Variant(may17)).GetValue(), TDate(may17));
    EXPECT_EQ(Nullable<TTime>(Variant(t134510)).GetValue(), TTime(t134510));
    EXPECT_EQ(Nullable<TDateTime>(Variant(TDateTime(may17))).GetValue(), TDateTime(may17));
    // A failed conversion raises and stores nothing.
    Nullable<int32_t> n(5);
    // The exception leaves the constructor on the right-hand side before the assignment runs,
    // which is why n still holds 5.
    EXPECT_THROW(n = Nullable<int32_t>(Variant("abc")), EVariantTypeCastError);
    EXPECT_EQ(n.GetValue(), 5);
}

TEST_F(NullableTest, ValueAccessNeverRaises)
{
    Nullable<int32_t> empty;
    // An empty value reads as the default of T, so GetValue() alone can't tell it from a held 0;
    // callers need GetHasValue() for that.
    EXPECT_EQ(empty.GetValue(), 0);
    EXPECT_EQ(empty.GetValueOrDefault(), 0);
    EXPECT_EQ(empty.GetValueOrDefault(7), 7);
    // The fallback applies to an empty value only: a held 0 wins over 7.
    EXPECT_EQ(Nullable<int32_t>(0).GetValueOrDefault(7), 0);
    EXPECT_EQ(int32_t(Nullable<int32_t>(4)), 4);
    Nullable<QString> s(QStringLiteral("abc"));
    s.Clear();
    EXPECT_FALSE(s.GetHasValue());
    // Clear() must also hide the old text, so "abc" no longer shows through GetValue().
    EXPECT_TRUE(s.GetValue().isEmpty());
}

TEST_F(NullableTest, PointersClearOrRaise)
{
    Nullable<int32_t> n(5);
    // Assigning nullptr empties the value; a pointer to something raises instead of being stored.
    n = nullptr;
    EXPECT_FALSE(n.GetHasValue());
    int target = 0;
    try {
        n = &target;
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot assigned non-null pointer to nullable type."));
    }
    Nullable<bool> b;
    // Pointers convert to bool in C++, so without its own handling this assignment could quietly
    // store true.
    EXPECT_THROW(b = &target, Exception);
}

// Every column type goes into a Nullable as it is (also as a function argument or a
// return value), and comes out only when asked for.
template <typename T>
constexpr bool EntraSemCerimoniaSaiExplicito =
    std::is_convertible_v<T, Nullable<T>> && std::is_convertible_v<const T&, Nullable<T>> &&
    !std::is_convertible_v<Nullable<T>, T> && std::is_constructible_v<T, Nullable<T>>;
// is_convertible_v tests the implicit way and is_constructible_v the explicit one: T enters
// without a cast, and T comes out only through a written conversion such as int32_t(n).
static_assert(EntraSemCerimoniaSaiExplicito<QString> && EntraSemCerimoniaSaiExplicito<bool> &&
              EntraSemCerimoniaSaiExplicito<int32_t> && EntraSemCerimoniaSaiExplicito<int64_t> &&
              EntraSemCerimoniaSaiExplicito<double> && EntraSemCerimoniaSaiExplicito<Currency> &&
              EntraSemCerimoniaSaiExplicito<TDate> && EntraSemCerimoniaSaiExplicito<TTime> &&
              EntraSemCerimoniaSaiExplicito<TDateTime>);

TEST_F(NullableTest, PlainValuesAssignAndPass)
{
    // The parameter is a Nullable, so the calls below exercise implicit conversion of an argument;
    // {} arrives empty and yields -1.
    auto comValor = [](Nullable<int64_t> n) { return n.GetHasValue() ? n.GetValue() : -1; };
    EXPECT_EQ(comValor(int64_t(5000000000)), 5000000000);
    EXPECT_EQ(comValor({}), -1);
    Nullable<TDate> dia;
    dia = TDate(may17);
    EXPECT_TRUE(dia.GetHasValue());
    EXPECT_EQ(dia.GetValue(), TDate(may17));
    Nullable<QString> texto = QStringLiteral("x");
    EXPECT_EQ(texto.ToString(), QStringLiteral("x"));
}

TEST_F(NullableTest, NaNEqualsNothing)
{
    // NaN is unequal even to itself, and Equals() must keep that when given the very same object,
    // so a shortcut comparing addresses would break this test.
    const Nullable<double> nan(std::nan(""));
    const Nullable<double> copy = nan;
    EXPECT_FALSE(nan == copy);
    EXPECT_FALSE(nan.Equals(nan));
    EXPECT_TRUE(nan != copy);
    EXPECT_TRUE(Nullable<double>(0.5) == Nullable<double>(0.5));
    // Text comparison is case-sensitive.
    EXPECT_FALSE(Nullable<QString>(QStringLiteral("a")) == Nullable<QString>(QStringLiteral("A")));
}

} // namespace
