/*
 * Undoes the compression side: Base64 text is decoded and then inflated, while files and devices
 * are taken as raw compressed bytes. The paths meet in inflateBytes, which gets the MD5 of the
 * input from its caller because only the caller still has the input as it was given. Bad Base64
 * and zlib errors leave as EZLibException.
 */
#include "vtZLib.Decompress.h"

#include "vtZLib.Core.h"

#include <QIODevice>

namespace vt {

TZLibMethodsDecompressionBase64::TZLibMethodsDecompressionBase64(std::weak_ptr<IZLibAlgorithmDecompression> parent,
                                                                 TZLibAlgorithmType algorithm)
    : FParent(std::move(parent)), FZLibAlgorithmType(algorithm)
{
}

IZLibResultPtr TZLibMethodsDecompressionBase64::Text(const QString& input)
{
    const QByteArray text = input.toUtf8();
    const auto decoded = DecodeBase64Strict(text);
    if (!decoded)
        fail(QStringLiteral("Invalid Base64 text"),
             QStringLiteral("Verificar se o valor passado no parâmetro está codificado para ser decoficado."), true);
    // The sum covers the text with its line breaks, so a rewrapped text decodes alike but gives
    // another MD5. Empty text passes the decoder and fails when inflated.
    return inflateBytes(*decoded, MD5Hex(text));
}

IZLibResultPtr TZLibMethodsDecompressionBase64::SaveToFile(const QString& input, const QString& fileName)
{
    // Inflating comes before the file is opened, so bad input does not truncate an existing file.
    IZLibResultPtr result = Text(input);
    WriteBytesToFile(fileName, result->GetStream());
    return result;
}

IZLibResultPtr TZLibMethodsDecompressionBase64::LoadFromFile(const QString& fileName)
{
    // A file written by the compression side's SaveToFile holds Base64 and would fail here; its
    // content belongs in Text.
    const QByteArray raw = ReadBytesFromFile(fileName);
    return inflateBytes(raw, MD5Hex(raw));
}

IZLibResultPtr TZLibMethodsDecompressionBase64::LoadFromStream(QIODevice* input)
{
    if (input && !input->isSequential())
        input->seek(0);
    const QByteArray raw = input ? input->readAll() : QByteArray();
    return inflateBytes(raw, MD5Hex(raw));
}

IZLibResultPtr TZLibMethodsDecompressionBase64::inflateBytes(const QByteArray& compressed, const QString& md5Input) const
{
    QByteArray inflated;
    try {
        // No bound is passed, so the default ZMaxInflatedSize of 256 MiB applies.
        inflated = ZDecompress(compressed, GetWindowBits(FZLibAlgorithmType));
    } catch (const EZDecompressionError& e) {
        fail(e.message(),
             QStringLiteral("Verificar se o valor passado no parâmetro para ser descompactado foi compactado utilizando o algoritimo \"%1\".")
                 .arg(GetAsString(FZLibAlgorithmType)),
             false);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()), QStringLiteral("Erro geral."), false);
    }
    return std::make_shared<TZLibResult>(TZLibOperationType::Decompress, TZLibModeType::Base64, FZLibAlgorithmType,
                                         inflated, md5Input, MD5Hex(inflated));
}

void TZLibMethodsDecompressionBase64::fail(const QString& message, const QString& hint, bool encodingFail) const
{
    throw EZLibException(TZLibModeType::Base64, TZLibOperationType::Decompress, FZLibAlgorithmType, message, hint,
                         encodingFail);
}

} // namespace vt
