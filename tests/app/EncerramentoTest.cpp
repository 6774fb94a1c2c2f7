// The program ends only when asked, and after its work: not when the last
// visible window closes while the main one sits in the notification area;
// and without a display, a signal lets the order in progress be written,
// starts nothing more, then ends the program (a second one ends it at once).
#include "Controller.Entrega.h"
#include "EsperaSessao.h"
#include "ModalTest.h"
#include "PrivateMariaDb.h"
#include "RestauranteFixture.h"
#include "SondaSessao.h"
#include "UDM1.h"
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
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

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

// The built program without a display, on a platform server of the test's
// own (its database is a preset's), with pending orders.
class ProgramaSemTelaTest : public RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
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

    std::unique_ptr<testsupport::PrivateMariaDb> Servidor;
    QString Programa;
    QProcess Processo;
    QString Saida;
};

// SIGTERM while the pass waits on the third order: that order is written
// once it may be, the pass ends there, nothing starts after, the program
// exits 0, and every delivery written has its platform flag.
TEST_F(ProgramaSemTelaTest, SigtermDuringAPassLetsTheOrderInProgressEnd)
{
    Segurar(502);
    Processo.start(Programa, {});
    ASSERT_TRUE(Processo.waitForStarted());
    ASSERT_TRUE(Esperar([this] { return Entregas(500) == 1 && Entregas(501) == 1; }, 60000)) << Saida.toStdString();
    ASSERT_EQ(Entregas(502), 0);

    Processo.terminate();
    ASSERT_TRUE(Esperar([this] { return Saida.contains("Encerrando após o pedido em andamento..."); }, 20000))
        << Saida.toStdString();
    EXPECT_EQ(Processo.state(), QProcess::Running);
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

// A second SIGTERM while the order in progress still waits ends the program
// at once, told in the error log; the server never commits that order.
TEST_F(ProgramaSemTelaTest, ASecondSigtermEndsAtOnce)
{
    Segurar(501);
    Processo.start(Programa, {});
    ASSERT_TRUE(Processo.waitForStarted());
    ASSERT_TRUE(Esperar([this] { return Entregas(500) == 1; }, 60000)) << Saida.toStdString();
    Processo.terminate();
    ASSERT_TRUE(Esperar([this] { return Saida.contains("Encerrando após o pedido em andamento..."); }, 20000))
        << Saida.toStdString();
    Processo.terminate();
    EXPECT_TRUE(Processo.waitForFinished(5000));
    EXPECT_NE(Processo.exitCode(), 0);
    EXPECT_TRUE(Log().contains("Encerrado por sinal durante a importação de pedidos")) << Log().toStdString();
    Soltar();
    EXPECT_EQ(Entregas(501), 0);
    EXPECT_FALSE(Enviado(501));
    EXPECT_TRUE(Enviado(500));
}

}  // namespace
