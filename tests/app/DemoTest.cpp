// The demo script run twice in one checkout, as a second terminal would: the
// second run's copy of the program is refused and says so, and the first run
// keeps its files and goes on importing on its own servers; run as another
// machine's copy, it works beside the first on the first run's servers.
#include "ArquivoEnv.h"
#include "Controller.Entrega.h"
#include "DBComponents.h"
#include "Sinais.h"
#include "TestDatabases.h"
#include "Xvfb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A run of scripts/run.sh without a display; its output as it comes.
class Demo {
public:
    // With `grupoProprio` the script leads a process group of its own, as
    // a terminal's foreground job does: Ctrl+C() signals the whole group.
    // `argumentos` go to the script.
    Demo(const QString& raiz, const QString& runtime, bool grupoProprio = false, const QStringList& argumentos = {})
    {
        if (grupoProprio)
            FProcesso.setChildProcessModifier([] { ::setpgid(0, 0); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "EP_DBS_ENV", "EP_AMBIENTES_INI"})
            env.remove(QLatin1String(v));
        // Both runs share the runtime folder, where the program's
        // single-instance lock lives, as two terminals of one user do.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        FProcesso.setProcessEnvironment(env);
        FProcesso.setWorkingDirectory(raiz);
        FProcesso.setProcessChannelMode(QProcess::MergedChannels);
        FProcesso.start(QStringLiteral("bash"), QStringList{raiz + QStringLiteral("/scripts/run.sh")} + argumentos);
    }
    ~Demo() { Encerrar(); }
    // Ctrl+C's way out: the script stops the program and its servers.
    void Encerrar()
    {
        if (FProcesso.state() == QProcess::NotRunning)
            return;
        FProcesso.terminate();
        if (!FProcesso.waitForFinished(60000))
            FProcesso.kill();
        FProcesso.waitForFinished(10000);
    }
    // What a terminal's Ctrl+C does: SIGINT to the foreground process group.
    bool CtrlC() { return testsupport::Sinalizar(FProcesso, SIGINT, true); }
    // Reads the output until `texto` appears or the script ends (at most `ms`).
    bool Esperar(const QString& texto, int ms)
    {
        QElapsedTimer relogio;
        relogio.start();
        while (!Saida().contains(texto) && relogio.elapsed() < ms) {
            if (FProcesso.state() == QProcess::NotRunning)
                return Saida().contains(texto);
            FProcesso.waitForReadyRead(200);
        }
        return Saida().contains(texto);
    }
    QString Saida()
    {
        FSaida += QString::fromUtf8(FProcesso.readAll());
        return FSaida;
    }
    QString Capturar(const QString& padrao)
    {
        return QRegularExpression(padrao, QRegularExpression::MultilineOption).match(Saida()).captured(1).trimmed();
    }
    QProcess FProcesso;

private:
    QString FSaida;
};

QByteArray Conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How long the demo may take to start, its build included; 0 when this test
// program may not run it. The demo builds into build/ and runs the program
// from there. A test program built elsewhere (the sanitizer's build-san/)
// has it build build/ first: on a developer's machine it skips; under CI it
// runs all the same, given the time of that build, and a failure shows the
// script's output.
int PrazoDaDemo()
{
    const bool emBuild = QFileInfo(QStringLiteral(EP_PROGRAM)).absolutePath() ==
                         QDir(testsupport::SourceDir()).filePath(QStringLiteral("build/app"));
    if (emBuild)
        return 300000;
    return testsupport::EmCI() ? 1200000 : 0;
}

// A demo run's databases, from the env file it prints.
struct BancosDaDemo {
    explicit BancosDaDemo(const QString& arquivoEnv)
    {
        Env = testsupport::LerArquivoEnv(arquivoEnv);
        Local.ProviderName = QStringLiteral("postgreSQL");
        Local.Server = QStringLiteral("127.0.0.1");
        Local.Port = Env.value(QStringLiteral("EP_PG_PORT")).toInt();
        Local.Username = QStringLiteral("postgres");
        Local.Password = Env.value(QStringLiteral("EP_PG_PASSWORD"));
        Local.Database = QStringLiteral("orvalis");
        Nuvem.ProviderName = QStringLiteral("MySQL");
        Nuvem.Server = QStringLiteral("127.0.0.1");
        Nuvem.Port = Env.value(QStringLiteral("EP_MY_PORT")).toInt();
        Nuvem.Username = Env.value(QStringLiteral("EP_MY_USER"));
        Nuvem.Password = Env.value(QStringLiteral("EP_MY_PASSWORD"));
        Nuvem.Database = QStringLiteral("ruderovaroraze");
        Local.Connect();
        Nuvem.Connect();
    }
    int Contar(plat::TDBConnection& c, const QString& sql)
    {
        plat::TDBQuery q(&c);
        q.SetSQL(sql);
        q.Open();
        return q.Fields()[0]->AsInteger();
    }
    QMap<QString, QString> Env;
    plat::TDBConnection Local, Nuvem;
};

// Each test runs the demo from this checkout, with a runtime folder of its
// own (the single-instance lock lives there); skipped where this test
// program may not run it.
class DemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPrazo = PrazoDaDemo();
        if (FPrazo == 0)
            GTEST_SKIP() << "a demonstração usa build/; este programa de testes está em " << EP_PROGRAM;
    }
    int FPrazo = 0;
    const QString FRaiz = testsupport::SourceDir();
    QTemporaryDir FRuntime;
};

// One Ctrl+C in the demo's terminal (SIGINT to the script's whole process
// group) while a pass waits on an order another machine holds: the program
// hears one request, not two. Its status line says it is ending and it goes
// on; once the order may be written it ends without any record of a signal,
// and only then does the script stop its servers and the stand-in and end.
TEST_F(DemoTest, OneCtrlCIsOneRequestAndTheServersStopAfterTheProgram)
{
    Demo demo(FRaiz, FRuntime.path(), true);
    ASSERT_TRUE(demo.Esperar(QStringLiteral("Entregaponte em execução"), FPrazo)) << demo.Saida().toStdString();
    const QString pasta = demo.Capturar(QStringLiteral("^Programa e arquivos desta execução em (.*)$"));
    const QString arquivoEnv = demo.Capturar(QStringLiteral("^  \\. (\\S+) &&"));
    const auto limpar = qScopeGuard([&] {
        demo.Encerrar();
        if (!pasta.isEmpty())
            QDir(pasta).removeRecursively();
    });
    ASSERT_TRUE(QFileInfo::exists(arquivoEnv)) << arquivoEnv.toStdString();
    BancosDaDemo bancos(arquivoEnv);
    const QString dir = bancos.Env.value(QStringLiteral("EP_DBS_DIR"));
    QList<pid_t> servidores;
    for (const QString& arquivo : {dir + QStringLiteral("/pg/postmaster.pid"), dir + QStringLiteral("/my.pid")})
        servidores << pid_t(QString::fromLatin1(Conteudo(arquivo)).section(u'\n', 0, 0).trimmed().toInt());
    for (pid_t p : servidores)
        ASSERT_GT(p, 0);
    const int portaStandIn =
        QRegularExpression(QStringLiteral("http://127.0.0.1:(\\d+)/api"))
            .match(QString::fromUtf8(Conteudo(pasta + QStringLiteral("/plataforma-standin.log"))))
            .captured(1)
            .toInt();
    ASSERT_GT(portaStandIn, 0);

    // The first order tick takes today's three orders.
    QElapsedTimer relogio;
    relogio.start();
    while (bancos.Contar(bancos.Local, QStringLiteral("select count(*) from entrega")) < 3 &&
           relogio.elapsed() < 120000)
        demo.FProcesso.waitForReadyRead(500);
    ASSERT_EQ(bancos.Contar(bancos.Local, QStringLiteral("select count(*) from entrega")), 3)
        << demo.Saida().toStdString();

    // Another machine holds the next order while a pass reaches it.
    plat::TDBConnection outra;
    outra.AplicarConfiguracao(bancos.Local.Configuracao());
    outra.Connect();
    outra.StartTransaction();
    TController_Entrega::TravarPedidoSite(outra, 5091);
    bancos.Nuvem.ExecSQL(QStringLiteral(
        "insert into ws_pedidos (id, user_id, codigo_pedido, data, data_chart, data_chart2, forma_pagamento, "
        "valor_troco, opcao_delivery, valor_taxa, sub_total, total, telefone, unidade, cidade, uf, status, enviado, "
        "bairro, rua, nome) values (5091, 1, 'Z9Z8', now(), curdate(), curdate(), 'Pix', 0, 'true', 0, 49.90, 49.90, "
        "'11955553333', 1, 'São Paulo', 'SP', 'Aberto', 0, 'Centro', 'Rua B', 'Outra%20Cliente')"));
    bancos.Nuvem.ExecSQL(QStringLiteral("insert into ws_pedidos_itens (ID_WS_PEDIDOS, ID_PRODUTO, QTDE, VALOR, OBS, nome) "
                                        "values (5091, 101, 1, 49.90, 'Não', 'Pizza Margherita')"));
    ASSERT_TRUE(testsupport::EsperarTravaAguardada(bancos.Local, 5091, 120000)) << demo.Saida().toStdString();

    ASSERT_TRUE(demo.CtrlC());
    ASSERT_TRUE(demo.Esperar(QStringLiteral("[Label1] Encerrando após o pedido em andamento..."), 30000))
        << demo.Saida().toStdString();
    EXPECT_FALSE(demo.FProcesso.waitForFinished(2000)) << demo.Saida().toStdString();
    EXPECT_EQ(demo.FProcesso.state(), QProcess::Running);
    outra.Commit();
    outra.Disconnect();
    bancos.Local.Disconnect();
    bancos.Nuvem.Disconnect();

    ASSERT_TRUE(demo.FProcesso.waitForFinished(120000)) << demo.Saida().toStdString();
    const QString saida = demo.Saida();
    EXPECT_EQ(demo.FProcesso.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.FProcesso.exitCode(), 0) << saida.toStdString();
    const QString log = QString::fromUtf8(Conteudo(pasta + QStringLiteral("/entregaponte.log")));
    EXPECT_FALSE(log.contains(QStringLiteral("Encerrado por sinal"))) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(arquivoEnv)) << "os servidores não pararam";
    for (pid_t p : servidores)
        EXPECT_NE(::kill(p, 0), 0) << "servidor " << p << " ainda em execução";
    QTcpSocket standIn;
    standIn.connectToHost(QStringLiteral("127.0.0.1"), quint16(portaStandIn));
    EXPECT_FALSE(standIn.waitForConnected(5000)) << "o serviço de login de demonstração ainda responde";
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("/entregaponte")));
}

TEST_F(DemoTest, ASecondRunInTheSameCheckoutLeavesTheFirstWorking)
{
    Demo primeira(FRaiz, FRuntime.path());
    ASSERT_TRUE(primeira.Esperar(QStringLiteral("Entregaponte em execução"), FPrazo)) << primeira.Saida().toStdString();
    const QString pasta = primeira.Capturar(QStringLiteral("^Programa e arquivos desta execução em (.*)$"));
    const QString envPrimeira = primeira.Capturar(QStringLiteral("^  \\. (\\S+) &&"));
    ASSERT_FALSE(pasta.isEmpty()) << primeira.Saida().toStdString();
    // What the runs leave to be read (their logs) goes with the test.
    QString pastaSegunda;
    const auto limpar = qScopeGuard([&] {
        primeira.Encerrar();
        for (const QString& p : {pasta, pastaSegunda})
            if (!p.isEmpty())
                QDir(p).removeRecursively();
    });
    ASSERT_TRUE(QFileInfo::exists(envPrimeira)) << envPrimeira.toStdString();
    const auto env = testsupport::LerArquivoEnv(envPrimeira);
    plat::TDBConnection local, nuvem;
    local.ProviderName = QStringLiteral("postgreSQL");
    local.Server = QStringLiteral("127.0.0.1");
    local.Port = env.value(QStringLiteral("EP_PG_PORT")).toInt();
    local.Username = QStringLiteral("postgres");
    local.Password = env.value(QStringLiteral("EP_PG_PASSWORD"));
    local.Database = QStringLiteral("orvalis");
    nuvem.ProviderName = QStringLiteral("MySQL");
    nuvem.Server = QStringLiteral("127.0.0.1");
    nuvem.Port = env.value(QStringLiteral("EP_MY_PORT")).toInt();
    nuvem.Username = env.value(QStringLiteral("EP_MY_USER"));
    nuvem.Password = env.value(QStringLiteral("EP_MY_PASSWORD"));
    nuvem.Database = QStringLiteral("ruderovaroraze");
    local.Connect();
    nuvem.Connect();
    const auto entregas = [&local] {
        plat::TDBQuery q(&local);
        q.SetSQL(QStringLiteral("select count(*) from entrega"));
        q.Open();
        return q.Fields()[0]->AsInteger();
    };
    // The first order tick takes the demo's three orders of today.
    const auto esperarEntregas = [&](int quantas) {
        QElapsedTimer relogio;
        relogio.start();
        while (entregas() < quantas && relogio.elapsed() < 120000)
            primeira.FProcesso.waitForReadyRead(500);
        return entregas();
    };
    ASSERT_EQ(esperarEntregas(3), 3) << primeira.Saida().toStdString();
    QMap<QString, QByteArray> arquivos;
    for (const char* nome : {"arquivo.ini", "ambientes.ini", "entregaponte"})
        arquivos.insert(QLatin1String(nome), Conteudo(pasta + u'/' + QLatin1String(nome)));
    ASSERT_FALSE(arquivos.value(QStringLiteral("ambientes.ini")).isEmpty());

    {
        Demo segunda(FRaiz, FRuntime.path());
        ASSERT_TRUE(segunda.FProcesso.waitForFinished(300000)) << segunda.Saida().toStdString();
        const QString saida = segunda.Saida();
        EXPECT_TRUE(saida.contains(QStringLiteral("O Orvalis Importação Exportação Delivery Já Estava Aberto")))
            << saida.toStdString();
        pastaSegunda = segunda.Capturar(QStringLiteral("^Programa e arquivos desta execução em (.*)$"));
        EXPECT_NE(pastaSegunda, pasta);
        EXPECT_FALSE(QFileInfo::exists(pastaSegunda + QStringLiteral("/entregaponte")));
    }

    // The first run's files are as it wrote them, and it goes on: an order
    // placed now on its platform becomes a delivery on its shop.
    ASSERT_EQ(primeira.FProcesso.state(), QProcess::Running) << primeira.Saida().toStdString();
    for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it)
        EXPECT_EQ(Conteudo(pasta + u'/' + it.key()), it.value()) << it.key().toStdString();
    nuvem.ExecSQL(QStringLiteral(
        "insert into ws_pedidos (id, user_id, codigo_pedido, data, data_chart, data_chart2, forma_pagamento, "
        "valor_troco, opcao_delivery, valor_taxa, sub_total, total, telefone, unidade, cidade, uf, status, enviado, "
        "bairro, rua, nome) values (5090, 1, 'Z9Z9', now(), curdate(), curdate(), 'Pix', 0, 'true', 0, 49.90, 49.90, "
        "'11955554444', 1, 'São Paulo', 'SP', 'Aberto', 0, 'Centro', 'Rua A', 'Nova%20Cliente')"));
    nuvem.ExecSQL(QStringLiteral("insert into ws_pedidos_itens (ID_WS_PEDIDOS, ID_PRODUTO, QTDE, VALOR, OBS, nome) "
                                 "values (5090, 101, 1, 49.90, 'Não', 'Pizza Margherita')"));
    EXPECT_EQ(esperarEntregas(4), 4) << primeira.Saida().toStdString();
    local.Disconnect();
    nuvem.Disconnect();

    primeira.Encerrar();
    EXPECT_FALSE(QFileInfo::exists(envPrimeira)) << "os servidores da primeira execução não pararam";
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("/entregaponte")));
}

// Another machine's copy, started beside a run on that run's servers by
// the command the run prints, from a terminal of the same user (one runtime
// folder for both scripts): its own runtime folder keeps it from being taken
// for a second copy, it works on the first run's databases and login, and
// its end stops none of them. A number that is not a running demo is
// refused, saying so.
TEST_F(DemoTest, AnotherMachinesCopyRunsOnTheFirstRunsServersAndStopsNone)
{
    {
        Demo recusada(FRaiz, FRuntime.path(), false,
                      {QStringLiteral("outra-maquina"), QString::number(QCoreApplication::applicationPid())});
        ASSERT_TRUE(recusada.FProcesso.waitForFinished(60000)) << recusada.Saida().toStdString();
        EXPECT_EQ(recusada.FProcesso.exitCode(), 1);
        EXPECT_TRUE(recusada.Saida().contains(QStringLiteral("do scripts/run.sh não está rodando")))
            << recusada.Saida().toStdString();
    }

    Demo primeira(FRaiz, FRuntime.path());
    ASSERT_TRUE(primeira.Esperar(QStringLiteral("Entregaponte em execução"), FPrazo)) << primeira.Saida().toStdString();
    const QString pasta = primeira.Capturar(QStringLiteral("^Programa e arquivos desta execução em (.*)$"));
    const QString envPrimeira = primeira.Capturar(QStringLiteral("^  \\. (\\S+) &&"));
    const QString comando = primeira.Capturar(QStringLiteral("^  scripts/run\\.sh (outra-maquina \\d+)$"));
    QString pastaSegunda;
    const auto limpar = qScopeGuard([&] {
        primeira.Encerrar();
        for (const QString& p : {pasta, pastaSegunda})
            if (!p.isEmpty())
                QDir(p).removeRecursively();
    });
    ASSERT_FALSE(pasta.isEmpty()) << primeira.Saida().toStdString();
    ASSERT_EQ(comando, QStringLiteral("outra-maquina ") + QFileInfo(pasta).fileName());
    ASSERT_TRUE(QFileInfo::exists(envPrimeira)) << envPrimeira.toStdString();
    const QByteArray iniPrimeira = Conteudo(pasta + QStringLiteral("/ambientes.ini"));
    const int portaStandIn =
        QRegularExpression(QStringLiteral("http://127.0.0.1:(\\d+)/api"))
            .match(QString::fromUtf8(Conteudo(pasta + QStringLiteral("/plataforma-standin.log"))))
            .captured(1)
            .toInt();
    ASSERT_GT(portaStandIn, 0);

    {
        Demo segunda(FRaiz, FRuntime.path(), false, comando.split(u' '));
        // Its first order pass reads the first run's platform account, past
        // the login, and its shop: the orders left for their unlinked item.
        EXPECT_TRUE(segunda.Esperar(QStringLiteral("Item \"Suco Natural\" não possui código"), FPrazo))
            << segunda.Saida().toStdString();
        pastaSegunda = segunda.Capturar(QStringLiteral("^Programa e arquivos desta execução em (.*)$"));
        const QString saida = segunda.Saida();
        EXPECT_FALSE(saida.contains(QStringLiteral("Já Estava Aberto"))) << saida.toStdString();
        ASSERT_FALSE(pastaSegunda.isEmpty()) << saida.toStdString();
        EXPECT_NE(pastaSegunda, pasta);
        EXPECT_TRUE(QFileInfo::exists(pastaSegunda + QStringLiteral("/runtime/Entregaponte.lock")));
        EXPECT_TRUE(QFileInfo(pastaSegunda + QStringLiteral("/home")).isDir());
        EXPECT_EQ(Conteudo(pastaSegunda + QStringLiteral("/ambientes.ini")), iniPrimeira);
        segunda.Encerrar();
        EXPECT_EQ(segunda.FProcesso.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(segunda.FProcesso.exitCode(), 0) << segunda.Saida().toStdString();
        EXPECT_FALSE(QFileInfo::exists(pastaSegunda + QStringLiteral("/entregaponte")));
    }

    // The first run goes on, on its servers and login: today's three orders
    // are deliveries, whichever copy took them.
    ASSERT_EQ(primeira.FProcesso.state(), QProcess::Running) << primeira.Saida().toStdString();
    EXPECT_TRUE(QFileInfo::exists(envPrimeira)) << "a outra máquina parou os servidores";
    BancosDaDemo bancos(envPrimeira);
    const QString entregas = QStringLiteral("select count(*) from entrega");
    QElapsedTimer relogio;
    relogio.start();
    while (bancos.Contar(bancos.Local, entregas) < 3 && relogio.elapsed() < 120000)
        primeira.FProcesso.waitForReadyRead(500);
    EXPECT_EQ(bancos.Contar(bancos.Local, entregas), 3) << primeira.Saida().toStdString();
    QTcpSocket standIn;
    standIn.connectToHost(QStringLiteral("127.0.0.1"), quint16(portaStandIn));
    EXPECT_TRUE(standIn.waitForConnected(5000)) << "o serviço de login de demonstração parou";
    bancos.Local.Disconnect();
    bancos.Nuvem.Disconnect();

    primeira.Encerrar();
    EXPECT_FALSE(QFileInfo::exists(envPrimeira)) << "os servidores da primeira execução não pararam";
}

}  // namespace
