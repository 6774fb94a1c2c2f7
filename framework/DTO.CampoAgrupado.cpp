/*
 * Builds single grouping items and empties lists of them, resetting front to back because clear()
 * alone promises no order of destruction.
 */
#include "DTO.CampoAgrupado.h"

#include "TextoAscii.h"

namespace vt {

TCampoAgrupado::TCampoAgrupado(const QString& aNome, TCAType aTipo) : Nome(plat::LowerAscii(aNome)), Tipo(aTipo) {}

std::unique_ptr<TCampoAgrupado> CampoAgrupado(const QString& aNome, TCAType aTipo)
{
    return std::make_unique<TCampoAgrupado>(aNome, aTipo);
}

void LiberaCampoAgrupador(TCamposAgrupado& aCAs)
{
    for (auto& ca : aCAs)
        ca.reset();
    aCAs.clear();
}

} // namespace vt
