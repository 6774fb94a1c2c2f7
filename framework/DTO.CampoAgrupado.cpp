#include "DTO.CampoAgrupado.h"

namespace vt {

TCampoAgrupado::TCampoAgrupado(const QString& aNome, TCAType aTipo) : Nome(aNome.toLower()), Tipo(aTipo) {}

void LiberaCampoAgrupador(TCamposAgrupado& aCAs)
{
    for (auto& ca : aCAs)
        ca.reset();
    aCAs.clear();
}

} // namespace vt
