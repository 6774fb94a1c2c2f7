#pragma once
// An owning list of the items given, so criteria, order and grouping lists can be
// written in one expression instead of push_back lines.

#include <memory>
#include <utility>
#include <vector>

namespace vt {

template <typename E, typename... C>
std::vector<std::unique_ptr<E>> ListaDe(C&&... itens)
{
    std::vector<std::unique_ptr<E>> lista;
    lista.reserve(sizeof...(itens));
    (lista.push_back(std::forward<C>(itens)), ...);
    return lista;
}

} // namespace vt
