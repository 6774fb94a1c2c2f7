/*
 * Declares the object that ends a compression chain: Level may come first, then an input method
 * returns a finished result.
 */
#pragma once
// Compression side of the Base64 mode: compressed bytes written as one line of Base64.

#include "vtZLib.Interfaces.h"

namespace vt {

// Level calls shared_from_this, so the object must be owned by a shared_ptr, as it is when
// TZLibAlgorithmBase64 makes it.
class TZLibMethodsCompressionBase64 final : public IZLibMethodsCompression,
                                            public std::enable_shared_from_this<TZLibMethodsCompressionBase64> {
public:
    TZLibMethodsCompressionBase64(std::weak_ptr<IZLibAlgorithmCompression> parent, TZLibAlgorithmType algorithm);
    std::shared_ptr<IZLibMethodsCompression> Level(TZLibCompressionLevelType level) override;
    IZLibResultPtr Text(const QString& input) override;
    IZLibResultPtr Text(const QString& input, QStringConverter::Encoding encoding) override;
    IZLibResultPtr SaveToFile(const QString& input, const QString& fileName) override;
    IZLibResultPtr LoadFromFile(const QString& fileName) override;
    IZLibResultPtr LoadFromStream(QIODevice* input) override;

private:
    IZLibResultPtr compressBytes(const QByteArray& bytes) const;
    // Throws EZLibException; encodingFail is true only for text the chosen encoding cannot hold.
    [[noreturn]] void fail(const QString& message, const QString& hint, bool encodingFail) const;

    std::weak_ptr<IZLibAlgorithmCompression> FParent;
    TZLibAlgorithmType FZLibAlgorithmType;
    // Applies when Level is not called; it maps to zlib level 9.
    TZLibCompressionLevelType FCompressionLevel = TZLibCompressionLevelType::Max;
};

using TZLibAlgorithmCompressionBase64 = TZLibAlgorithmBase64<IZLibAlgorithmCompression, TZLibMethodsCompressionBase64>;

} // namespace vt
