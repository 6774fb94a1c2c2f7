/*
 * Pure functions over a settings snapshot: the pass check reuses the state decision's chain of
 * tests, so the two cannot disagree.
 */
#include "uEstadoPedidos.h"

bool Importando(TEstadoPedidos estado)
{
    return estado == TEstadoPedidos::Restaurante || estado == TEstadoPedidos::Retaguarda;
}

bool LoginDaConta(const TSituacaoPedidos& s)
{
    return s.UserId > 0 && (!s.ContaDoLogin || *s.ContaDoLogin == s.Conta);
}

TEstadoPedidos EstadoPedidos(const TSituacaoPedidos& s)
{
    if (s.LinhaFaltando || !s.ConfiguracoesLidas)
        return TEstadoPedidos::SemConfiguracao;
    if (s.NaoAtualizarPedidos)
        return TEstadoPedidos::Desligados;
    if (!LoginDaConta(s))
        return TEstadoPedidos::SemLogin;
    return s.ModoRestaurante ? TEstadoPedidos::Restaurante : TEstadoPedidos::Retaguarda;
}

bool ImportarNaPassagem(const TSituacaoPedidos& s, bool modoRestauranteDoTick)
{
    // A tick begun as restaurant is refused once the stored mode is back-office, and a state that
    // imports nothing equals neither side.
    return EstadoPedidos(s) == (modoRestauranteDoTick ? TEstadoPedidos::Restaurante : TEstadoPedidos::Retaguarda);
}
