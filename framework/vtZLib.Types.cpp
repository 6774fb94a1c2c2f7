/*
 * Holds what both directions share: the mapping of the enums to zlib's numbers and to names, the
 * exception that records which step failed, the result object and the file access. A result keeps
 * its output as bytes, Base64 when compressing and inflated data when decompressing, and turns
 * them into text only on request. File helpers raise their own exception types, not
 * EZLibException.
 */
#include "vtZLib.Types.h"

#include <QFile>
#include <QStringDecoder>
#include <zlib.h>

namespace vt {

int GetZCompressionLevel(TZLibCompressionLevelType level)
{
    switch (level) {
    // Level 0 stores the data uncompressed but still inside a zlib or gzip stream, so it inflates
    // like the others.
    case TZLibCompressionLevelType::None: return 0;
    case TZLibCompressionLevelType::Fastest: return 1;
    // This is -1, which zlib itself resolves to level 6.
    case TZLibCompressionLevelType::Default: return Z_DEFAULT_COMPRESSION;
    case TZLibCompressionLevelType::Max: return 9;
    }
    // Reached only by a number cast to the enum that matches none of its values.
    return Z_DEFAULT_COMPRESSION;
}

QString GetAsString(TZLibModeType mode)
{
    return mode == TZLibModeType::Base64 ? QStringLiteral("Base64") : QStringLiteral("Data");
}

QString GetAsString(TZLibOperationType operation)
{
    return operation == TZLibOperationType::Compress ? QStringLiteral("Compress") : QStringLiteral("Decompress");
}

QString GetAsString(TZLibAlgorithmType algorithm)
{
    return algorithm == TZLibAlgorithmType::Deflate ? QStringLiteral("Deflate") : QStringLiteral("GZip");
}

int GetWindowBits(TZLibAlgorithmType algorithm)
{
    // 15 is the largest window with a zlib header, and 16 more selects gzip. Deflate here is
    // therefore not a raw stream, and data made with one value does not inflate with the other.
    return algorithm == TZLibAlgorithmType::Deflate ? 15 : 31;
}

EZLibException::EZLibException(TZLibModeType mode, TZLibOperationType operation, TZLibAlgorithmType algorithm,
                               const QString& message, QString hint, bool encodingFail)
    : Exception(message), FMode(mode), FOperation(operation), FAlgorithm(algorithm), FHint(std::move(hint)),
      FEncodingFail(encodingFail)
{
}

// Six labelled lines joined by CRLF, with none after the last.
QString EZLibException::ToString() const
{
    return QStringList{
        QStringLiteral("Mode: %1").arg(GetAsString(FMode)),
        QStringLiteral("Operation: %1").arg(GetAsString(FOperation)),
        QStringLiteral("Algorithm: %1").arg(GetAsString(FAlgorithm)),
        QStringLiteral("Encoding Fail: %1").arg(FEncodingFail ? QStringLiteral("True") : QStringLiteral("False")),
        QStringLiteral("Message: %1").arg(message()),
        QStringLiteral("Hint: %1").arg(FHint),
    }.join(QStringLiteral("\r\n"));
}

// Operation comes before mode here, the reverse of EZLibException's constructor.
TZLibResult::TZLibResult(TZLibOperationType operation, TZLibModeType mode, TZLibAlgorithmType algorithm,
                         QByteArray bytes, QString md5Input, QString md5Result)
    : FMode(mode), FOperation(operation), FAlgorithm(algorithm), FMD5Input(std::move(md5Input)),
      FMD5Result(std::move(md5Result)), FStream(std::move(bytes))
{
}

QString TZLibResult::GetText(QStringConverter::Encoding encoding) const
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // Assigning to QString runs the decoder, so hasError is asked afterwards. Stateless makes a
    // sequence cut off at the end an error instead of leaving it pending.
    QString text = decoder.decode(FStream);
    if (decoder.hasError()) {
        const QString name = QString::fromLatin1(QStringConverter::nameForEncoding(encoding));
        throw EZLibException(FMode, FOperation, FAlgorithm, QStringLiteral("No mapping for the Unicode character exists in the target multi-byte code page"),
                             QStringLiteral("%1[%2]").arg(QStringLiteral("Verificar o Encoding."), name), true);
    }
    return text;
}

QString TZLibResult::GetTextUTF8() const
{
    return GetText(QStringConverter::Utf8);
}

void TZLibResult::SaveToFile(const QString& fileName) const
{
    WriteBytesToFile(fileName, FStream);
}

void WriteBytesToFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    // The write is tried only if the file opened, and a short write raises as well. An existing
    // file is emptied on opening, and without the Text flag line endings stay as they are.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

QByteArray ReadBytesFromFile(const QString& fileName)
{
    QFile file(fileName);
    // Only a failed open raises; an empty file gives an empty array.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return file.readAll();
}

} // namespace vt
