#include "GanchoTexto.h"

namespace plat {

TGanchoTexto& TGanchoTexto::operator=(TFuncao funcao)
{
    std::shared_ptr<const TFuncao> nova;
    if (funcao)
        nova = std::make_shared<const TFuncao>(std::move(funcao));
    {
        std::lock_guard trava(FTrava);
        FFuncao.swap(nova);
    }
    // The old hook goes here, outside the lock, unless a call still holds it.
    return *this;
}

bool TGanchoTexto::operator()(const QString& texto) const
{
    const auto funcao = Atual();
    if (!funcao)
        return false;
    (*funcao)(texto);
    return true;
}

std::shared_ptr<const TGanchoTexto::TFuncao> TGanchoTexto::Atual() const
{
    std::lock_guard trava(FTrava);
    return FFuncao;
}

}
