// The ticks' decisions without a window.
#include "QtPrinters.h"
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
// lists only while the imports go on in its own mode (the switch clear, a
// login, both rows there); without a login, or with imports off and a
// connection down, the tick only reads the settings;
// the timer of the mode stored comes on whichever tick ran, with a row
// missing the tick's own, and none once the pause began or "Sair" came.
TEST(AgendadorTest, OrderTick)
{
    constexpr bool R = true, B = false;
    using T = TTimerPedidos;
    using D = TDecisaoTick;
    using E = TEstadoPedidos;
    const struct {
        const char* caso;
        bool modoDoTick;
        void (*mudar)(TEstadoTick&);
        TDecisaoTick antes;
        TEstadoPedidos estado;
        bool importa;
        TTimerPedidos religa;
    } casos[] = {
        {"pronto", R, [](TEstadoTick&) {}, D::Trabalhar, E::Restaurante, true, T::Restaurante},
        {"pronto, retaguarda", B, [](TEstadoTick& e) { e.ModoRestaurante = false; }, D::Trabalhar, E::Retaguarda,
         true, T::Retaguarda},
        {"passagem em curso", R, [](TEstadoTick& e) { e.EmTrabalho = true; }, D::Esperar, E::Restaurante, true,
         T::Restaurante},
        {"plataforma caiu", R, [](TEstadoTick& e) { e.NuvemConectada = false; }, D::Reconectar, E::Restaurante, true,
         T::Restaurante},
        {"configurações não lidas", R, [](TEstadoTick& e) { e.ConfiguracoesLidas = false; }, D::Reconectar,
         E::SemConfiguracao, false, T::Nenhum},
        {"configuracao2 sumiu", R, [](TEstadoTick& e) { e.LinhaFaltando = true; }, D::Trabalhar, E::SemConfiguracao,
         false, T::Restaurante},
        {"configuracao2 sumiu, tick da retaguarda", B, [](TEstadoTick& e) { e.LinhaFaltando = true; }, D::Trabalhar,
         E::SemConfiguracao, false, T::Retaguarda},
        {"nenhuma linha lida ainda, configuracao2 falta", R,
         [](TEstadoTick& e) {
             e.ConfiguracoesLidas = false;
             e.LinhaFaltando = true;
         },
         D::Trabalhar, E::SemConfiguracao, false, T::Restaurante},
        {"configuracao2 sumiu e pedidos desligados antes", R,
         [](TEstadoTick& e) {
             e.LinhaFaltando = true;
             e.NaoAtualizarPedidos = true;
         },
         D::Trabalhar, E::SemConfiguracao, false, T::Restaurante},
        {"pedidos desligados", R, [](TEstadoTick& e) { e.NaoAtualizarPedidos = true; }, D::Trabalhar, E::Desligados,
         false, T::Restaurante},
        {"pedidos desligados, retaguarda", B,
         [](TEstadoTick& e) {
             e.ModoRestaurante = false;
             e.NaoAtualizarPedidos = true;
         },
         D::Trabalhar, E::Desligados, false, T::Retaguarda},
        {"pedidos desligados e plataforma caiu", R,
         [](TEstadoTick& e) {
             e.NaoAtualizarPedidos = true;
             e.NuvemConectada = false;
         },
         D::SoConfiguracoes, E::Desligados, false, T::Restaurante},
        {"configuracao2 sumiu e banco local caiu", R,
         [](TEstadoTick& e) {
             e.LinhaFaltando = true;
             e.LocalConectado = false;
         },
         D::SoConfiguracoes, E::SemConfiguracao, false, T::Restaurante},
        {"sem login", R, [](TEstadoTick& e) { e.UserId = 0; }, D::SoConfiguracoes, E::SemLogin, false,
         T::Restaurante},
        {"sem login e sem plataforma", R,
         [](TEstadoTick& e) {
             e.UserId = 0;
             e.NuvemConectada = false;
         },
         D::SoConfiguracoes, E::SemLogin, false, T::Restaurante},
        {"sem login e pedidos desligados", B,
         [](TEstadoTick& e) {
             e.UserId = 0;
             e.ModoRestaurante = false;
             e.NaoAtualizarPedidos = true;
         },
         D::SoConfiguracoes, E::Desligados, false, T::Retaguarda},
        {"modo mudou para retaguarda", R, [](TEstadoTick& e) { e.ModoRestaurante = false; }, D::Trabalhar,
         E::Retaguarda, false, T::Retaguarda},
        {"modo mudou para restaurante", B, [](TEstadoTick&) {}, D::Trabalhar, E::Restaurante, false, T::Restaurante},
        {"modo mudou e pedidos desligados", B, [](TEstadoTick& e) { e.NaoAtualizarPedidos = true; }, D::Trabalhar,
         E::Desligados, false, T::Restaurante},
        {"modo mudou durante a pausa", R,
         [](TEstadoTick& e) {
             e.ModoRestaurante = false;
             e.PausaAtiva = true;
         },
         D::Trabalhar, E::Retaguarda, false, T::Nenhum},
        {"modo mudou e saindo", B, [](TEstadoTick& e) { e.Fechando = true; }, D::Trabalhar, E::Restaurante, false,
         T::Nenhum},
        {"pausa", R, [](TEstadoTick& e) { e.PausaAtiva = true; }, D::Trabalhar, E::Restaurante, true, T::Nenhum},
        {"pausa com configuracao2 faltando", R,
         [](TEstadoTick& e) {
             e.PausaAtiva = true;
             e.LinhaFaltando = true;
         },
         D::Trabalhar, E::SemConfiguracao, false, T::Nenhum},
        {"saindo", R, [](TEstadoTick& e) { e.Fechando = true; }, D::Trabalhar, E::Restaurante, true, T::Nenhum},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TEstadoTick e = Pronto();
        c.mudar(e);
        EXPECT_EQ(DecidirTickPedidos(e), c.antes);
        EXPECT_EQ(EstadoPedidos(e), c.estado);
        EXPECT_EQ(ImportarNaPassagem(e, c.modoDoTick), c.importa);
        EXPECT_EQ(ReligarPedidosAoFim(e, c.modoDoTick), c.religa);
    }
}

// Applying the settings arms the stored mode's order timer whatever the
// switch or the login; a row missing changes no mode: the timer running
// stays, and with none running the mode held is taken.
TEST(AgendadorTest, OrderTimerWhenTheSettingsAreApplied)
{
    using T = TTimerPedidos;
    const struct {
        const char* caso;
        void (*mudar)(TEstadoTick&);
        TTimerPedidos ligado, esperado;
    } casos[] = {
        {"restaurante, nenhum ligado", [](TEstadoTick&) {}, T::Nenhum, T::Restaurante},
        {"restaurante, retaguarda ligado", [](TEstadoTick&) {}, T::Retaguarda, T::Restaurante},
        {"retaguarda", [](TEstadoTick& e) { e.ModoRestaurante = false; }, T::Restaurante, T::Retaguarda},
        {"pedidos desligados", [](TEstadoTick& e) { e.NaoAtualizarPedidos = true; }, T::Nenhum, T::Restaurante},
        {"sem login", [](TEstadoTick& e) { e.UserId = 0; }, T::Nenhum, T::Restaurante},
        {"sem login nem plataforma, retaguarda",
         [](TEstadoTick& e) {
             e.UserId = 0;
             e.NuvemConectada = false;
             e.ModoRestaurante = false;
         },
         T::Nenhum, T::Retaguarda},
        {"linha faltando, retaguarda ligado", [](TEstadoTick& e) { e.LinhaFaltando = true; }, T::Retaguarda,
         T::Retaguarda},
        {"linha faltando, nenhum ligado", [](TEstadoTick& e) { e.LinhaFaltando = true; }, T::Nenhum, T::Restaurante},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TEstadoTick e = Pronto();
        c.mudar(e);
        EXPECT_EQ(TimerPedidosAoAplicar(e, c.ligado), c.esperado);
    }
}

// What is told at each change: the texts of the state itself, a change of
// mode apart from imports that resume.
TEST(AgendadorTest, WhatEachChangeOfTheImportsSays)
{
    using E = TEstadoPedidos;
    const struct {
        TEstadoPedidos novo, anterior;
        const char* texto;
    } casos[] = {
        {E::Retaguarda, E::Restaurante,
         "Modo de importação alterado nas configurações: pedidos seguem como retaguarda"},
        {E::Restaurante, E::Retaguarda,
         "Modo de importação alterado nas configurações: pedidos seguem como restaurante"},
        {E::Restaurante, E::Desligados, "Importação de pedidos retomada: pedidos seguem como restaurante"},
        {E::Retaguarda, E::SemConfiguracao, "Importação de pedidos retomada: pedidos seguem como retaguarda"},
        {E::Retaguarda, E::SemLogin, "Importação de pedidos retomada: pedidos seguem como retaguarda"},
        {E::Desligados, E::Restaurante, "Importação de pedidos desligada nas configurações"},
        {E::SemLogin, E::Desligados, "Importação de pedidos parada: login na plataforma não efetuado"},
        {E::SemConfiguracao, E::Retaguarda,
         "Importação de pedidos parada: configurações não encontradas no banco local"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoEstadoPedidos(c.novo, c.anterior), QString::fromUtf8(c.texto)) << c.texto;
}

// An order tick without a login tries one only with a platform stored, not
// again with what the platform refused, and at most once a catalogue
// interval whichever road tried last.
TEST(AgendadorTest, LoginOfAnOrderTick)
{
    const struct {
        const char* caso;
        TLoginNoTick l;
        bool tenta;
    } casos[] = {
        {"nunca tentado", {true, false, -1, 45000}, true},
        {"tentado há um intervalo", {true, false, 45000, 45000}, true},
        {"tentado há pouco", {true, false, 44999, 45000}, false},
        {"plataforma não configurada", {false, false, -1, 45000}, false},
        {"recusado com o que está gravado", {true, true, -1, 45000}, false},
        {"recusado, muito tempo depois", {true, true, 3600000, 45000}, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LogarNoTickPedidos(c.l), c.tenta) << c.caso;
}

TEST(AgendadorTest, CatalogueAndPauseTicks)
{
    TEstadoTick e = Pronto();
    EXPECT_EQ(DecidirTickCatalogo(e), TDecisaoTick::Trabalhar);
    EXPECT_TRUE(ReligarCatalogoAoFim(e));
    e.NaoAtualizarProdutos = true;
    EXPECT_EQ(DecidirTickCatalogo(e), TDecisaoTick::Nada);
    EXPECT_FALSE(ReligarCatalogoAoFim(e));
    // A row missing is no lost connection: the catalogue keeps its timer.
    TEstadoTick f = Pronto();
    f.ConfiguracoesLidas = false;
    f.LinhaFaltando = true;
    EXPECT_EQ(DecidirTickCatalogo(f), TDecisaoTick::Trabalhar);
    EXPECT_TRUE(ReligarCatalogoAoFim(f));
    f.LinhaFaltando = false;
    EXPECT_EQ(DecidirTickCatalogo(f), TDecisaoTick::Pausar);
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
