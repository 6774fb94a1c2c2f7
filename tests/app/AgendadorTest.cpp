// The timers' schedule and the ticks' decisions without a window.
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
    e.Conta = {"banco", "loja"};
    e.IntervaloCatalogoMs = 45000;
    e.IntervaloPedidosMs = 15000;
    return e;
}

// Before the pass, after its settings read, and the timer the schedule runs
// once the tick has ended: a pass lists only while the imports go on in its
// own mode (the switch clear, a login for the account stored, both rows
// there); without such a login, or with imports off (the switch or a row
// missing), the tick only reads the settings, connections up or down; the timer of the mode stored comes on
// whichever tick ran, with a row missing the tick's own, and none once the
// pause began or "Sair" came.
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
        {"configuracao2 sumiu", R, [](TEstadoTick& e) { e.LinhaFaltando = true; }, D::SoConfiguracoes, E::SemConfiguracao,
         false, T::Restaurante},
        {"configuracao2 sumiu, tick da retaguarda", B, [](TEstadoTick& e) { e.LinhaFaltando = true; }, D::SoConfiguracoes,
         E::SemConfiguracao, false, T::Retaguarda},
        {"nenhuma linha lida ainda, configuracao2 falta", R,
         [](TEstadoTick& e) {
             e.ConfiguracoesLidas = false;
             e.LinhaFaltando = true;
         },
         D::SoConfiguracoes, E::SemConfiguracao, false, T::Restaurante},
        {"configuracao2 sumiu e pedidos desligados antes", R,
         [](TEstadoTick& e) {
             e.LinhaFaltando = true;
             e.NaoAtualizarPedidos = true;
         },
         D::SoConfiguracoes, E::SemConfiguracao, false, T::Restaurante},
        {"pedidos desligados", R, [](TEstadoTick& e) { e.NaoAtualizarPedidos = true; }, D::SoConfiguracoes, E::Desligados,
         false, T::Restaurante},
        {"pedidos desligados, retaguarda", B,
         [](TEstadoTick& e) {
             e.ModoRestaurante = false;
             e.NaoAtualizarPedidos = true;
         },
         D::SoConfiguracoes, E::Desligados, false, T::Retaguarda},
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
        {"modo mudou e pedidos desligados", B, [](TEstadoTick& e) { e.NaoAtualizarPedidos = true; }, D::SoConfiguracoes,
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
         D::SoConfiguracoes, E::SemConfiguracao, false, T::Nenhum},
        {"saindo", R, [](TEstadoTick& e) { e.Fechando = true; }, D::Trabalhar, E::Restaurante, true, T::Nenhum},
        {"login de outra conta", R, [](TEstadoTick& e) { e.ContaDoLogin = TContaPlataforma{"banco", "outra"}; },
         D::SoConfiguracoes, E::SemLogin, false, T::Restaurante},
        {"login de outro banco", B,
         [](TEstadoTick& e) {
             e.ModoRestaurante = false;
             e.ContaDoLogin = TContaPlataforma{"outro", "loja"};
         },
         D::SoConfiguracoes, E::SemLogin, false, T::Retaguarda},
        {"login da conta gravada", R, [](TEstadoTick& e) { e.ContaDoLogin = e.Conta; }, D::Trabalhar,
         E::Restaurante, true, T::Restaurante},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TEstadoTick e = Pronto();
        c.mudar(e);
        EXPECT_EQ(DecidirTickPedidos(e), c.antes);
        EXPECT_EQ(EstadoPedidos(e), c.estado);
        EXPECT_EQ(ImportarNaPassagem(e, c.modoDoTick), c.importa);
        // The tick's end: its own timer was the one chosen.
        TEstadoTick fim = e;
        fim.TimerPedidos = c.modoDoTick ? T::Restaurante : T::Retaguarda;
        EXPECT_EQ(Agendar(fim).Pedidos, c.religa);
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
        e.TimerPedidos = c.ligado;
        EXPECT_EQ(Agendar(e).Pedidos, c.esperado);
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
        {"outros gravados desde o último pedido", {true, false, 10, 45000, false}, true},
        {"outros gravados, recusados", {true, true, 10, 45000, false}, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LogarNoTickPedidos(c.l), c.tenta) << c.caso;
}

// The catalogue tick sends while the settings held say so (its reconnection
// logs in when nobody is); off by the switch or a row missing it only reads
// them again, with nothing of the platform, and its timer keeps running;
// the local database away is the pause, whatever the switch.
TEST(AgendadorTest, CatalogueAndPauseTicks)
{
    const struct {
        const char* caso;
        void (*mudar)(TEstadoTick&);
        TDecisaoTick decisao;
        TEstadoCatalogo estado;
    } casos[] = {
        {"pronto", [](TEstadoTick&) {}, TDecisaoTick::Trabalhar, TEstadoCatalogo::Enviando},
        {"sem login: a reconexão entra", [](TEstadoTick& e) { e.UserId = 0; }, TDecisaoTick::Trabalhar,
         TEstadoCatalogo::SemLogin},
        {"login de outra conta", [](TEstadoTick& e) { e.ContaDoLogin = TContaPlataforma{"banco", "outra"}; },
         TDecisaoTick::Trabalhar, TEstadoCatalogo::SemLogin},
        {"cadastros desligados", [](TEstadoTick& e) { e.NaoAtualizarProdutos = true; }, TDecisaoTick::SoConfiguracoes,
         TEstadoCatalogo::Desligado},
        {"cadastros desligados, plataforma caiu",
         [](TEstadoTick& e) {
             e.NaoAtualizarProdutos = true;
             e.NuvemConectada = false;
         },
         TDecisaoTick::SoConfiguracoes, TEstadoCatalogo::Desligado},
        {"configuracao2 sumiu",
         [](TEstadoTick& e) {
             e.ConfiguracoesLidas = false;
             e.LinhaFaltando = true;
         },
         TDecisaoTick::SoConfiguracoes, TEstadoCatalogo::SemConfiguracao},
        {"configurações nunca lidas", [](TEstadoTick& e) { e.ConfiguracoesLidas = false; }, TDecisaoTick::Pausar,
         TEstadoCatalogo::SemConfiguracao},
        {"banco local caiu", [](TEstadoTick& e) { e.LocalConectado = false; }, TDecisaoTick::Pausar,
         TEstadoCatalogo::Enviando},
        {"banco local caiu, cadastros desligados",
         [](TEstadoTick& e) {
             e.LocalConectado = false;
             e.NaoAtualizarProdutos = true;
         },
         TDecisaoTick::Pausar, TEstadoCatalogo::Desligado},
        {"trabalho em curso", [](TEstadoTick& e) { e.EmTrabalho = true; }, TDecisaoTick::Esperar,
         TEstadoCatalogo::Enviando},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TEstadoTick e = Pronto();
        c.mudar(e);
        EXPECT_EQ(DecidirTickCatalogo(e), c.decisao);
        EXPECT_EQ(EstadoCatalogo(e), c.estado);
    }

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

// What holds the timers, over every combination of what the settings say,
// the login, the pause, a tool window, "Sair" and the tick at work: the
// catalogue timer runs, like the order timer, whatever its switch, the
// login or a row missing, outside the pause, a tool, "Sair" and its own
// tick; one order timer at most; the reconnect loop only in the pause with
// no tool open; the export button and the catalogue's badge follow its
// switch alone; the badges show "!" exactly in the pause.
TEST(AgendadorTest, EveryTimerRunsWheneverNothingHoldsIt)
{
    enum Segura { Nada, Pausa, Ferramenta, Sair, PausaEFerramenta };
    enum Tick { Nenhum, DePedidos, DoCatalogo, Outro };
    enum Login { SemLogin, DaConta, DeOutraConta };
    enum Linhas { Lidas, Faltando, NuncaLidas };
    for (Segura segura : {Nada, Pausa, Ferramenta, Sair, PausaEFerramenta})
        for (Tick tick : {Nenhum, DePedidos, DoCatalogo, Outro})
            for (bool semProdutos : {false, true})
                for (bool semPedidos : {false, true})
                    for (bool restaurante : {false, true})
                        for (Login login : {SemLogin, DaConta, DeOutraConta})
                            for (Linhas linhas : {Lidas, Faltando, NuncaLidas}) {
                                TEstadoTick e = Pronto();
                                e.PausaAtiva = segura == Pausa || segura == PausaEFerramenta;
                                e.FerramentaAberta = segura == Ferramenta || segura == PausaEFerramenta;
                                e.Fechando = segura == Sair;
                                e.TickPedidos = tick == DePedidos;
                                e.TickCatalogo = tick == DoCatalogo;
                                e.EmTrabalho = tick != Nenhum;
                                e.NaoAtualizarProdutos = semProdutos;
                                e.NaoAtualizarPedidos = semPedidos;
                                e.ModoRestaurante = restaurante;
                                e.UserId = login == SemLogin ? 0 : 1;
                                if (login == DeOutraConta)
                                    e.ContaDoLogin = TContaPlataforma{"banco", "outra"};
                                e.ConfiguracoesLidas = linhas == Lidas;
                                e.LinhaFaltando = linhas == Faltando;
                                SCOPED_TRACE(testing::Message()
                                             << "segura " << segura << ", tick " << tick << ", sem produtos "
                                             << semProdutos << ", sem pedidos " << semPedidos << ", restaurante "
                                             << restaurante << ", login " << login << ", linhas " << linhas);
                                const TAgenda a = Agendar(e);
                                const bool livre = segura == Nada;
                                EXPECT_EQ(a.Catalogo, livre && tick != DoCatalogo);
                                const bool pedidos = livre && tick != DePedidos && linhas != NuncaLidas;
                                EXPECT_EQ(a.Pedidos != TTimerPedidos::Nenhum, pedidos);
                                if (pedidos && linhas == Lidas) {
                                    EXPECT_EQ(a.Pedidos, restaurante ? TTimerPedidos::Restaurante
                                                                     : TTimerPedidos::Retaguarda);
                                }
                                EXPECT_EQ(a.Reconexao, segura == Pausa);
                                EXPECT_EQ(a.Pausa, segura == Pausa || segura == PausaEFerramenta);
                                EXPECT_EQ(a.EnviarHabilitado, !semProdutos);
                                EXPECT_EQ(a.ProdutosVisiveis, !semProdutos);
                                EXPECT_EQ(a.EstadoPedidos.has_value(), linhas != NuncaLidas);
                                EXPECT_EQ(a.EstadoCatalogo.has_value(), linhas != NuncaLidas);
                                // A badge counts only while its job goes on.
                                const bool importa = linhas == Lidas && !semPedidos && login == DaConta;
                                EXPECT_EQ(a.PedidosAtivos, importa && (pedidos || tick == DePedidos));
                                const bool envia = linhas == Lidas && !semProdutos && login == DaConta;
                                EXPECT_EQ(a.ProdutosAtivos, (envia || linhas == NuncaLidas) &&
                                                                (a.Catalogo || tick == DoCatalogo));
                            }
}

// Each job's state, from what is stored and the login, in one order of
// precedence: a row missing, the switch, the login for the account stored.
TEST(AgendadorTest, WhatEachJobIsDoing)
{
    using E = TEstadoPedidos;
    using C = TEstadoCatalogo;
    const struct {
        const char* caso;
        void (*mudar)(TEstadoTick&);
        TEstadoPedidos pedidos;
        TEstadoCatalogo catalogo;
    } casos[] = {
        {"tudo ligado", [](TEstadoTick&) {}, E::Restaurante, C::Enviando},
        {"retaguarda", [](TEstadoTick& e) { e.ModoRestaurante = false; }, E::Retaguarda, C::Enviando},
        {"pedidos desligados", [](TEstadoTick& e) { e.NaoAtualizarPedidos = true; }, E::Desligados, C::Enviando},
        {"cadastros desligados", [](TEstadoTick& e) { e.NaoAtualizarProdutos = true; }, E::Restaurante,
         C::Desligado},
        {"sem login", [](TEstadoTick& e) { e.UserId = 0; }, E::SemLogin, C::SemLogin},
        {"sem login, ambos desligados",
         [](TEstadoTick& e) {
             e.UserId = 0;
             e.NaoAtualizarPedidos = e.NaoAtualizarProdutos = true;
         },
         E::Desligados, C::Desligado},
        {"login de outro usuário", [](TEstadoTick& e) { e.ContaDoLogin = TContaPlataforma{"banco", "outra"}; },
         E::SemLogin, C::SemLogin},
        {"login de outro banco", [](TEstadoTick& e) { e.ContaDoLogin = TContaPlataforma{"outro", "loja"}; },
         E::SemLogin, C::SemLogin},
        {"login da conta gravada", [](TEstadoTick& e) { e.ContaDoLogin = TContaPlataforma{"banco", "loja"}; },
         E::Restaurante, C::Enviando},
        {"linha faltando, ambos desligados antes",
         [](TEstadoTick& e) {
             e.LinhaFaltando = true;
             e.NaoAtualizarPedidos = e.NaoAtualizarProdutos = true;
         },
         E::SemConfiguracao, C::SemConfiguracao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TEstadoTick e = Pronto();
        c.mudar(e);
        const TAgenda a = Agendar(e);
        EXPECT_EQ(a.EstadoPedidos, c.pedidos);
        EXPECT_EQ(a.EstadoCatalogo, c.catalogo);
    }
}

// Each timer's interval is the one stored; a value not above zero keeps the
// timer's own (at start the designed one), whichever holds the timer now.
TEST(AgendadorTest, IntervalsAsStored)
{
    const struct {
        const char* caso;
        int catalogo, pedidos;              // as stored
        int catalogoAtual, pedidosAtual;    // the timers' now
        int catalogoEsperado, pedidosEsperado;
    } casos[] = {
        {"armazenados", 45000, 15000, 2000, 1000, 45000, 15000},
        {"mudados em outro lugar", 3000, 1000, 45000, 15000, 3000, 1000},
        {"zero mantém o do timer", 0, 0, 45000, 15000, 45000, 15000},
        {"negativo mantém o do timer", -5, -1, 3000, 1000, 3000, 1000},
        {"no início, zero: os desenhados", 0, 0, 2000, 1000, 2000, 1000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (bool pausa : {false, true}) {
            TEstadoTick e = Pronto();
            e.PausaAtiva = pausa;
            e.IntervaloCatalogoMs = c.catalogo;
            e.IntervaloPedidosMs = c.pedidos;
            e.IntervaloCatalogoAtualMs = c.catalogoAtual;
            e.IntervaloPedidosAtualMs = c.pedidosAtual;
            const TAgenda a = Agendar(e);
            EXPECT_EQ(a.IntervaloCatalogoMs, c.catalogoEsperado);
            EXPECT_EQ(a.IntervaloPedidosMs, c.pedidosEsperado);
        }
    }
}

// The export's changes, told beside the orders' in the same words; each
// status line's form fits the line (checked on the window elsewhere) and
// keeps what matters.
TEST(AgendadorTest, WhatEachChangeOfTheExportSays)
{
    using C = TEstadoCatalogo;
    const struct {
        TEstadoCatalogo estado;
        const char* texto;
        const char* linha;
    } casos[] = {
        {C::Enviando, "Envio de produtos retomado", "Envio de produtos retomado"},
        {C::Desligado, "Envio de produtos desligado nas configurações",
         "Envio de produtos desligado nas configurações"},
        {C::SemLogin, "Envio de produtos parado: login na plataforma não efetuado",
         "Envio de produtos parado: login não efetuado"},
        {C::SemConfiguracao, "Envio de produtos parado: configurações não encontradas no banco local",
         "Envio de produtos parado: configurações não encontradas"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TextoEstadoCatalogo(c.estado), QString::fromUtf8(c.texto));
        EXPECT_EQ(LinhaEstadoCatalogo(c.estado), QString::fromUtf8(c.linha));
    }
    EXPECT_EQ(LinhaEstadoPedidos(TEstadoPedidos::Retaguarda, TEstadoPedidos::Restaurante),
              "Modo alterado: pedidos seguem como retaguarda");
    EXPECT_EQ(LinhaEstadoPedidos(TEstadoPedidos::Restaurante, TEstadoPedidos::SemLogin),
              "Importação retomada: pedidos seguem como restaurante");
}

}  // namespace
