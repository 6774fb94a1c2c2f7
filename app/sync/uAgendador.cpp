#include "uAgendador.h"

TDecisaoTick DecidirTickPedidos(const TEstadoTick& e)
{
    if (e.EmTrabalho)
        return TDecisaoTick::Esperar;
    if (!(e.LocalConectado && e.ConfiguracoesLidas && e.NuvemConectada))
        return TDecisaoTick::Reconectar;
    return TDecisaoTick::Trabalhar;
}

bool ImportarNaPassagem(const TEstadoTick& e, bool modoRestauranteDoTick)
{
    return e.ConfiguracoesLidas && !e.NaoAtualizarPedidos && e.ModoRestaurante == modoRestauranteDoTick &&
           e.UserId > 0;
}

TDecisaoTick DecidirTickCatalogo(const TEstadoTick& e)
{
    if (e.EmTrabalho)
        return TDecisaoTick::Esperar;
    if (!e.LocalConectado || !e.ConfiguracoesLidas)
        return TDecisaoTick::Pausar;
    if (e.NaoAtualizarProdutos)
        return TDecisaoTick::Nada;
    return TDecisaoTick::Trabalhar;
}

TDecisaoTick DecidirTickPausa(const TEstadoTick& e)
{
    if (e.EmTrabalho || e.FerramentaAberta)
        return TDecisaoTick::Esperar;
    return TDecisaoTick::Reconectar;
}

TDecisaoTick DecidirAposReconexao(const TEstadoTick& e, bool reconectou)
{
    if (!reconectou)
        return TDecisaoTick::Pausar;
    if (e.PausaAtiva || e.Fechando)
        return TDecisaoTick::Nada;
    if (e.FerramentaAberta)
        return TDecisaoTick::Esperar;
    return TDecisaoTick::Trabalhar;
}

TTimerPedidos ReligarPedidosAoFim(const TEstadoTick& e)
{
    // Neither the switch nor the login is looked at here: the next tick
    // does, so clearing the switch elsewhere is seen.
    if (e.PausaAtiva || e.Fechando || !e.ConfiguracoesLidas)
        return TTimerPedidos::Nenhum;
    return e.ModoRestaurante ? TTimerPedidos::Restaurante : TTimerPedidos::Retaguarda;
}

bool ReligarCatalogoAoFim(const TEstadoTick& e)
{
    return !e.PausaAtiva && !e.Fechando && e.ConfiguracoesLidas && !e.NaoAtualizarProdutos;
}
