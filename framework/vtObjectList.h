#pragma once
// TObjectList<T>: a list that owns its entities (freed with the list or when removed).
// Generic code reaches any such list through TEntityList without knowing T.

#include <QtGlobal>
#include <iterator>
#include <memory>
#include <vector>

namespace vt {

class ClassInfo;
class TvtEntidade;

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
    qsizetype Count() const { return qsizetype(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    T& operator[](qsizetype index) const { return *items_.at(size_t(index)); }
    T& First() const { return *items_.front(); }
    T& Last() const { return *items_.back(); }
    void Clear() { items_.clear(); }
    void Delete(qsizetype index) { items_.erase(items_.begin() + index); }
    // Removes the element and hands it to the caller.
    std::unique_ptr<T> Extract(qsizetype index)
    {
        std::unique_ptr<T> item = std::move(items_.at(size_t(index)));
        items_.erase(items_.begin() + index);
        return item;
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

    Store items_;
};

[[noreturn]] void RaiseWrongListElement(const ClassInfo& elementClass);

template <typename T>
void TObjectList<T>::wrongElement() const
{
    RaiseWrongListElement(elementClass());
}

} // namespace vt
