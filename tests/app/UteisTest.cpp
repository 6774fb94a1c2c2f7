/*
 * Checks the error log that TUteis::GravarErro writes: record layout, blank fields, prompting,
 * rotation, screen capture and failure to write. The fixture points the program folder at a
 * temporary directory and freezes the clock, so expected records can be compared byte for byte.
 * Each test writes through GravarErro and reads the result back from disk through Log(). The
 * folder and clock are set by free functions and outlive a fixture object, so TearDown has to
 * reset both.
 */
#include "Clock.h"
#include "DBComponents.h"
#include "ScriptedPrompt.h"
#include "TestDatabases.h"
#include "uAppPaths.h"
#include "uUteis.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LogDeErros : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Pasta.isValid());
        SetProgramFolder(Pasta.path());
        // Single-digit day, month, hour, minute and second make missing zero padding show up, as
        // in 07/03/2026 09:05:04.
        plat::SetClock([] { return QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4)); });
    }
    void TearDown() override
    {
        plat::SetClock({});
        SetProgramFolder(QString());
    }
    // Returns raw bytes, so CRLF endings and UTF-8 are compared exactly. A log that can't be
    // opened reads as empty.
    QByteArray Log() const
    {
        QFile f(TUteis::ArquivoLog());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir Pasta;
    testsupport::ScriptedPrompt Prompt;
};

const QByteArray kRegua(70, '-');

TEST_F(LogDeErros, ARecordBesideTheProgramWithEveryLineAsked)
{
    EXPECT_EQ(QFileInfo(TUteis::ArquivoLog()).absolutePath(), QFileInfo(Pasta.path()).absoluteFilePath());
    EXPECT_TRUE(TUteis::ArquivoLog().endsWith(".log"));

    TUteis::GravarErro("Pedidos", "entrega", "Importar", "falhou ção", false, false);
    const QByteArray esperado = kRegua + "\r\n"
        "Data / Hora : 07/03/2026 09:05:04\r\n"
        "Modulo      : Pedidos\r\n"
        "Tabela      : entrega\r\n"
        + QStringLiteral("Função      : Importar\r\n").toUtf8()
        + QStringLiteral("Erro        : falhou ção\r\n").toUtf8()
        + kRegua + "\r\n";
    EXPECT_EQ(Log(), esperado);
    EXPECT_TRUE(QDir(TUteis::PastaLog()).exists());
    EXPECT_TRUE(Prompt.History().isEmpty());
}

TEST_F(LogDeErros, BlankPartsAreLeftOutAndRecordsAppend)
{
    // Parts holding only spaces count as blank, just like the empty one, so no label is written
    // for them.
    TUteis::GravarErro("  ", " ", "", "um", false, false);
    TUteis::GravarErro("", "dois", false);
    const QByteArray um = kRegua + "\r\nData / Hora : 07/03/2026 09:05:04\r\nErro        : um\r\n" + kRegua + "\r\n";
    const QByteArray dois = kRegua + "\r\nData / Hora : 07/03/2026 09:05:04\r\nErro        : dois\r\n" + kRegua + "\r\n";
    EXPECT_EQ(Log(), um + dois);
}

TEST_F(LogDeErros, TheMessageIsShownWhenAsked)
{
    TUteis::GravarErro("Funcao", "visível", true, false);
    EXPECT_EQ(Prompt.Texts(), QStringList{"visível"});
}

TEST_F(LogDeErros, RotationAtTwentyMebibytes)
{
    // The limit is 20 * 1024 * 1024 = 20971520 bytes, tested against the size before the new
    // record is added: one byte less still appends and ends above the limit.
    struct Caso {
        qint64 Tamanho;
        bool Roda;
    } casos[] = {{20971520, true}, {20971519, false}};
    for (const auto& caso : casos) {
        // Clears the generation left by the previous case, which would otherwise fail the check
        // that no rotation happened.
        QFile::remove(TUteis::ArquivoLog() + ".1");
        {
            QFile f(TUteis::ArquivoLog());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(f.resize(caso.Tamanho));
        }
        QFile antigo(TUteis::ArquivoLog() + ".1");
        // An older generation of a few bytes is already there, so finding caso.Tamanho in ".1"
        // afterwards proves it was replaced.
        if (caso.Roda) {
            ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
            antigo.write("geração anterior");
            antigo.close();
        }
        TUteis::GravarErro("", "novo", false);
        // Two rules, four CRLFs and two text lines: 140 + 8 + 33 + 18 = 199 bytes.
        const qint64 registro = kRegua.size() * 2 + 2 * 4 + QByteArray("Data / Hora : 07/03/2026 09:05:04").size()
                                + QByteArray("Erro        : novo").size();
        if (caso.Roda) {
            EXPECT_EQ(QFileInfo(TUteis::ArquivoLog()).size(), registro) << caso.Tamanho;
            EXPECT_EQ(QFileInfo(TUteis::ArquivoLog() + ".1").size(), caso.Tamanho);
        } else {
            EXPECT_EQ(QFileInfo(TUteis::ArquivoLog()).size(), caso.Tamanho + registro);
            EXPECT_FALSE(QFile::exists(TUteis::ArquivoLog() + ".1"));
        }
    }
}

TEST_F(LogDeErros, WithoutADisplayTheCaptureFailsAndThePictureLineIsLeftOut)
{
    EXPECT_EQ(TUteis::NomeArquivoPrint("Pedidos"), TUteis::PastaLog() + "/Pedidos_07-03-2026_09-05-04.bmp");
    EXPECT_EQ(TUteis::NomeArquivoPrint(""), TUteis::PastaLog() + "/_07-03-2026_09-05-04.bmp");

    EXPECT_FALSE(TUteis::CapturarPrintTela(TUteis::NomeArquivoPrint("Pedidos")));
    TUteis::GravarErro("Pedidos", "", "", "sem tela", false, true);
    EXPECT_FALSE(Log().contains("Foto"));
    EXPECT_TRUE(Log().contains("Erro        : sem tela\r\n"));
}

TEST_F(LogDeErros, AnUnwritableLogIsRaised)
{
    // A directory can't be opened for writing whatever the account's permissions, so the failure
    // doesn't depend on who runs the test.
    QDir().mkpath(TUteis::ArquivoLog());  // a folder where the file should be
    EXPECT_THROW(TUteis::GravarErro("", "x", false), plat::Exception);
}

// The log writes what it is given; the database layer keeps the password out.
class LogDeErrosDoBanco : public LogDeErros {};

TEST_F(LogDeErrosDoBanco, AFailedConnectionsErrorCarriesNoPassword)
{
    plat::TDBConnection c;
    testsupport::ConfigurePg(c, "postgres");
    // Must follow ConfigurePg so that the wrong password is the one used. The server has to check
    // passwords, or Connect succeeds and the test fails.
    c.Password = "Senha-Errada-4419";
    try {
        c.Connect();
        FAIL() << "connected with a wrong password";
    } catch (const plat::Exception& e) {
        TUteis::GravarErro("Conexao", "", "Connect", e.message(), false, false);
    }
    // Guards the next check, which an empty log would also pass.
    EXPECT_TRUE(Log().contains("Erro        : ")) << Log().constData();
    EXPECT_FALSE(Log().contains("4419")) << Log().constData();
}

}
