// scripts/dbs.sh stop on servers of the test's own (an env file of its own):
// it ends both servers it started, also ones that do not answer their
// shutdown, or names the one that did not end and leaves its data and the
// env file for another stop.
#include "ArquivoEnv.h"
#include "TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace parada_servidores_test {
namespace {

struct Saida {
    int Codigo = -1;
    QString Texto;  // standard output and error
};

class ParadaServidoresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Pasta.isValid());
        Env = Pasta.filePath(QStringLiteral("dbs.env"));
        const Saida s = Dbs(QStringLiteral("start"));
        ASSERT_EQ(s.Codigo, 0) << s.Texto.toStdString();
        Valores = testsupport::LerArquivoEnv(Env);
        Dir = Valores.value(QStringLiteral("EP_DBS_DIR"));
        ASSERT_TRUE(Dir.startsWith(QStringLiteral("/tmp/entregaponte-dbs."))) << Dir.toStdString();
        PidPg = PrimeiraLinha(ArquivoPg()).toInt();
        PidMy = PrimeiraLinha(ArquivoMy()).toInt();
        ASSERT_TRUE(Vivo(PidPg) && Vivo(PidMy)) << PidPg << " " << PidMy;
    }
    void TearDown() override
    {
        // Whatever a failure left: the servers this test started (a process
        // whose arguments name their folder), their folder.
        for (pid_t p : {PidPg, PidMy})
            if (DoTeste(p))
                ::kill(p, SIGKILL);
        if (Dir.startsWith(QStringLiteral("/tmp/entregaponte-dbs.")))
            QDir(Dir).removeRecursively();
    }

    Saida Dbs(const QString& acao)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("EP_DBS_ENV"), Env);
        // Each request is given 2 s before the next.
        env.insert(QStringLiteral("EP_DBS_ESPERA"), QStringLiteral("2"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {testsupport::SourceDir() + QStringLiteral("/scripts/dbs.sh"), acao});
        if (!p.waitForFinished(300000)) {
            p.kill();
            p.waitForFinished();
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
    }
    static QString PrimeiraLinha(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).trimmed() : QString();
    }
    // Puts `pid` where the script finds the server's process.
    static void TrocarPid(const QString& arquivo, pid_t pid)
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QByteArray> linhas = f.readAll().split('\n');
        f.close();
        linhas[0] = QByteArray::number(pid);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(linhas.join('\n'));
    }
    static bool Vivo(pid_t p) { return p > 0 && ::kill(p, 0) == 0; }
    bool DoTeste(pid_t p) const
    {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(p));
        return p > 0 && !Dir.isEmpty() && f.open(QIODevice::ReadOnly) && f.readAll().contains(Dir.toUtf8());
    }

    QString ArquivoPg() const { return Dir + QStringLiteral("/pg/postmaster.pid"); }
    QString ArquivoMy() const { return Dir + QStringLiteral("/my.pid"); }

    QTemporaryDir Pasta;
    QString Env, Dir;
    QMap<QString, QString> Valores;
    pid_t PidPg = 0, PidMy = 0;
};

// A process that has ended and that nobody has waited on: it stays in the
// process table, and no signal takes it out, as a server that cannot be
// ended would stay.
pid_t Zumbi()
{
    const pid_t p = ::fork();
    if (p == 0)
        ::_exit(0);
    const QString estado = QStringLiteral("/proc/%1/stat").arg(p);
    for (int i = 0; i < 500; ++i) {
        QFile f(estado);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(") Z "))
            break;
        QThread::msleep(10);
    }
    return p;
}

// Both servers stopped (SIGSTOP), as a server that does not answer its
// shutdown: each is ended all the same, then their folder and the env file
// go, and the script says so.
TEST_F(ParadaServidoresTest, ServersThatDoNotAnswerTheirShutdownAreEnded)
{
    ASSERT_EQ(::kill(PidPg, SIGSTOP), 0);
    ASSERT_EQ(::kill(PidMy, SIGSTOP), 0);
    const Saida s = Dbs(QStringLiteral("stop"));
    EXPECT_EQ(s.Codigo, 0) << s.Texto.toStdString();
    EXPECT_EQ(s.Texto, "dbs: servidores parados\n");
    EXPECT_FALSE(Vivo(PidPg));
    EXPECT_FALSE(Vivo(PidMy));
    EXPECT_FALSE(QFileInfo::exists(Dir));
    EXPECT_FALSE(QFileInfo::exists(Env));
}

// A server that does not end (its process found by the script cannot be
// ended) is named with its pid and port, and where its data stays; its
// folder and the env file stay, the other server is ended, and the stop
// fails. Once it can be ended, a second stop ends it and cleans up.
TEST_F(ParadaServidoresTest, AServerThatDoesNotEndIsNamedAndKeepsItsData)
{
    const struct {
        const char* nome;
        bool pg;
    } casos[] = {{"PostgreSQL", true}, {"MariaDB", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!Vivo(PidPg)) {
            // The case before ended this test's servers: new ones.
            TearDown();
            SetUp();
        }
        const pid_t zumbi = Zumbi();
        const auto colher = qScopeGuard([zumbi] { ::waitpid(zumbi, nullptr, 0); });
        const QString arquivo = c.pg ? ArquivoPg() : ArquivoMy();
        const pid_t real = c.pg ? PidPg : PidMy, outro = c.pg ? PidMy : PidPg;
        TrocarPid(arquivo, zumbi);

        Saida s = Dbs(QStringLiteral("stop"));
        EXPECT_NE(s.Codigo, 0) << s.Texto.toStdString();
        const QString porta = Valores.value(c.pg ? QStringLiteral("EP_PG_PORT") : QStringLiteral("EP_MY_PORT"));
        EXPECT_TRUE(s.Texto.contains(QStringLiteral("dbs: o %1 (pid %2, porta %3) não parou")
                                         .arg(QLatin1String(c.nome))
                                         .arg(zumbi)
                                         .arg(porta)))
            << s.Texto.toStdString();
        EXPECT_TRUE(s.Texto.contains(QStringLiteral("os dados ficam em ") + Dir)) << s.Texto.toStdString();
        EXPECT_FALSE(s.Texto.contains(QStringLiteral("servidores parados"))) << s.Texto.toStdString();
        EXPECT_TRUE(QFileInfo::exists(Dir));
        EXPECT_TRUE(QFileInfo::exists(arquivo));
        EXPECT_TRUE(QFileInfo::exists(Env));
        EXPECT_FALSE(Vivo(outro));

        // The server's own process back where the script finds it.
        TrocarPid(arquivo, real);
        s = Dbs(QStringLiteral("stop"));
        EXPECT_EQ(s.Codigo, 0) << s.Texto.toStdString();
        EXPECT_FALSE(Vivo(real));
        EXPECT_FALSE(QFileInfo::exists(Dir));
        EXPECT_FALSE(QFileInfo::exists(Env));
    }
}

}  // namespace
}  // namespace parada_servidores_test
