// Base64-GZip texts and the fluent compression helpers.
#include "vtLiterais.h"
#include "vtZLib.Core.h"
#include "vtZLib.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <zlib.h>

using namespace vt;

namespace {

// A gzip stream of `size` zero bytes, made without holding them all in memory.
QByteArray gzipOfZeros(qint64 size)
{
    // Zeroed fields make zlib use its own allocator, and avail_in at 0 makes the first pass load a
    // block. Window bits of 31 are 15 plus 16: the largest window, with a gzip wrapper instead of
    // a zlib one. Level 1 favours speed.
    z_stream zs{};
    deflateInit2(&zs, 1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    const QByteArray block(1024 * 1024, '\0');
    QByteArray out;
    char buffer[64 * 1024];
    // The size must be above zero, because the call that finishes the stream is made inside this
    // loop. For 1 MiB plus 1 byte the first pass feeds a full block without finishing, and the
    // second feeds the last byte with Z_FINISH.
    for (qint64 left = size; left > 0 || zs.avail_in > 0;) {
        if (zs.avail_in == 0) {
            // The same block serves each refill. The cast only meets the type of next_in; zlib
            // reads its input and does not write to it.
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData()));
            zs.avail_in = uInt(qMin<qint64>(left, block.size()));
            // Reduced before deflate is called, so the last block already sees left at 0 and asks
            // for Z_FINISH, which writes the end of the stream.
            left -= zs.avail_in;
        }
        // A completely filled buffer may mean that zlib holds more output, so it is called again
        // until it leaves room to spare.
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            deflate(&zs, left > 0 ? Z_NO_FLUSH : Z_FINISH);
            out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

// Base64 is plain ASCII, so the Latin-1 step loses nothing. QByteArray skips characters outside
// the alphabet instead of reporting them, so a bad text shows up only in the checks made on the
// bytes.
QByteArray unbase64(const QString& text)
{
    return QByteArray::fromBase64(text.toLatin1());
}

TEST(Base64GZip, RoundTripsAnyText)
{
    const QString big(2 * 1024 * 1024, u'x');
    QString mixed;
    for (int i = 0; i < 200000; ++i)
        mixed += QChar(u'a' + i % 26);
    const struct {
        const char* label;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"ascii", QStringLiteral("{\"codigo\":1,\"nome\":\"abc\"}")},
        {"accented", QStringLiteral("Ação São João ç é ü")},
        {"cjk", QStringLiteral("配送の注文")},
        {"emoji", QStringLiteral("pedido 🍕🚚 ok")},
        {"2 MB", big},
        {"varied", mixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString packed = TvtFuncoesSQL::ToGZIP(c.text);
        // The Base64 must be one unbroken line; an encoder that wraps its output, as for mail,
        // would fail here.
        EXPECT_FALSE(packed.contains(u'\n'));
        EXPECT_FALSE(packed.contains(u'\r'));
        EXPECT_EQ(TvtFuncoesSQL::FromGZIP(packed), c.text);
        // Decompressed independently of our reader, as a gzip tool would.
        EXPECT_EQ(ZDecompress(unbase64(packed), 31), c.text.toUtf8());
    }
}

TEST(Base64GZip, HeaderIsAPlainGzipMember)
{
    const QByteArray bytes = unbase64(TvtFuncoesSQL::ToGZIP(QStringLiteral("abc")));
    // A gzip member has at least a 10-byte header and an 8-byte trailer. This is an ASSERT because
    // the checks below index into the bytes.
    ASSERT_GE(bytes.size(), 18);
    EXPECT_EQ(quint8(bytes[0]), 0x1F);
    EXPECT_EQ(quint8(bytes[1]), 0x8B);
    EXPECT_EQ(quint8(bytes[2]), 8);    // deflate
    EXPECT_EQ(quint8(bytes[3]), 0);    // no name, no comment
    EXPECT_EQ(bytes.mid(4, 4), QByteArray(4, '\0')); // no time stamp
    EXPECT_EQ(quint8(bytes[8]), 2);    // best compression
    // bytes[9] names the operating system and differs between platforms.
    const QString empty = TvtFuncoesSQL::ToGZIP(QString());
    // Empty text still gives a full member: 10 bytes of header, 2 of deflate data and 8 of
    // trailer. In Base64 those 20 bytes take 7 groups of 4 characters, hence 28.
    EXPECT_EQ(unbase64(empty).size(), 20);
    EXPECT_EQ(empty.size(), 28);
}

TEST(Base64GZip, OtherTextsPassThrough)
{
    // Window bits of 15 give a valid compressed stream with a zlib header, which FromGZIP must not
    // take for gzip.
    const QString zlibStream = QString::fromLatin1(ZCompress("abc", 9, 15).toBase64());
    const QString garbageBase64 = QString::fromLatin1(QByteArray("not a gzip stream at all").toBase64());
    // Twelve bytes hold the whole gzip header and only the start of the data, so the text looks
    // right at first and fails later. Even then the input comes back whole, not a partial result.
    const QString truncated = QString::fromLatin1(ZCompress("abcdefgh", 9, 31).left(12).toBase64());
    const QString texts[] = {
        QStringLiteral("{\"codigo\":1}"), QStringLiteral("[]"), QStringLiteral("abcd"), QString(), QStringLiteral("   "),
        zlibStream, garbageBase64, truncated,
    };
    for (const QString& t : texts)
        EXPECT_EQ(TvtFuncoesSQL::FromGZIP(t), t) << t.toStdString();
}

TEST(Base64GZip, InflatingIsBounded)
{
    const QByteArray packed = ZCompress(QByteArray(4096, 'a'), 9, 31);
    // The bound is inclusive: 4096 bytes are refused under a limit of 4095 and accepted under
    // 4096.
    EXPECT_THROW(ZDecompress(packed, 31, 4095), EZDecompressionError);
    EXPECT_EQ(ZDecompress(packed, 31, 4096).size(), 4096);
    // A small text that would unfold past the bound is not a Base64-GZip text.
    const QString bomb = QString::fromLatin1(gzipOfZeros(ZMaxInflatedSize + 1).toBase64());
    // Shows that the text itself is short, so the next check is about the inflated size.
    EXPECT_LT(bomb.size(), 2 * 1024 * 1024);
    EXPECT_EQ(TvtFuncoesSQL::FromGZIP(bomb), bomb);
}

TEST(ZLibChain, ResultsCarryDigestsAndKinds)
{
    const auto result = TZLib::GetZLibBase64()->Compress()->GZip()->Level(TZLibCompressionLevelType::Max)->Text(QStringLiteral("abc"));
    EXPECT_EQ(result->GetMode(), TZLibModeType::Base64);
    EXPECT_EQ(result->GetOperation(), TZLibOperationType::Compress);
    EXPECT_EQ(result->GetAlgorithm(), TZLibAlgorithmType::GZip);
    // The digest of the plain input "abc". The decompressing side below reports the same value for
    // its result, so the two ends of a round trip can be compared by digest.
    EXPECT_EQ(result->GetMD5Input(), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(result->GetMD5Result(), MD5Hex(result->GetStream()));

    const auto back = TZLib::GetZLibBase64()->Decompress()->GZip()->Text(result->GetTextUTF8());
    EXPECT_EQ(back->GetTextUTF8(), QStringLiteral("abc"));
    EXPECT_EQ(back->GetMD5Result(), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(back->GetOperation(), TZLibOperationType::Decompress);

    // Deflate is a zlib stream and GZip does not accept it.
    const auto deflated = TZLib::GetZLibBase64()->Compress()->Deflate()->Text(QStringLiteral("abc"));
    // 0x78 is the first byte of a zlib stream with a 32 KB window, where a gzip stream would start
    // with 0x1F.
    EXPECT_EQ(quint8(unbase64(deflated->GetTextUTF8())[0]), 0x78);
    EXPECT_EQ(TZLib::GetZLibBase64()->Decompress()->Deflate()->Text(deflated->GetTextUTF8())->GetTextUTF8(), QStringLiteral("abc"));
    EXPECT_THROW(TZLib::GetZLibBase64()->Decompress()->GZip()->Text(deflated->GetTextUTF8()), EZLibException);
}

TEST(ZLibChain, FilesAndStreams)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString packedFile = dir.filePath(QStringLiteral("packed.txt"));
    // Kept in a variable because the failing file calls at the end of the test use the same
    // configured object again.
    const auto compress = TZLib::GetZLibBase64()->Compress()->GZip();
    const auto saved = compress->SaveToFile(QStringLiteral("conteúdo"), packedFile);
    QFile f(packedFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved->GetStream());

    // The decompression side reads raw compressed bytes from files and streams.
    QBuffer raw;
    raw.setData(ZCompress(QStringLiteral("conteúdo").toUtf8(), 9, 31));
    raw.open(QIODevice::ReadOnly);
    // Moves the stream off its start on purpose. The whole text still comes back, so
    // LoadFromStream reads from the beginning; reading from byte 3 would miss the gzip signature.
    raw.seek(3);
    EXPECT_EQ(TZLib::GetZLibBase64()->Decompress()->GZip()->LoadFromStream(&raw)->GetTextUTF8(), QStringLiteral("conteúdo"));

    // Reading a missing file and creating one in a missing directory raise different classes. The
    // second also shows that SaveToFile does not create parent directories.
    EXPECT_THROW(compress->LoadFromFile(dir.filePath(QStringLiteral("missing"))), EFOpenError);
    EXPECT_THROW(compress->SaveToFile(QStringLiteral("x"), dir.filePath(QStringLiteral("no/such/dir/x"))), EFCreateError);
}

TEST(ZLibChain, FailuresSayWhereTheyHappened)
{
    try {
        // Braces and spaces are outside the Base64 alphabet, so the failure comes from decoding,
        // before any decompression, and EncodingFail is true.
        TZLib::GetZLibBase64()->Decompress()->GZip()->Text(QStringLiteral("{not base64}"));
        FAIL() << "no exception";
    } catch (const EZLibException& e) {
        EXPECT_TRUE(e.EncodingFail());
        const QStringList lines = e.ToString().split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[0], QStringLiteral("Mode: Base64"));
        EXPECT_EQ(lines[1], QStringLiteral("Operation: Decompress"));
        EXPECT_EQ(lines[2], QStringLiteral("Algorithm: GZip"));
        EXPECT_EQ(lines[3], QStringLiteral("Encoding Fail: True"));
        EXPECT_EQ(lines[5], QStringLiteral("Hint: Verificar se o valor passado no parâmetro está codificado para ser decoficado."));
    }
    try {
        // Valid Base64 this time, but the 8 decoded bytes are not gzip. EncodingFail is therefore
        // false and the hint speaks of the algorithm instead.
        TZLib::GetZLibBase64()->Decompress()->GZip()->Text(QString::fromLatin1(QByteArray("abcdefgh").toBase64()));
        FAIL() << "no exception";
    } catch (const EZLibException& e) {
        EXPECT_FALSE(e.EncodingFail());
        EXPECT_EQ(e.Hint(), QStringLiteral("Verificar se o valor passado no parâmetro para ser descompactado foi compactado utilizando o algoritimo \"GZip\"."));
        EXPECT_FALSE(e.ToString().endsWith(u'\n'));
    }
    // Inflated bytes that are not UTF-8.
    const QString latin = QString::fromLatin1(ZCompress(QByteArray("\xE9\xE9", 2), 9, 31).toBase64());
    // Stands outside the try because decompressing succeeds: the bytes are turned into text only
    // when a getter asks for it. In UTF-8, 0xE9 opens a three-byte sequence, so two of them in a
    // row are invalid.
    const auto result = TZLib::GetZLibBase64()->Decompress()->GZip()->Text(latin);
    try {
        result->GetTextUTF8();
        FAIL() << "no exception";
    } catch (const EZLibException& e) {
        EXPECT_EQ(e.Hint(), QStringLiteral("Verificar o Encoding.[UTF-8]"));
    }
    // The failed read leaves the result usable, and the same bytes are valid as Latin-1.
    EXPECT_EQ(result->GetText(QStringConverter::Latin1), QStringLiteral("éé"));
}

TEST(SqlText, Helpers)
{
    // Without the C++ escapes, the quote becomes a space and the single backslash is doubled.
    EXPECT_EQ(TvtFuncoesSQLLiterais::RemoveInvalidosSql(QStringLiteral("O'Neil\\x")), QStringLiteral("O Neil\\\\x"));
    EXPECT_EQ(TvtFuncoesSQL::CortaString(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(TvtFuncoesSQL::CortaString(QStringLiteral("abc"), 36), QStringLiteral("abc"));
    EXPECT_EQ(TvtFuncoesSQL::CortaString(QStringLiteral("abc"), 0), QString());
    EXPECT_EQ(TvtFuncoesSQL::CortaString(QStringLiteral("abc"), -1), QString());
    // A cut never splits a surrogate pair: the pair is left out whole.
    const QString emoji = QStringLiteral("a\U0001F600b");
    // Lengths count UTF-16 units, and this text has four: a, two for the emoji, and b. A cut at 2
    // would fall inside the pair, so only "a" remains; a cut at 3 keeps the pair.
    EXPECT_EQ(TvtFuncoesSQL::CortaString(emoji, 2), QStringLiteral("a"));
    EXPECT_EQ(TvtFuncoesSQL::CortaString(emoji, 3), QStringLiteral("a\U0001F600"));
    EXPECT_EQ(TvtFuncoesSQL::CortaString(emoji, 4), emoji);
    EXPECT_EQ(TvtFuncoesSQL::CortaString(QStringLiteral("\U0001F600"), 1), QString());
    const struct {
        const char* needle;
        const char* haystack;
        int position;
    } cases[] = {
        {"aa", "AAA", 2}, {"where", "select * from t WHERE a=1 where b", 27}, {"x", "abc", 0}, {"", "abc", 0},
        {"abc", "ab", 0}, {"Order By", "select 1 order by 2", 10},
    };
    // Positions start at 1, and 0 means not found, which is also the answer for an empty needle.
    // The search ignores case and takes the last match even if it overlaps another: "aa" in "AAA"
    // matches at 1 and 2 and gives 2.
    for (const auto& c : cases)
        EXPECT_EQ(TvtFuncoesSQL::UltimaPosicao(QLatin1String(c.needle), QLatin1String(c.haystack)), c.position)
            << c.needle << " in " << c.haystack;
}

} // namespace

namespace {

TEST(ZLibChain, TextThatCannotBeEncodedFailsOnTheCompressSide)
{
    // Half of a surrogate pair on its own is no character and has no UTF-8 form, so the text fails
    // before there is anything to compress.
    const QString loneSurrogate(1, QChar(0xD800));
    try {
        TZLib::GetZLibBase64()->Compress()->GZip()->Level(TZLibCompressionLevelType::Max)->Text(loneSurrogate);
        FAIL() << "no exception";
    } catch (const EZLibException& e) {
        const QStringList lines = e.ToString().split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[0], QStringLiteral("Mode: Base64"));
        EXPECT_EQ(lines[1], QStringLiteral("Operation: Compress"));
        EXPECT_EQ(lines[2], QStringLiteral("Algorithm: GZip"));
        EXPECT_EQ(lines[3], QStringLiteral("Encoding Fail: True"));
        EXPECT_EQ(lines[5], QStringLiteral("Hint: Verificar se o valor passado no parâmetro pode ser condificado."));
    }
    // Unlike FromGZIP, which hands back what it cannot unpack, ToGZIP lets the exception reach its
    // caller.
    EXPECT_THROW(TvtFuncoesSQL::ToGZIP(loneSurrogate), EZLibException);
}

} // namespace
