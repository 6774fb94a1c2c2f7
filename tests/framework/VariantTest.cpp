// vt::Variant: Empty and Null are different, conversions are strict.
#include "vtException.h"
#include "vtFormatSettings.h"
#include "vtVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vt;

namespace {

// Checks how a Variant converts, compares and prints. Most of the work is a table whose rows pair
// a value with one of the small converters and an expected outcome; a single loop turns that
// outcome into an equality check or a check for one exception class. The remaining tests cover the
// error text, equality between kinds of value, the way to and from QVariant, and number texts. The
// fixture sets Brazilian settings before each test, because rows such as "2,5" and "17/05/2024"
// are read and written by them.
class VariantTest : public ::testing::Test {
protected:
    void SetUp() override { FormatSettings::setRegional(FormatSettings::brazilian()); }
};

// Cast and Overflow stand for two exception classes, so a number too large for its target is told
// apart from a value that cannot be read as the target at all.
enum class Outcome { Ok, Cast, Overflow };

struct ConversionCase {
    const char* label;
    Variant value;
    // Takes and returns Variant whatever the target type, so rows for different conversions fit in
    // one array.
    std::function<Variant(const Variant&)> convert;
    Outcome outcome;
    // Read for Ok rows alone; the rows that expect an exception leave it as {}.
    Variant expected;
};

// These converters wrap the result in a Variant again, so the comparison with the expected value
// also sees its kind: a date and a double of the same number are not equal. An exception from the
// inner call passes through to the loop.
Variant asInt32(const Variant& v) { return Variant(v.toInt32()); }
Variant asInt64(const Variant& v) { return Variant(v.toInt64()); }
Variant asDouble(const Variant& v) { return Variant(v.toDouble()); }
Variant asBool(const Variant& v) { return Variant(v.toBool()); }
Variant asString(const Variant& v) { return Variant(v.toString()); }
Variant asCurrency(const Variant& v) { return Variant(v.toCurrency()); }
Variant asDateTime(const Variant& v) { return Variant(v.toDateTime()); }
Variant asBytes(const Variant& v) { return Variant(v.toBytes()); }

TEST_F(VariantTest, ConversionsAreStrict)
{
    // Currency raw values count ten-thousandths: 1234500 prints as 123,45, and 25000 is 2.5.
    // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4, and the text "2,5"
    // follows the same rule. The double 1.23456 is 12345.6 raw units and becomes 12346. The
    // overflow rows use 2 to the power 40 for Int32 and 1e30 for Int64, both outside the range of
    // the target.
    const ConversionCase cases[] = {
        // Empty gives the neutral value of every type.
        {"empty to int", Variant(), asInt32, Outcome::Ok, Variant(0)},
        {"empty to double", Variant(), asDouble, Outcome::Ok, Variant(0.0)},
        {"empty to bool", Variant(), asBool, Outcome::Ok, Variant(false)},
        {"empty to text", Variant(), asString, Outcome::Ok, Variant(QString())},
        {"empty to date", Variant(), asDateTime, Outcome::Ok, Variant(TDateTime())},
        // Null raises everywhere.
        {"null to int", Variant::null(), asInt32, Outcome::Cast, {}},
        {"null to int64", Variant::null(), asInt64, Outcome::Cast, {}},
        {"null to double", Variant::null(), asDouble, Outcome::Cast, {}},
        {"null to bool", Variant::null(), asBool, Outcome::Cast, {}},
        {"null to text", Variant::null(), asString, Outcome::Cast, {}},
        {"null to currency", Variant::null(), asCurrency, Outcome::Cast, {}},
        {"null to date", Variant::null(), asDateTime, Outcome::Cast, {}},
        {"null to bytes", Variant::null(), asBytes, Outcome::Cast, {}},
        // Text that is not a number is not one.
        {"letters to int", Variant("abc"), asInt32, Outcome::Cast, {}},
        {"letters to double", Variant("abc"), asDouble, Outcome::Cast, {}},
        {"letters to bool", Variant("abc"), asBool, Outcome::Cast, {}},
        {"empty text to int", Variant(""), asInt32, Outcome::Cast, {}},
        {"digits then letters", Variant("12x"), asInt32, Outcome::Cast, {}},
        {"dot decimal under comma settings", Variant("2.5"), asDouble, Outcome::Cast, {}},
        // Numbers in text follow the regional settings.
        {"digits to int", Variant(" 42 "), asInt32, Outcome::Ok, Variant(42)},
        {"negative digits", Variant("-7"), asInt64, Outcome::Ok, Variant(int64_t(-7))},
        {"regional decimal", Variant("2,5"), asDouble, Outcome::Ok, Variant(2.5)},
        {"decimal text to int rounds to even", Variant("2,5"), asInt32, Outcome::Ok, Variant(2)},
        {"true text", Variant("TRUE"), asBool, Outcome::Ok, Variant(true)},
        {"false text", Variant("false"), asBool, Outcome::Ok, Variant(false)},
        {"number text to bool", Variant("0"), asBool, Outcome::Ok, Variant(false)},
        {"date text", Variant("17/05/2024 13:45:10"), asDateTime, Outcome::Ok,
         Variant(TDateTime(EncodeDateTime(2024, 5, 17, 13, 45, 10, 0)))},
        {"bad date text", Variant("31/02/2024"), asDateTime, Outcome::Cast, {}},
        // Numbers between themselves.
        {"double to int rounds to even", Variant(3.5), asInt32, Outcome::Ok, Variant(4)},
        {"double to int rounds to even down", Variant(2.5), asInt32, Outcome::Ok, Variant(2)},
        {"int64 past int32", Variant(int64_t(1) << 40), asInt32, Outcome::Overflow, {}},
        {"huge double to int64", Variant(1e30), asInt64, Outcome::Overflow, {}},
        {"currency to int", Variant(Currency::fromRaw(25000)), asInt32, Outcome::Ok, Variant(2)},
        {"double to currency", Variant(1.23456), asCurrency, Outcome::Ok, Variant(Currency::fromRaw(12346))},
        {"bool to int", Variant(true), asInt32, Outcome::Ok, Variant(1)},
        {"bool to date", Variant(true), asDateTime, Outcome::Cast, {}},
        {"text to bytes", Variant("abc"), asBytes, Outcome::Cast, {}},
        {"bytes to text", Variant(QByteArray("abc")), asString, Outcome::Cast, {}},
        // Texts of values.
        {"bool text", Variant(true), asString, Outcome::Ok, Variant("True")},
        {"double text", Variant(12.5), asString, Outcome::Ok, Variant("12,5")},
        {"currency text", Variant(Currency::fromRaw(1234500)), asString, Outcome::Ok, Variant("123,45")},
        {"date-time text", Variant(TDateTime(EncodeDate(2024, 5, 17))), asString, Outcome::Ok, Variant("17/05/2024")},
    };
    for (const ConversionCase& c : cases) {
        // The rows share the same three expectation lines, so the label is what tells which row
        // failed.
        SCOPED_TRACE(c.label);
        switch (c.outcome) {
        case Outcome::Ok: EXPECT_EQ(c.convert(c.value), c.expected); break;
        case Outcome::Cast: EXPECT_THROW(c.convert(c.value), EVariantTypeCastError); break;
        case Outcome::Overflow: EXPECT_THROW(c.convert(c.value), EVariantOverflowError); break;
        }
    }
}

TEST_F(VariantTest, CastErrorNamesBothTypes)
{
    try {
        // Called for its exception alone. If it returned, FAIL would record the failure and leave
        // the test; it does not throw, so the handler below cannot hide it.
        Variant::null().toInt32();
        FAIL() << "no exception";
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
    }
}

TEST_F(VariantTest, TellsEmptyNullAndDateTimeFromDouble)
{
    EXPECT_NE(Variant(), Variant::null());
    // The number is the same on both sides; the kind of value alone makes them differ.
    EXPECT_NE(Variant(45000.0), Variant(TDateTime(45000.0)));
    EXPECT_EQ(Variant(TDateTime(45000.0)).type(), Variant::Type::DateTime);
    EXPECT_EQ(Variant(int64_t(5)).type(), Variant::Type::Int64);
    EXPECT_EQ(Variant(5).type(), Variant::Type::Int32);
    EXPECT_EQ(Variant("x").type(), Variant::Type::String);
    // NaN keeps its floating-point rule inside a Variant: it is not equal even to another NaN, so
    // equality cannot be used to look for one.
    EXPECT_NE(Variant(std::nan("")), Variant(std::nan("")));
}

TEST_F(VariantTest, QVariantBridge)
{
    // An invalid QVariant and a typed one without a value both become Null, not Empty. The
    // difference matters to callers, since Empty converts to a neutral value and Null raises.
    EXPECT_TRUE(Variant::fromQVariant(QVariant()).isNull());
    EXPECT_TRUE(Variant::fromQVariant(QVariant(QMetaType(QMetaType::Int))).isNull());
    EXPECT_EQ(Variant::fromQVariant(QVariant(QDate(2024, 5, 17))), Variant(TDateTime(EncodeDate(2024, 5, 17))));
    EXPECT_EQ(Variant::fromQVariant(QVariant(qlonglong(7))), Variant(int64_t(7)));
    const QDateTime dt(QDate(2024, 5, 17), QTime(13, 45, 10));
    // The trip through TDateTime must give back the same second, 13:45:10, not merely a close
    // value.
    EXPECT_EQ(Variant(TDateTime(FromQDateTime(dt))).toQVariant().toDateTime(), dt);
    EXPECT_FALSE(Variant::null().toQVariant().isValid());
}

TEST_F(VariantTest, GeneralFloatText)
{
    const FormatSettings dot = FormatSettings::fixed();
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1 + 0.2, "0.3"}, {100.0, "100"}, {1e15, "1E15"}, {999999999999999.0, "999999999999999"},
        {0.0001, "0.0001"}, {0.000015, "1.5E-5"}, {-12.5, "-12.5"}, {0, "0"}, {123456.789, "123456.789"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value, dot), QLatin1String(c.text)) << c.text;
    EXPECT_EQ(FloatToStr(2.5, FormatSettings::brazilian()), QStringLiteral("2,5"));
    EXPECT_EQ(FloatToStrFixed(2.5, 4, dot), QStringLiteral("2.5000"));
    // A negative number that rounds to zero loses its sign, so no "-0.00" appears.
    EXPECT_EQ(FloatToStrFixed(-0.00001, 2, dot), QStringLiteral("0.00"));
}

} // namespace
