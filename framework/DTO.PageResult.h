#pragma once
// One page of a filtered read: its rows, the limit and offset asked for, the total of
// matching rows and whether another page follows. It serialises like an entity, its
// members named as below; the page owns its rows.

#include "vtEntidade.h"

#include <cstdint>
#include <utility>

namespace vt {

template <typename T>
class TPageResult : public TvtEntidade {
    VT_ENTITY(TPageResult)
public:
    TObjectList<T> Items;
    int32_t Limit = 0;
    int32_t Offset = 0;
    int32_t TotalItems = 0;
    bool HasNextPage = false;

    // The rows of Value become the page's own, and the former ones are freed; giving
    // the page its own list changes nothing.
    void SetItems(TObjectList<T>&& Value)
    {
        if (&Value != &Items)
            Items = std::move(Value);
    }
};

template <typename T>
const ClassInfo& TPageResult<T>::StaticClassInfo()
{
    static const ClassInfo info =
        ClassBuilder<TPageResult>(QStringLiteral("DTO.PageResult.TPageResult<%1>").arg(T::StaticClassInfo().name()))
            .prop("Items", &TPageResult::Items, Campo("items", "items"))
            .prop("Limit", &TPageResult::Limit, Campo("limit", "limit"))
            .prop("Offset", &TPageResult::Offset, Campo("offset", "offset"))
            .prop("TotalItems", &TPageResult::TotalItems, Campo("total_items", "total_items"))
            .prop("HasNextPage", &TPageResult::HasNextPage, Campo("has_next_page", "has_next_page"))
            .build();
    return info;
}

} // namespace vt
