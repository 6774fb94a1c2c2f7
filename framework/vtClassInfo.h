#pragma once
// The description of an entity class: its class attributes, its properties in
// declaration order (name, value kind, writability, getter and setter through
// vt::Variant, attributes) and a factory. Generic code (mapper, criteria, SQL builder,
// DAO, JSON) reads entities only through this. Built once per class by ClassBuilder<T>
// (vtClassBuilder.h); see vtEntidade.h for how an entity declares it.

#include "vtAtributo.h"
#include "vtBlob.h"
#include "vtNullable.h"
#include "vtVariant.h"

#include <QString>
#include <QAnyStringView>
#include <memory>
#include <optional>
#include <vector>

namespace vt {

class ClassInfo;
class TEntityList;
class TvtEntidade;

enum class ValueKind {
    Int32,
    Int64,
    Double,
    Currency,
    Boolean,
    String,
    Date,
    Time,
    DateTime,
    NullableInt32,
    NullableInt64,
    NullableDouble,
    NullableCurrency,
    NullableBoolean,
    NullableString,
    NullableDate,
    NullableTime,
    NullableDateTime,
    Blob,          // TBlob
    ObjectList,    // TObjectList<E> member: the entity owns the list and its elements
    ObjectListRef, // TObjectList<E>* member: a list the entity does not own (may be null)
    Object,        // E* member: a nested entity the entity does not own (may be null)
};

bool IsNullableKind(ValueKind kind);
// The kind of the value a Nullable holds (NullableDate -> Date); other kinds unchanged.
ValueKind NullableInnerKind(ValueKind kind);
// Lists and nested objects: no value of their own, reached through list() / object().
bool IsObjectKind(ValueKind kind);
QString ValueKindName(ValueKind kind);

// Type-erased access to one property, made by ClassBuilder<T>.
class PropAccessor {
public:
    virtual ~PropAccessor() = default;
    virtual Variant get(const TvtEntidade& entity) const = 0;
    virtual void set(TvtEntidade& entity, const Variant& value) const = 0;
    // Copies the value from one entity to another of the same class.
    virtual void copy(const TvtEntidade& from, TvtEntidade& to) const = 0;
    // The member's storage; null for a property read through a getter.
    virtual void* address(TvtEntidade&) const { return nullptr; }
    virtual TEntityList* list(TvtEntidade&) const { return nullptr; }
    virtual TvtEntidade* object(TvtEntidade&) const { return nullptr; }
};

struct PropAttributes {
    std::optional<Campo> campo;
    std::optional<AliasCampo> aliasCampo;
    std::optional<FormatField> formatField;
    Flags flags;
};

class PropInfo {
public:
    using ElementClassFn = const ClassInfo& (*)();

    PropInfo(QString name, ValueKind kind, bool writable, std::unique_ptr<PropAccessor> accessor,
             PropAttributes attributes, ElementClassFn elementClass);

    const QString& name() const { return name_; }
    ValueKind kind() const { return kind_; }
    bool writable() const { return writable_; }
    int index() const { return index_; }

    // The first attribute of each kind given for the property, or null.
    const Campo* campo() const { return attributes_.campo ? &*attributes_.campo : nullptr; }
    const AliasCampo* aliasCampo() const { return attributes_.aliasCampo ? &*attributes_.aliasCampo : nullptr; }
    const FormatField* formatField() const { return attributes_.formatField ? &*attributes_.formatField : nullptr; }
    Flags flags() const { return attributes_.flags; }
    bool has(Flags flag) const { return attributes_.flags.has(flag); }

    // The value as a Variant: Int32, Int64, Double, Currency, Boolean, String; DateTime for
    // Date, Time and DateTime; Bytes for a blob; for a Nullable, Null when empty and
    // otherwise its ToVariant(); Empty for lists and objects.
    Variant getValue(const TvtEntidade& entity) const;
    // Stores a Variant converted strictly to the property's type (a Nullable is emptied by
    // Null or Empty). Raises for a property that is not writable and for lists and objects.
    void setValue(TvtEntidade& entity, const Variant& value) const;

    // Lists: the element class; Object: the nested entity's class; otherwise null.
    const ClassInfo* elementClass() const { return elementClass_ ? &elementClass_() : nullptr; }
    // ObjectList: the owned list; ObjectListRef: the referenced list, null when unset.
    TEntityList* list(TvtEntidade& entity) const { return accessor_->list(entity); }
    // Object: the nested entity, null when unset.
    TvtEntidade* object(TvtEntidade& entity) const { return accessor_->object(entity); }
    // The member itself when the property is a plain member of type V, else null.
    template <typename V>
    V* valuePtr(TvtEntidade& entity) const;

    // The value copied between two entities of the class (lists and objects are not).
    void copyValue(const TvtEntidade& from, TvtEntidade& to) const { accessor_->copy(from, to); }

private:
    friend class ClassBuilderBase;
    void* address(TvtEntidade& entity) const { return accessor_->address(entity); }
    bool holds(ValueKind kind) const { return kind_ == kind; }

    QString name_;
    ValueKind kind_;
    bool writable_;
    int index_ = -1;
    std::shared_ptr<const PropAccessor> accessor_;
    PropAttributes attributes_;
    ElementClassFn elementClass_;
};

class ClassInfo {
public:
    using Factory = std::unique_ptr<TvtEntidade> (*)();

    ClassInfo(QString qualifiedName, Factory factory);

    // Unit and class ("DTO.OpcoesItens.TOpcoesItens") and the class alone ("TOpcoesItens").
    const QString& qualifiedName() const { return qualifiedName_; }
    const QString& name() const { return name_; }

    // The first class attribute of each kind, or null.
    const Tabela* tabela() const { return tabela_ ? &*tabela_ : nullptr; }
    const RelacionamentoPg* relacionamentoPg() const { return relacionamentoPg_ ? &*relacionamentoPg_ : nullptr; }
    const RelacionamentoMy* relacionamentoMy() const { return relacionamentoMy_ ? &*relacionamentoMy_ : nullptr; }

    // In declaration order.
    const std::vector<PropInfo>& properties() const { return properties_; }
    // By declared name, case ignored; null when there is none.
    const PropInfo* property(QAnyStringView name) const;

    // A new instance made by the class's own constructor (child lists included).
    std::unique_ptr<TvtEntidade> create() const { return factory_(); }
    // True when the entity is of exactly this class.
    bool describes(const TvtEntidade& entity) const;
    // Every value property copied from one entity of this class to another; lists and
    // nested objects stay as they are in `to`.
    void copyValues(const TvtEntidade& from, TvtEntidade& to) const;

private:
    friend class ClassBuilderBase;

    QString qualifiedName_;
    QString name_;
    Factory factory_;
    std::optional<Tabela> tabela_;
    std::optional<RelacionamentoPg> relacionamentoPg_;
    std::optional<RelacionamentoMy> relacionamentoMy_;
    std::vector<PropInfo> properties_;
};

// The kind a value member type maps to; only the supported types have one.
template <typename V>
struct KindOf;
template <ValueKind K>
struct KindConstant {
    static constexpr ValueKind value = K;
};
template <> struct KindOf<int32_t> : KindConstant<ValueKind::Int32> {};
template <> struct KindOf<int64_t> : KindConstant<ValueKind::Int64> {};
template <> struct KindOf<double> : KindConstant<ValueKind::Double> {};
template <> struct KindOf<Currency> : KindConstant<ValueKind::Currency> {};
template <> struct KindOf<bool> : KindConstant<ValueKind::Boolean> {};
template <> struct KindOf<QString> : KindConstant<ValueKind::String> {};
template <> struct KindOf<TDate> : KindConstant<ValueKind::Date> {};
template <> struct KindOf<TTime> : KindConstant<ValueKind::Time> {};
template <> struct KindOf<TDateTime> : KindConstant<ValueKind::DateTime> {};
template <> struct KindOf<Nullable<int32_t>> : KindConstant<ValueKind::NullableInt32> {};
template <> struct KindOf<Nullable<int64_t>> : KindConstant<ValueKind::NullableInt64> {};
template <> struct KindOf<Nullable<double>> : KindConstant<ValueKind::NullableDouble> {};
template <> struct KindOf<Nullable<Currency>> : KindConstant<ValueKind::NullableCurrency> {};
template <> struct KindOf<Nullable<bool>> : KindConstant<ValueKind::NullableBoolean> {};
template <> struct KindOf<Nullable<QString>> : KindConstant<ValueKind::NullableString> {};
template <> struct KindOf<Nullable<TDate>> : KindConstant<ValueKind::NullableDate> {};
template <> struct KindOf<Nullable<TTime>> : KindConstant<ValueKind::NullableTime> {};
template <> struct KindOf<Nullable<TDateTime>> : KindConstant<ValueKind::NullableDateTime> {};
template <> struct KindOf<TBlob> : KindConstant<ValueKind::Blob> {};

template <typename V>
V* PropInfo::valuePtr(TvtEntidade& entity) const
{
    if (!holds(KindOf<V>::value))
        return nullptr;
    return static_cast<V*>(address(entity));
}

} // namespace vt
