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

TEST(AgendadorTest, OrderTick)
{
    const struct {
        const char* caso;
        void (*mudar)(TEstadoTick&);
        TDecisaoTick antes;
        bool importa, religa;
    } casos[] = {
        {"pronto", [](TEstadoTick&) {}, TDecisaoTick::Trabalhar, true, true},
        {"passagem em curso", [](TEstadoTick& e) { e.EmTrabalho = true; }, TDecisaoTick::Esperar, true, true},
        {"plataforma caiu", [](TEstadoTick& e) { e.NuvemConectada = false; }, TDecisaoTick::Reconectar, true, true},
        {"sem configuracao2", [](TEstadoTick& e) { e.ConfiguracoesLidas = false; }, TDecisaoTick::Reconectar, false,
         false},
        {"pedidos desligados", [](TEstadoTick& e) { e.NaoAtualizarPedidos = true; }, TDecisaoTick::Trabalhar, false,
         true},
        {"sem login", [](TEstadoTick& e) { e.UserId = 0; }, TDecisaoTick::Trabalhar, false, true},
        {"modo mudou", [](TEstadoTick& e) { e.ModoRestaurante = false; }, TDecisaoTick::Trabalhar, false, false},
        {"pausa", [](TEstadoTick& e) { e.PausaAtiva = true; }, TDecisaoTick::Trabalhar, true, false},
        {"saindo", [](TEstadoTick& e) { e.Fechando = true; }, TDecisaoTick::Trabalhar, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TEstadoTick e = Pronto();
        c.mudar(e);
        EXPECT_EQ(DecidirTickPedidos(e), c.antes);
        EXPECT_EQ(ImportarNaPassagem(e, true), c.importa);
        EXPECT_EQ(ReligarPedidosAoFim(e, true), c.religa);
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
