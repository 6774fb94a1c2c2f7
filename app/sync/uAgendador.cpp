/*
 * Turns a snapshot of the session's state into decisions and message texts, through functions that
 * touch no timer, connection or database themselves. A tick is decided first and may be decided
 * again after a reconnection; for orders, the settings read afresh then say whether the pass still
 * imports. When the work ends, the Religar functions say which timer comes back on. Nothing is
 * kept between calls, so an answer is only as current as the TEstadoTick handed in.
 */
#include "uAgendador.h"

TEstadoPedidos EstadoPedidos(const TEstadoTick& e)
{
    // Tested first because, with a row missing now, the other settings fields may still hold an
    // older complete read.
    if (e.LinhaFaltando || !e.ConfiguracoesLidas)
        return TEstadoPedidos::SemConfiguracao;
    if (e.NaoAtualizarPedidos)
        return TEstadoPedidos::Desligados;
    if (e.UserId <= 0)
        return TEstadoPedidos::SemLogin;
    return e.ModoRestaurante ? TEstadoPedidos::Restaurante : TEstadoPedidos::Retaguarda;
}

bool Importando(TEstadoPedidos estado)
{
    return estado == TEstadoPedidos::Restaurante || estado == TEstadoPedidos::Retaguarda;
}

QString TextoEstadoPedidos(TEstadoPedidos novo, TEstadoPedidos anterior)
{
    const auto modo = [](TEstadoPedidos e) {
        return e == TEstadoPedidos::Restaurante ? QStringLiteral("restaurante") : QStringLiteral("retaguarda");
    };
    switch (novo) {
    case TEstadoPedidos::Restaurante:
    case TEstadoPedidos::Retaguarda:
        // Equal states are not filtered out: Restaurante after Restaurante would be told as a mode
        // change, so the caller has to compare them first.
        if (Importando(anterior))
            return QStringLiteral("Modo de importação alterado nas configurações: pedidos seguem como ") + modo(novo);
        return QStringLiteral("Importação de pedidos retomada: pedidos seguem como ") + modo(novo);
    case TEstadoPedidos::Desligados:
        return QStringLiteral("Importação de pedidos desligada nas configurações");
    case TEstadoPedidos::SemLogin:
        return QStringLiteral("Importação de pedidos parada: login na plataforma não efetuado");
    case TEstadoPedidos::SemConfiguracao:
        return QStringLiteral("Importação de pedidos parada: configurações não encontradas no banco local");
    }
    return QString();
}

TDecisaoTick DecidirTickPedidos(const TEstadoTick& e)
{
    if (e.EmTrabalho)
        return TDecisaoTick::Esperar;
    // Tested before the connections, so a session without a login never reconnects or pauses from
    // here.
    if (e.UserId <= 0)
        return TDecisaoTick::SoConfiguracoes;
    // Imports off by the settings need nothing of the platform: with a
    // connection down the tick only reads the settings again, so a platform
    // that is away while nothing is imported starts no pause.
    const bool desligados = e.LinhaFaltando || (e.ConfiguracoesLidas && e.NaoAtualizarPedidos);
    if (desligados && !(e.LocalConectado && e.NuvemConectada))
        return TDecisaoTick::SoConfiguracoes;
    if (!(e.LocalConectado && e.ConfiguracoesRespondidas() && e.NuvemConectada))
        return TDecisaoTick::Reconectar;
    return TDecisaoTick::Trabalhar;
}

bool ImportarNaPassagem(const TEstadoTick& e, bool modoRestauranteDoTick)
{
    // A tick begun as restaurant gets false when back-office is now stored, and also when the
    // switch, the login or a missing row stops the imports.
    return EstadoPedidos(e) == (modoRestauranteDoTick ? TEstadoPedidos::Restaurante : TEstadoPedidos::Retaguarda);
}

TDecisaoTick DecidirTickCatalogo(const TEstadoTick& e)
{
    if (e.EmTrabalho)
        return TDecisaoTick::Esperar;
    // Unlike the order tick, NuvemConectada is not looked at: with only the platform down the
    // answer can still be Trabalhar.
    if (!e.LocalConectado || !e.ConfiguracoesRespondidas())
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
    // Comes before the tool test, so a closing session ends the tick instead of waiting for a
    // window.
    if (e.PausaAtiva || e.Fechando)
        return TDecisaoTick::Nada;
    if (e.FerramentaAberta)
        return TDecisaoTick::Esperar;
    return TDecisaoTick::Trabalhar;
}

TTimerPedidos TimerPedidosAoAplicar(const TEstadoTick& e, TTimerPedidos ligado)
{
    // No copy changes mode for a row that is missing.
    if (e.LinhaFaltando && ligado != TTimerPedidos::Nenhum)
        return ligado;
    // Also reached with a row missing while no timer runs: there is none to keep, so
    // ModoRestaurante as it stands chooses one.
    return e.ModoRestaurante ? TTimerPedidos::Restaurante : TTimerPedidos::Retaguarda;
}

TTimerPedidos ReligarPedidosAoFim(const TEstadoTick& e, bool modoRestauranteDoTick)
{
    // Neither the switch nor the login is looked at here: the next tick
    // does, so clearing the switch elsewhere is seen.
    if (e.PausaAtiva || e.Fechando)
        return TTimerPedidos::Nenhum;
    // Has to precede the next test: with a row missing and no complete read ever made, the tick's
    // own timer still comes back on.
    if (e.LinhaFaltando)
        return modoRestauranteDoTick ? TTimerPedidos::Restaurante : TTimerPedidos::Retaguarda;
    if (!e.ConfiguracoesLidas)
        return TTimerPedidos::Nenhum;
    return e.ModoRestaurante ? TTimerPedidos::Restaurante : TTimerPedidos::Retaguarda;
}

bool ReligarCatalogoAoFim(const TEstadoTick& e)
{
    return !e.PausaAtiva && !e.Fechando && e.ConfiguracoesRespondidas() && !e.NaoAtualizarProdutos;
}

bool LogarNoTickPedidos(const TLoginNoTick& l)
{
    if (!l.Configurado || l.Recusado)
        return false;
    // With an interval of 60000, a value of -1 tries at once, 59999 waits and 60000 tries again.
    return l.DesdeUltimaTentativaMs < 0 || l.DesdeUltimaTentativaMs >= l.IntervaloCatalogoMs;
}
