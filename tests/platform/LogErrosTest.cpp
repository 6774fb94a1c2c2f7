// The error log as the records and controllers outside the program body write it:
// the three-argument form, from the GUI thread and from workers.
#include "Clock.h"
#include "LogErros.h"
#include "PastaPrograma.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

class LogErros : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Pasta.isValid());
        plat::SetPastaPrograma(Pasta.path());
        plat::SetClock([] { return QDateTime(QDate(2026, 11, 30), QTime(23, 59, 58)); });
    }
    void TearDown() override
    {
        plat::SetClock({});
        plat::SetPastaPrograma(QString());
    }
    QByteArray Log() const
    {
        QFile f(plat::ArquivoLog());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir Pasta;
};

const QByteArray kRegua(70, '-');

QByteArray Registro(const QString& funcao, const QString& erro)
{
    return kRegua + "\r\nData / Hora : 30/11/2026 23:59:58\r\n"
           + QStringLiteral("Função      : %1\r\nErro        : %2\r\n").arg(funcao, erro).toUtf8() + kRegua + "\r\n";
}

TEST_F(LogErros, TheShortFormWritesBesideTheProgramWithoutABox)
{
    EXPECT_EQ(plat::ArquivoLog().section(u'/', 0, -2), Pasta.path());
    EXPECT_EQ(plat::PastaLog(), Pasta.path() + "/LOG");
    plat::GravarErro("TController_Entrega.Salvar", "violação de chave", true);
    EXPECT_EQ(Log(), Registro("TController_Entrega.Salvar", "violação de chave"));
}

// Workers write too: their records never interleave, and they ask for no screen.
TEST_F(LogErros, RecordsOfSeveralThreadsStayWhole)
{
    constexpr int kThreads = 4, kPorThread = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kPorThread; ++i)
                plat::GravarErro(QStringLiteral("t%1").arg(t), QStringLiteral("erro %1").arg(i), true);
        });
    for (auto& t : threads)
        t.join();

    const QByteArray log = Log();
    EXPECT_FALSE(log.contains("Foto"));
    qsizetype tamanho = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPorThread; ++i) {
            const QByteArray r = Registro(QStringLiteral("t%1").arg(t), QStringLiteral("erro %1").arg(i));
            EXPECT_EQ(log.count(r), 1) << t << " " << i;
            tamanho += r.size();
        }
    EXPECT_EQ(log.size(), tamanho);  // nothing but whole records
}

// What the log tells and what the captures show are the program user's
// alone: a new log and its picture folder are made for the owner whatever
// the umask would give them.
TEST_F(LogErros, TheLogAndItsFolderAreMadeForTheOwnerOnly)
{
    const mode_t anterior = umask(0);
    plat::GravarErro("f", "e", false);
    umask(anterior);
    struct stat log {}, pasta {};
    ASSERT_EQ(stat(QFile::encodeName(plat::ArquivoLog()).constData(), &log), 0);
    ASSERT_EQ(stat(QFile::encodeName(plat::PastaLog()).constData(), &pasta), 0);
    EXPECT_EQ(log.st_mode & 0777, 0600u);
    EXPECT_EQ(pasta.st_mode & 0777, 0700u);
}

} // namespace
