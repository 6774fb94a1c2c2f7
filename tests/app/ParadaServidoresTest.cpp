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
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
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

    Saida Dbs(const QString& acao, const QMap<QString, QString>& extra = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            env.insert(it.key(), it.value());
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
    // Ended: gone, or a zombie its reaper has not waited on yet (the servers
    // are orphans, reaped by the machine's first process in its own time).
    static bool Encerrado(pid_t p)
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(p));
        return !Vivo(p) || (f.open(QIODevice::ReadOnly) && f.readAll().contains(") Z "));
    }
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

// A process of the test's own, started by bash with `corpo` as its script
// and `args` after it on its command line; running once this returns.
std::unique_ptr<QProcess> Processo(const QString& corpo, const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), corpo, QStringLiteral("teste")} + args);
    EXPECT_TRUE(p->waitForStarted());
    return p;
}

// Whether `pid` runs on: neither stopped (SIGSTOP) nor ended (a zombie
// nobody has waited on yet), as /proc tells.
bool Rodando(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray estado = f.readAll();
    return !estado.contains(") T ") && !estado.contains(") Z ") && !estado.contains(") X ");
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
    EXPECT_TRUE(Encerrado(PidPg));
    EXPECT_TRUE(Encerrado(PidMy));
    EXPECT_FALSE(QFileInfo::exists(Dir));
    EXPECT_FALSE(QFileInfo::exists(Env));
}

// After a reboot or a power loss the pid files name processes that are no
// servers of ours any more, maybe another program's: the stop signals none
// of them (each would write what it heard, and would be ended or stopped by
// what it cannot catch), takes both servers as ended and cleans up.
TEST_F(ParadaServidoresTest, AProcessThatIsNotTheServerIsNeverSignalled)
{
    // The servers end as at a power loss: their pid files stay.
    for (pid_t p : {PidPg, PidMy}) {
        ASSERT_TRUE(DoTeste(p));
        ASSERT_EQ(::kill(p, SIGKILL), 0);
    }
    for (int i = 0; i < 600 && (DoTeste(PidPg) || DoTeste(PidMy)); ++i)
        QThread::msleep(50);
    ASSERT_FALSE(DoTeste(PidPg) || DoTeste(PidMy));

    QTemporaryDir ouvidos;
    ASSERT_TRUE(ouvidos.isValid());
    const QString registro = ouvidos.filePath(QStringLiteral("sinais"));
    const auto alheio = Processo(QStringLiteral("for s in HUP INT QUIT USR1 USR2 TERM CONT; do trap \"echo $s >> "
                                                "'$1'\" $s; done; echo pronto >> \"$1\"; while :; do sleep 0.05; done"),
                                 {registro});
    const pid_t pid = pid_t(alheio->processId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return PrimeiraLinha(registro) == QLatin1String("pronto"); }, 10000));
    TrocarPid(ArquivoPg(), pid);
    TrocarPid(ArquivoMy(), pid);

    const Saida s = Dbs(QStringLiteral("stop"));
    EXPECT_EQ(s.Codigo, 0) << s.Texto.toStdString();
    EXPECT_EQ(s.Texto, "dbs: servidores parados\n");
    EXPECT_FALSE(QFileInfo::exists(Dir));
    EXPECT_FALSE(QFileInfo::exists(Env));
    EXPECT_TRUE(Rodando(pid));
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "pronto\n");
    alheio->kill();
    alheio->waitForFinished();
}

// A server that does not end is named with its pid and port, and where its
// data stays; its folder and the env file stay, the other server is ended,
// and the stop fails. Once it can be ended, a second stop ends it and cleans
// up. The server that does not end is the test's own seam: a process whose
// command line is a server's of that folder, which ignores every signal it
// can, with the script's `kill` (a function the test's BASH_ENV file
// defines) sending it no SIGKILL.
TEST_F(ParadaServidoresTest, AServerThatDoesNotEndIsNamedAndKeepsItsData)
{
    QTemporaryDir semFim;
    ASSERT_TRUE(semFim.isValid());
    const QString bashEnv = semFim.filePath(QStringLiteral("bash_env"));
    {
        QFile f(bashEnv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kill() {\n"
                "  if [ \"$1\" = -KILL ] && [ \"$2\" = \"$EP_TESTE_SEM_FIM\" ]; then return 0; fi\n"
                "  builtin kill \"$@\"\n"
                "}\n");
    }
    const struct {
        const char* nome;
        bool pg;
    } casos[] = {{"PostgreSQL", true}, {"MariaDB", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (Encerrado(PidPg)) {
            // The case before ended this test's servers: new ones.
            TearDown();
            SetUp();
        }
        const QString pasta = Dir + (c.pg ? QStringLiteral("/pg") : QStringLiteral("/my"));
        const auto servidor = Processo(QStringLiteral("trap '' HUP INT QUIT TERM USR1 USR2; while :; do sleep 0.2; done"),
                                       c.pg ? QStringList{QStringLiteral("-D"), pasta}
                                            : QStringList{QStringLiteral("--datadir=") + pasta});
        const pid_t teimoso = pid_t(servidor->processId());
        const auto encerrar = qScopeGuard([&servidor] {
            servidor->kill();
            servidor->waitForFinished();
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return DoTeste(teimoso); }, 10000));
        const QString arquivo = c.pg ? ArquivoPg() : ArquivoMy();
        const pid_t real = c.pg ? PidPg : PidMy, outro = c.pg ? PidMy : PidPg;
        TrocarPid(arquivo, teimoso);

        Saida s = Dbs(QStringLiteral("stop"), {{QStringLiteral("BASH_ENV"), bashEnv},
                                              {QStringLiteral("EP_TESTE_SEM_FIM"), QString::number(teimoso)}});
        EXPECT_NE(s.Codigo, 0) << s.Texto.toStdString();
        const QString porta = Valores.value(c.pg ? QStringLiteral("EP_PG_PORT") : QStringLiteral("EP_MY_PORT"));
        EXPECT_TRUE(s.Texto.contains(QStringLiteral("dbs: o %1 (pid %2, porta %3) não parou")
                                         .arg(QLatin1String(c.nome))
                                         .arg(teimoso)
                                         .arg(porta)))
            << s.Texto.toStdString();
        EXPECT_TRUE(s.Texto.contains(QStringLiteral("os dados ficam em ") + Dir)) << s.Texto.toStdString();
        EXPECT_FALSE(s.Texto.contains(QStringLiteral("servidores parados"))) << s.Texto.toStdString();
        EXPECT_TRUE(Vivo(teimoso));
        EXPECT_TRUE(QFileInfo::exists(Dir));
        EXPECT_TRUE(QFileInfo::exists(arquivo));
        EXPECT_TRUE(QFileInfo::exists(Env));
        EXPECT_TRUE(Encerrado(outro));

        // The server's own process back where the script finds it.
        TrocarPid(arquivo, real);
        s = Dbs(QStringLiteral("stop"));
        EXPECT_EQ(s.Codigo, 0) << s.Texto.toStdString();
        EXPECT_TRUE(Encerrado(real));
        EXPECT_FALSE(QFileInfo::exists(Dir));
        EXPECT_FALSE(QFileInfo::exists(Env));
    }
}

}  // namespace
}  // namespace parada_servidores_test
