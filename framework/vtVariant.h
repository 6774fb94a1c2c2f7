#pragma once
// vt::Variant: the tagged value that travels between entities, SQL and JSON. It tells
// Empty (never assigned) from Null (an SQL null) and a date-time from a double, and it
// converts strictly: Empty becomes "", 0 or false, while Null into text, a number or a
// truth value raises, and so does text that is not a number into a number.

#include "vtDateTime.h"
#include "vtTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <concepts>
#include <cstdint>
#include <variant>

namespace vt {

struct FormatSettings;

class Variant {
public:
    enum class Type { Empty, Null, Boolean, Int32, Int64, Double, Currency, DateTime, String, Bytes };

    Variant() = default;
    static Variant null();

    Variant(bool value) : data_(value) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Variant(I value)
    {
        if constexpr (sizeof(I) < 4 || (sizeof(I) == 4 && std::is_signed_v<I>))
            data_ = int32_t(value);
        else
            data_ = int64_t(value);
    }
    Variant(double value) : data_(value) {}
    Variant(vt::Currency value) : data_(value) {}
    Variant(TDateTime value) : data_(value) {}
    Variant(const QString& value) : data_(value) {}
    Variant(const char* utf8) : data_(QString::fromUtf8(utf8)) {}
    Variant(const QByteArray& bytes) : data_(bytes) {}

    Type type() const { return Type(data_.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    bool isNullOrEmpty() const { return isEmpty() || isNull(); }
    // The type's name as conversion errors show it.
    QString typeName() const;

    // Strict conversions; texts are read and written with the regional settings unless
    // settings are given.
    bool toBool() const;
    bool toBool(const FormatSettings& fs) const;
    int32_t toInt32() const;
    int32_t toInt32(const FormatSettings& fs) const;
    int64_t toInt64() const;
    int64_t toInt64(const FormatSettings& fs) const;
    double toDouble() const;
    double toDouble(const FormatSettings& fs) const;
    vt::Currency toCurrency() const;
    vt::Currency toCurrency(const FormatSettings& fs) const;
    TDateTime toDateTime() const;
    TDateTime toDateTime(const FormatSettings& fs) const;
    QString toString() const;
    QString toString(const FormatSettings& fs) const;
    QByteArray toBytes() const;

    // Where values meet Qt Sql. Empty and Null become a null QVariant; Currency goes as
    // double; a date-time as a QDateTime without time zone.
    QVariant toQVariant() const;
    static Variant fromQVariant(const QVariant& value);

    // Same type and equal value; a NaN equals nothing.
    friend bool operator==(const Variant& a, const Variant& b) { return a.data_ == b.data_; }

private:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };
    std::variant<std::monostate, NullTag, bool, int32_t, int64_t, double, vt::Currency, TDateTime, QString, QByteArray> data_;
};

// A Variant stored into a value of each column type, with the strict conversions above
// (TDate and TTime take the date-time value as it is).
void ConvertVariant(const Variant& from, bool& to);
void ConvertVariant(const Variant& from, int32_t& to);
void ConvertVariant(const Variant& from, int64_t& to);
void ConvertVariant(const Variant& from, double& to);
void ConvertVariant(const Variant& from, vt::Currency& to);
void ConvertVariant(const Variant& from, QString& to);
void ConvertVariant(const Variant& from, TDate& to);
void ConvertVariant(const Variant& from, TTime& to);
void ConvertVariant(const Variant& from, TDateTime& to);

} // namespace vt
