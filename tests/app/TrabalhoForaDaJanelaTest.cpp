// The long work runs on the worker: the window keeps answering through a pass
// whose platform server stopped answering and through a pass of 2,000 orders;
// one pass at a time; and an open tool holds the error pause off the timers
// and the settings it edits.
#include "SondaJanela.h"
#include "DBEditC.h"
#include "ModalTest.h"
#include "PrivateMariaDb.h"
#include "RestauranteFixture.h"
#include "SondaSessao.h"
#include "EsperaSessao.h"
#include "UDM1.h"
#include "dbDMConexao.h"
#include "uConfiguracao.h"
#include "uDMImportarPeriodo.h"
#include "uImportarPeriodo.h"
#include "uListaItensSiteSemVinculo.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"
#include "uTrabalhadorSync.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <gtest/gtest.h>

using testsupport::MaiorEspera;
using testsupport::PedidoPlataforma;
using testsupport::RestauranteFixture;

namespace {

class TrabalhoForaDaJanelaTest : public RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        CriarJanela();
    }
};

TEST_F(TrabalhoForaDaJanelaTest, WindowAnswersWhileThePlatformServerIsStopped)
{
    // The platform on a server of this test's own, so stopping it stops no
    // other suite.
    testsupport::PrivateMariaDb servidor;
    servidor.CreateDatabase("plataforma");
    PlatformConn.Disconnect();
    PlatformConn.Server = "127.0.0.1";
    PlatformConn.Port = servidor.Port();
    PlatformConn.Username = servidor.User();
    PlatformConn.Password = servidor.Password();
    PlatformConn.Database = "plataforma";
    PlatformConn.Connect();
    // The platform database stored is the one every reconnection connects to.
    Config1("delivery_nomebanco = 'plataforma'");
    Platform("insert into ws_formas_pagamento (user_id, f_pagamento, codigo_orvalis) values (1, 'Cartão', 2)");
    Platform("insert into ws_itens (id, user_id, nome_item, codigo_orvalis, quantidade) values "
             "(101, 1, 'Pizza', 1, 0), (102, 1, 'Refrigerante', 2, 0), (103, 1, 'Lanche', 3, 0)");
    auto& nuvem = testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Nuvem;
    nuvem.Server = "127.0.0.1";
    nuvem.Port = servidor.Port();
    nuvem.Username = servidor.User();
    nuvem.Password = servidor.Password();
    nuvem.Database = "plataforma";
    nuvem.ReadTimeoutSeconds = 3;
    nuvem.ConnectTimeoutSeconds = 3;

    // A first pass opens the worker's sessions.
    TresPedidos(100);
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();
    ASSERT_EQ(Contar("select count(*) from entrega"), 3);

    TresPedidos(200);
    servidor.Freeze();
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Ocupado());
    const qint64 espera = MaiorEspera([] { return testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Ocupado(); }, 60000);
    servidor.Resume();
    EXPECT_LT(espera, 200);
    EXPECT_FALSE(testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Ocupado());
    EXPECT_TRUE(FPrincipal->Sessao().PausaAtiva());
    EXPECT_EQ(FPrincipal->Label1->text(), "Aguardando rede... (ImportaRestaurante)");
    EXPECT_TRUE(FPrincipal->Memo1->toPlainText().contains("Conexão com o banco da plataforma perdida"))
        << FPrincipal->Memo1->toPlainText().toStdString();

    // Once it answers again, the next pass takes the orders.
    FPrincipal->Sessao().tmrPausarAposErroTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Contar("select count(*) from entrega"), 6);
}

TEST_F(TrabalhoForaDaJanelaTest, WindowAnswersThroughTwoThousandOrders)
{
    constexpr int kPedidos = 2000;
    PedidoPlataforma modelo;
    modelo.Id = 10000;
    InserirPedido(modelo);
    // The others copied from it in two statements.
    Platform("set session max_recursive_iterations = 10000");
    Platform(QStringLiteral(
                 "insert into ws_pedidos (id, user_id, codigo_pedido, data, data_chart2, forma_pagamento, valor_troco, "
                 "opcao_delivery, valor_taxa, sub_total, total, telefone, unidade, cidade, uf, complemento, observacao, "
                 "status, desconto, cep, email, taxa_pagamento, enviado, pedido_codigo_sequencial, bairro, rua, nome) "
                 "select p.id + n.k, p.user_id, concat('P', p.id + n.k), p.data, p.data_chart2, p.forma_pagamento, "
                 "p.valor_troco, p.opcao_delivery, p.valor_taxa, p.sub_total, p.total, p.telefone, p.unidade, p.cidade, "
                 "p.uf, p.complemento, p.observacao, p.status, p.desconto, p.cep, p.email, p.taxa_pagamento, 0, "
                 "p.pedido_codigo_sequencial, p.bairro, p.rua, p.nome from ws_pedidos p, (with recursive s(k) as "
                 "(select 1 union all select k + 1 from s where k < %1) select k from s) n where p.id = 10000")
                 .arg(kPedidos - 1));
    Platform("insert into ws_pedidos_itens (ID_WS_PEDIDOS, ID_PRODUTO, QTDE, VALOR, OBS, nome) "
             "select p.id, i.ID_PRODUTO, i.QTDE, i.VALOR, i.OBS, i.nome from ws_pedidos p, ws_pedidos_itens i "
             "where p.id > 10000 and i.ID_WS_PEDIDOS = 10000");
    ASSERT_EQ(PlatformValue("select count(*) from ws_pedidos where enviado = 0").toInt(), kPedidos);

    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Ocupado());
    const qint64 espera = MaiorEspera([] { return testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Ocupado(); }, 600000);
    EXPECT_LT(espera, 200);
    ASSERT_FALSE(testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Ocupado());
    EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();
    EXPECT_EQ(Contar("select count(*) from entrega"), kPedidos);
    EXPECT_EQ(PlatformValue("select count(*) from ws_pedidos where enviado = 0").toInt(), 0);
}

// An order tick or a badge click that comes while a pass runs (its timer
// off) starts no second pass, and the export button is refused; the
// catalogue's tick is noted and exports once the pass has ended (its
// reconnection and its export); the pass's timer comes back.
TEST_F(TrabalhoForaDaJanelaTest, TickDuringAPassStartsNoSecondPass)
{
    TresPedidos(300);
    FPrincipal->Sessao().AplicarConfiguracaoTimers();
    auto chegou = std::make_shared<std::atomic<bool>>(false);
    auto liberar = std::make_shared<std::atomic<bool>>(false);
    testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).InjetarFalhaImportador = [chegou, liberar](const QString& passo) {
        if (passo != "cliente" || *chegou)
            return;
        *chegou = true;
        for (int i = 0; i < 2000 && !*liberar; ++i)
            QThread::msleep(5);
    };
    const int antes = testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Iniciados();
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    QElapsedTimer relogio;
    relogio.start();
    while (!*chegou && relogio.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(*chegou);
    EXPECT_FALSE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoSiteRestaurante).isActive());

    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    FPrincipal->Sessao().tEnviaCadastrosTimer();
    FPrincipal->pnlBadgePedidosClick();
    FPrincipal->btnEnviarNuvemClick();
    EXPECT_EQ(testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Iniciados(), antes + 1);
    EXPECT_EQ(testsupport::TSondaSessao::Trabalhos(FPrincipal->Sessao()).Notados(), 1);
    *liberar = true;
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Iniciados(), antes + 3);
    EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();
    EXPECT_EQ(Contar("select count(*) from entrega"), 3);
    EXPECT_TRUE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoSiteRestaurante).isActive());
    EXPECT_FALSE(FPrincipal->Sessao().ImportandoPedidos());
}

// Waiting for a job costs nothing: the thread that waits sleeps in its event
// loop until the job's end wakes it, for the whole of a pass of two seconds.
TEST_F(TrabalhoForaDaJanelaTest, WaitingForAJobCostsAlmostNoCpu)
{
    TresPedidos(350);
    FPrincipal->Sessao().AplicarConfiguracaoTimers();
    testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).InjetarFalhaImportador = [](const QString& passo) {
        if (passo == "cliente")
            QThread::msleep(700);
    };
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    QElapsedTimer relogio;
    relogio.start();
    const qint64 antes = cpu();
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    const qint64 usado = cpu() - antes, parede = relogio.elapsed();
    ASSERT_GE(parede, 2000);
    EXPECT_LT(usado * 10, parede) << usado << " ms of CPU in " << parede << " ms";
    EXPECT_EQ(Contar("select count(*) from entrega"), 3);
}

// A job held open (by a latch, for as long as the test likes: nothing in the
// session counts the time): the settings read again, a login and a tool's
// job asked meanwhile wait their turn, run after it, and none is told as a
// failure.
TEST_F(TrabalhoForaDaJanelaTest, WorkAskedDuringALongJobRunsAfterIt)
{
    TresPedidos(360);
    // The login below is for the account stored.
    Config1("delivery_usuario = 'loja'");
    FPrincipal->Sessao().AplicarConfiguracaoTimers();
    testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Rest.BaseURL = Http->BaseUrl() + "/api";
    tools::HttpStandIn::Response aceito;
    aceito.Body = "{\"user_id\": 1}";
    Http->SetResponse("/api/autenticar.php", aceito);
    auto chegou = std::make_shared<std::atomic<bool>>(false);
    auto liberar = std::make_shared<std::atomic<bool>>(false);
    // Held at the first order; once let go, the pass still runs a while on
    // the worker (the other two orders), where nothing may start either.
    testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).InjetarFalhaImportador = [chegou, liberar](const QString& passo) {
        if (passo != "cliente")
            return;
        if (*chegou) {
            QThread::msleep(300);
            return;
        }
        *chegou = true;
        while (!*liberar)
            QThread::msleep(5);
    };
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(QTest::qWaitFor([chegou] { return chegou->load(); }, 20000));

    std::optional<bool> relidas, logou;
    std::optional<TResultadoTrabalho> itens;
    // Every job the runner starts from here on, as the session tells it, and
    // whether one started while the worker was still on a step.
    QList<TTrabalho> comecos;
    bool comOTrabalhadorOcupado = false;
    QObject ouvinte;
    QObject::connect(&FPrincipal->Sessao(), &TSessaoPrograma::EmAndamento, &ouvinte, [&](TTrabalho t) {
        comecos << t;
        if (t != TTrabalho::Nenhum && testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Ocupado())
            comOTrabalhadorOcupado = true;
    });
    FPrincipal->Sessao().RelerConfiguracoes([&](bool ok) { relidas = ok; });
    FPrincipal->Sessao().Login("loja", "segredo", true, [&](bool ok) { logou = ok; });
    FPrincipal->Sessao().ItensSemVinculo(
        [&](const TResultadoTrabalho& r, const TItensListados&) { itens = r; });
    const int iniciados = testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Iniciados();
    EXPECT_EQ(FPrincipal->Sessao().TrabalhosNaFila(), 3);
    // The event loop runs a while with the job still held; then, the last
    // thing before it is let go: all three still queued, none started.
    QTest::qWait(500);
    EXPECT_EQ(FPrincipal->Sessao().Trabalho(), TTrabalho::PassagemPedidos);
    EXPECT_EQ(FPrincipal->Sessao().TrabalhosNaFila(), 3);
    EXPECT_EQ(testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Iniciados(), iniciados);
    EXPECT_TRUE(comecos.isEmpty()) << comecos.size();
    EXPECT_FALSE(relidas || logou || itens);

    *liberar = true;
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_FALSE(comOTrabalhadorOcupado);
    EXPECT_GE(comecos.size(), 3);
    EXPECT_EQ(relidas, std::optional<bool>(true));
    EXPECT_EQ(logou, std::optional<bool>(true));
    ASSERT_TRUE(itens.has_value());
    EXPECT_TRUE(itens->Ok) << itens->Mensagem.toStdString();
    EXPECT_EQ(Contar("select count(*) from entrega"), 3);
    EXPECT_TRUE(Prompts->Texts().isEmpty()) << Prompts->Texts().join(" | ").toStdString();
    EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();
}

// "Sair" during a pass: the order in progress commits, no other starts, and
// the session tells the program it may end once the pass has ended.
TEST_F(TrabalhoForaDaJanelaTest, ExitDuringAPassLetsTheOrderInProgressCommit)
{
    TresPedidos(400);
    auto chegou = std::make_shared<std::atomic<bool>>(false);
    auto liberar = std::make_shared<std::atomic<bool>>(false);
    testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).InjetarFalhaImportador = [chegou, liberar](const QString& passo) {
        if (passo != "commit" || *chegou)
            return;
        *chegou = true;
        for (int i = 0; i < 2000 && !*liberar; ++i)
            QThread::msleep(5);
    };
    FPrincipal->show();
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    QElapsedTimer relogio;
    relogio.start();
    while (!*chegou && relogio.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(*chegou);
    QSignalSpy fim(&FPrincipal->Sessao(), &TSessaoPrograma::Fechar);
    FPrincipal->Sair1->trigger();
    EXPECT_EQ(fim.count(), 0);
    EXPECT_EQ(FPrincipal->Label1->text(), "Encerrando após o pedido em andamento...");
    *liberar = true;
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(fim.count(), 1);
    EXPECT_EQ(Contar("select count(*) from entrega"), 1);
    EXPECT_TRUE(Enviado(400));
    EXPECT_FALSE(Enviado(401));
}

// A failed "Gravar": told in the dialog, which stays open with its edits;
// the pause's ticks meanwhile neither reload the settings nor re-arm a timer.
TEST_F(TrabalhoForaDaJanelaTest, FailedGravarKeepsTheDialogAndItsEdits)
{
    FPrincipal->Sessao().AplicarConfiguracaoTimers();
    ASSERT_TRUE(FPrincipal->Sessao().Temporizador(TTemporizador::EnviaCadastros).isActive());
    TFConfiguracao dlg(FPrincipal->Sessao());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    auto* usuario = dlg.findChild<TDBEditC*>("delivery_usuario");
    usuario->setFocus();
    usuario->selectAll();
    QTest::keyClicks(usuario, "digitado");
    // The server refuses the row: the settings table loses a column meanwhile.
    Local("alter table configuracao rename column delivery_usuario to delivery_usuario_fora");
    const auto devolve = qScopeGuard(
        [this] { Local("alter table configuracao rename column delivery_usuario_fora to delivery_usuario"); });
    QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_TRUE(dlg.lblErro->isVisible());
    EXPECT_EQ(dlg.lblErro->textFormat(), Qt::PlainText);
    EXPECT_TRUE(dlg.lblErro->text().startsWith("As configurações não foram gravadas: "))
        << dlg.lblErro->text().toStdString();
    // The server's refusal is the dialog's to tell: no pause.
    EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva());

    for (int i = 0; i < 2; ++i)
        FPrincipal->Sessao().tmrPausarAposErroTimer();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(usuario->text(), "digitado");
    EXPECT_EQ(DM1->QConfiguracao.FieldByName("delivery_usuario").AsString(), "digitado");
    for (TTemporizador t : {TTemporizador::EnviaCadastros, TTemporizador::ImportaPedidoRetaguarda,
                            TTemporizador::ImportaPedidoSiteRestaurante, TTemporizador::PausarAposErro})
        EXPECT_FALSE(FPrincipal->Sessao().Ligado(t)) << FPrincipal->Sessao().Temporizador(t).objectName().toStdString();

    // Stored once the column is back, from the edits kept.
    Local("alter table configuracao rename column delivery_usuario_fora to delivery_usuario");
    QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(LocalValue("select delivery_usuario from configuracao").toString(), "digitado");
    Local("alter table configuracao rename column delivery_usuario to delivery_usuario_fora");
}

// The period tool's listing fails. Refused by the platform's server, it is
// the tool's to tell: no pause begins, and the timers come back as the tool
// closes. With the platform unreachable, the error pause waits for the tool,
// with every timer off, and begins when it closes.
TEST_F(TrabalhoForaDaJanelaTest, PeriodToolWithAFailedListingKeepsTheTimersOff)
{
    const struct {
        const char* nome;
        bool perdida;  // the platform unreachable; else its server refuses the listing
    } casos[] = {{"recusada", false}, {"sem plataforma", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        FPrincipal->Sessao().AplicarConfiguracaoTimers();
        ASSERT_FALSE(FPrincipal->Sessao().PausaAtiva());
        ASSERT_TRUE(FPrincipal->Sessao().Temporizador(TTemporizador::EnviaCadastros).isActive());
        ASSERT_TRUE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoSiteRestaurante).isActive());
        DMImportarPeriodo = new TDMImportarPeriodo(DMConexao->DBPostgres, DM1->DMConexaoNuvem);
        const auto apaga = qScopeGuard([] {
            delete DMImportarPeriodo;
            DMImportarPeriodo = nullptr;
        });
        const int porta = FPrincipal->Sessao().Conexoes().Nuvem.Port;
        {
            TFImportarPeriodo janela(FPrincipal->Sessao(), *DMImportarPeriodo);
            janela.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
            ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
            if (caso.perdida)
                testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Nuvem.Port = 1;
            else
                Platform("rename table ws_pedidos to ws_pedidos_fora");
            const auto devolve = qScopeGuard([this, &caso] {
                if (!caso.perdida)
                    Platform("rename table ws_pedidos_fora to ws_pedidos");
            });
            QTest::mouseClick(janela.btnListar, Qt::LeftButton);  // the failure reaches the window's handler
            ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
            EXPECT_FALSE(janela.lblResumo->text().isEmpty());
            EXPECT_EQ(FPrincipal->Sessao().PausaAtiva(), caso.perdida);
            for (int i = 0; i < 2; ++i)
                FPrincipal->Sessao().tmrPausarAposErroTimer();
            for (TTemporizador t : {TTemporizador::EnviaCadastros, TTemporizador::ImportaPedidoRetaguarda,
                                    TTemporizador::ImportaPedidoSiteRestaurante, TTemporizador::PausarAposErro})
                EXPECT_FALSE(FPrincipal->Sessao().Ligado(t))
                    << FPrincipal->Sessao().Temporizador(t).objectName().toStdString();
            janela.reject();
        }
        testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Nuvem.Port = porta;
        // Closed: the pause begins, the working timers stay off until it
        // ends; or, refused, they run again.
        EXPECT_EQ(FPrincipal->Sessao().Temporizador(TTemporizador::PausarAposErro).isActive(), caso.perdida);
        EXPECT_NE(FPrincipal->Sessao().Temporizador(TTemporizador::EnviaCadastros).isActive(), caso.perdida);
        EXPECT_NE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoSiteRestaurante).isActive(),
                  caso.perdida);
    }
}

// Each tool window gives the timers back from its close, and its destructor
// gives back nothing: a tool opened after it closed still holds them when it
// goes. One that goes without closing only posts the restore, which the
// session runs from the event loop.
TEST_F(TrabalhoForaDaJanelaTest, ToolWindowsRestoreTheTimersFromTheirCloseNotTheirDestructor)
{
    TSessaoPrograma& sessao = FPrincipal->Sessao();
    sessao.AplicarConfiguracaoTimers();
    ASSERT_TRUE(sessao.Ligado(TTemporizador::EnviaCadastros));
    DMImportarPeriodo = new TDMImportarPeriodo(DMConexao->DBPostgres, DM1->DMConexaoNuvem);
    const auto apaga = qScopeGuard([] {
        delete DMImportarPeriodo;
        DMImportarPeriodo = nullptr;
    });
    const struct {
        const char* Nome;
        std::function<std::unique_ptr<QDialog>()> Criar;
    } janelas[] = {
        {"configuração", [&] { return std::make_unique<TFConfiguracao>(sessao); }},
        {"período", [&] { return std::make_unique<TFImportarPeriodo>(sessao, *DMImportarPeriodo); }},
        {"itens sem vínculo", [&] { return std::make_unique<TFListaItensSiteSemVinculo>(sessao); }},
    };
    const auto aberta = [&](const std::unique_ptr<QDialog>& janela) {
        janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        ASSERT_TRUE(testsupport::AguardarTrabalho(sessao));
        ASSERT_TRUE(sessao.FerramentaAberta());
        ASSERT_FALSE(sessao.Ligado(TTemporizador::EnviaCadastros));
    };
    for (const auto& j : janelas) {
        SCOPED_TRACE(j.Nome);
        std::unique_ptr<QDialog> janela = j.Criar();
        ASSERT_NO_FATAL_FAILURE(aberta(janela));
        janela->reject();
        EXPECT_FALSE(sessao.FerramentaAberta());
        EXPECT_TRUE(sessao.Ligado(TTemporizador::EnviaCadastros));
        {
            TPausaTimers outra(sessao);
            janela.reset();
            QCoreApplication::processEvents();
            EXPECT_TRUE(sessao.FerramentaAberta());
            EXPECT_FALSE(sessao.Ligado(TTemporizador::EnviaCadastros));
            outra.Restaurar();
        }
        ASSERT_TRUE(testsupport::AguardarTrabalho(sessao));
        ASSERT_TRUE(sessao.Ligado(TTemporizador::EnviaCadastros));

        janela = j.Criar();
        ASSERT_NO_FATAL_FAILURE(aberta(janela));
        janela.reset();  // gone without closing
        EXPECT_TRUE(sessao.FerramentaAberta());
        EXPECT_FALSE(sessao.Ligado(TTemporizador::EnviaCadastros));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sessao.FerramentaAberta(); }, 5000));
        EXPECT_TRUE(sessao.Ligado(TTemporizador::EnviaCadastros));
        ASSERT_TRUE(testsupport::AguardarTrabalho(sessao));
    }
}

// After an order's item is linked and the order imported, the status line
// and the memo tell that pass, not the old complaint.
TEST_F(TrabalhoForaDaJanelaTest, StatusLinesTellTheLatestPass)
{
    PedidoPlataforma p;
    p.Id = 500;
    p.Codigo = "L1";
    p.Itens = {testsupport::ItemPlataforma{104, 1, 25, "Não", "Sem vínculo", {}}};
    Platform("insert into ws_itens (id, user_id, nome_item, codigo_orvalis, quantidade) values "
             "(104, 1, 'Sem vínculo', null, 0)");
    InserirPedido(p);
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_TRUE(FPrincipal->Label2->text().contains("L1")) << FPrincipal->Label2->text().toStdString();

    Platform("update ws_itens set codigo_orvalis = 1 where id = 104");
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_TRUE(Enviado(500));
    // A later pass with nothing to say still replaces the complaint.
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_TRUE(FPrincipal->Label2->text().startsWith("Pedidos verificados em "))
        << FPrincipal->Label2->text().toStdString();
    EXPECT_FALSE(FPrincipal->Memo1->toPlainText().contains("L1")) << FPrincipal->Memo1->toPlainText().toStdString();
}

}  // namespace
