// The ticks' decisions without a window.
#include "uAgendador.h"

#include <gtest/gtest.h>

namespace {

TEstadoTick Pronto()
{
    TEstadoTick e;
    e.LocalConectado = e.NuvemConectada = e.ConfiguracoesLidas = true;
    e.ModoRestaurante = true;
    e.UserId = 1;
    return e;
}

// Before the pass, after its settings read, and the timer left on: a pass
// lists only in its own mode with the switch clear and a login; the timer of
// the mode stored comes on whichever tick ran, unless the pause began or
// "Sair" came.
TEST(AgendadorTest, OrderTick)
{
    constexpr bool R = true, B = false;
    using T = TTimerPedidos;
    const struct {
        const char* caso;
        bool modoDoTick;
        void (*mudar)(TEstadoTick&);
        TDecisaoTick antes;
        bool importa;
        TTimerPedidos religa;
    } casos[] = {
        {"pronto", R, [](TEstadoTick&) {}, TDecisaoTick::Trabalhar, true, T::Restaurante},
        {"pronto, retaguarda", B, [](TEstadoTick& e) { e.ModoRestaurante = false; }, TDecisaoTick::Trabalhar, true,
         T::Retaguarda},
        {"passagem em curso", R, [](TEstadoTick& e) { e.EmTrabalho = true; }, TDecisaoTick::Esperar, true,
         T::Restaurante},
        {"plataforma caiu", R, [](TEstadoTick& e) { e.NuvemConectada = false; }, TDecisaoTick::Reconectar, true,
         T::Restaurante},
        {"sem configuracao2", R, [](TEstadoTick& e) { e.ConfiguracoesLidas = false; }, TDecisaoTick::Reconectar,
         false, T::Nenhum},
        {"pedidos desligados", R, [](TEstadoTick& e) { e.NaoAtualizarPedidos = true; }, TDecisaoTick::Trabalhar,
         false, T::Restaurante},
        {"pedidos desligados, retaguarda", B,
         [](TEstadoTick& e) {
             e.ModoRestaurante = false;
             e.NaoAtualizarPedidos = true;
         },
         TDecisaoTick::Trabalhar, false, T::Retaguarda},
        {"sem login", R, [](TEstadoTick& e) { e.UserId = 0; }, TDecisaoTick::Trabalhar, false, T::Restaurante},
        {"modo mudou para retaguarda", R, [](TEstadoTick& e) { e.ModoRestaurante = false; }, TDecisaoTick::Trabalhar,
         false, T::Retaguarda},
        {"modo mudou para restaurante", B, [](TEstadoTick&) {}, TDecisaoTick::Trabalhar, false, T::Restaurante},
        {"modo mudou e pedidos desligados", B, [](TEstadoTick& e) { e.NaoAtualizarPedidos = true; },
         TDecisaoTick::Trabalhar, false, T::Restaurante},
        {"modo mudou durante a pausa", R,
         [](TEstadoTick& e) {
             e.ModoRestaurante = false;
             e.PausaAtiva = true;
         },
         TDecisaoTick::Trabalhar, false, T::Nenhum},
        {"modo mudou e saindo", B, [](TEstadoTick& e) { e.Fechando = true; }, TDecisaoTick::Trabalhar, false,
         T::Nenhum},
        {"pausa", R, [](TEstadoTick& e) { e.PausaAtiva = true; }, TDecisaoTick::Trabalhar, true, T::Nenhum},
        {"saindo", R, [](TEstadoTick& e) { e.Fechando = true; }, TDecisaoTick::Trabalhar, true, T::Nenhum},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TEstadoTick e = Pronto();
        c.mudar(e);
        EXPECT_EQ(DecidirTickPedidos(e), c.antes);
        EXPECT_EQ(ImportarNaPassagem(e, c.modoDoTick), c.importa);
        EXPECT_EQ(ReligarPedidosAoFim(e), c.religa);
    }
}

TEST(AgendadorTest, CatalogueAndPauseTicks)
{
    TEstadoTick e = Pronto();
    EXPECT_EQ(DecidirTickCatalogo(e), TDecisaoTick::Trabalhar);
    EXPECT_TRUE(ReligarCatalogoAoFim(e));
    e.NaoAtualizarProdutos = true;
    EXPECT_EQ(DecidirTickCatalogo(e), TDecisaoTick::Nada);
    EXPECT_FALSE(ReligarCatalogoAoFim(e));
    e.LocalConectado = false;
    EXPECT_EQ(DecidirTickCatalogo(e), TDecisaoTick::Pausar);
    e.EmTrabalho = true;
    EXPECT_EQ(DecidirTickCatalogo(e), TDecisaoTick::Esperar);

    // The reconnect loop waits for running work and for an open tool.
    TEstadoTick p = Pronto();
    EXPECT_EQ(DecidirTickPausa(p), TDecisaoTick::Reconectar);
    p.FerramentaAberta = true;
    EXPECT_EQ(DecidirTickPausa(p), TDecisaoTick::Esperar);
    p.FerramentaAberta = false;
    p.EmTrabalho = true;
    EXPECT_EQ(DecidirTickPausa(p), TDecisaoTick::Esperar);
}

// What waited for a reconnection goes on only when it held and nothing
// changed meanwhile that the work must not run under.
TEST(AgendadorTest, AfterTheReconnection)
{
    const struct {
        const char* caso;
        bool reconectou;
        void (*mudar)(TEstadoTick&);
        TDecisaoTick decisao;
    } casos[] = {
        {"reconectou", true, [](TEstadoTick&) {}, TDecisaoTick::Trabalhar},
        {"falhou", false, [](TEstadoTick&) {}, TDecisaoTick::Pausar},
        {"falhou com ferramenta aberta", false, [](TEstadoTick& e) { e.FerramentaAberta = true; },
         TDecisaoTick::Pausar},
        {"ferramenta aberta no meio", true, [](TEstadoTick& e) { e.FerramentaAberta = true; }, TDecisaoTick::Esperar},
        {"pausa começou no meio", true, [](TEstadoTick& e) { e.PausaAtiva = true; }, TDecisaoTick::Nada},
        {"saindo", true, [](TEstadoTick& e) { e.Fechando = true; }, TDecisaoTick::Nada},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TEstadoTick e = Pronto();
        c.mudar(e);
        EXPECT_EQ(DecidirAposReconexao(e, c.reconectou), c.decisao);
    }
}

}  // namespace
