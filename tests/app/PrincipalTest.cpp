// The main window: what it draws of what the session tells (badges, status
// lines, the list), the clicks it hands to the session, the one copy rule.
// The scheduling itself is tested on the session alone (SessaoProgramaTest).
#include "DBGridC.h"
#include "AppFixture.h"
#include "EsperaSessao.h"
#include "SondaSessao.h"
#include "Application.h"
#include "Clock.h"
#include "NamedMutex.h"
#include "PrivateMariaDb.h"
#include "RestauranteFixture.h"
#include "TestDatabases.h"
#include "UDM1.h"
#include "Xvfb.h"
#include "uLinhaStatus.h"
#include "uPassagemPedidos.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using testsupport::AppFixture;
using testsupport::PedidoPlataforma;
using testsupport::RestauranteFixture;

namespace principal_test {
namespace {

const QDateTime kAgora(QDate(2026, 12, 14), QTime(9, 5, 7));

// Processes events until `feito` holds or `ms` pass.
bool Aguardar(const std::function<bool()>& feito, int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!feito() && relogio.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return feito();
}

// While the call runs, `naCaixa` gets the first message box it opens (the
// real Qt one), then the box is answered with `resposta`.
void ComCaixaAberta(const std::function<void()>& chamada, const std::function<void(QMessageBox&)>& naCaixa,
                    QMessageBox::StandardButton resposta)
{
    QTimer vigia;
    bool visto = false;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || visto)
                continue;
            visto = true;
            naCaixa(*box);
            box->button(resposta)->click();
        }
    });
    vigia.start(20);
    chamada();
    EXPECT_TRUE(visto) << "nenhuma caixa de mensagem apareceu";
}

class PrincipalTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        plat::SetClock([] { return kAgora; });
        WriteAmbientesIni(DefaultAmbientes());
        WriteArquivoIni(QStringLiteral("[bd]\nnome=%1\n").arg(PgName()));
        CreateModules();
        ASSERT_TRUE(testsupport::ReconectarLocal(FPrincipal->Sessao()));
    }
    void TearDown() override
    {
        plat::SetClock(nullptr);
        AppFixture::TearDown();
    }

    void Settings(const QString& set1, const QString& set2)
    {
        if (!set1.isEmpty())
            Local("update configuracao set " + set1);
        if (!set2.isEmpty())
            Local("update configuracao2 set " + set2);
        ASSERT_TRUE(testsupport::RelerConfiguracoes(W()->Sessao()));
    }

    TFPrincipal* W() { return FPrincipal; }
};

TEST_F(PrincipalTest, Badges)
{
    auto cor = [](QLabel* l) { return l->palette().color(QPalette::Window).name().toUpper(); };
    Settings("delivery_tempoverificacao = 45000, delivery_tempoverificacaopedido = 15000",
             "delivery_usar_restaurante = true");
    testsupport::TSondaSessao::DefinirUsuario(W()->Sessao(), 3);
    W()->Sessao().AplicarConfiguracaoTimers();
    EXPECT_EQ(W()->pnlBadgePedidos->text(), "15");
    EXPECT_EQ(cor(W()->pnlBadgePedidos), "#E87D7D");
    EXPECT_EQ(W()->pnlBadgePedidos->font().pointSize(), 7);
    EXPECT_EQ(W()->pnlBadgeProdutos->text(), "45");
    EXPECT_EQ(cor(W()->pnlBadgeProdutos), "#E8E87D");
    EXPECT_EQ(W()->pnlBadgePedidos->toolTip(), "Próxima verificação de pedidos em: 15s (clique para verificar agora)");
    EXPECT_EQ(W()->pnlBadgeProdutos->toolTip(), "Próximo envio de produtos em: 45s (clique para enviar agora)");

    testsupport::TSondaSessao::ContadorPedidos(W()->Sessao()).Restante = 9;
    W()->Sessao().AtualizarVisualContador();
    EXPECT_EQ(W()->pnlBadgePedidos->font().pointSize(), 8);

    for (int i = 0; i < 20; ++i)
        W()->Sessao().tmrVisualPedidosTimer();
    EXPECT_EQ(W()->pnlBadgePedidos->text(), "0");
    EXPECT_EQ(cor(W()->pnlBadgePedidos), "#E8E87D");
    EXPECT_EQ(W()->pnlBadgeProdutos->text(), "25");

    testsupport::TSondaSessao::DefinirTrabalho(W()->Sessao(), TTrabalho::Catalogo);
    W()->Sessao().AtualizarVisualContador();
    EXPECT_EQ(W()->pnlBadgeProdutos->text(), "0");
    EXPECT_EQ(cor(W()->pnlBadgeProdutos), "#E87D7D");
    testsupport::TSondaSessao::DefinirTrabalho(W()->Sessao(), TTrabalho::Nenhum);

    // A tool window holds the timers: "-".
    const TEstadoTimers antes = W()->Sessao().PausarTimers();
    EXPECT_EQ(W()->pnlBadgePedidos->text(), "-");
    EXPECT_EQ(W()->pnlBadgeProdutos->text(), "-");
    W()->Sessao().RestaurarTimers(antes);
    EXPECT_EQ(W()->pnlBadgePedidos->text(), "15");

    W()->Sessao().TratarErroTimers("Sistema", "x");
    EXPECT_EQ(W()->pnlBadgePedidos->text(), "!");
    EXPECT_EQ(cor(W()->pnlBadgeProdutos), "#FFB845");
    // The countdown stands still during the pause.
    const int restante = W()->Sessao().ContadorProdutos().Restante;
    W()->Sessao().tmrVisualPedidosTimer();
    EXPECT_EQ(W()->Sessao().ContadorProdutos().Restante, restante);
}

TEST_F(PrincipalTest, ReconnectingRoutinesWaitForRunningWork)
{
    // Any reconnection would log in (nobody is): a login request shows it ran.
    testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Rest.BaseURL = Http->BaseUrl() + "/api";
    tools::HttpStandIn::Response aceito;
    aceito.Body = "{\"user_id\": 9}";
    Http->SetResponse("/api/autenticar.php", aceito);
    testsupport::TSondaSessao::DefinirUsuario(W()->Sessao(), 0);

    testsupport::TSondaSessao::DefinirTrabalho(W()->Sessao(), TTrabalho::PassagemPedidos);
    testsupport::TSondaSessao::Ligar(W()->Sessao(), TTemporizador::PausarAposErro, true);
    W()->FormShow();
    W()->Sessao().tmrPausarAposErroTimer();
    W()->Sessao().reconectarnuvem();
    W()->btnEnviarNuvemClick();
    EXPECT_TRUE(Http->Requests().isEmpty());
    EXPECT_EQ(W()->Sessao().UsuarioPlataforma(), 0);
    EXPECT_TRUE(W()->Sessao().PausaAtiva());  // the reconnect loop tries again later

    // The show that waited runs once the work has ended, and logs in once.
    testsupport::TSondaSessao::DefinirTrabalho(W()->Sessao(), TTrabalho::Nenhum);
    EXPECT_TRUE(Aguardar([] { return FPrincipal->Sessao().UsuarioPlataforma() == 9; }, 5000));
    EXPECT_EQ(Http->Requests().size(), 1);

    // A login's message box holds nothing up: it is shown once the login's
    // job has ended, and the reconnect loop, the show and an order tick that
    // come while it is open are jobs of their own, one at a time.
    Prompts.reset();  // the Qt boxes themselves
    tools::HttpStandIn::Response recusado;
    recusado.Body = "{\"erro\": \"Senha inválida\"}";
    Http->SetResponse("/api/autenticar.php", recusado);
    Http->ClearRequests();
    testsupport::TSondaSessao::DefinirUsuario(W()->Sessao(), 0);
    testsupport::TSondaSessao::Ligar(W()->Sessao(), TTemporizador::PausarAposErro, true);
    testsupport::TSondaSessao::Ligar(W()->Sessao(), TTemporizador::ImportaPedidoRetaguarda, true);
    qsizetype pedidosComCaixa = -1;
    TTrabalho comCaixa = TTrabalho::Mostra, depois = TTrabalho::Nenhum;
    int naFila = -1;
    ComCaixaAberta([] { testsupport::Login(FPrincipal->Sessao(), "loja", "segredo", false); },
                   [&](QMessageBox&) {
                       comCaixa = W()->Sessao().Trabalho();
                       pedidosComCaixa = Http->Requests().size();
                       W()->Sessao().tmrPausarAposErroTimer();
                       W()->FormShow();
                       W()->Sessao().tImportaPedidoRetaguardaTimer();
                       depois = W()->Sessao().Trabalho();
                       naFila = W()->Sessao().TrabalhosNaFila();
                   },
                   QMessageBox::Ok);
    EXPECT_EQ(pedidosComCaixa, 1);
    EXPECT_EQ(comCaixa, TTrabalho::Nenhum);
    // The reconnect loop's attempt runs; the show waits its turn; the order
    // tick comes back later.
    EXPECT_EQ(depois, TTrabalho::ReconexaoPausa);
    EXPECT_EQ(naFila, 1);
    EXPECT_TRUE(testsupport::AguardarTrabalho(W()->Sessao()));
}

// The window draws what the session tells and hands the operator's clicks
// to it; the scheduling is all the session's.
TEST_F(PrincipalTest, ShowsWhatTheSessionTellsAndForwardsTheClicks)
{
    TSessaoPrograma& s = W()->Sessao();
    Settings({}, "delivery_usar_restaurante = false");
    W()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W()));
    ASSERT_TRUE(testsupport::AguardarTrabalho(s));
    emit s.Situacao("conexões");
    emit s.SituacaoPedidos("pedidos");
    emit s.Memo("memo");
    emit s.Progresso(3, 10);
    EXPECT_EQ(W()->Label1->text(), "conexões");
    EXPECT_EQ(W()->Label2->text(), "pedidos");
    EXPECT_EQ(W()->Memo1->toPlainText(), "memo");
    EXPECT_EQ(W()->ProgressBar1->maximum(), 10);
    EXPECT_EQ(W()->ProgressBar1->value(), 3);

    // The order badge's click runs the order tick; the button, the export.
    testsupport::TSondaSessao::DefinirUsuario(s, 3);
    ASSERT_TRUE(testsupport::ReconectarTudo(s));
    s.AplicarConfiguracaoTimers();
    QTest::mouseClick(W()->pnlBadgePedidos, Qt::LeftButton);
    EXPECT_EQ(s.Trabalho(), TTrabalho::PassagemPedidos);
    ASSERT_TRUE(testsupport::AguardarTrabalho(s));
    QTest::mouseClick(W()->btnEnviarNuvem, Qt::LeftButton);
    EXPECT_EQ(s.Trabalho(), TTrabalho::Exportacao);
    ASSERT_TRUE(testsupport::AguardarTrabalho(s));

    // "Sair" asks the session to end; the window does not close itself.
    W()->Sair1->trigger();
    EXPECT_TRUE(s.Encerrando());
    EXPECT_TRUE(W()->isVisible());
}

// Either switch set or cleared elsewhere is shown at the next settings read
// (here, a catalogue tick's and the read a window asks for): the button and
// the catalogue's badge follow its switch, the catalogue timer runs all the
// same, and the status lines say what each job is doing.
TEST_F(PrincipalTest, EitherSwitchSetElsewhereIsShownAtTheNextRead)
{
    TSessaoPrograma& s = W()->Sessao();
    Settings("delivery_tempoverificacao = 600000, delivery_tempoverificacaopedido = 600000",
             "delivery_usar_restaurante = false, delivery_nao_atualizar_produtos = false, "
             "delivery_nao_atualizar_pedidos = false");
    testsupport::TSondaSessao::DefinirUsuario(s, 3);
    s.AplicarConfiguracaoTimers();
    W()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W()));
    ASSERT_TRUE(testsupport::AguardarTrabalho(s));
    testsupport::TSondaSessao::DefinirUsuario(s, 3);
    s.AplicarConfiguracaoTimers();
    ASSERT_TRUE(W()->btnEnviarNuvem->isEnabled());

    const struct {
        const char* nome;
        const char* set2;
        bool ler;  // by the read a window asks for, else by a catalogue tick
        bool produtos, pedidos;
        QString label1, label2;
    } casos[] = {
        {"cadastros desligados", "delivery_nao_atualizar_produtos = true", false, false, true,
         "Envio de produtos desligado nas configurações", {}},
        {"cadastros religados", "delivery_nao_atualizar_produtos = false", true, true, true,
         "Envio de produtos retomado", {}},
        {"pedidos desligados", "delivery_nao_atualizar_pedidos = true", false, true, false, {},
         "Importação de pedidos desligada nas configurações"},
        {"ambos", "delivery_nao_atualizar_produtos = true", true, false, false,
         "Envio de produtos desligado nas configurações", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Local(QStringLiteral("update configuracao2 set ") + c.set2);
        if (c.ler) {
            ASSERT_TRUE(testsupport::RelerConfiguracoes(s));
        } else {
            s.tEnviaCadastrosTimer();
            ASSERT_TRUE(testsupport::AguardarTrabalho(s));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(W()->btnEnviarNuvem->isEnabled(), c.produtos);
        EXPECT_EQ(W()->pnlBadgeProdutos->isVisibleTo(W()), c.produtos);
        EXPECT_EQ(W()->lblDescProdutos->isVisibleTo(W()), c.produtos);
        EXPECT_TRUE(s.Ligado(TTemporizador::EnviaCadastros));
        EXPECT_TRUE(s.Ligado(TTemporizador::ImportaPedidoRetaguarda));
        EXPECT_EQ(W()->pnlBadgePedidos->text() == "-", !c.pedidos);
        if (!c.label1.isEmpty()) {
            EXPECT_EQ(W()->Label1->text(), c.label1);
        }
        if (!c.label2.isEmpty()) {
            EXPECT_EQ(W()->Label2->text(), c.label2);
        }
    }
}

// What each job is doing reads whole on its status line, at the window's
// size: the mode's name, why a job stopped.
TEST_F(PrincipalTest, EachJobsStateReadsWholeOnItsStatusLine)
{
    W()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W()));
    ASSERT_TRUE(testsupport::AguardarTrabalho(W()->Sessao()));
    auto* pedidos = qobject_cast<TLinhaStatus*>(W()->Label2);
    auto* catalogo = qobject_cast<TLinhaStatus*>(W()->Label1);
    ASSERT_TRUE(pedidos && catalogo);
    using E = TEstadoPedidos;
    for (E novo : {E::Restaurante, E::Retaguarda, E::Desligados, E::SemLogin, E::SemConfiguracao})
        for (E anterior : {E::Restaurante, E::Retaguarda, E::Desligados, E::SemLogin, E::SemConfiguracao}) {
            pedidos->setText(LinhaEstadoPedidos(novo, anterior));
            EXPECT_EQ(pedidos->TextoVisivel(), pedidos->text());
        }
    using C = TEstadoCatalogo;
    for (C estado : {C::Enviando, C::Desligado, C::SemLogin, C::SemConfiguracao}) {
        catalogo->setText(LinhaEstadoCatalogo(estado));
        EXPECT_EQ(catalogo->TextoVisivel(), catalogo->text());
    }
}

// Its words, whatever their order, case and the stops between them.
QStringList Palavras(const QString& texto)
{
    static const QRegularExpression separador(QStringLiteral("[^\\w\"]+"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QStringList palavras = texto.toLower().split(separador, Qt::SkipEmptyParts);
    palavras.sort();
    return palavras;
}

// The texts the status lines carry that run past the window's width: each
// leads with what the operator acts on (which order, which database, what is
// wrong), which the window at its size keeps; every word stays in the line's
// tooltip. The database's sentence is the server's answer to a connection to
// a database it lacks.
TEST_F(PrincipalTest, EachStatusLineLeadsWithWhatTheOperatorActsOn)
{
    QString semBanco;
    {
        plat::TDBConnection conexao;
        testsupport::ConfigureMy(conexao, QStringLiteral("ep_banco_inexistente"));
        try {
            conexao.Connect();
        } catch (const std::exception& e) {
            semBanco = plat::ErrorMessage(e);
        }
    }
    ASSERT_TRUE(semBanco.contains("\"ep_banco_inexistente\"")) << semBanco.toStdString();
    TPuloFeito deixada;
    deixada.Local.Encontrado.EntregaAchada = true;
    deixada.Local.Encontrado.Codentrega = 1234;
    deixada.Local.FalhaLocal = QStringLiteral("lock timeout");
    deixada.Local.Falha = TFalhaPulo::EmUso;
    const QString banco = QStringLiteral("\"ep_banco_inexistente\"");
    const struct {
        const char* nome;
        QLabel* linha;
        QString texto;
        QStringList lidas;  // what the line shows of it at the window's width
    } casos[] = {
        {"a pausa por um banco que falta", W()->Label1, "Pausado: " + semBanco, {"Pausado:", banco}},
        {"o envio parado pelo mesmo banco", W()->Label1, semBanco, {banco}},
        {"a importação parada pelo mesmo banco", W()->Label2,
         LinhaEstadoPedidos(TEstadoPedidos::SemLogin, TEstadoPedidos::Restaurante, semBanco),
         {"Importação parada:", banco}},
        {"um pedido pendente por um registro em uso", W()->Label2,
         "Pedido T6001 pendente: " + plat::TextoRegistroEmUso("o cadastro do cliente do pedido não foi liberado a tempo"),
         {"T6001", "cadastro do cliente"}},
        {"o envio recusado por um registro em uso", W()->Label1,
         "Envio recusado: " + plat::TextoRegistroEmUso("um registro do banco da plataforma não foi liberado a tempo"),
         {"Envio recusado:", "registro do banco da plataforma"}},
        {"o pulo à espera de um registro", W()->Label2,
         "Pulando o pedido T6002: registro em uso por outro programa (um caixa do Orvalis, por exemplo); "
         "aguardando...",
         {"T6002", "registro em uso"}},
        {"o pulo que deixou a entrega", W()->Label2, LinhaDoPulo("T6002", &deixada, QString(), kAgora),
         {"T6002 pulado: cancele no Orvalis a entrega 1234"}},
        {"o pulo que falhou", W()->Label2,
         LinhaDoPulo("T6002", nullptr, "Conexão com o banco da plataforma perdida: Lost connection", kAgora),
         {"T6002 não foi pulado"}},
        {"vários pedidos pendentes", W()->Label2,
         "4 pedidos pendentes: N3P1, N3P2, N3P3, N3P4 (motivos no memo)", {"N3P1, N3P2, N3P3, N3P4"}},
        {"a data do envio adiada", W()->Label1,
         "Data do envio não gravada (configurações em uso por outro programa): Último Envio Itens 14/12/2026 "
         "09:05:07; fica para o próximo envio",
         {"Data do envio não gravada", "configurações em uso"}},
    };
    W()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W()));
    ASSERT_TRUE(testsupport::AguardarTrabalho(W()->Sessao()));
    TSessaoPrograma& s = W()->Sessao();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto* linha = qobject_cast<TLinhaStatus*>(c.linha);
        ASSERT_NE(linha, nullptr);
        if (c.linha == W()->Label1)
            emit s.Situacao(c.texto);
        else
            emit s.SituacaoPedidos(c.texto);
        const QString visivel = linha->TextoVisivel();
        for (const QString& lida : c.lidas)
            EXPECT_TRUE(visivel.contains(lida)) << visivel.toStdString() << " | " << c.texto.toStdString();
        EXPECT_EQ(Palavras(linha->text()), Palavras(c.texto)) << linha->text().toStdString();
        if (visivel != linha->text()) {
            QHelpEvent dica(QEvent::ToolTip, QPoint(5, 5), linha->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(linha, &dica);
            EXPECT_EQ(QToolTip::text(), linha->text());
        }
    }
}

TEST_F(PrincipalTest, StatusLinesArePlainText)
{
    const QList<QLabel*> rotulos = W()->findChildren<QLabel*>();
    ASSERT_GE(rotulos.size(), 6);
    for (QLabel* l : rotulos)
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
}

TEST(ProgramTest, SecondInstanceEndsWithTheMessageAndNoTick)
{
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("EP_AMBIENTES_INI", runtime.path() + "/nenhum.ini");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(EP_PROGRAM, {});
    ASSERT_TRUE(first.waitForStarted());
    // The first instance is up once it reports its state.
    QByteArray out;
    for (int i = 0; i < 100 && !out.contains("[Label1]"); ++i) {
        first.waitForReadyRead(100);
        out += first.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("[Label1]")) << out.toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(EP_PROGRAM, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    const QString secondOut = QString::fromUtf8(second.readAllStandardOutput());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(secondOut.contains("O Orvalis Importação Exportação Delivery Já Estava Aberto")) << secondOut.toStdString();
    EXPECT_FALSE(secondOut.contains("[Label1]")) << secondOut.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // A lock left by a process that died is taken over.
    first.kill();
    first.waitForFinished();
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(EP_PROGRAM, {});
    QByteArray thirdOut;
    for (int i = 0; i < 100 && !thirdOut.contains("[Label1]"); ++i) {
        third.waitForReadyRead(100);
        thirdOut += third.readAllStandardOutput();
    }
    EXPECT_TRUE(thirdOut.contains("[Label1]")) << thirdOut.toStdString();
    EXPECT_FALSE(thirdOut.contains("Já Estava Aberto"));
    third.terminate();
    third.waitForFinished();
}

// Under a window manager, which gives the "already open" box the focus, a
// key held down on the display since before the box (one left pressed, still
// held from what came before) repeats into it: on the designed box it
// answered "OK" within a second, the copy ending with code 0, the message
// never read. Copy after copy, each with another such key held as it
// starts: after 10 s its box is still on screen and the copy still runs; a
// close request from the window manager while the key is still down is not
// taken either; once the key is let go, a key the operator presses answers
// the box, and the copy ends.
TEST(SegundaCopiaComGerenciadorTest, ItsBoxStaysUntilTheOperatorAnswersIt)
{
    testsupport::Xvfb x;
    EP_EXIGE_XVFB_COM_GERENCIADOR(x);
    QTemporaryDir execucao;
    ASSERT_TRUE(execucao.isValid());
    // The first copy is this process, holding the lock in the runtime folder
    // both share.
    plat::TNamedMutex primeira(QStringLiteral("Entregaponte"), execucao.path());
    ASSERT_FALSE(primeira.AlreadyExisted());
    QProcessEnvironment env = x.Ambiente();
    env.insert("XDG_RUNTIME_DIR", execucao.path());
    env.insert("EP_AMBIENTES_INI", execucao.path() + "/nenhum.ini");

    const struct {
        const char* nome;
        uint32_t tecla;  // X keysym
    } teclas[] = {
        {"Esc", 0xff1b}, {"Enter", 0xff0d}, {"Enter do teclado numérico", 0xff8d}, {"espaço", 0x0020},
        {"Esc de novo", 0xff1b}, {"Enter de novo", 0xff0d},
    };
    for (const auto& t : teclas) {
        SCOPED_TRACE(t.nome);
        ASSERT_EQ(x.Pressionar(t.tecla).toStdString(), "");
        auto soltar = qScopeGuard([&] { x.Soltar(t.tecla); });
        QProcess copia;
        copia.setProcessEnvironment(env);
        copia.setProcessChannelMode(QProcess::MergedChannels);
        copia.start(EP_PROGRAM, {});
        ASSERT_TRUE(copia.waitForStarted());
        auto encerrar = qScopeGuard([&copia] {
            copia.kill();
            copia.waitForFinished();
        });
        const QString caixa = x.Janela(QStringLiteral("Entregaponte"));
        ASSERT_FALSE(caixa.isEmpty()) << copia.readAll().toStdString();

        EXPECT_FALSE(copia.waitForFinished(10000))
            << "a caixa respondeu sozinha, código " << copia.exitCode() << ": " << copia.readAll().toStdString();
        ASSERT_EQ(copia.state(), QProcess::Running);
        EXPECT_TRUE(x.Visivel(caixa));
        EXPECT_EQ(x.Janela(QStringLiteral("Entregaponte"), 0), caixa);
        // The window manager's close, while the key is still down: read
        // (its ping answered behind it), not taken.
        ASSERT_EQ(x.PedirFechamento(caixa).toStdString(), "");
        EXPECT_FALSE(copia.waitForFinished(1000)) << copia.readAll().toStdString();

        // Let go, a key the operator presses now is an answer (another one:
        // the same one pressed again at once could reach the box before it
        // has seen the held one let go).
        soltar.dismiss();
        ASSERT_EQ(x.Soltar(t.tecla).toStdString(), "");
        const uint32_t resposta = t.tecla == 0xff0d ? 0xff1b : 0xff0d;
        ASSERT_EQ(x.Pressionar(resposta).toStdString(), "");
        ASSERT_EQ(x.Soltar(resposta).toStdString(), "");
        ASSERT_TRUE(copia.waitForFinished(30000)) << copia.readAll().toStdString();
        encerrar.dismiss();
        EXPECT_EQ(copia.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copia.exitCode(), 0);
        EXPECT_TRUE(copia.readAll().contains("O Orvalis Importação Exportação Delivery Já Estava Aberto"));
    }
}

// The window over pending platform orders.
class JanelaComPedidosTest : public RestauranteFixture {};

TEST_F(JanelaComPedidosTest, MarkupInACustomerNameShowsLiterally)
{
    CriarJanela();
    const QString nome = QStringLiteral("<a href=\"http://exemplo.invalid/\">Clique aqui</a>");
    PedidoPlataforma p;
    p.Id = 70;
    p.Codigo = "M1";
    p.Nome = nome;
    InserirPedido(p);
    MostrarPendentes();
    ASSERT_FALSE(DM1->QVerificar_ws_pedidos.IsEmpty());

    Prompts.reset();  // the Qt boxes themselves
    QString texto;
    Qt::TextFormat formato = Qt::AutoText;
    ComCaixaAberta(
        [] {
            FPrincipal->PularPedidoSelecionado();
            testsupport::AguardarTrabalho(FPrincipal->Sessao());
        },
                   [&](QMessageBox& box) {
                       formato = box.textFormat();
                       if (auto* rotulo = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                           texto = rotulo->textFormat() == Qt::PlainText ? rotulo->text() : QString();
                   },
                   QMessageBox::No);
    EXPECT_EQ(formato, Qt::PlainText);
    EXPECT_EQ(texto, "Deseja realmente pular o Pedido nº M1 (" + nome + ") e marcá-lo como enviado na nuvem?");
    EXPECT_FALSE(Enviado(70));
}

// The order list is the program's grid with its extras off: a title click
// leaves the order and the titles as they are.
TEST_F(JanelaComPedidosTest, OrderListIsTheProgramsGridWithItsExtrasOff)
{
    CriarJanela();
    for (const auto& [id, nome] : {std::pair{71, "Zélia"}, std::pair{72, "Ana"}}) {
        PedidoPlataforma p;
        p.Id = id;
        p.Codigo = QString("G%1").arg(id);
        p.Nome = nome;
        InserirPedido(p);
    }
    MostrarPendentes();
    auto& lista = DM1->QVerificar_ws_pedidos;
    auto* grid = FPrincipal->findChild<TDBGridC*>(QStringLiteral("DBGridC1"));
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->_01OrdenaPorTitulo);
    EXPECT_FALSE(grid->_10UsaCampoMarcador);
    EXPECT_FALSE(grid->_11ApplyAposMarcador);
    const auto titulos = [grid] {
        QStringList l;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            l << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return l;
    };
    EXPECT_EQ(titulos(), (QStringList{"Nome", "DATA", "Enviado"}));
    const QString primeiro = grid->model()->index(0, 0).data().toString();
    emit grid->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(titulos(), (QStringList{"Nome", "DATA", "Enviado"}));
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), primeiro);
    EXPECT_TRUE(lista.IndexFieldNames().isEmpty());
}

// On a desktop the "already open" box runs an event loop of its own, where a
// copy whose timers exist would tick: with the order interval at half a
// second, and the box left open longer than the reconnect loop's ten
// seconds, such a copy logs in and imports.
TEST_F(JanelaComPedidosTest, SecondCopyOnADisplayShowsItsMessageAndNeverTicks)
{
    testsupport::Xvfb x;
    EP_EXIGE_XVFB(x);

    // The copy logs in through preset "ruderovaroraze", whose platform
    // database is on a server of this test's own.
    testsupport::PrivateMariaDb servidor;
    const QString programa = ProgramaComContaPropria(servidor);
    TresPedidos(90);
    Local("update configuracao set delivery_tempoverificacaopedido = 500, delivery_tempoverificacao = 500");

    // The first copy is this process: it holds the lock in the runtime folder
    // both share.
    plat::TNamedMutex primeira("Entregaponte");
    ASSERT_FALSE(primeira.AlreadyExisted());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.Tela());
    env.insert("XDG_RUNTIME_DIR", Folder->path());
    env.remove("EP_AMBIENTES_INI");
    QProcess segunda;
    segunda.setProcessEnvironment(env);
    segunda.start(programa, {});
    ASSERT_TRUE(segunda.waitForStarted());

    const bool terminou = segunda.waitForFinished(13000);
    EXPECT_FALSE(terminou) << "a segunda cópia terminou sem esperar pela sua mensagem: "
                           << segunda.readAllStandardError().toStdString();
    EXPECT_TRUE(Http->Requests().isEmpty());
    EXPECT_EQ(Contar("select count(*) from entrega"), 0);
    EXPECT_EQ(Contar("select count(*) from cliente"), 0);
    for (int id : {90, 91, 92})
        EXPECT_FALSE(Enviado(id)) << id;
    segunda.kill();
    segunda.waitForFinished();
}

}
}  // namespace principal_test
