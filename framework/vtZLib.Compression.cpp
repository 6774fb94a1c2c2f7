/*
 * Turns text, a file or a device into a zlib or gzip stream and hands it back as Base64. Each
 * entry point first reduces its input to plain bytes, then compressBytes does the rest, so the MD5
 * sums and the wrapping of zlib errors are made in one place. Encoding and zlib failures leave as
 * EZLibException, while file errors keep their own type.
 */
#include "vtZLib.Compression.h"

#include "vtZLib.Core.h"

#include <QIODevice>
#include <QStringEncoder>

namespace vt {

TZLibMethodsCompressionBase64::TZLibMethodsCompressionBase64(std::weak_ptr<IZLibAlgorithmCompression> parent,
                                                             TZLibAlgorithmType algorithm)
    : FParent(std::move(parent)), FZLibAlgorithmType(algorithm)
{
}

std::shared_ptr<IZLibMethodsCompression> TZLibMethodsCompressionBase64::Level(TZLibCompressionLevelType level)
{
    // The level stays on this object, and the algorithm step keeps the object, so a later GZip()
    // from the same step still compresses at it.
    FCompressionLevel = level;
    return shared_from_this();
}

IZLibResultPtr TZLibMethodsCompressionBase64::Text(const QString& input)
{
    return Text(input, QStringConverter::Utf8);
}

IZLibResultPtr TZLibMethodsCompressionBase64::Text(const QString& input, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(input);
    // Converting to QByteArray above is what runs the encoder, so the error flag must be read
    // after it. With Latin1, U+20AC lies above U+00FF and raises.
    if (encoder.hasError())
        fail(QStringLiteral("No mapping for the Unicode character exists in the target multi-byte code page"),
             QStringLiteral("Verificar se o valor passado no parâmetro pode ser condificado."), true);
    return compressBytes(bytes);
}

IZLibResultPtr TZLibMethodsCompressionBase64::SaveToFile(const QString& input, const QString& fileName)
{
    // Text runs first, so input that fails to encode or compress leaves an existing file
    // untouched.
    IZLibResultPtr result = Text(input);
    WriteBytesToFile(fileName, result->GetStream());
    return result;
}

IZLibResultPtr TZLibMethodsCompressionBase64::LoadFromFile(const QString& fileName)
{
    return compressBytes(ReadBytesFromFile(fileName));
}

IZLibResultPtr TZLibMethodsCompressionBase64::LoadFromStream(QIODevice* input)
{
    // Only a random-access device can be rewound; a sequential one is read from where it stands.
    // Null counts as empty input.
    if (input && !input->isSequential())
        input->seek(0);
    return compressBytes(input ? input->readAll() : QByteArray());
}

IZLibResultPtr TZLibMethodsCompressionBase64::compressBytes(const QByteArray& bytes) const
{
    QByteArray compressed;
    try {
        compressed = ZCompress(bytes, GetZCompressionLevel(FCompressionLevel), GetWindowBits(FZLibAlgorithmType));
    } catch (const EZCompressionError& e) {
        fail(e.message(), QStringLiteral("Falha na compactação."), false);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()), QStringLiteral("Erro geral."), false);
    }
    // Standard alphabet, one line however long.
    const QByteArray encoded = compressed.toBase64();
    // The first sum covers the bytes before compression, the second the Base64 text.
    return std::make_shared<TZLibResult>(TZLibOperationType::Compress, TZLibModeType::Base64, FZLibAlgorithmType,
                                         encoded, MD5Hex(bytes), MD5Hex(encoded));
}

void TZLibMethodsCompressionBase64::fail(const QString& message, const QString& hint, bool encodingFail) const
{
    throw EZLibException(TZLibModeType::Base64, TZLibOperationType::Compress, FZLibAlgorithmType, message, hint,
                         encodingFail);
}

} // namespace vt
