// Dataset fields into properties: how a row read from either database lands in an
// entity. Kept apart from the rest of the helpers because it is the only part that
// needs the database components.
#include "vtRTTIHelper.h"

#include "DBComponents.h"
#include "TextoAscii.h"
#include "vtFuncoesImagem.h"
#include "vtJson.utils.h"

#include <QSqlField>
#include <limits>

namespace vt {

namespace {

bool isDateField(const plat::TDBField& f)
{
    const int id = f.DataType().id();
    return id == QMetaType::QDate || id == QMetaType::QTime || id == QMetaType::QDateTime;
}

bool isFloatField(const plat::TDBField& f)
{
    const int id = f.DataType().id();
    return id == QMetaType::Double || id == QMetaType::Float || isDateField(f);
}

// The field's value as a date-time day count; text is read by the field itself.
double fieldDateTime(const plat::TDBField& f)
{
    const QVariant v = f.Value();
    switch (v.metaType().id()) {
    case QMetaType::QDate: return FromQDate(v.toDate());
    case QMetaType::QTime: return FromQTime(v.toTime());
    case QMetaType::QDateTime: return FromQDateTime(v.toDateTime());
    default: return FromQDateTime(f.AsDateTime());
    }
}

// 8-bit columns: bytes are widened one by one; text the driver already decoded is kept.
QString fieldAnsiText(const plat::TDBField& f)
{
    const QVariant v = f.Value();
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    return f.AsString();
}

QString fieldBase64(const plat::TDBField& f)
{
    QSqlField field(f.FieldName(), f.DataType());
    field.setValue(f.Value());
    return TvtFuncoesImagem::ImgToBase64(&field);
}

// The field's value as a Variant. Both drivers hand exact numerics (numeric, decimal)
// over as text: they are read as the numbers their column says they are.
Variant fieldVariant(const plat::TDBField& f)
{
    if (!f.IsNull() && (f.DataType().id() == QMetaType::Double || f.DataType().id() == QMetaType::Float))
        return Variant(f.AsFloat());
    return Variant::fromQVariant(f.Value());
}

// A whole number the property cannot hold is refused with its property, column and value:
// storing it cut or wrapped would silently change the row.
[[noreturn]] void inteiroForaDaFaixa(const PropInfo& p, const plat::TDBField& f, const QString& valor, int bits)
{
    throw Exception(QStringLiteral("O valor %1 da coluna [%2] não cabe na propriedade [%3] (inteiro de %4 bits)")
                        .arg(valor, f.FieldName(), p.name())
                        .arg(bits));
}

int32_t inteiro32(const PropInfo& p, const plat::TDBField& f, int64_t valor)
{
    if (valor < std::numeric_limits<int32_t>::min() || valor > std::numeric_limits<int32_t>::max())
        inteiroForaDaFaixa(p, f, QString::number(valor), 32);
    return int32_t(valor);
}

bool textAsBoolean(const QString& text)
{
    return !(text.isEmpty() || text == u"0" || text.compare(u"FALSE", Qt::CaseInsensitive) == 0);
}

} // namespace

void cSetValue(const PropInfo& p, bool isPg, const plat::TDBField& Field, TvtEntidade& Instance)
{
    cSetValue(p, isPg, Field, Instance, IsNullable(p));
}

void cSetValue(const PropInfo& p, bool isPg, const plat::TDBField& Field, TvtEntidade& Instance, bool IsNullable)
{
    if (IsNullable)
        cSetValueNullable(p, isPg, Field, Instance);
    else
        cSetValueNormal(p, isPg, Field, Instance);
}

void cSetValue(const PropInfo& p, bool isPg, const plat::TDBField& Field, TvtEntidade& Instance, bool IsNullable,
               bool FotoBytea, bool Pfx)
{
    if (IsNullable)
        cSetValueNullable(p, isPg, Field, Instance);
    else
        cSetValueNormal(p, isPg, Field, Instance, FotoBytea, Pfx);
}

void cSetValueNormal(const PropInfo& p, bool isPg, const plat::TDBField& Field, TvtEntidade& Instance)
{
    cSetValueNormal(p, isPg, Field, Instance, EhFotoBytea(p), isPg ? EhPfxPg(p) : EhPfxMy(p));
}

void cSetValueNormal(const PropInfo& p, bool isPg, const plat::TDBField& Field, TvtEntidade& Instance,
                     bool FotoBytea, bool Pfx)
{
    if (FotoBytea) {
        p.setValue(Instance, Variant(fieldBase64(Field)));
        return;
    }
    if (Pfx) {
        p.setValue(Instance, Variant(fieldAnsiText(Field)));
        return;
    }
    switch (p.kind()) {
    case ValueKind::Int32:
    case ValueKind::Int64: {
        if (Field.IsNull())
            return;
        const bool wide = p.kind() == ValueKind::Int64;
        if (TipoInteiro(Field.DataType().id())) {
            const int64_t value = Field.AsLargeInt();
            p.setValue(Instance, wide ? Variant(value) : Variant(inteiro32(p, Field, value)));
            return;
        }
        const QString text = Field.AsString();
        if (text.trimmed().isEmpty())
            return;
        int64_t value = 0; // text that is no number reads as 0; a number too wide is refused
        if (!TryStrToInt64(text, value) && plat::InteiroAscii(text))
            inteiroForaDaFaixa(p, Field, text.trimmed(), wide ? 64 : 32);
        p.setValue(Instance, wide ? Variant(value) : Variant(inteiro32(p, Field, value)));
        return;
    }
    case ValueKind::Boolean:
        p.setValue(Instance, Variant(textAsBoolean(Field.AsString())));
        return;
    case ValueKind::Double:
    case ValueKind::Currency:
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime: {
        if (Field.IsNull())
            return;
        double value = 0;
        if (p.kind() == ValueKind::Date || isDateField(Field))
            value = fieldDateTime(Field);
        else if (isFloatField(Field))
            value = Field.AsFloat();
        else if (Field.AsString().trimmed().isEmpty())
            return;
        else
            value = Field.AsFloat();
        p.setValue(Instance, Variant(value));
        return;
    }
    case ValueKind::String:
        p.setValue(Instance, Variant(Field.AsString()));
        return;
    default:
        return; // records (TBlob), lists and objects are not read from a field
    }
}

void cSetValueNullable(const PropInfo& p, bool isPg, const plat::TDBField& Field, TvtEntidade& Instance)
{
    if (!IsNullable(p))
        return;
    const Variant value = fieldVariant(Field);
    switch (NullableInnerKind(p.kind())) {
    case ValueKind::String:
        p.setValue(Instance, value.isNullOrEmpty() ? Variant::null() : Variant(Field.AsString()));
        return;
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
        if (value.isNullOrEmpty())
            p.setValue(Instance, Variant::null());
        else if (isDateField(Field))
            p.setValue(Instance, Variant(TDateTime(fieldDateTime(Field))));
        else
            p.setValue(Instance, Variant(Iso8601ToDateTime(value.toString())));
        return;
    case ValueKind::Int32:
        if (value.type() == Variant::Type::Int64)
            inteiro32(p, Field, value.toInt64());
        p.setValue(Instance, value);
        return;
    default:
        // Numbers and Boolean: the Nullable built from the field's Variant (empty for null).
        p.setValue(Instance, value);
        return;
    }
}

} // namespace vt
