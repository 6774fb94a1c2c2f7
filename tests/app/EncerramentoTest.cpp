// The program ends only when asked, and after its work: not when the last
// visible window closes while the main one sits in the notification area;
// and without a display, a signal lets the order in progress be written,
// starts nothing more, then ends the program (a second one ends it at once).
#include "Controller.Entrega.h"
#include "EsperaSessao.h"
#include "ModalTest.h"
#include "PrivateMariaDb.h"
#include "RestauranteFixture.h"
#include "ConexoesDoProcesso.h"
#include "Sinais.h"
#include "SondaSessao.h"
#include "UDM1.h"
#include "Clock.h"
#include "DBEditC.h"
#include "LogErros.h"
#include "Xvfb.h"
#include "uConfiguracao.h"
#include "uImportarPeriodo.h"
#include "uListaItensSiteSemVinculo.h"
#include "uModulos.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <unistd.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

using testsupport::PedidoPlataforma;
using testsupport::QuandoModal;
using testsupport::RestauranteFixture;

namespace {

class EncerramentoTest : public RestauranteFixture {};

// The program's own event loop runs (as its body runs it) with the main
// window hidden as the notification area hides it: the item list opened from
// the menu and closed, then a message box, leave the program running and its
// countdown ticking; "Sair" then ends the loop.
TEST_F(EncerramentoTest, ClosingTheLastVisibleWindowEndsNothingAndSairEndsTheProgram)
{
    CriarJanela();
    TSessaoPrograma& sessao = FPrincipal->Sessao();
    TerminarComASessao(sessao);
    Prompts.reset();  // the Qt boxes themselves
    FPrincipal->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FPrincipal));
    ASSERT_TRUE(testsupport::AguardarTrabalho(sessao));
    testsupport::TSondaSessao::DefinirUsuario(sessao, 1);
    FPrincipal->hide();
    ASSERT_FALSE(QApplication::quitOnLastWindowClosed());

    QSignalSpy ticks(&sessao.Temporizador(TTemporizador::VisualPedidos), &QTimer::timeout);
    bool listaFechada = false, caixaFechada = false, rodando = false;
    int ticksDepois = 0;
    QTimer::singleShot(0, [&] {
        QuandoModal([](QWidget* w) {
            auto* lista = qobject_cast<TFListaItensSiteSemVinculo*>(w);
            ASSERT_NE(lista, nullptr);
            QTimer::singleShot(300, lista, [lista] { QTest::mouseClick(lista->btnFechar, Qt::LeftButton); });
        });
        FPrincipal->miItensSemVinculo->trigger();
        listaFechada = true;
        QuandoModal([](QWidget* w) {
            auto* caixa = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(caixa, nullptr);
            QTimer::singleShot(300, caixa, [caixa] { caixa->accept(); });
        });
        FPrincipal->Sobre1->trigger();
        caixaFechada = true;
        const qsizetype antes = ticks.count();
        QTimer::singleShot(2500, [&, antes] {
            rodando = true;
            ticksDepois = int(ticks.count() - antes);
            FPrincipal->Sair1->trigger();
        });
    });
    // Only a hang ends it this way.
    QTimer::singleShot(120000, [] { QCoreApplication::exit(7); });
    const int rc = QApplication::exec();

    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(listaFechada);
    EXPECT_TRUE(caixaFechada);
    EXPECT_TRUE(rodando) << "o programa terminou ao fechar a última janela visível";
    EXPECT_GE(ticksDepois, 1);
    EXPECT_TRUE(sessao.Encerrando());
}

QString LogDoPrograma()
{
    QFile f(plat::ArquivoLog());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs `acao` on the event loop once `pronto` holds, looked at every 20 ms
// for as long as `contexto` lives.
void Quando(QObject* contexto, std::function<bool()> pronto, std::function<void()> acao)
{
    auto* vigia = new QTimer(contexto);
    QObject::connect(vigia, &QTimer::timeout, contexto, [vigia, pronto = std::move(pronto), acao = std::move(acao)] {
        if (!pronto())
            return;
        vigia->stop();
        vigia->deleteLater();
        acao();
    });
    vigia->start(20);
}

// A signal raised as a desktop session's end or a service manager would send
// it, heard as the program body hears it (TPedidosDeFim) while a tool window
// runs its own modal loop: it is "Sair". With a display the same tests run
// again on an X server with a window manager (below).
class SinalNaFerramentaTest : public RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        plat::SetClock([] { return QDateTime(QDate(2026, 12, 14), QTime(15, 0)); });
        CriarJanela();
        Fim = std::make_unique<TPedidosDeFim>();
        TerminarComASessao(FPrincipal->Sessao());
        Fim->Ouvir(FPrincipal->Sessao());
    }
    void TearDown() override
    {
        Fim.reset();
        plat::SetClock({});
        RestauranteFixture::TearDown();
    }

    // The program's event loop as its body runs it, `inicio` once it runs;
    // the program's status.
    int Rodar(std::function<void()> inicio)
    {
        QTimer::singleShot(0, FPrincipal, std::move(inicio));
        // Only a hang ends it this way.
        QTimer guarda;
        guarda.setSingleShot(true);
        QObject::connect(&guarda, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guarda.start(180000);
        const int rc = QApplication::exec();
        Fim->AposOLaco();
        return Fim->Terminar(rc);
    }

    std::unique_ptr<TPedidosDeFim> Fim;
};

// A batch of six orders, the signal while the second is written: the batch
// ends after it, both are flagged, nothing else starts, the program ends
// with 0 and no record of a signal.
TEST_F(SinalNaFerramentaTest, DuringAPeriodBatchItEndsTheBatchAfterTheOrderInProgress)
{
    TSessaoPrograma& sessao = FPrincipal->Sessao();
    for (int id = 1; id <= 6; ++id) {
        PedidoPlataforma p;
        p.Id = id;
        p.Telefone = QStringLiteral("119876%1").arg(id, 5, 10, QLatin1Char('0'));
        InserirPedido(p);
    }
    // The worker holds after the second order until the signal is heard.
    auto ouvido = std::make_shared<std::atomic<bool>>(false);
    testsupport::TSondaSessao::AposPedidoPeriodo(sessao) = [ouvido](plat::TDBConnection&, int feitos) {
        for (int i = 0; feitos == 2 && !*ouvido && i < 12000; ++i)
            QThread::msleep(5);
    };
    bool sinalizado = false, listado = false;
    const int rc = Rodar([&] {
        QuandoModal([&](QWidget* w) {
            auto* ferramenta = qobject_cast<TFImportarPeriodo*>(w);
            ASSERT_NE(ferramenta, nullptr);
            QObject::connect(ferramenta->pbProgresso, &QProgressBar::valueChanged, ferramenta, [&, ferramenta](int v) {
                if (v != 2 || sinalizado)
                    return;
                sinalizado = true;
                ASSERT_EQ(::raise(SIGTERM), 0);
                Quando(ferramenta, [&sessao] { return sessao.Encerrando(); }, [ouvido] { *ouvido = true; });
            });
            ferramenta->Listar([&, ferramenta] {
                listado = true;
                Prompts->Answer(plat::mrYes);
                QTest::mouseClick(ferramenta->btnImportar, Qt::LeftButton);
            });
        });
        FPrincipal->ImportarPorPeriodo1->trigger();
    });

    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(listado);
    EXPECT_TRUE(sinalizado);
    EXPECT_TRUE(*ouvido);
    EXPECT_TRUE(sessao.Encerrando());
    EXPECT_EQ(Contar("select count(*) from entrega"), 2);
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ(Enviado(id), id <= 2) << id;
    EXPECT_FALSE(LogDoPrograma().contains("Encerrado por sinal")) << LogDoPrograma().toStdString();
}

// The settings dialog open with edits typed and not stored: the program ends
// with 0 and the stored settings stay as they were.
TEST_F(SinalNaFerramentaTest, WithTheSettingsDialogOpenItEndsTheProgramAndStoresNothing)
{
    TSessaoPrograma& sessao = FPrincipal->Sessao();
    const QString colunas = QStringLiteral(
        "select delivery_usuario, delivery_tempoverificacao, delivery_tempoverificacaopedido from configuracao");
    const QList<QVariantList> antes = Linhas(colunas);
    bool sinalizado = false;
    const int rc = Rodar([&] {
        QuandoModal([&](QWidget* w) {
            auto* dlg = qobject_cast<TFConfiguracao*>(w);
            ASSERT_NE(dlg, nullptr);
            auto* usuario = dlg->findChild<TDBEditC*>(QStringLiteral("delivery_usuario"));
            auto* pedidos = dlg->findChild<TDBEditC*>(QStringLiteral("delivery_tempoverificacaopedido"));
            ASSERT_TRUE(usuario && pedidos);
            // Once the rows are in, the operator types.
            Quando(
                dlg, [&sessao, usuario] { return usuario->isEnabled() && sessao.Trabalho() == TTrabalho::Nenhum; },
                [&, dlg, usuario, pedidos] {
                QTest::keyClicks(usuario, QStringLiteral("-outra"));
                pedidos->selectAll();
                QTest::keyClicks(pedidos, QStringLiteral("5000"));
                ASSERT_TRUE(dlg->isVisible());
                sinalizado = true;
                ASSERT_EQ(::raise(SIGTERM), 0);
            });
        });
        FPrincipal->ParmetrosDoSistema1->trigger();
    });

    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(sinalizado);
    EXPECT_TRUE(sessao.Encerrando());
    EXPECT_EQ(Linhas(colunas), antes);
    EXPECT_FALSE(LogDoPrograma().contains("Encerrado por sinal")) << LogDoPrograma().toStdString();
}

// The same on an X server with a window manager, as on an operator's
// desktop: the tool windows are real windows there.
TEST(SinalNaFerramentaComTelaTest, AsOnAnOperatorsDesktop)
{
    testsupport::Xvfb x;
    EP_EXIGE_XVFB_COM_GERENCIADOR(x);
    EXPECT_EQ(x.RodarTeste(QStringLiteral("SinalNaFerramentaTest.*")).toStdString(), "");
}

// A signal once the session has told the program to end: the program is
// ending. It is told in the error log, and the program's status becomes the
// signal's (the body then ends without waiting for the dashboard service).
TEST_F(SinalNaFerramentaTest, OneWhileTheProgramEndsIsRecordedAndGivesTheSignalsStatus)
{
    TSessaoPrograma& sessao = FPrincipal->Sessao();
    // Nothing runs: "Sair" tells the end at once, then the signal comes.
    const int rc = Rodar([&] {
        ASSERT_TRUE(sessao.PodeFechar());
        ASSERT_EQ(::raise(SIGTERM), 0);
    });
    EXPECT_EQ(rc, 128 + SIGTERM);
    const QString log = LogDoPrograma();
    EXPECT_EQ(log.count(QStringLiteral("Encerrado por sinal durante o encerramento")), 1) << log.toStdString();
}

// After the event loop nothing reads the signals' socket: a thread of their
// own hears the signal, and it is told the same way.
TEST_F(SinalNaFerramentaTest, OneAfterTheEventLoopIsHeardAndRecordedAllTheSame)
{
    Fim->AposOLaco();
    ASSERT_EQ(::raise(SIGINT), 0);
    QElapsedTimer relogio;
    relogio.start();
    while (!Fim->SinalNoEncerramento() && relogio.elapsed() < 20000)
        QThread::msleep(10);
    EXPECT_EQ(Fim->SinalNoEncerramento(), SIGINT);
    EXPECT_EQ(Fim->Terminar(0), 128 + SIGINT);
    const QString log = LogDoPrograma();
    EXPECT_EQ(log.count(QStringLiteral("Encerrado por sinal durante o encerramento")), 1) << log.toStdString();
}

// The built program on a platform server of the test's own (its database is
// a preset's), with pending orders: without a display, and on an X server
// with a window manager (ProgramaComTelaTest), where it shows its window.
class ProgramaSemTelaTest : public RestauranteFixture {
protected:
    virtual bool ComTela() const { return false; }

    void SetUp() override
    {
        RestauranteFixture::SetUp();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (ComTela()) {
            EP_EXIGE_XVFB_COM_GERENCIADOR(X);
            env = X.Ambiente();
        } else {
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.remove("DISPLAY");
        }
        Servidor = std::make_unique<testsupport::PrivateMariaDb>();
        Programa = ProgramaComContaPropria(*Servidor);
        for (int id = 500; id < 505; ++id) {
            PedidoPlataforma p;
            p.Id = id;
            p.Telefone = QStringLiteral("1198765%1").arg(id);
            InserirPedido(p);
        }
        Local("update configuracao set delivery_tempoverificacaopedido = 1000");
        Config2("delivery_nao_atualizar_produtos = true");
        env.insert("XDG_RUNTIME_DIR", Folder->path());
        env.remove("EP_AMBIENTES_INI");
        Processo.setProcessEnvironment(env);
        Processo.setProcessChannelMode(QProcess::MergedChannels);
    }
    void TearDown() override
    {
        if (Processo.state() != QProcess::NotRunning) {
            Processo.kill();
            Processo.waitForFinished();
        }
        if (LocalConn.InTransaction())
            LocalConn.Rollback();
        RestauranteFixture::TearDown();
        Servidor.reset();
    }

    // Another machine holds order `id`: the program's pass waits on it.
    void Segurar(int id)
    {
        LocalConn.StartTransaction();
        TController_Entrega::TravarPedidoSite(LocalConn, id);
    }
    void Soltar() { LocalConn.Commit(); }

    bool Esperar(const std::function<bool()>& feito, int ms)
    {
        QElapsedTimer relogio;
        relogio.start();
        while (!feito() && relogio.elapsed() < ms) {
            Processo.waitForReadyRead(100);
            Saida += QString::fromUtf8(Processo.readAll());
            if (Processo.state() == QProcess::NotRunning)
                break;
        }
        return feito();
    }
    int Entregas(int id)
    {
        return Contar(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1").arg(id));
    }
    QString Log()
    {
        QFile f(Folder->path() + "/entregaponte.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool Sinal(int sinal) { return testsupport::Sinalizar(Processo, sinal); }
    // The pass waits on order `id`, which Segurar holds.
    void NaTrava(int id)
    {
        ASSERT_TRUE(testsupport::EsperarTravaAguardada(LocalConn, id, 60000))
            << "o programa não chegou a esperar pelo pedido " << id << "\n"
            << (Saida += QString::fromUtf8(Processo.readAll())).toStdString();
    }
    // The signal has been heard: without a display the status line says the
    // program is ending; with one, nothing outside shows it, and the program
    // is still running two seconds later.
    void Ouvido()
    {
        if (!ComTela()) {
            ASSERT_TRUE(Esperar([this] { return Saida.contains("Encerrando após o pedido em andamento..."); }, 20000))
                << Saida.toStdString();
        }
        EXPECT_FALSE(Processo.waitForFinished(2000)) << Saida.toStdString();
        ASSERT_EQ(Processo.state(), QProcess::Running);
    }

    // SIGTERM while the pass waits on the third order: that order is written
    // once it may be, the pass ends there, nothing starts after, the program
    // exits 0, and every delivery written has its platform flag.
    void UmSigtermDeixaOPedidoEmAndamentoTerminar()
    {
        Segurar(502);
        Processo.start(Programa, {});
        ASSERT_TRUE(Processo.waitForStarted());
        ASSERT_TRUE(Esperar([this] { return Entregas(500) == 1 && Entregas(501) == 1; }, 60000))
            << Saida.toStdString();
        ASSERT_NO_FATAL_FAILURE(NaTrava(502));
        ASSERT_EQ(Entregas(502), 0);

        ASSERT_TRUE(Sinal(SIGTERM));
        ASSERT_NO_FATAL_FAILURE(Ouvido());
        Soltar();
        ASSERT_TRUE(Processo.waitForFinished(60000));
        Saida += QString::fromUtf8(Processo.readAll());
        EXPECT_EQ(Processo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Processo.exitCode(), 0) << Saida.toStdString();
        for (int id : {500, 501, 502}) {
            EXPECT_EQ(Entregas(id), 1) << id;
            EXPECT_TRUE(Enviado(id)) << id;
        }
        for (int id : {503, 504}) {
            EXPECT_EQ(Entregas(id), 0) << id;
            EXPECT_FALSE(Enviado(id)) << id;
        }
        EXPECT_FALSE(Log().contains("Encerrado por sinal")) << Log().toStdString();
    }

    // A second SIGTERM while the order in progress still waits ends the
    // program at once (the order still held, long before the wait for it
    // would give up), told in the error log; the server never commits that
    // order.
    void DoisSigtermsEncerramNaHora()
    {
        Segurar(501);
        Processo.start(Programa, {});
        ASSERT_TRUE(Processo.waitForStarted());
        ASSERT_TRUE(Esperar([this] { return Entregas(500) == 1; }, 60000)) << Saida.toStdString();
        ASSERT_NO_FATAL_FAILURE(NaTrava(501));
        ASSERT_TRUE(Sinal(SIGTERM));
        ASSERT_NO_FATAL_FAILURE(Ouvido());
        ASSERT_TRUE(Sinal(SIGTERM));
        ASSERT_TRUE(Processo.waitForFinished(5000)) << "o segundo sinal não encerrou o programa na hora";
        Saida += QString::fromUtf8(Processo.readAll());
        EXPECT_EQ(Processo.exitStatus(), QProcess::NormalExit) << "ended by the default action";
        EXPECT_EQ(Processo.exitCode(), 128 + SIGTERM);
        EXPECT_TRUE(Log().contains("Encerrado por sinal durante a importação de pedidos")) << Log().toStdString();
        Soltar();
        EXPECT_EQ(Entregas(501), 0);
        EXPECT_FALSE(Enviado(501));
        EXPECT_TRUE(Enviado(500));
    }

    // A second SIGTERM right behind the first, when nothing runs: it finds
    // the program ending (in its loop, or after it). Whichever: the program
    // is never ended by the signal's default action, and a status of the
    // signal comes with its record.
    void UmSigtermNoEncerramentoTemSeuRegistro()
    {
        // No tick comes while the test runs.
        Local("update configuracao set delivery_tempoverificacaopedido = 600000");
        for (const int intervaloMs : {0, 1, 2, 4, 8, 15}) {
            SCOPED_TRACE(intervaloMs);
            QFile::remove(Folder->path() + "/entregaponte.log");
            Http->ClearRequests();
            Saida.clear();
            Processo.start(Programa, {});
            ASSERT_TRUE(Processo.waitForStarted());
            // Started: its login has been asked for.
            ASSERT_TRUE(Esperar([this] { return !Http->Requests().isEmpty(); }, 60000)) << Saida.toStdString();
            QThread::msleep(500);
            ASSERT_TRUE(Sinal(SIGTERM));
            if (intervaloMs > 0)
                QThread::msleep(intervaloMs);
            // Only a wait of QProcess reaps the program, and none has run
            // since the first: ended or not, the pid is still its own.
            ASSERT_TRUE(Sinal(SIGTERM));
            ASSERT_TRUE(Processo.waitForFinished(60000));
            Saida += QString::fromUtf8(Processo.readAll());
            EXPECT_EQ(Processo.exitStatus(), QProcess::NormalExit) << "ended by the default action";
            if (Processo.exitCode() == 0)
                EXPECT_FALSE(Log().contains("Encerrado por sinal")) << Log().toStdString();
            else {
                EXPECT_EQ(Processo.exitCode(), 128 + SIGTERM) << Saida.toStdString();
                EXPECT_TRUE(Log().contains("Encerrado por sinal durante")) << Log().toStdString();
            }
        }
    }

    // The platform goes and comes back frozen: `pid`'s error pause begins
    // (its next pass loses the platform), and the reconnection `reconectar`
    // starts waits on the frozen server, as the kernel shows: connected to
    // it, with nothing answering.
    void ReconexaoEsperandoPlataformaCongelada(pid_t pid, const std::function<bool()>& emPausa,
                                               const std::function<void()>& reconectar)
    {
        // The program's output read as it comes, or this process's events
        // run, while waiting.
        const auto aguardar = [this](const std::function<bool()>& feito) {
            QElapsedTimer relogio;
            relogio.start();
            while (!feito() && relogio.elapsed() < 60000) {
                if (Processo.state() == QProcess::Running) {
                    Processo.waitForReadyRead(100);
                    Saida += QString::fromUtf8(Processo.readAll());
                } else {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                }
            }
            return feito();
        };
        Servidor->Stop();
        ASSERT_TRUE(aguardar(emPausa)) << Saida.toStdString();
        Servidor->Start();
        Servidor->Freeze();
        reconectar();
        ASSERT_TRUE(aguardar([&] { return !testsupport::ConexoesDoProcesso(pid, Servidor->Port()).isEmpty(); }))
            << "nenhuma reconexão chegou à plataforma congelada\n"
            << Saida.toStdString();
    }
    // The error log's records after its first `antes` characters.
    QStringList RegistrosDepois(qsizetype antes)
    {
        QStringList registros;
        for (const QString& r : Log().mid(antes).split(QString(70, u'-'), Qt::SkipEmptyParts))
            if (!r.trimmed().isEmpty())
                registros << r.trimmed();
        return registros;
    }

    // SIGTERM while the pause's reconnection waits on a frozen platform:
    // after it the program says only that it ends, however the reconnection
    // ends (the platform still frozen, or answering again), and records
    // nothing.
    void UmaReconexaoDepoisDoSigtermNadaDiz(bool descongelar)
    {
        Processo.start(Programa, {});
        ASSERT_TRUE(Processo.waitForStarted());
        ASSERT_TRUE(Esperar([this] { return Entregas(500) == 1; }, 60000)) << Saida.toStdString();
        ASSERT_NO_FATAL_FAILURE(ReconexaoEsperandoPlataformaCongelada(
            pid_t(Processo.processId()), [this] { return Saida.contains("[Label1] Aguardando rede..."); }, [] {}));
        // The reconnection that waits is the pause's: none went through before.
        ASSERT_FALSE(Saida.contains("Reconectado com sucesso")) << Saida.toStdString();
        const qsizetype saida = Saida.size(), log = Log().size();
        ASSERT_TRUE(Sinal(SIGTERM));
        ASSERT_TRUE(Esperar([this] { return Saida.contains("Encerrando após o pedido em andamento..."); }, 20000))
            << Saida.toStdString();
        if (descongelar)
            Servidor->Resume();
        ASSERT_TRUE(Processo.waitForFinished(90000)) << Saida.toStdString();
        Saida += QString::fromUtf8(Processo.readAll());
        EXPECT_EQ(Processo.exitCode(), 0) << Saida.toStdString();
        EXPECT_EQ(Saida.mid(saida).trimmed(), "[Label1] Encerrando após o pedido em andamento...") << Saida.toStdString();
        EXPECT_TRUE(RegistrosDepois(log).isEmpty()) << RegistrosDepois(log).join("\n").toStdString();
    }

    testsupport::Xvfb X;
    std::unique_ptr<testsupport::PrivateMariaDb> Servidor;
    QString Programa;
    QProcess Processo;
    QString Saida;
};

TEST_F(ProgramaSemTelaTest, AReconnectionThatEndsAfterASigtermTellsNothingStillFrozen)
{
    ASSERT_NO_FATAL_FAILURE(UmaReconexaoDepoisDoSigtermNadaDiz(false));
}

TEST_F(ProgramaSemTelaTest, AReconnectionThatEndsAfterASigtermTellsNothingAnsweredAgain)
{
    ASSERT_NO_FATAL_FAILURE(UmaReconexaoDepoisDoSigtermNadaDiz(true));
}

// "Sair", as the window asks it of the program's session, while the pause's
// reconnection waits on a frozen platform: no memo line, status line or
// record follows but the one that says the program ends, however the
// reconnection ends; then the session lets the program close.
TEST_F(ProgramaSemTelaTest, SairWhileAReconnectionWaitsTellsNothingAfterIt)
{
    for (bool descongelar : {false, true}) {
        SCOPED_TRACE(descongelar ? "respondendo de novo" : "ainda congelada");
        QFile::remove(plat::ArquivoLog());
        auto sessao = std::make_unique<TSessaoPrograma>();
        testsupport::TSondaSessao::Conexoes(*sessao).Rest.BaseURL = Http->BaseUrl() + "/api";
        QStringList ditos;
        int fechar = 0;
        QObject::connect(sessao.get(), &TSessaoPrograma::Situacao, [&](const QString& t) { ditos << "Label1 " + t; });
        QObject::connect(sessao.get(), &TSessaoPrograma::SituacaoPedidos,
                         [&](const QString& t) { ditos << "Label2 " + t; });
        QObject::connect(sessao.get(), &TSessaoPrograma::Memo, [&](const QString& t) { ditos << "Memo1 " + t; });
        QObject::connect(sessao.get(), &TSessaoPrograma::Fechar, [&] { ++fechar; });
        ASSERT_TRUE(testsupport::ReconectarTudo(*sessao));
        ASSERT_EQ(sessao->UsuarioPlataforma(), 1);
        sessao->AplicarConfiguracaoTimers();
        TSessaoPrograma* s = sessao.get();
        ASSERT_NO_FATAL_FAILURE(ReconexaoEsperandoPlataformaCongelada(
            ::getpid(),
            [s] {
                if (!s->PausaAtiva() && s->Trabalho() == TTrabalho::Nenhum)
                    s->tImportaPedidoSiteRestauranteTimer();
                return s->PausaAtiva() && s->Trabalho() == TTrabalho::Nenhum;
            },
            [s] { s->tmrPausarAposErroTimer(); }));
        ASSERT_EQ(s->Trabalho(), TTrabalho::ReconexaoPausa);
        const qsizetype log = Log().size();
        ditos.clear();
        EXPECT_FALSE(s->PodeFechar());
        if (descongelar)
            Servidor->Resume();
        QElapsedTimer relogio;
        relogio.start();
        while (fechar == 0 && relogio.elapsed() < 90000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_GT(fechar, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(ditos, QStringList{"Label1 Encerrando após o pedido em andamento..."});
        EXPECT_TRUE(RegistrosDepois(log).isEmpty()) << RegistrosDepois(log).join("\n").toStdString();
        sessao.reset();
        if (!descongelar)
            Servidor->Resume();
    }
}

TEST_F(ProgramaSemTelaTest, SigtermDuringAPassLetsTheOrderInProgressEnd)
{
    ASSERT_NO_FATAL_FAILURE(UmSigtermDeixaOPedidoEmAndamentoTerminar());
}

TEST_F(ProgramaSemTelaTest, ASecondSigtermEndsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(DoisSigtermsEncerramNaHora());
}

TEST_F(ProgramaSemTelaTest, ASigtermWhileItEndsIsNeverTheDefaultActionWithoutARecord)
{
    ASSERT_NO_FATAL_FAILURE(UmSigtermNoEncerramentoTemSeuRegistro());
}

class ProgramaComTelaTest : public ProgramaSemTelaTest {
protected:
    bool ComTela() const override { return true; }
};

TEST_F(ProgramaComTelaTest, SigtermDuringAPassLetsTheOrderInProgressEnd)
{
    ASSERT_NO_FATAL_FAILURE(UmSigtermDeixaOPedidoEmAndamentoTerminar());
}

TEST_F(ProgramaComTelaTest, ASecondSigtermEndsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(DoisSigtermsEncerramNaHora());
}

TEST_F(ProgramaComTelaTest, ASigtermWhileItEndsIsNeverTheDefaultActionWithoutARecord)
{
    ASSERT_NO_FATAL_FAILURE(UmSigtermNoEncerramentoTemSeuRegistro());
}

// What the window manager reads of the main window: a fixed size (its
// minimum and maximum the same), so it offers no maximise; minimise and
// close stay (closing it is "Sair", which a signal is too).
TEST_F(ProgramaComTelaTest, TheWindowManagerOffersNoMaximiseButKeepsCloseAndMinimise)
{
    Local("update configuracao set delivery_tempoverificacaopedido = 600000");
    Processo.start(Programa, {});
    ASSERT_TRUE(Processo.waitForStarted());
    const QString janela = X.Janela(QStringLiteral("Liraveno Vantrel Delivery V.42"));
    ASSERT_FALSE(janela.isEmpty()) << X.Xprop({"-root"}).toStdString();

    const QString acoes = X.Xprop({"-id", janela, "_NET_WM_ALLOWED_ACTIONS"});
    EXPECT_TRUE(acoes.contains("_NET_WM_ACTION_CLOSE")) << acoes.toStdString();
    EXPECT_TRUE(acoes.contains("_NET_WM_ACTION_MINIMIZE")) << acoes.toStdString();
    EXPECT_FALSE(acoes.contains("_NET_WM_ACTION_MAXIMIZE")) << acoes.toStdString();
    EXPECT_FALSE(acoes.contains("_NET_WM_ACTION_RESIZE")) << acoes.toStdString();
    const QString dicas = X.Xprop({"-id", janela, "WM_NORMAL_HINTS"});
    const auto tamanho = [&dicas](const char* qual) {
        return QRegularExpression(QStringLiteral("program specified %1 size: (\\d+ by \\d+)").arg(QLatin1String(qual)))
            .match(dicas)
            .captured(1);
    };
    EXPECT_FALSE(tamanho("minimum").isEmpty()) << dicas.toStdString();
    EXPECT_EQ(tamanho("minimum"), tamanho("maximum")) << dicas.toStdString();
    EXPECT_TRUE(tamanho("minimum").startsWith("765 by ")) << dicas.toStdString();
    // The Motif hints, which managers read for their buttons: no maximise
    // among the functions (0x10) or the decorations (0x40).
    const QStringList motif = X.Xprop({"-id", janela, "_MOTIF_WM_HINTS"}).section(u'=', 1).split(u',');
    ASSERT_GE(motif.size(), 3) << motif.join(u',').toStdString();
    bool ok1 = false, ok2 = false;
    const uint funcoes = motif[1].trimmed().toUInt(&ok1, 16), decoracoes = motif[2].trimmed().toUInt(&ok2, 16);
    ASSERT_TRUE(ok1 && ok2) << motif.join(u',').toStdString();
    EXPECT_EQ(funcoes & 0x10u, 0u) << motif.join(u',').toStdString();
    EXPECT_EQ(decoracoes & 0x40u, 0u) << motif.join(u',').toStdString();
    EXPECT_NE(funcoes & 0x20u, 0u) << "close";

    ASSERT_TRUE(Sinal(SIGTERM));
    ASSERT_TRUE(Processo.waitForFinished(60000));
    EXPECT_EQ(Processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Processo.exitCode(), 0);
}

// Until no `sinal` sent to process `pid` is pending any more: a thread of it
// has taken it, and its handler has run.
bool SinalTomado(pid_t pid, int sinal, int ms = 20000)
{
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        QFile f(QStringLiteral("/proc/%1/status").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        bool pendente = false;
        for (const QByteArray& linha : f.readAll().split('\n'))
            if (linha.startsWith("ShdPnd:") || linha.startsWith("SigPnd:"))
                pendente |= ((linha.mid(7).trimmed().toULongLong(nullptr, 16) >> (sinal - 1)) & 1) != 0;
        if (!pendente)
            return true;
        if (relogio.elapsed() >= ms)
            return false;
        QThread::msleep(5);
    }
}

// "Sair" (the main window closed, as its close button does) while the pass
// waits on the third order; alone, or followed by the one SIGTERM a desktop
// logout sends: signals are counted apart from "Sair", so that one is the
// first.
class SairComTelaTest : public ProgramaComTelaTest {
protected:
    void Sair()
    {
        Segurar(502);
        Processo.start(Programa, {});
        ASSERT_TRUE(Processo.waitForStarted());
        const QString janela = X.Janela(QStringLiteral("Liraveno Vantrel Delivery V.42"));
        ASSERT_FALSE(janela.isEmpty()) << X.Xprop({"-root"}).toStdString();
        ASSERT_TRUE(testsupport::EsperarTravaAguardada(LocalConn, 502, 60000)) << Saida.toStdString();
        ASSERT_EQ(X.PedirFechamento(janela).toStdString(), "");
    }
    void SairESigterm()
    {
        ASSERT_NO_FATAL_FAILURE(Sair());
        ASSERT_TRUE(testsupport::Sinalizar(Processo, SIGTERM));
        ASSERT_TRUE(SinalTomado(pid_t(Processo.processId()), SIGTERM));
    }
    // Orders 500 to 502 written and flagged, none after them, no signal told.
    void SoOPedidoEmAndamentoTerminou()
    {
        for (int id : {500, 501, 502}) {
            EXPECT_EQ(Entregas(id), 1) << id;
            EXPECT_TRUE(Enviado(id)) << id;
        }
        for (int id : {503, 504})
            EXPECT_EQ(Entregas(id), 0) << id;
        EXPECT_FALSE(Log().contains("Encerrado por sinal")) << Log().toStdString();
    }
};

// With no signal at all the window's close is what ends the program: it goes
// on waiting while the row is held, then writes that order, starts none
// after it and exits 0.
TEST_F(SairComTelaTest, SairAloneLetsTheOrderInProgressEnd)
{
    ASSERT_NO_FATAL_FAILURE(Sair());
    ASSERT_EQ(Processo.state(), QProcess::Running) << Saida.toStdString();
    ASSERT_TRUE(testsupport::EsperarTravaAguardada(LocalConn, 502, 0)) << "deixou de esperar pelo pedido 502";
    Soltar();
    // Ended, or gone on to the next order: "Sair" was not taken.
    ASSERT_TRUE(Esperar([this] { return Processo.state() == QProcess::NotRunning || Entregas(503) > 0; }, 60000))
        << Saida.toStdString();
    ASSERT_EQ(Entregas(503), 0) << "a passagem seguiu para o pedido 503: \"Sair\" não foi atendido";
    ASSERT_EQ(Processo.state(), QProcess::NotRunning);
    Saida += QString::fromUtf8(Processo.readAll());
    EXPECT_EQ(Processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Processo.exitCode(), 0) << Saida.toStdString() << Log().toStdString();
    SoOPedidoEmAndamentoTerminou();
}

TEST_F(SairComTelaTest, OneSigtermAfterSairLetsTheOrderInProgressEnd)
{
    ASSERT_NO_FATAL_FAILURE(SairESigterm());
    Soltar();
    ASSERT_TRUE(Processo.waitForFinished(60000));
    Saida += QString::fromUtf8(Processo.readAll());
    EXPECT_EQ(Processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Processo.exitCode(), 0) << Saida.toStdString() << Log().toStdString();
    SoOPedidoEmAndamentoTerminou();
}

TEST_F(SairComTelaTest, ASecondSigtermAfterSairEndsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(SairESigterm());
    ASSERT_TRUE(testsupport::Sinalizar(Processo, SIGTERM));
    // Ended with the order's row still held.
    EXPECT_TRUE(Processo.waitForFinished(5000));
    EXPECT_EQ(Processo.exitStatus(), QProcess::NormalExit) << "ended by the default action";
    EXPECT_EQ(Processo.exitCode(), 128 + SIGTERM);
    EXPECT_TRUE(Log().contains("Encerrado por sinal durante a importação de pedidos")) << Log().toStdString();
    Soltar();
    EXPECT_EQ(Entregas(502), 0);
    EXPECT_FALSE(Enviado(502));
}

}  // namespace
