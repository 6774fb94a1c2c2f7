/*
 * Joins both controllers' delivery rows; a null from either, once both reads returned, sets
 * LinhaFaltando.
 */
#include "Controller.ConfiguracoesDelivery.h"

#include "Controller.Configuracao.h"
#include "Controller.Configuracao2.h"

TConfiguracoesDelivery TConfiguracoesDelivery::Ler()
{
    TConfiguracoesDelivery c;
    c.Configuracao = TController_Configuracao::GetConfigDelivery();
    c.Configuracao2 = TController_Configuracao2::GetConfigDelivery();
    c.LinhaFaltando = !c.Lidas();
    return c;
}
