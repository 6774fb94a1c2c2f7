// The program's mysql_real_connect stands between Qt's driver and the client
// library. Where it cannot vouch for what is behind it (another definition in
// the process, a library other than the driver's, or no check made yet) every
// connect is refused before the first packet: the server counts no connection.
// Each case runs in a process of its own (this test again, told its case by
// the environment), since the check is made once per process.
#include "DBComponents.h"
#include "PrivateMariaDb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <cstdio>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace plat;

namespace {

const char* const kCaso = "EP_INTERPOSICAO_CASO";

void Configura(TDBConnection& c, int porta, const QString& usuario, const QString& senha)
{
    c.ProviderName = "MySQL";
    c.Server = "127.0.0.1";
    c.Port = porta;
    c.Username = usuario;
    c.Password = senha;
    c.ConnectTimeoutSeconds = 5;
}

// The child's side: connects as its case says and prints the outcome.
void ConectaNoFilho(const QString& caso)
{
    const int porta = qEnvironmentVariableIntValue("EP_INTERPOSICAO_PORTA");
    const QString usuario = qEnvironmentVariable("EP_INTERPOSICAO_USUARIO");
    const QString senha = qEnvironmentVariable("EP_INTERPOSICAO_SENHA");
    QString resultado;
    if (caso == "direta") {
        // Qt's driver on its own: nothing has checked the library yet.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "direta");
            db.setHostName("127.0.0.1");
            db.setPort(porta);
            db.setUserName(usuario);
            db.setPassword(senha);
            resultado = db.open() ? "ABERTA" : "RECUSADA: " + db.lastError().text();
        }
        QSqlDatabase::removeDatabase("direta");
    } else {
        if (caso == "estranha") {
            ASSERT_NE(dlopen(EP_CLIENTE_ESTRANHO, RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();
        }
        TDBConnection c;
        Configura(c, porta, usuario, senha);
        try {
            c.Connect();
            resultado = "ABERTA";
        } catch (const std::exception& e) {
            resultado = "RECUSADA: " + ErrorMessage(e);
        }
    }
    std::printf("RESULTADO: %s\n", resultado.toUtf8().constData());
    std::fflush(stdout);
}

// Connections the server has accepted, counted on a session of our own.
int Conexoes(TDBConnection& c)
{
    TDBQuery q(&c);
    q.SetSQL("show global status like 'Connections'");
    q.Open();
    return q.FieldByName("Value").AsInteger();
}

// This test run again in a child process for `caso`: its printed outcome.
QString NoFilho(const testsupport::PrivateMariaDb& servidor, const QString& caso, const QString& preCarregar)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kCaso, caso);
    env.insert("EP_INTERPOSICAO_PORTA", QString::number(servidor.Port()));
    env.insert("EP_INTERPOSICAO_USUARIO", servidor.User());
    env.insert("EP_INTERPOSICAO_SENHA", servidor.Password());
    if (!preCarregar.isEmpty()) {
        env.insert("LD_PRELOAD", preCarregar);
        // A sanitizer build wants its own runtime first; the order is the point here.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }
    QProcess filho;
    filho.setProcessEnvironment(env);
    const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    filho.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(teste->test_suite_name(), teste->name())});
    EXPECT_TRUE(filho.waitForFinished(60000));
    const QString saida = QString::fromUtf8(filho.readAllStandardOutput());
    EXPECT_EQ(filho.exitStatus(), QProcess::NormalExit) << filho.readAllStandardError().constData();
    EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString() << filho.readAllStandardError().constData();
    const auto linha = saida.indexOf("RESULTADO: ");
    return linha < 0 ? QString() : saida.mid(linha + 11).section(u'\n', 0, 0);
}

TEST(InterposicaoMySql, RefusedBeforeAnyPacketUnlessTheLibraryIsVouchedFor)
{
    if (const QString caso = qEnvironmentVariable(kCaso); !caso.isEmpty()) {
        ConectaNoFilho(caso);
        return;
    }
    const auto servidor = testsupport::NewPrivateMariaDb();
    TDBConnection contador;
    Configura(contador, servidor->Port(), servidor->User(), servidor->Password());
    contador.Connect();
    const struct {
        const char* Nome;
        const char* Caso;
        bool PreCarregada;
        const char* Resultado;  // what the outcome starts with
        const char* NaMensagem;
        int NovasConexoes;
    } casos[] = {
        // The counting itself: a vouched-for library connects.
        {"the driver's own library", "normal", false, "ABERTA", "", 1},
        {"a foreign definition loaded", "estranha", false, "RECUSADA",
         "outra definição de mysql_real_connect está carregada", 0},
        {"another library behind the program's", "normal", true, "RECUSADA", "repassaria a conexão", 0},
        {"no check made before the driver connects", "direta", false, "RECUSADA", "", 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const int antes = Conexoes(contador);
        const QString resultado =
            NoFilho(*servidor, caso.Caso, caso.PreCarregada ? QStringLiteral(EP_CLIENTE_ESTRANHO) : QString());
        EXPECT_TRUE(resultado.startsWith(caso.Resultado)) << resultado.toStdString();
        EXPECT_TRUE(resultado.contains(QString::fromUtf8(caso.NaMensagem))) << resultado.toStdString();
        EXPECT_FALSE(resultado.contains(servidor->Password()));
        EXPECT_EQ(Conexoes(contador) - antes, caso.NovasConexoes);
    }
}

}
