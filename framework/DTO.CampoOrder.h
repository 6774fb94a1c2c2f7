#pragma once
// One item of an ORDER BY: a column (its PostgreSQL name or AliasCampo alias) and a
// direction. The mapper writes it; a Raw item's name is the order expression itself.

#include <QString>
#include "vtListaDe.h"

#include <memory>
#include <utility>
#include <vector>

namespace vt {

enum class TCOType { tcoCrescente, tcoDecrescente };

class TCampoOrder {
public:
    // The name is lower-cased here; one set later through Nome is kept as given.
    TCampoOrder(const QString& aNome, TCOType aTipo);

    QString Nome;
    TCOType Tipo;
    bool AdicionaAlias = true;  // qualify the column with its table alias
    bool Raw = false;           // Nome is the order expression, no column lookup
};

using TCamposOrder = std::vector<std::unique_ptr<TCampoOrder>>;

std::unique_ptr<TCampoOrder> CampoOrder(const QString& aNome, TCOType aTipo, bool aAdicionaAlias);
// An order list made in one expression: dao->Order(CamposOrder(CampoOrder(...), CampoOrder(...))).
template <typename... C>
TCamposOrder CamposOrder(C&&... itens)
{
    return ListaDe<TCampoOrder>(std::forward<C>(itens)...);
}
// Frees every item of the list, in order; empty places are allowed.
void LiberaCamposOrder(TCamposOrder& aCVs);

} // namespace vt
