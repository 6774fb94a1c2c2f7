#include "DTO.CampoAgrupado.h"

#include "TextoAscii.h"

namespace vt {

TCampoAgrupado::TCampoAgrupado(const QString& aNome, TCAType aTipo) : Nome(plat::LowerAscii(aNome)), Tipo(aTipo) {}

void LiberaCampoAgrupador(TCamposAgrupado& aCAs)
{
    for (auto& ca : aCAs)
        ca.reset();
    aCAs.clear();
}

} // namespace vt
