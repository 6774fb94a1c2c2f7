// An entity's Base64-GZip text and its JSON dump files.
#include "Clock.h"
#include "JsonEntities.h"
#include "QtPrinters.h"
#include "vtException.h"
#include "vtFuncoesSQL.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vt;
using namespace jsontest;

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

class EntidadeOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TvtEntidade::SetPastaArquivos(dir.path());
        // The clock and the folder are set outside the fixture object and outlive it, so TearDown
        // has to clear both or later tests would still see them.
        plat::SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 59)); });
    }
    void TearDown() override
    {
        plat::SetClock({});
        TvtEntidade::SetPastaArquivos(QString());
    }

    QByteArray read(const QString& name) const
    {
        QFile f(dir.filePath(name));
        // The word "missing" stands in for a file that cannot be opened, so a comparison fails
        // with a readable text instead of an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // Returns the full path, ready for LoadFromFile, whereas read takes a name inside the
        // folder. The file is closed on return, so its bytes are written before the caller loads
        // it.
        return f.fileName();
    }

    QTemporaryDir dir;
};

TEST_F(EntidadeOps, GzipTextCarriesTheJsonAndComesBack)
{
    TAcrescimo a;
    a.Codproduto = 7;
    a.Descricao = u8("Açaí");
    const QString gzip = a.ToGzip();
    EXPECT_FALSE(gzip.contains(u'\n'));
    EXPECT_EQ(TvtFuncoesSQL::FromGZIP(gzip), a.ToJSON());

    TAcrescimo back;
    EXPECT_TRUE(back.ParseGzip(gzip));
    EXPECT_EQ(back.ToJSON(), a.ToJSON());
    // Plain JSON is no Base64-GZip text and is parsed as it is.
    TAcrescimo plain;
    EXPECT_TRUE(plain.ParseGzip(QStringLiteral(R"({"codproduto":3})")));
    EXPECT_EQ(plain.Codproduto, 3);
}

TEST_F(EntidadeOps, BlankGzipLeavesTheEntityUntouched)
{
    // Covers both an empty text and a valid compressed text whose content is only white space;
    // each must give false and leave the values as they were.
    for (const QString& text : {QString(), TvtFuncoesSQL::ToGZIP(QStringLiteral(" \r\n\t "))}) {
        TTodos t;
        t.Codigo = 4;
        EXPECT_FALSE(t.ParseGzip(text));
        EXPECT_EQ(t.Codigo, 4);
        EXPECT_EQ(t.Nome, QStringLiteral("novo"));
    }
}

TEST_F(EntidadeOps, SaveToFileNamesTheFileAfterTheMinute)
{
    TAcrescimo a;
    a.Descricao = u8("Pão");
    // The name is the prefix, day, month, year, hour and minute. The fixed clock's 5 March 2024,
    // 14:07:59 gives "05_03_2024-14_07", with the seconds dropped rather than rounded.
    const QString name = a.SaveToFile(QStringLiteral("Pedido"));
    EXPECT_EQ(name, QStringLiteral("Pedido_05_03_2024-14_07.json"));
    // UTF-8 without a byte-order mark, a line break after the text.
    EXPECT_EQ(read(name), (a.ToJSON() + u'\n').toUtf8());

    // Within the same minute the second save replaces the first.
    plat::SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 2)); });
    a.Descricao = QStringLiteral("outro");
    EXPECT_EQ(a.SaveToFile(QStringLiteral("Pedido")), name);
    EXPECT_EQ(read(name), (a.ToJSON() + u'\n').toUtf8());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // SaveToFile does not create missing folders; it throws.
    TvtEntidade::SetPastaArquivos(dir.filePath(QStringLiteral("no/such/folder")));
    EXPECT_THROW(a.SaveToFile(QStringLiteral("Pedido")), EFCreateError);
}

TEST_F(EntidadeOps, LoadFromFileHonoursAByteOrderMark)
{
    const QString json = u8(R"({"descricao":"Açaí","codproduto":9})");
    // Builds little-endian UTF-16 by hand, low byte first: "ç" is U+00E7 and becomes the bytes E7
    // 00.
    QByteArray utf16le("\xff\xfe", 2);
    for (QChar c : json) {
        utf16le.append(char(c.unicode() & 0xff));
        utf16le.append(char(c.unicode() >> 8));
    }
    const struct {
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {"plain.json", json.toUtf8() + "\n"},
        {"bom8.json", QByteArray("\xef\xbb\xbf") + json.toUtf8()},
        {"bom16.json", utf16le},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TAcrescimo a;
        EXPECT_TRUE(a.LoadFromFile(write(QLatin1String(c.file), c.bytes)));
        EXPECT_EQ(a.Descricao, u8("Açaí"));
        EXPECT_EQ(a.Codproduto, 9);
    }
    TAcrescimo saved;
    saved.Tipo = u8("ção");
    TAcrescimo loaded;
    EXPECT_TRUE(loaded.LoadFromFile(dir.filePath(saved.SaveToFile(QStringLiteral("Acrescimo")))));
    EXPECT_EQ(loaded.Tipo, u8("ção"));

    TAcrescimo a;
    // The two failures differ: a file that cannot be opened throws, while one that opens but holds
    // a value of the wrong type makes LoadFromFile return false.
    EXPECT_THROW(a.LoadFromFile(dir.filePath(QStringLiteral("missing.json"))), EFOpenError);
    EXPECT_FALSE(a.LoadFromFile(write(QStringLiteral("bad.json"), R"({"codproduto":"x"})")));
}

} // namespace
