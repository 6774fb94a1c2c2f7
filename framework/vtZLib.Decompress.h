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
    IZLibResultPtr inflateBytes(const QByteArray& compressed, const QString& md5Input) const;
    [[noreturn]] void fail(const QString& message, const QString& hint, bool encodingFail) const;

    std::weak_ptr<IZLibAlgorithmDecompression> FParent;
    TZLibAlgorithmType FZLibAlgorithmType;
};

class TZLibAlgorithmDecompressionBase64 final : public IZLibAlgorithmDecompression,
                                                public std::enable_shared_from_this<TZLibAlgorithmDecompressionBase64> {
public:
    explicit TZLibAlgorithmDecompressionBase64(std::weak_ptr<IZLibOperation> parent);
    std::shared_ptr<IZLibMethodsDecompression> Deflate() override;
    std::shared_ptr<IZLibMethodsDecompression> GZip() override;
    std::shared_ptr<IZLibOperation> End() override { return FParent.lock(); }

private:
    std::shared_ptr<IZLibMethodsDecompression> methods(std::shared_ptr<IZLibMethodsDecompression>& slot, TZLibAlgorithmType algorithm);

    std::weak_ptr<IZLibOperation> FParent;
    std::shared_ptr<IZLibMethodsDecompression> FDeflate;
    std::shared_ptr<IZLibMethodsDecompression> FGzip;
};

} // namespace vt
