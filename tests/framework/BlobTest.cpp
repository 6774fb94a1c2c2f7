// Blob values and picture bytes.
#include "vtBlob.h"
#include "vtException.h"
#include "vtFuncoesImagem.h"
#include "vtZLib.Core.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QSqlField>

using namespace vt;

namespace {

// Pads the head with bytes of value 5 up to `size`. A head longer than that stays whole, because a
// negative count gives an empty array.
QByteArray withHead(const QByteArray& head, int size = 64)
{
    QByteArray b = head;
    b.append(QByteArray(size - head.size(), '\x05'));
    return b;
}

// The buffer writes straight into `bytes` and must be open before save. The result of save isn't
// checked, so a format Qt can't write shows up later as empty or unusable bytes.
QByteArray imageBytes(QSize size, Qt::GlobalColor color, const char* format)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// Width and height differ, so a size check on the decoded picture would notice them swapped.
QByteArray pngBytes()
{
    return imageBytes(QSize(3, 2), Qt::red, "PNG");
}

TEST(FindGraphicClass, SignatureTable)
{
    // An enhanced metafile is known by two places: the 1 in its first four bytes and " EMF" at
    // bytes 40 to 43. The rest stays zero, so withHead can't build it.
    QByteArray emf(64, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    // Heads with a zero byte give their length, since a plain literal would end at the first zero.
    // The near misses change a single word or the letter case. The last two cases fix the shortest
    // accepted length: the same PNG head fails at 43 bytes and passes at 44.
    const struct {
        const char* label;
        QByteArray bytes;
        TGraphicClass expected;
    } cases[] = {
        {"tiff little-endian", withHead(QByteArray("II\x2A\x00", 4)), TGraphicClass::TWICImage},
        {"II without 42", withHead(QByteArray("II\x2B\x00", 4)), TGraphicClass::None},
        {"II with an icon word", withHead(QByteArray("II\x01\x00", 4)), TGraphicClass::None},
        {"bitmap", withHead("BM"), TGraphicClass::TBitmap},
        {"tiff big-endian", withHead(QByteArray("MM\x00\x2A", 4)), TGraphicClass::TWICImage},
        {"MM without 42", withHead(QByteArray("MM\x2A\x00", 4)), TGraphicClass::None},
        {"jpeg", withHead("\xFF\xD8\xFF\xE0"), TGraphicClass::TJPEGImage},
        {"png", withHead("\x89PNG\r\n\x1A\n"), TGraphicClass::TPngImage},
        {"placeable wmf", withHead("\xD7\xCD\xC6\x9A"), TGraphicClass::TMetafile},
        {"emf", emf, TGraphicClass::TMetafile},
        {"gif", withHead("GIF89a"), TGraphicClass::TGIFImage},
        {"gif lower case", withHead("gif89a"), TGraphicClass::None},
        {"icon", withHead(QByteArray("\x00\x00\x01\x00", 4)), TGraphicClass::TIcon},
        {"text", withHead("hello"), TGraphicClass::None},
        {"png of 43 bytes", withHead("\x89PNG\r\n\x1A\n", 43), TGraphicClass::None},
        {"png of 44 bytes", withHead("\x89PNG\r\n\x1A\n", 44), TGraphicClass::TPngImage},
    };
    for (const auto& c : cases) {
        // Starts as a class that most cases don't expect, so a call that fails without setting it
        // to None is noticed.
        TGraphicClass found = TGraphicClass::TBitmap;
        const bool ok = TBlob::FindGraphicClass(c.bytes.constData(), c.bytes.size(), found);
        EXPECT_EQ(found, c.expected) << c.label;
        // The return value must agree with the class: true exactly when one was found.
        EXPECT_EQ(ok, c.expected != TGraphicClass::None) << c.label;
    }
}

// 120 bytes make 160 base64 characters, split into lines of 76, 76 and 8. Three parts also mean
// that no line break follows the last line.
TEST(Blob, Base64InLinesOf76)
{
    TBlob blob;
    blob.SetBytes(QByteArray(120, 'z'));
    const QString text = blob.ToBytesString();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(lines[1].size(), 76);
    EXPECT_EQ(blob.ToString(), text);
    // Counts the raw bytes, not the characters of the text.
    EXPECT_EQ(blob.ToSize(), 120);

    // Reads the text back with its line breaks, which the decoder therefore has to accept.
    TBlob back;
    ASSERT_TRUE(back.ToStringBytes(text));
    EXPECT_EQ(back.ToBytes(), QByteArray(120, 'z'));
    EXPECT_EQ(back.ToString(), text);
}

// Bad text must return false and leave both the bytes and the text as they were. The same blob
// serves all the cases, so a change made by one would show in its checks.
TEST(Blob, DecodingIsStrict)
{
    TBlob blob;
    blob.SetBytes("abc");
    const QString before = blob.ToString();
    // These are characters outside the alphabet, a space between two groups, letters beyond ASCII,
    // and a last group without its padding.
    for (const QString& bad : {QStringLiteral("not base64!"), QStringLiteral("YWJj ZA=="), QStringLiteral("Ação"),
                               QStringLiteral("YWJ")}) {
        EXPECT_FALSE(blob.GetDecodeBase64(bad)) << bad.toStdString();
        EXPECT_EQ(blob.ToBytes(), QByteArray("abc"));
        EXPECT_EQ(blob.ToString(), before);
    }
    // Empty text is not an error: it succeeds and clears the blob.
    EXPECT_TRUE(blob.GetDecodeBase64(QString()));
    EXPECT_TRUE(blob.ToBytes().isEmpty());
}

// With the flag set, SetBlobField packs the field's bytes and ToPicture unpacks them before
// decoding. The comparison relies on pngBytes giving the same bytes each time.
TEST(Blob, PicturesFromFieldsWithCompression)
{
    QSqlField field(QStringLiteral("logo"), QMetaType(QMetaType::QByteArray));
    field.setValue(pngBytes());
    TBlob blob;
    blob.SetBlobField(field, true);
    EXPECT_EQ(ZDecompress(blob.ToBytes(), 15), pngBytes());
    QImage picture;
    blob.ToPicture(picture, true);
    EXPECT_EQ(picture.size(), QSize(3, 2));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::red));

    // The field's type decides, not its value, and the message names the column.
    QSqlField text(QStringLiteral("nome"), QMetaType(QMetaType::QString));
    try {
        blob.SetBlobField(text, false);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Column [nome] must have blob value"));
    }
    EXPECT_EQ(ZDecompress(blob.ToBytes(), 15), pngBytes()); // unchanged
}

TEST(Blob, PictureFailures)
{
    // Starts as a real picture, so isNull below proves that an empty blob clears it, and does so
    // without an exception.
    QImage picture(2, 2, QImage::Format_RGB32);
    TBlob empty;
    empty.ToPicture(picture, false);
    EXPECT_TRUE(picture.isNull());

    // A known signature is not enough: the metafile head is recognised by FindGraphicClass but
    // gives no picture, and the broken PNG has just filler after its head.
    const struct {
        const char* label;
        QByteArray bytes;
    } invalid[] = {
        {"png of 43 bytes", pngBytes().left(43)},
        {"unknown", withHead("hello")},
        {"metafile", withHead("\xD7\xCD\xC6\x9A")},
        {"broken png", withHead("\x89PNG\r\n\x1A\n", 80)},
    };
    for (const auto& c : invalid) {
        TBlob blob;
        blob.SetBytes(c.bytes);
        try {
            blob.ToPicture(picture, false);
            // ADD_FAILURE lets the loop go on to the other cases, where FAIL would leave the test.
            ADD_FAILURE() << c.label << ": no exception";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid image")) << c.label;
        }
    }
    // Plain PNG bytes read as packed ones fail while unpacking, so the error is the one from
    // decompression, not "Invalid image".
    TBlob notZlib;
    notZlib.SetBytes(pngBytes());
    EXPECT_THROW(notZlib.ToPicture(picture, true), EZDecompressionError);
}

TEST(Blob, BitmapsAndStreams)
{
    TBlob blob;
    blob.SetBytes(imageBytes(QSize(4, 4), Qt::blue, "BMP"));
    QImage bitmap;
    blob.ToBitmap(bitmap, false);
    EXPECT_EQ(bitmap.size(), QSize(4, 4));
    blob.SetBytes(pngBytes());
    // ToBitmap takes bitmap data only: a valid PNG that ToPicture would read is refused.
    EXPECT_THROW(blob.ToBitmap(bitmap, false), EInvalidGraphic);

    QBuffer source;
    source.setData("0123456789");
    source.open(QIODevice::ReadOnly);
    // Packing starts at the current position, so the first four of the ten bytes are left out and
    // "456789" remains.
    source.seek(4);
    QBuffer packed;
    packed.open(QIODevice::ReadWrite);
    TBlob::CompressStream(&source, &packed);
    QBuffer unpacked;
    unpacked.open(QIODevice::ReadWrite);
    // The test doesn't rewind `packed` after it was written, nor `unpacked` before
    // StreamToByteArray, so the functions under test must see to the positions themselves.
    TBlob::DecompressStream(&packed, &unpacked);
    EXPECT_EQ(unpacked.data(), QByteArray("456789"));
    EXPECT_EQ(TBlob::StreamToByteArray(&unpacked), QByteArray("456789"));
    EXPECT_TRUE(TBlob::StreamToByteArray(nullptr).isEmpty());
}

// Unlike ToBytesString, the 160 characters come without line breaks.
TEST(ImgToBase64, OneLineOrNothing)
{
    QSqlField blob(QStringLiteral("foto"), QMetaType(QMetaType::QByteArray));
    blob.setValue(QByteArray(120, 'z'));
    const QString text = TvtFuncoesImagem::ImgToBase64(&blob);
    EXPECT_EQ(text, QString::fromLatin1(QByteArray(120, 'z').toBase64()));
    EXPECT_FALSE(text.contains(u'\n'));

    QSqlField nullBlob(QStringLiteral("foto"), QMetaType(QMetaType::QByteArray));
    QSqlField emptyBlob(QStringLiteral("foto"), QMetaType(QMetaType::QByteArray));
    emptyBlob.setValue(QByteArray());
    // Holds a value, so the empty result comes from its type. A null field, an empty one and a
    // null pointer give empty text as well, without an exception.
    QSqlField notBlob(QStringLiteral("nome"), QMetaType(QMetaType::QString));
    notBlob.setValue(QStringLiteral("abc"));
    EXPECT_TRUE(TvtFuncoesImagem::ImgToBase64(&nullBlob).isEmpty());
    EXPECT_TRUE(TvtFuncoesImagem::ImgToBase64(&emptyBlob).isEmpty());
    EXPECT_TRUE(TvtFuncoesImagem::ImgToBase64(&notBlob).isEmpty());
    EXPECT_TRUE(TvtFuncoesImagem::ImgToBase64(nullptr).isEmpty());
}

} // namespace
