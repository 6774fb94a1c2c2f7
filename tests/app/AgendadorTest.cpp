// The ticks' decisions without a window.
#include "uAgendador.h"

#include <gtest/gtest.h>

namespace {

TEstadoTick Pronto()
{
    TEstadoTick e;
    e.LocalConectado = e.NuvemConectada = e.Configuracao2Aberta = true;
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
        {"sem configuracao2", [](TEstadoTick& e) { e.Configuracao2Aberta = false; }, TDecisaoTick::Reconectar, false,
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

}  // namespace
