#pragma once
// Nullable<T>: the optional value of an entity column. Holding the default value is not
// the same as being empty: a Nullable<int32_t> holding 0 has a value. Compiled for the
// nine column types only (see the explicit instantiations at the end).

#include "vtDateTime.h"
#include "vtException.h"
#include "vtFormatSettings.h"
#include "vtTypes.h"
#include "vtVariant.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vt {

namespace nullable_detail {
// The per-type parts: text of a held value, its Variant, and a Variant converted to T.
QString text(const QString& v, const FormatSettings& fs);
QString text(bool v, const FormatSettings& fs);
QString text(int32_t v, const FormatSettings& fs);
QString text(int64_t v, const FormatSettings& fs);
QString text(double v, const FormatSettings& fs);
QString text(Currency v, const FormatSettings& fs);
QString text(TDate v, const FormatSettings& fs);
QString text(TTime v, const FormatSettings& fs);
QString text(TDateTime v, const FormatSettings& fs);
Variant variant(const QString& v);
Variant variant(bool v);
Variant variant(int32_t v);
Variant variant(int64_t v);
Variant variant(double v);
Variant variant(Currency v);
Variant variant(TDate v);
Variant variant(TTime v);
Variant variant(TDateTime v);
[[noreturn]] void nonNullPointer();
} // namespace nullable_detail

template <typename T>
class Nullable {
public:
    using value_type = T;

    Nullable() = default;
    Nullable(const T& value) : FValue(value), FHasValue(true) {}
    // Empty for a Null or Empty Variant, else the Variant converted to T (strictly:
    // a failed conversion raises and nothing is stored).
    explicit Nullable(const Variant& value) { assignVariant(value); }
    // nullptr clears, so a property can be emptied with `= nullptr`.
    template <typename P>
        requires std::is_same_v<P, std::nullptr_t>
    Nullable(P) {}
    // Any other pointer is a mistake that must not pass silently.
    template <typename P>
        requires(!std::is_convertible_v<P*, T> || std::is_same_v<T, bool>)
    Nullable(P* pointer)
    {
        if (pointer)
            nullable_detail::nonNullPointer();
    }

    static Nullable Create(const T& value) { return Nullable(value); }
    static Nullable Create(const Variant& value) { return Nullable(value); }

    // Unchecked: an empty record gives the default value of T.
    const T& GetValue() const { return FValue; }
    bool GetHasValue() const { return FHasValue; }
    T GetValueOrDefault() const { return FHasValue ? FValue : T{}; }
    T GetValueOrDefault(const T& defaultValue) const { return FHasValue ? FValue : defaultValue; }

    // Two empty records are equal; an empty one never equals one holding a value.
    bool Equals(const Nullable& other) const
    {
        if (FHasValue && other.FHasValue)
            return FValue == other.FValue;
        return FHasValue == other.FHasValue;
    }

    // "Null" when empty, else the value's text in the given (or the regional) settings.
    QString ToString(const FormatSettings& fs) const { return FHasValue ? nullable_detail::text(FValue, fs) : QStringLiteral("Null"); }
    QString ToString() const { return FHasValue ? nullable_detail::text(FValue, FormatSettings::regional()) : QStringLiteral("Null"); }
    // Null when empty, else the value's Variant (TDate and TTime as a double day count).
    Variant ToVariant() const { return FHasValue ? nullable_detail::variant(FValue) : Variant::null(); }

    explicit operator T() const { return FValue; }
    operator Variant() const { return ToVariant(); }

    friend bool operator==(const Nullable& a, const Nullable& b) { return a.Equals(b); }

    void Clear()
    {
        FValue = T{};
        FHasValue = false;
    }

    static bool VarIsNullOrEmpty(const Variant& value) { return value.isNullOrEmpty(); }

private:
    void assignVariant(const Variant& value)
    {
        if (value.isNullOrEmpty())
            return;
        T converted{};
        ConvertVariant(value, converted);
        FValue = converted;
        FHasValue = true;
    }

    T FValue{};
    bool FHasValue = false;
};

extern template class Nullable<QString>;
extern template class Nullable<bool>;
extern template class Nullable<int32_t>;
extern template class Nullable<int64_t>;
extern template class Nullable<double>;
extern template class Nullable<Currency>;
extern template class Nullable<TDate>;
extern template class Nullable<TTime>;
extern template class Nullable<TDateTime>;

} // namespace vt
