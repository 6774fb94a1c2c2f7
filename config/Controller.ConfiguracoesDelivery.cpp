#include "Controller.ConfiguracoesDelivery.h"

#include "Controller.Configuracao.h"
#include "Controller.Configuracao2.h"

TConfiguracoesDelivery TConfiguracoesDelivery::Ler()
{
    TConfiguracoesDelivery c;
    std::shared_ptr<const TConfiguracao> c1 = TController_Configuracao::GetConfigDelivery();
    std::shared_ptr<const TConfiguracao2> c2 = TController_Configuracao2::GetConfigDelivery();
    c.Configuracao = std::move(c1);
    c.Configuracao2 = std::move(c2);
    return c;
}
