/*
 * Builds single ORDER BY items and empties lists of them, front to back.
 */
#include "DTO.CampoOrder.h"

#include "TextoAscii.h"

namespace vt {

TCampoOrder::TCampoOrder(const QString& aNome, TCOType aTipo) : Nome(plat::LowerAscii(aNome)), Tipo(aTipo) {}

std::unique_ptr<TCampoOrder> CampoOrder(const QString& aNome, TCOType aTipo, bool aAdicionaAlias)
{
    auto co = std::make_unique<TCampoOrder>(aNome, aTipo);
    // Raw keeps its default of false; a caller wanting an expression sets it afterwards.
    co->AdicionaAlias = aAdicionaAlias;
    return co;
}

void LiberaCamposOrder(TCamposOrder& aCVs)
{
    for (auto& co : aCVs)
        co.reset();
    aCVs.clear();
}

} // namespace vt
