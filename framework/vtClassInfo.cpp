/*
 * Builds entity descriptions and serves them at run time. ClassBuilderBase fills one ClassInfo
 * with attributes and properties, and finish moves it out; from then on PropInfo passes gets, sets
 * and copies to the accessor made for its member. Values cross as Variant through the toVariant
 * and fromVariant overloads. The accessors cast the entity without checking it, so callers must
 * pass an entity of the described class.
 */
#include "vtClassBuilder.h"

#include "vtEntidade.h"
#include "vtException.h"

#include <typeinfo>

namespace vt {

bool IsNullableKind(ValueKind kind)
{
    // Depends on the nullable kinds being contiguous in ValueKind; a kind added between these two
    // counts as nullable.
    return kind >= ValueKind::NullableInt32 && kind <= ValueKind::NullableDateTime;
}

ValueKind NullableInnerKind(ValueKind kind)
{
    switch (kind) {
    case ValueKind::NullableInt32: return ValueKind::Int32;
    case ValueKind::NullableInt64: return ValueKind::Int64;
    case ValueKind::NullableDouble: return ValueKind::Double;
    case ValueKind::NullableCurrency: return ValueKind::Currency;
    case ValueKind::NullableBoolean: return ValueKind::Boolean;
    case ValueKind::NullableString: return ValueKind::String;
    case ValueKind::NullableDate: return ValueKind::Date;
    case ValueKind::NullableTime: return ValueKind::Time;
    case ValueKind::NullableDateTime: return ValueKind::DateTime;
    default: return kind;
    }
}

bool IsObjectKind(ValueKind kind)
{
    return kind == ValueKind::ObjectList || kind == ValueKind::ObjectListRef || kind == ValueKind::Object;
}

QString ValueKindName(ValueKind kind)
{
    // Indexed by the enum's number, so the order must follow ValueKind exactly: Blob is 18 and
    // names[18] is "TBlob".
    static const char* const names[] = {
        "Integer", "Int64", "Double", "Currency", "Boolean", "string", "TDate", "TTime", "TDateTime",
        "Nullable<Integer>", "Nullable<Int64>", "Nullable<Double>", "Nullable<Currency>", "Nullable<Boolean>",
        "Nullable<string>", "Nullable<TDate>", "Nullable<TTime>", "Nullable<TDateTime>", "TBlob",
        "TObjectList", "TObjectList (not owned)", "TvtEntidade",
    };
    return QString::fromLatin1(names[int(kind)]);
}

PropInfo::PropInfo(QString name, ValueKind kind, bool writable, std::unique_ptr<PropAccessor> accessor,
                   PropAttributes attributes, ElementClassFn elementClass)
    : name_(std::move(name)), kind_(kind), writable_(writable), accessor_(std::move(accessor)),
      attributes_(std::move(attributes)), elementClass_(elementClass)
{
}

Variant PropInfo::getValue(const TvtEntidade& entity) const
{
    return accessor_->get(entity);
}

void PropInfo::setValue(TvtEntidade& entity, const Variant& value) const
{
    // The accessor of a read-only data member could still write it, so this check is what stops
    // the store.
    if (!writable_)
        throw Exception(QStringLiteral("Property %1 is read-only").arg(name_));
    accessor_->set(entity, value);
}

ClassInfo::ClassInfo(QString qualifiedName, Factory factory)
    : qualifiedName_(std::move(qualifiedName)), factory_(factory)
{
    // In "DTO.OpcoesItens.TOpcoesItens" the last dot is at 15, so the class starts at 16. Without
    // a dot lastIndexOf gives -1 and mid(0) keeps the whole name.
    name_ = qualifiedName_.mid(qualifiedName_.lastIndexOf(u'.') + 1);
}

// Searches linearly. The pointer aims into properties_, so adding a property afterwards may leave
// it dangling.
const PropInfo* ClassInfo::property(QAnyStringView name) const
{
    for (const PropInfo& p : properties_)
        if (QAnyStringView::compare(p.name(), name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

bool ClassInfo::describes(const TvtEntidade& entity) const
{
    // Compares addresses, not content, so a copy of a ClassInfo does not match.
    return &entity.classInfo() == this;
}

void ClassInfo::copyValues(const TvtEntidade& from, TvtEntidade& to) const
{
    if (!describes(from) || !describes(to))
        throw Exception(QStringLiteral("copyValues: both entities must be %1").arg(name_));
    // Writability is not consulted: a read-only data member is copied too, while a getter without
    // a setter is skipped.
    for (const PropInfo& p : properties_)
        p.copyValue(from, to);
}

void RaiseWrongListElement(const ClassInfo& elementClass)
{
    throw Exception(QStringLiteral("The list holds only %1").arg(elementClass.name()));
}

TvtEntidade& TEntityList::appendNew()
{
    return append(elementClass().create());
}

namespace builder_detail {

Variant toVariant(int32_t v) { return Variant(v); }
Variant toVariant(int64_t v) { return Variant(v); }
Variant toVariant(double v) { return Variant(v); }
Variant toVariant(Currency v) { return Variant(v); }
Variant toVariant(bool v) { return Variant(v); }
Variant toVariant(const QString& v) { return Variant(v); }
// Date and time go out as TDateTime, so the Variant alone no longer tells them from a DateTime;
// PropInfo::kind() does.
Variant toVariant(TDate v) { return Variant(TDateTime(v.value)); }
Variant toVariant(TTime v) { return Variant(TDateTime(v.value)); }
Variant toVariant(TDateTime v) { return Variant(v); }
Variant toVariant(const TBlob& v) { return Variant(v.ToBytes()); }

// Goes through SetBytes so that the Base64 text follows the bytes.
void fromVariant(const Variant& from, TBlob& to) { to.SetBytes(from.toBytes()); }

// Lists and nested objects registered as writable pass the check in PropInfo::setValue and are
// stopped here.
void RaiseNoValue(const char* what)
{
    throw Exception(QStringLiteral("No value can be set on a %1").arg(QLatin1String(what)));
}

} // namespace builder_detail

ClassBuilderBase::ClassBuilderBase(QString qualifiedName, ClassInfo::Factory factory)
    : info_(std::move(qualifiedName), factory)
{
}

void ClassBuilderBase::classAttribute(const Tabela& a)
{
    // The first one given stays and a later one is dropped without an error; of the attributes
    // below, only Flags add up instead.
    if (!info_.tabela_)
        info_.tabela_ = a;
}

void ClassBuilderBase::classAttribute(const RelacionamentoPg& a)
{
    if (!info_.relacionamentoPg_)
        info_.relacionamentoPg_ = a;
}

void ClassBuilderBase::classAttribute(const RelacionamentoMy& a)
{
    if (!info_.relacionamentoMy_)
        info_.relacionamentoMy_ = a;
}

void ClassBuilderBase::propAttribute(PropAttributes& to, const Campo& a)
{
    if (!to.campo)
        to.campo = a;
}

void ClassBuilderBase::propAttribute(PropAttributes& to, const AliasCampo& a)
{
    if (!to.aliasCampo)
        to.aliasCampo = a;
}

void ClassBuilderBase::propAttribute(PropAttributes& to, const FormatField& a)
{
    if (!to.formatField)
        to.formatField = a;
}

void ClassBuilderBase::propAttribute(PropAttributes& to, Flags a)
{
    to.flags = to.flags | a;
}

// Must run after the declared attributes are applied: a campo set here first would make
// propAttribute ignore the declared one. A property Descricao without a Campo gets "descricao" on
// both sides; with a Campo, only a side left empty is filled.
void ClassBuilderBase::columnFromName(PropAttributes& to, const QString& name)
{
    const QString column = name.toLower();
    if (!to.campo) {
        to.campo = Campo(column, column);
        return;
    }
    if (to.campo->NamePg.isEmpty())
        to.campo->NamePg = column;
    if (to.campo->NameMy.isEmpty())
        to.campo->NameMy = column;
}

void ClassBuilderBase::addProperty(const QString& name, ValueKind kind, bool writable,
                                   std::unique_ptr<PropAccessor> accessor, PropAttributes attributes,
                                   PropInfo::ElementClassFn elementClass)
{
    // The lookup ignores case, so Nome and NOME clash.
    if (info_.property(name))
        throw Exception(QStringLiteral("%1 declares the property %2 twice").arg(info_.qualifiedName_, name));
    PropInfo& p = info_.properties_.emplace_back(name, kind, writable, std::move(accessor), std::move(attributes),
                                                 elementClass);
    // Position in declaration order, counted from 0; the constructor leaves -1.
    p.index_ = int(info_.properties_.size()) - 1;
}

ClassInfo ClassBuilderBase::finish()
{
    // Moves the description out and leaves the builder spent, so build() is good for one call.
    return std::move(info_);
}

} // namespace vt
