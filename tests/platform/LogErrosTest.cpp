// The error log as the records and controllers outside the program body write it:
// the three-argument form, from the GUI thread and from workers; and the picture of
// the screen a record asks for, on an X server of the test's own.
#include "Clock.h"
#include "LogErros.h"
#include "PastaPrograma.h"
#include "Xvfb.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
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

mode_t Modo(const QString& caminho)
{
    struct stat st {};
    return stat(QFile::encodeName(caminho).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// What the log tells and what the captures show are the program user's
// alone: a new log and its picture folder are made for the owner whatever
// the umask would give them, and a picture folder left wider (made by hand,
// say) is narrowed.
TEST_F(LogErros, TheLogAndItsFolderAreMadeForTheOwnerOnly)
{
    const struct {
        const char* caso;
        int pastaAntes;  // -1: no folder yet
    } casos[] = {{"nova", -1}, {"aberta", 0777}, {"do grupo", 0750}, {"já fechada", 0700}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(plat::PastaLog()).removeRecursively();
        QFile::remove(plat::ArquivoLog());
        if (c.pastaAntes >= 0) {
            ASSERT_TRUE(QDir().mkdir(plat::PastaLog()));
            ASSERT_EQ(chmod(QFile::encodeName(plat::PastaLog()).constData(), mode_t(c.pastaAntes)), 0);
        }
        const mode_t anterior = umask(0);
        plat::GravarErro("f", "e", false);
        umask(anterior);
        EXPECT_EQ(Modo(plat::ArquivoLog()), 0600u);
        EXPECT_EQ(Modo(plat::PastaLog()), 0700u);
    }
}

// On a display, a record that asks for a picture saves the screen into LOG as a
// 24-bit bitmap and names it; the picture is the owner's alone, as the log is.
// The record is written by a program of its own (captura/CapturaTela.cpp), as
// this one runs on the offscreen platform; its window is red.
TEST_F(LogErros, OnADisplayTheRecordNamesAnOwnerOnlyPictureOfTheScreen)
{
    testsupport::Xvfb x;
    EP_EXIGE_XVFB(x);
    ASSERT_TRUE(QDir().mkdir(plat::PastaLog()));
    ASSERT_EQ(chmod(QFile::encodeName(plat::PastaLog()).constData(), 0755), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.Tela());
    QProcess programa;
    programa.setProcessEnvironment(env);
    programa.start(EP_CAPTURA_TELA, {Pasta.path()});
    ASSERT_TRUE(programa.waitForFinished(60000)) << "captura_tela não terminou";
    ASSERT_EQ(programa.exitCode(), 0) << programa.readAllStandardError().toStdString();

    QFile log(Pasta.path() + "/captura_tela.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString registro = QString::fromUtf8(log.readAll());
    const auto foto = QRegularExpression("\r\nFoto        : (.*)\r\nErro        : com a tela\r\n").match(registro);
    ASSERT_TRUE(foto.hasMatch()) << registro.toStdString();
    const QString caminho = foto.captured(1);
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(plat::PastaLog()) +
                                   "/Captura_\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d-\\d\\d\\.bmp$")
                    .match(caminho)
                    .hasMatch())
        << caminho.toStdString();

    QFile bmp(caminho);
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly)) << caminho.toStdString();
    const QByteArray cabecalho = bmp.read(30);
    ASSERT_EQ(cabecalho.size(), 30);
    EXPECT_TRUE(cabecalho.startsWith("BM"));
    EXPECT_EQ(qFromLittleEndian<quint16>(cabecalho.constData() + 28), 24) << "bits per pixel";
    const QImage tela(caminho);
    ASSERT_EQ(tela.size(), QSize(1024, 768));  // the server's screen
    EXPECT_EQ(tela.pixelColor(100, 50), QColor(Qt::red));
    EXPECT_NE(tela.pixelColor(600, 400), QColor(Qt::red));

    EXPECT_EQ(Modo(caminho), 0600u);
    EXPECT_EQ(Modo(log.fileName()), 0600u);
    EXPECT_EQ(Modo(plat::PastaLog()), 0700u);
}

} // namespace
