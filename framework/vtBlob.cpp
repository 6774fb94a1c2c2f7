/*
 * Moves blob content between database fields, files, streams, Base64 text and pictures. New
 * content enters through SetBytes, which stores the bytes and derives their text, or through
 * GetDecodeBase64, which goes the other way. Whether the bytes are compressed is not recorded, so
 * the caller must pass the same aCompression when reading a picture as when storing it. ToPicture
 * inflates if asked, picks the format from the signature, then hands the bytes to Qt.
 */
#include "vtBlob.h"

#include "vtException.h"
#include "vtZLib.Core.h"
#include "vtZLib.Types.h"

#include <QBuffer>
#include <QImage>
#include <QSqlField>
#include <cstring>
#include <zlib.h>

namespace vt {

namespace {

QByteArray compress(const QByteArray& bytes)
{
    return ZCompress(bytes, Z_DEFAULT_COMPRESSION, 15);
}

QByteArray inflateAll(const QByteArray& bytes)
{
    return ZDecompress(bytes, 15, -1);
}

// Reads two bytes, low byte first whatever the host's order, so FF D8 gives 0xD8FF = 55551. The
// caller must make sure that at + 1 is inside the buffer.
quint16 word(const unsigned char* b, qint64 at)
{
    return quint16(b[at] | (b[at + 1] << 8));
}

const char* qtFormat(TGraphicClass c)
{
    switch (c) {
    case TGraphicClass::TWICImage: return "TIFF";
    case TGraphicClass::TBitmap: return "BMP";
    case TGraphicClass::TJPEGImage: return "JPEG";
    case TGraphicClass::TPngImage: return "PNG";
    case TGraphicClass::TGIFImage: return "GIF";
    case TGraphicClass::TIcon: return "ICO";
    // Without a Qt format name, ToPicture raises for a metafile even though FindGraphicClass
    // recognises it.
    case TGraphicClass::TMetafile:
    case TGraphicClass::None: break;
    }
    return nullptr;
}

} // namespace

void TBlob::SetBlobField(const QSqlField& value, bool aCompression)
{
    if (value.metaType().id() != QMetaType::QByteArray)
        throw Exception(QStringLiteral("Column [%1] must have blob value").arg(value.name()));
    // The copy is kept so that BuildBlobFieldToStream can start again from the raw column value;
    // compressing FBase64Bytes instead could compress twice.
    FBlobField = std::make_shared<const QSqlField>(value);
    BuildBlobFieldToStream(aCompression);
}

void TBlob::BuildBlobFieldToStream(bool aCompression)
{
    if (!FBlobField)
        return;
    const QByteArray content = FBlobField->value().toByteArray();
    SetBytes(aCompression ? compress(content) : content);
}

void TBlob::SetBytes(const QByteArray& value)
{
    FBase64Bytes = value;
    FBase64String = GetEncodeBase64();
}

QString TBlob::GetEncodeBase64() const
{
    const QByteArray plain = FBase64Bytes.toBase64();
    QByteArray lines;
    // Leaves room for the line breaks: 60 bytes encode to 80 characters, so 80 + 80 / 76 * 2 = 82,
    // a line of 76, one CR LF and a line of 4.
    lines.reserve(plain.size() + plain.size() / 76 * 2);
    for (qsizetype at = 0; at < plain.size(); at += 76) {
        if (at > 0)
            lines += "\r\n";
        lines += plain.mid(at, 76);
    }
    return QString::fromLatin1(lines);
}

bool TBlob::GetDecodeBase64(const QString& value)
{
    const auto decoded = DecodeBase64Strict(value.toUtf8());
    if (!decoded)
        return false;
    // Reached only when decoding succeeded. The text is kept as received, so ToString may break
    // lines differently from ToBytesString.
    FBase64Bytes = *decoded;
    FBase64String = value;
    return true;
}

void TBlob::LoadFromFile(const QString& aFileName, bool aCompression)
{
    const QByteArray content = ReadBytesFromFile(aFileName);
    SetBytes(aCompression ? compress(content) : content);
}

void TBlob::SaveToFile(const QString& fileName) const
{
    WriteBytesToFile(fileName, FBase64Bytes);
}

QByteArray TBlob::StreamToByteArray(QIODevice* aStream)
{
    if (!aStream)
        return QByteArray();
    // A sequential device cannot seek, so it gives only what is still unread.
    if (!aStream->isSequential())
        aStream->seek(0);
    return aStream->readAll();
}

void TBlob::CompressStream(QIODevice* aSource, QIODevice* aTarget)
{
    aTarget->write(compress(aSource->readAll()));
}

void TBlob::DecompressStream(QIODevice* aSource, QIODevice* aTarget)
{
    aSource->seek(0);
    aTarget->seek(0);
    aTarget->write(inflateAll(aSource->readAll()));
}

bool TBlob::FindGraphicClass(const char* aBuffer, qint64 aBufferSize, TGraphicClass& aGraphicClass)
{
    aGraphicClass = TGraphicClass::None;
    // The metafile test reads bytes 40 to 43, so 44 is the smallest size that keeps every test
    // inside the buffer.
    if (!aBuffer || aBufferSize < 44)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(aBuffer);
    const quint16 first = word(b, 0);
    static const unsigned char png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char wmf[4] = {0xD7, 0xCD, 0xC6, 0x9A};
    if (first == 18761) { // "II"
        if (word(b, 2) == 42)
            aGraphicClass = TGraphicClass::TWICImage;
    } else if (first == 19778) { // "BM"
        aGraphicClass = TGraphicClass::TBitmap;
    } else if (first == 19789) { // "MM"
        // The bytes 00 2A read low byte first are 0x2A00 = 10752.
        if (word(b, 2) == 10752)
            aGraphicClass = TGraphicClass::TWICImage;
    } else if (first == 55551) { // FF D8
        aGraphicClass = TGraphicClass::TJPEGImage;
    } else if (std::memcmp(b, png, 8) == 0) {
        aGraphicClass = TGraphicClass::TPngImage;
    } else if (std::memcmp(b, wmf, 4) == 0
               || (word(b, 0) == 1 && word(b, 2) == 0 && std::memcmp(b + 40, " EMF", 4) == 0)) {
        aGraphicClass = TGraphicClass::TMetafile;
    } else if (std::memcmp(b, "GIF", 3) == 0) {
        aGraphicClass = TGraphicClass::TGIFImage;
    } else if (word(b, 2) == 1) {
        // Tried last because a 1 in the second word is a weak mark: the signatures above take
        // precedence, and an "II" buffer with a 1 there stays None.
        aGraphicClass = TGraphicClass::TIcon;
    }
    return aGraphicClass != TGraphicClass::None;
}

QByteArray TBlob::pictureBytes(bool aCompression) const
{
    return aCompression ? inflateAll(FBase64Bytes) : FBase64Bytes;
}

void TBlob::ToPicture(QImage& aPicture, bool aCompression) const
{
    if (FBase64Bytes.isEmpty()) {
        aPicture = QImage();
        return;
    }
    const QByteArray bytes = pictureBytes(aCompression);
    TGraphicClass kind = TGraphicClass::None;
    FindGraphicClass(bytes.constData(), bytes.size(), kind);
    const char* format = qtFormat(kind);
    QImage image;
    if (!format || !image.loadFromData(bytes, format))
        throw EInvalidGraphic(QStringLiteral("Invalid image"));
    // Assigned only after a successful load, so a raise leaves the caller's picture as it was.
    aPicture = image;
}

void TBlob::ToBitmap(QImage& aBitmap, bool aCompression) const
{
    if (FBase64Bytes.isEmpty()) {
        aBitmap = QImage();
        return;
    }
    QImage image;
    if (!image.loadFromData(pictureBytes(aCompression), "BMP"))
        throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    aBitmap = image;
}

} // namespace vt
