#include "vtVariant.h"

#include "vtException.h"
#include "vtFormatSettings.h"

#include <cmath>
#include <limits>

namespace vt {

namespace {

// Being noreturn lets the conversions end with this call after their switch, with no dummy value
// to return.
[[noreturn]] void castError(const Variant& v, const char* target)
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(v.typeName(), QLatin1String(target)));
}

// A separate exception class from castError: the value is of a usable kind but too large for the
// target. toInt32 and toCurrency rely on that difference when they raise again under their own
// name.
[[noreturn]] void overflowError(const Variant& v, const char* target)
{
    throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                                    .arg(v.typeName(), QLatin1String(target)));
}

// A double into an integer type: ties to even, as the rest of the system rounds.
template <typename Int>
Int roundToInt(const Variant& v, double d, const char* target)
{
    // 2.5 gives 2 and 3.5 gives 4. Rounding comes before the range test, so for int32 2147483647.4
    // passes, while 2147483647.5 becomes 2147483648 and is refused.
    const double r = std::nearbyint(d);
    // Both limits as doubles: the lower is exact, the upper one past the end.
    const double low = double(std::numeric_limits<Int>::min());
    // The largest int64 has no exact double and would round up to 2^63, so the upper limit is
    // taken as -low and excluded with >=.
    const double high = -low;
    // NaN compares false with both limits and would slip through without the isfinite test.
    if (!std::isfinite(r) || r < low || r >= high)
        overflowError(v, target);
    return Int(r);
}

} // namespace

Variant Variant::null()
{
    Variant v;
    v.data_ = NullTag{};
    return v;
}

// These names go into the error messages and differ from the enum's in places, such as Integer for
// Int32 and Date for DateTime.
QString Variant::typeName() const
{
    switch (type()) {
    case Type::Empty: return QStringLiteral("Empty");
    case Type::Null: return QStringLiteral("Null");
    case Type::Boolean: return QStringLiteral("Boolean");
    case Type::Int32: return QStringLiteral("Integer");
    case Type::Int64: return QStringLiteral("Int64");
    case Type::Double: return QStringLiteral("Double");
    case Type::Currency: return QStringLiteral("Currency");
    case Type::DateTime: return QStringLiteral("Date");
    case Type::String: return QStringLiteral("UnicodeString");
    case Type::Bytes: return QStringLiteral("Array of Byte");
    }
    return QString();
}

// The regional settings are fetched on each call. Text written in another format, such as a fixed
// decimal point, needs the overloads that take the settings.
bool Variant::toBool() const { return toBool(FormatSettings::regional()); }
int32_t Variant::toInt32() const { return toInt32(FormatSettings::regional()); }
int64_t Variant::toInt64() const { return toInt64(FormatSettings::regional()); }
double Variant::toDouble() const { return toDouble(FormatSettings::regional()); }
vt::Currency Variant::toCurrency() const { return toCurrency(FormatSettings::regional()); }
TDateTime Variant::toDateTime() const { return toDateTime(FormatSettings::regional()); }
QString Variant::toString() const { return toString(FormatSettings::regional()); }

bool Variant::toBool(const FormatSettings& fs) const
{
    switch (type()) {
    case Type::Empty: return false;
    case Type::Boolean: return std::get<bool>(data_);
    case Type::Int32: return std::get<int32_t>(data_) != 0;
    case Type::Int64: return std::get<int64_t>(data_) != 0;
    case Type::Double: return std::get<double>(data_) != 0;
    // Tests the raw count, so even 0.0001 is true.
    case Type::Currency: return std::get<vt::Currency>(data_).raw() != 0;
    case Type::DateTime: return std::get<TDateTime>(data_).value != 0;
    case Type::String: {
        bool b = false;
        if (!TryStrToBool(std::get<QString>(data_), b, fs))
            castError(*this, "Boolean");
        return b;
    }
    case Type::Null:
    case Type::Bytes:
        break;
    }
    castError(*this, "Boolean");
}

int64_t Variant::toInt64(const FormatSettings& fs) const
{
    switch (type()) {
    case Type::Empty: return 0;
    case Type::Boolean: return std::get<bool>(data_) ? 1 : 0;
    case Type::Int32: return std::get<int32_t>(data_);
    case Type::Int64: return std::get<int64_t>(data_);
    case Type::Double: return roundToInt<int64_t>(*this, std::get<double>(data_), "Int64");
    case Type::Currency: {
        // Whole units, ties to even, without passing through a double.
        const int64_t raw = std::get<vt::Currency>(data_).raw();
        // Division truncates toward zero, so the remainder carries the sign of raw and each
        // direction needs its own test. 25000 (2.5) leaves q = 2, even, and stays 2; 35000 (3.5)
        // leaves q = 3, odd, and becomes 4; -35000 becomes -4.
        int64_t q = raw / 10000, r = raw % 10000;
        if (r > 5000 || (r == 5000 && (q & 1)))
            ++q;
        else if (r < -5000 || (r == -5000 && (q & 1)))
            --q;
        return q;
    }
    // The date's number is rounded, not cut: 45000.75 gives 45001.
    case Type::DateTime: return roundToInt<int64_t>(*this, std::get<TDateTime>(data_).value, "Int64");
    case Type::String: {
        const QString& s = std::get<QString>(data_);
        int64_t i = 0;
        // Whole numbers are tried first because a double is exact only up to 2^53:
        // 9007199254740993 would come back as 9007199254740992. Text with decimals then goes
        // through the float parser and is rounded.
        if (TryStrToInt64(s, i))
            return i;
        double d = 0;
        if (TryStrToFloat(s, d, fs))
            return roundToInt<int64_t>(*this, d, "Int64");
        break;
    }
    case Type::Null:
    case Type::Bytes:
        break;
    }
    castError(*this, "Int64");
}

int32_t Variant::toInt32(const FormatSettings& fs) const
{
    if (type() == Type::Double || type() == Type::DateTime)
        return roundToInt<int32_t>(*this, toDouble(fs), "Integer");
    int64_t wide = 0;
    try {
        wide = toInt64(fs);
    } catch (const EVariantTypeCastError&) {
        // Raised again so that the message names Integer, the type the caller asked for, and not
        // the Int64 used on the way.
        castError(*this, "Integer");
    } catch (const EVariantOverflowError&) {
        overflowError(*this, "Integer");
    }
    // toInt64 accepts values such as 3000000000, which the cast below would change without notice.
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
        overflowError(*this, "Integer");
    return int32_t(wide);
}

double Variant::toDouble(const FormatSettings& fs) const
{
    switch (type()) {
    case Type::Empty: return 0;
    case Type::Boolean: return std::get<bool>(data_) ? 1 : 0;
    case Type::Int32: return std::get<int32_t>(data_);
    // Integers beyond 2^53 may lose their last digits here, which is why toInt64 and toCurrency do
    // not take stored integers through this method.
    case Type::Int64: return double(std::get<int64_t>(data_));
    case Type::Double: return std::get<double>(data_);
    case Type::Currency: return std::get<vt::Currency>(data_).toDouble();
    case Type::DateTime: return std::get<TDateTime>(data_).value;
    case Type::String: {
        double d = 0;
        if (TryStrToFloat(std::get<QString>(data_), d, fs))
            return d;
        break;
    }
    case Type::Null:
    case Type::Bytes:
        break;
    }
    castError(*this, "Double");
}

vt::Currency Variant::toCurrency(const FormatSettings& fs) const
{
    switch (type()) {
    case Type::Empty: return {};
    case Type::Currency: return std::get<vt::Currency>(data_);
    case Type::Boolean:
    case Type::Int32:
    case Type::Int64:
        try {
            // Integer scaling keeps the count exact where a double product could lose digits above
            // 2^53. These three types cannot raise a cast error in toInt64, so overflow is the one
            // failure to rename.
            return vt::Currency::fromInt64(toInt64(fs));
        } catch (const EVariantOverflowError&) {
            // Does not return, so control cannot fall into the next case.
            overflowError(*this, "Currency");
        }
    case Type::Double:
    case Type::DateTime:
    case Type::String:
        try {
            // Text also passes through a double and is rounded to four decimals: with a point as
            // separator, "1.23456" becomes a raw count of 12346, or 1.2346.
            return vt::Currency::fromDouble(toDouble(fs));
        } catch (const EVariantTypeCastError&) {
            castError(*this, "Currency");
        } catch (const EVariantOverflowError&) {
            overflowError(*this, "Currency");
        }
    case Type::Null:
    case Type::Bytes:
        break;
    }
    castError(*this, "Currency");
}

TDateTime Variant::toDateTime(const FormatSettings& fs) const
{
    switch (type()) {
    case Type::Empty: return TDateTime();
    case Type::Int32:
    case Type::Int64:
    case Type::Double:
    // Numbers are taken as the date's own numeric value. Boolean is refused below, although the
    // numeric conversions accept it.
    case Type::Currency: return TDateTime(toDouble(fs));
    case Type::DateTime: return std::get<TDateTime>(data_);
    case Type::String: {
        double d = 0;
        if (TryStrToDateTime(std::get<QString>(data_), d, fs))
            return TDateTime(d);
        break;
    }
    case Type::Null:
    case Type::Boolean:
    case Type::Bytes:
        break;
    }
    castError(*this, "Date");
}

QString Variant::toString(const FormatSettings& fs) const
{
    switch (type()) {
    case Type::Empty: return QString();
    // Fixed words that ignore the settings; fs affects just doubles, currency and dates here.
    case Type::Boolean: return std::get<bool>(data_) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Int32: return QString::number(std::get<int32_t>(data_));
    case Type::Int64: return QString::number(std::get<int64_t>(data_));
    case Type::Double: return FloatToStr(std::get<double>(data_), fs);
    case Type::Currency: return CurrToStr(std::get<vt::Currency>(data_), fs);
    case Type::DateTime: return DateTimeToStr(std::get<TDateTime>(data_).value, fs);
    case Type::String: return std::get<QString>(data_);
    case Type::Null:
    case Type::Bytes:
        break;
    }
    castError(*this, "UnicodeString");
}

// Text is not encoded into bytes: a String is refused like any other type apart from Empty and
// Bytes.
QByteArray Variant::toBytes() const
{
    switch (type()) {
    case Type::Empty: return QByteArray();
    case Type::Bytes: return std::get<QByteArray>(data_);
    default: break;
    }
    castError(*this, "Array of Byte");
}

// Does not refuse Null, but loses detail: Empty and Null both become an invalid QVariant, which
// fromQVariant reads back as Null, and Currency leaves as a double and returns as Double.
QVariant Variant::toQVariant() const
{
    switch (type()) {
    case Type::Empty:
    case Type::Null: return QVariant();
    case Type::Boolean: return QVariant(std::get<bool>(data_));
    case Type::Int32: return QVariant(std::get<int32_t>(data_));
    // int64_t is long on some platforms, for which QVariant has no constructor of its own;
    // qlonglong picks the 64-bit one everywhere.
    case Type::Int64: return QVariant(qlonglong(std::get<int64_t>(data_)));
    case Type::Double: return QVariant(std::get<double>(data_));
    case Type::Currency: return QVariant(std::get<vt::Currency>(data_).toDouble());
    case Type::DateTime: return QVariant(ToQDateTime(std::get<TDateTime>(data_).value));
    case Type::String: return QVariant(std::get<QString>(data_));
    case Type::Bytes: return QVariant(std::get<QByteArray>(data_));
    }
    return QVariant();
}

Variant Variant::fromQVariant(const QVariant& value)
{
    // The isNull test catches nulls that still carry a type, as database columns do; without it
    // they would become 0 or empty text.
    if (!value.isValid() || value.isNull())
        return Variant::null();
    switch (value.metaType().id()) {
    case QMetaType::Bool: return Variant(value.toBool());
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int: return Variant(int32_t(value.toInt()));
    case QMetaType::UInt:
    case QMetaType::Long:
    // Unsigned int shares this 64-bit case because its values reach 4294967295, past the int32
    // range.
    case QMetaType::LongLong: return Variant(int64_t(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned 64-bit columns: a value past the signed range is refused, not wrapped.
        if (value.toULongLong() > uint64_t(std::numeric_limits<int64_t>::max()))
            throw EVariantOverflowError(
                QStringLiteral("O valor %1 não cabe num inteiro de 64 bits").arg(value.toULongLong()));
        return Variant(int64_t(value.toULongLong()));
    case QMetaType::Float:
    case QMetaType::Double: return Variant(value.toDouble());
    // Dates, times and date-times all end up as DateTime, so the result no longer tells which of
    // them came in.
    case QMetaType::QDate: return Variant(TDateTime(FromQDate(value.toDate())));
    case QMetaType::QTime: return Variant(TDateTime(FromQTime(value.toTime())));
    case QMetaType::QDateTime: return Variant(TDateTime(FromQDateTime(value.toDateTime())));
    case QMetaType::QByteArray: return Variant(value.toByteArray());
    // Other types go through their text form, which Qt leaves empty when the type has none.
    default: return Variant(value.toString());
    }
}

// The type of the destination picks the conversion, so generic code can fill a variable without
// naming a method. These use the regional settings, and when a conversion raises, the destination
// keeps its old value.
void ConvertVariant(const Variant& from, bool& to) { to = from.toBool(); }
void ConvertVariant(const Variant& from, int32_t& to) { to = from.toInt32(); }
void ConvertVariant(const Variant& from, int64_t& to) { to = from.toInt64(); }
void ConvertVariant(const Variant& from, double& to) { to = from.toDouble(); }
void ConvertVariant(const Variant& from, vt::Currency& to) { to = from.toCurrency(); }
void ConvertVariant(const Variant& from, QString& to) { to = from.toString(); }
// TDate and TTime have no conversion of their own: both receive the whole number from toDateTime,
// day and fraction together.
void ConvertVariant(const Variant& from, TDate& to) { to = TDate(from.toDateTime().value); }
void ConvertVariant(const Variant& from, TTime& to) { to = TTime(from.toDateTime().value); }
void ConvertVariant(const Variant& from, TDateTime& to) { to = from.toDateTime(); }

} // namespace vt
