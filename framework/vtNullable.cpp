/*
 * Supplies the compiled side of Nullable<T>: the instantiations for its column types and the
 * overloads that turn a held value into text or a Variant. The template picks an overload by T and
 * calls it only when a value is held, so none of them deals with emptiness.
 */
#include "vtNullable.h"

#include "vtFormatSettings.h"

namespace vt {

// Must match the extern template lines in the header: a type declared there but not instantiated
// here can fail to link.
template class Nullable<QString>;
template class Nullable<bool>;
template class Nullable<int32_t>;
template class Nullable<int64_t>;
template class Nullable<double>;
template class Nullable<Currency>;
template class Nullable<TDate>;
template class Nullable<TTime>;
template class Nullable<TDateTime>;

namespace nullable_detail {

// Strings, booleans and integers ignore the settings; the other types format through them.
QString text(const QString& v, const FormatSettings&) { return v; }
QString text(bool v, const FormatSettings&) { return v ? QStringLiteral("True") : QStringLiteral("False"); }
QString text(int32_t v, const FormatSettings&) { return QString::number(v); }
QString text(int64_t v, const FormatSettings&) { return QString::number(v); }
QString text(double v, const FormatSettings& fs) { return FloatToStr(v, fs); }
QString text(Currency v, const FormatSettings& fs) { return CurrToStr(v, fs); }
QString text(TDate v, const FormatSettings& fs) { return DateToStr(v.value, fs); }
QString text(TTime v, const FormatSettings& fs) { return TimeToStr(v.value, fs); }
QString text(TDateTime v, const FormatSettings& fs) { return DateTimeToStr(v.value, fs); }

Variant variant(const QString& v) { return Variant(v); }
Variant variant(bool v) { return Variant(v); }
Variant variant(int32_t v) { return Variant(v); }
Variant variant(int64_t v) { return Variant(v); }
Variant variant(double v) { return Variant(v); }
Variant variant(Currency v) { return Variant(v); }
// Dates and times travel as plain day counts; only a date-time is a date-time Variant.
Variant variant(TDate v) { return Variant(v.value); }
Variant variant(TTime v) { return Variant(v.value); }
Variant variant(TDateTime v) { return Variant(v); }

// Reached only for a non-null pointer; a null one leaves the Nullable empty.
void nonNullPointer()
{
    throw Exception(QStringLiteral("Cannot assigned non-null pointer to nullable type."));
}

} // namespace nullable_detail

} // namespace vt
