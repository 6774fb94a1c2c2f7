/*
 * Declares the object that ends a decompression chain; it holds no settings beyond the algorithm,
 * which must match the one used to compress.
 */
#pragma once
// Decompression side of the Base64 mode: Base64 text decoded, then inflated.

#include "vtZLib.Interfaces.h"

namespace vt {

class TZLibMethodsDecompressionBase64 final : public IZLibMethodsDecompression {
public:
    TZLibMethodsDecompressionBase64(std::weak_ptr<IZLibAlgorithmDecompression> parent, TZLibAlgorithmType algorithm);
    IZLibResultPtr Text(const QString& input) override;
    IZLibResultPtr SaveToFile(const QString& input, const QString& fileName) override;
    IZLibResultPtr LoadFromFile(const QString& fileName) override;
    IZLibResultPtr LoadFromStream(QIODevice* input) override;

private:
    // `md5Input` is the sum of what the caller received: the Base64 text for Text, the raw
    // compressed bytes for a file or device.
    IZLibResultPtr inflateBytes(const QByteArray& compressed, const QString& md5Input) const;
    // encodingFail is true for invalid Base64 and false for a failure while inflating.
    [[noreturn]] void fail(const QString& message, const QString& hint, bool encodingFail) const;

    std::weak_ptr<IZLibAlgorithmDecompression> FParent;
    TZLibAlgorithmType FZLibAlgorithmType;
};

using TZLibAlgorithmDecompressionBase64 = TZLibAlgorithmBase64<IZLibAlgorithmDecompression, TZLibMethodsDecompressionBase64>;

} // namespace vt
