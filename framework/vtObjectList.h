#pragma once
// TObjectList<T>: a list that owns its entities (freed with the list or when removed).
// Generic code reaches any such list through TEntityList without knowing T.

#include <QtGlobal>
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace vt {

class ClassInfo;
class TvtEntidade;

// vt::Exception "Argument out of range": an index outside a list.
[[noreturn]] void RaiseArgumentOutOfRange();

class TEntityList {
public:
    virtual ~TEntityList() = default;
    virtual const ClassInfo& elementClass() const = 0;
    virtual qsizetype size() const = 0;
    virtual TvtEntidade& at(qsizetype index) const = 0;
    // Takes ownership; raises when the entity is not of the element class.
    virtual TvtEntidade& append(std::unique_ptr<TvtEntidade> entity) = 0;
    virtual void clear() = 0;
    // A new element made by its class's own constructor, appended.
    TvtEntidade& appendNew();
};

template <typename T>
class TObjectList final : public TEntityList {
    using Store = std::vector<std::unique_ptr<T>>;

public:
    // Iterates the elements themselves (T&), not their owners.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;
        const_iterator() = default;
        explicit const_iterator(typename Store::const_iterator it) : it_(it) {}
        T& operator*() const { return **it_; }
        T* operator->() const { return it_->get(); }
        const_iterator& operator++() { ++it_; return *this; }
        const_iterator operator++(int) { auto old = *this; ++it_; return old; }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        typename Store::const_iterator it_;
    };

    TObjectList() = default;
    TObjectList(TObjectList&&) noexcept = default;
    TObjectList& operator=(TObjectList&&) noexcept = default;

    T& Add(std::unique_ptr<T> item) { items_.push_back(std::move(item)); return *items_.back(); }
    // Before the element at index; index Count() appends.
    T& Insert(qsizetype index, std::unique_ptr<T> item)
    {
        if (index < 0 || index > Count())
            RaiseArgumentOutOfRange();
        return **items_.insert(items_.begin() + index, std::move(item));
    }
    qsizetype Count() const { return qsizetype(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    // An index outside the list, or First/Last/Delete/Extract on an empty one, raises
    // "Argument out of range".
    T& operator[](qsizetype index) const { return *items_[Checked(index)]; }
    T& First() const { return (*this)[0]; }
    T& Last() const { return (*this)[Count() - 1]; }
    void Clear() { items_.clear(); }
    void Delete(qsizetype index) { items_.erase(items_.begin() + Checked(index)); }
    // Removes the element and hands it to the caller.
    std::unique_ptr<T> Extract(qsizetype index)
    {
        auto at = items_.begin() + Checked(index);
        std::unique_ptr<T> item = std::move(*at);
        items_.erase(at);
        return item;
    }
    // The position of this very element (not an equal one); -1 when the list lacks it.
    qsizetype IndexOf(const T& item) const
    {
        const auto at = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == &item; });
        return at == items_.end() ? -1 : qsizetype(at - items_.begin());
    }
    // Frees the element if the list holds it; its former position, else -1.
    qsizetype Remove(const T& item)
    {
        const qsizetype index = IndexOf(item);
        if (index >= 0)
            Delete(index);
        return index;
    }
    // Stable: elements that compare equal keep their order. less(a, b) says a goes first.
    template <typename Less>
    void Sort(Less less)
    {
        std::stable_sort(items_.begin(), items_.end(), [&](const auto& a, const auto& b) { return less(*a, *b); });
    }
    const_iterator begin() const { return const_iterator(items_.cbegin()); }
    const_iterator end() const { return const_iterator(items_.cend()); }

    const ClassInfo& elementClass() const override { return T::StaticClassInfo(); }
    qsizetype size() const override { return Count(); }
    TvtEntidade& at(qsizetype index) const override { return (*this)[index]; }
    TvtEntidade& append(std::unique_ptr<TvtEntidade> entity) override
    {
        if (!dynamic_cast<T*>(entity.get()))
            wrongElement();
        return Add(std::unique_ptr<T>(static_cast<T*>(entity.release())));
    }
    void clear() override { Clear(); }

private:
    [[noreturn]] void wrongElement() const;
    size_t Checked(qsizetype index) const
    {
        if (index < 0 || index >= Count())
            RaiseArgumentOutOfRange();
        return size_t(index);
    }

    Store items_;
};

// A data-access object's result list, shared with the object: the rows stay alive as
// long as this handle does, also when it came from a chain on a temporary object. It
// is the range itself, so a range-for over such a chain keeps it for the whole loop;
// the list inside is reached only from a named handle (Lista(), *, ->), never from a
// temporary, so no reference can outlive the rows.
template <typename T>
class TItens {
public:
    explicit TItens(std::shared_ptr<TObjectList<T>> lista) : FLista(std::move(lista)) {}

    qsizetype Count() const { return FLista->Count(); }
    bool IsEmpty() const { return FLista->IsEmpty(); }
    T& operator[](qsizetype index) const { return (*FLista)[index]; }
    T& First() const { return FLista->First(); }
    T& Last() const { return FLista->Last(); }
    typename TObjectList<T>::const_iterator begin() const { return FLista->begin(); }
    typename TObjectList<T>::const_iterator end() const { return FLista->end(); }

    TObjectList<T>& Lista() const& { return *FLista; }
    TObjectList<T>& Lista() const&& = delete;
    TObjectList<T>& operator*() const& { return *FLista; }
    TObjectList<T>& operator*() const&& = delete;
    TObjectList<T>* operator->() const { return FLista.get(); }

private:
    std::shared_ptr<TObjectList<T>> FLista;
};

[[noreturn]] void RaiseWrongListElement(const ClassInfo& elementClass);

template <typename T>
void TObjectList<T>::wrongElement() const
{
    RaiseWrongListElement(elementClass());
}

} // namespace vt
