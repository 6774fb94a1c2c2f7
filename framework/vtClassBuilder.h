#pragma once
// ClassBuilder<T>: builds an entity's ClassInfo, one call per property in declaration
// order. The value kind comes from the member's C++ type; attributes are given after
// the member, and the first attribute of each kind counts. The templates here only
// adapt members to PropAccessor; conversions live in vtClassInfo.cpp.

#include "vtClassInfo.h"
#include "vtObjectList.h"

#include <type_traits>

namespace vt {

namespace builder_detail {

// Value <-> Variant for every value kind (vtClassInfo.cpp).
Variant toVariant(int32_t v);
Variant toVariant(int64_t v);
Variant toVariant(double v);
Variant toVariant(Currency v);
Variant toVariant(bool v);
Variant toVariant(const QString& v);
Variant toVariant(TDate v);
Variant toVariant(TTime v);
Variant toVariant(TDateTime v);
Variant toVariant(const TBlob& v);
template <typename N>
Variant toVariant(const Nullable<N>& v) { return v.ToVariant(); }

template <typename V>
void fromVariant(const Variant& from, V& to) { ConvertVariant(from, to); }
void fromVariant(const Variant& from, TBlob& to);
template <typename N>
void fromVariant(const Variant& from, Nullable<N>& to) { to = Nullable<N>(from); }

[[noreturn]] void RaiseNoValue(const char* what);

template <typename T, typename V>
class MemberAccessor final : public PropAccessor {
public:
    explicit MemberAccessor(V T::*member) : member_(member) {}
    Variant get(const TvtEntidade& e) const override { return toVariant(static_cast<const T&>(e).*member_); }
    void set(TvtEntidade& e, const Variant& v) const override { fromVariant(v, static_cast<T&>(e).*member_); }
    void copy(const TvtEntidade& from, TvtEntidade& to) const override
    {
        static_cast<T&>(to).*member_ = static_cast<const T&>(from).*member_;
    }
    void* address(TvtEntidade& e) const override { return &(static_cast<T&>(e).*member_); }

private:
    V T::*member_;
};

template <typename T, typename V, typename Getter, typename Setter>
class MethodAccessor final : public PropAccessor {
public:
    MethodAccessor(Getter getter, Setter setter) : getter_(getter), setter_(setter) {}
    Variant get(const TvtEntidade& e) const override { return toVariant((static_cast<const T&>(e).*getter_)()); }
    void set(TvtEntidade& e, const Variant& v) const override
    {
        if constexpr (std::is_null_pointer_v<Setter>) {
            RaiseNoValue("read-only property");
        } else {
            V value{};
            fromVariant(v, value);
            (static_cast<T&>(e).*setter_)(value);
        }
    }
    void copy(const TvtEntidade& from, TvtEntidade& to) const override
    {
        if constexpr (!std::is_null_pointer_v<Setter>)
            (static_cast<T&>(to).*setter_)((static_cast<const T&>(from).*getter_)());
    }

private:
    Getter getter_;
    Setter setter_;
};

// Lists and nested objects carry no value of their own.
class ObjectAccessorBase : public PropAccessor {
public:
    Variant get(const TvtEntidade&) const override { return Variant(); }
    void set(TvtEntidade&, const Variant&) const override { RaiseNoValue("list or object property"); }
    void copy(const TvtEntidade&, TvtEntidade&) const override {}
};

template <typename T, typename M>
class ListAccessor final : public ObjectAccessorBase {
public:
    explicit ListAccessor(M T::*member) : member_(member) {}
    TEntityList* list(TvtEntidade& e) const override
    {
        if constexpr (std::is_pointer_v<M>)
            return static_cast<T&>(e).*member_;
        else
            return &(static_cast<T&>(e).*member_);
    }

private:
    M T::*member_;
};

template <typename T, typename M>
class ObjectAccessor final : public ObjectAccessorBase {
public:
    explicit ObjectAccessor(M T::*member) : member_(member) {}
    TvtEntidade* object(TvtEntidade& e) const override { return static_cast<T&>(e).*member_; }

private:
    M T::*member_;
};

template <typename M>
struct MemberTraits {
    static constexpr bool isOwnedList = false;
    static constexpr bool isListRef = false;
    static constexpr bool isObject = false;
};
template <typename E>
struct MemberTraits<TObjectList<E>> {
    static constexpr bool isOwnedList = true, isListRef = false, isObject = false;
    using Element = E;
};
template <typename E>
struct MemberTraits<TObjectList<E>*> {
    static constexpr bool isOwnedList = false, isListRef = true, isObject = false;
    using Element = E;
};
template <typename E>
    requires std::is_base_of_v<TvtEntidade, E>
struct MemberTraits<E*> {
    static constexpr bool isOwnedList = false, isListRef = false, isObject = true;
    using Element = E;
};

template <typename E>
const ClassInfo& ElementClassOf()
{
    return E::StaticClassInfo();
}

// The value type behind a getter: V, const V& or V&&.
template <typename G>
struct GetterValue;
template <typename C, typename R>
struct GetterValue<R (C::*)() const> {
    using type = std::remove_cvref_t<R>;
};

} // namespace builder_detail

// The generic half of the builder (vtClassInfo.cpp).
class ClassBuilderBase {
protected:
    ClassBuilderBase(QString qualifiedName, ClassInfo::Factory factory);

    void classAttribute(const Tabela& a);
    void classAttribute(const RelacionamentoPg& a);
    void classAttribute(const RelacionamentoMy& a);

    static void propAttribute(PropAttributes& to, const Campo& a);
    static void propAttribute(PropAttributes& to, const AliasCampo& a);
    static void propAttribute(PropAttributes& to, const FormatField& a);
    static void propAttribute(PropAttributes& to, Flags a);
    // The column on each side that no Campo names: the property's name in lower case.
    static void columnFromName(PropAttributes& to, const QString& name);

    void addProperty(const QString& name, ValueKind kind, bool writable, std::unique_ptr<PropAccessor> accessor,
                     PropAttributes attributes, PropInfo::ElementClassFn elementClass = nullptr);
    // Raises when two properties share a name.
    ClassInfo finish();

private:
    ClassInfo info_;
};

template <typename T>
class ClassBuilder : private ClassBuilderBase {
public:
    explicit ClassBuilder(QString qualifiedName)
        : ClassBuilderBase(std::move(qualifiedName), [] { return std::unique_ptr<TvtEntidade>(new T()); })
    {
    }

    // Class attributes: Tabela, RelacionamentoPg, RelacionamentoMy.
    template <typename... A>
    ClassBuilder& attr(const A&... attributes)
    {
        (classAttribute(attributes), ...);
        return *this;
    }

    // A data member: value, owned list (TObjectList<E>), list not owned (TObjectList<E>*)
    // or nested entity not owned (E*).
    template <typename C, typename M, typename... A>
        requires(!std::is_function_v<M>)
    ClassBuilder& prop(const QString& name, M C::*member, const A&... attributes)
    {
        return member_(name, static_cast<M T::*>(member), true, attributesOf(attributes...));
    }

    // A data member whose columns default to its name in lower case, on each side that
    // no Campo names; lists and nested objects get no column. Written through VT_PROP,
    // which names the member once.
    template <typename C, typename M, typename... A>
        requires(!std::is_function_v<M>)
    ClassBuilder& propColumn(const QString& name, M C::*member, const A&... attributes)
    {
        PropAttributes p = attributesOf(attributes...);
        using Traits = builder_detail::MemberTraits<M>;
        if constexpr (!Traits::isOwnedList && !Traits::isListRef && !Traits::isObject)
            columnFromName(p, name);
        return member_(name, static_cast<M T::*>(member), true, std::move(p));
    }

    // A value read and written through a getter/setter pair:
    // `V (C::*)() const` (or `const V& ...`) and `void (C::*)(V)` (or `const V&`).
    template <typename G, typename S, typename... A>
        requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
    ClassBuilder& prop(const QString& name, G getter, S setter, const A&... attributes)
    {
        using V = typename builder_detail::GetterValue<G>::type;
        return method_<V>(name, getter, setter, true, attributes...);
    }

    // A value that can be read but not written: a data member or a getter.
    template <typename G, typename... A>
    ClassBuilder& propReadOnly(const QString& name, G memberOrGetter, const A&... attributes)
    {
        if constexpr (std::is_member_function_pointer_v<G>) {
            using V = typename builder_detail::GetterValue<G>::type;
            return method_<V>(name, memberOrGetter, nullptr, false, attributes...);
        } else {
            return member_(name, memberOrGetter, false, attributesOf(attributes...));
        }
    }

    ClassInfo build() { return finish(); }

private:
    template <typename... A>
    static PropAttributes attributesOf(const A&... attributes)
    {
        PropAttributes p;
        (propAttribute(p, attributes), ...);
        return p;
    }

    template <typename C, typename M>
    ClassBuilder& member_(const QString& name, M C::*member, bool writable, PropAttributes attributes)
    {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the entity or a base of it");
        using namespace builder_detail;
        using Traits = MemberTraits<M>;
        M T::*m = member;
        if constexpr (Traits::isOwnedList || Traits::isListRef) {
            addProperty(name, Traits::isOwnedList ? ValueKind::ObjectList : ValueKind::ObjectListRef, writable,
                        std::make_unique<ListAccessor<T, M>>(m), std::move(attributes),
                        &ElementClassOf<typename Traits::Element>);
        } else if constexpr (Traits::isObject) {
            addProperty(name, ValueKind::Object, writable, std::make_unique<ObjectAccessor<T, M>>(m),
                        std::move(attributes), &ElementClassOf<typename Traits::Element>);
        } else {
            addProperty(name, KindOf<M>::value, writable, std::make_unique<MemberAccessor<T, M>>(m),
                        std::move(attributes));
        }
        return *this;
    }

    template <typename V, typename G, typename S, typename... A>
    ClassBuilder& method_(const QString& name, G getter, S setter, bool writable, const A&... attributes)
    {
        using namespace builder_detail;
        addProperty(name, KindOf<V>::value, writable, std::make_unique<MethodAccessor<T, V, G, S>>(getter, setter),
                    attributesOf(attributes...));
        return *this;
    }
};

} // namespace vt

// One property named after its member, its columns the member's name in lower case
// unless a Campo names them:
//   .VT_PROP(TOpcoesItens, Descricao, FormatField(100, 0))
//   .VT_PROP(TOpcoesItens, Codgrupoopcoes, Campo("codgrupoopcoes", "grupoopcoes_id"), FKPg | FKMy)
#define VT_PROP(T, Member, ...) propColumn(QStringLiteral(#Member), &T::Member __VA_OPT__(, ) __VA_ARGS__)
