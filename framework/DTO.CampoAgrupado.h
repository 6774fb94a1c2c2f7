#pragma once
// One item of a grouped select: a column (its PostgreSQL name or AliasCampo alias),
// either grouped by or aggregated with min, max or sum. The mapper writes it.

#include <QString>
#include "vtListaDe.h"

#include <memory>
#include <utility>
#include <vector>

namespace vt {

enum class TCAType { TCATNenhum, TCATMin, TCATMax, TCATSum };

class TCampoAgrupado {
public:
    // The name is lower-cased here.
    TCampoAgrupado(const QString& aNome, TCAType aTipo);

    QString Nome;
    TCAType Tipo;
};

using TCamposAgrupado = std::vector<std::unique_ptr<TCampoAgrupado>>;

std::unique_ptr<TCampoAgrupado> CampoAgrupado(const QString& aNome, TCAType aTipo);
// A grouping list made in one expression:
//   dao->CamposAgrupado(vt::CamposAgrupado(CampoAgrupado("grupo", TCATNenhum), CampoAgrupado("valor", TCATSum)))
template <typename... C>
TCamposAgrupado CamposAgrupado(C&&... itens)
{
    return ListaDe<TCampoAgrupado>(std::forward<C>(itens)...);
}

// Frees every item of the list, in order; empty places are allowed.
void LiberaCampoAgrupador(TCamposAgrupado& aCAs);

} // namespace vt
