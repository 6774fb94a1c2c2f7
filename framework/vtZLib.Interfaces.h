#pragma once
// The fluent compression chain:
//   TZLib::GetZLibBase64()->Compress()->GZip()->Level(TZLibCompressionLevelType::Max)->Text(s)->GetTextUTF8()
// Each object keeps only a weak reference to the one that made it, so the chain frees
// itself when the caller lets go of it.

#include "vtZLib.Types.h"

#include <QStringConverter>
#include <memory>
#include <utility>

class QIODevice;

namespace vt {

class IZLibOperation;
using IZLibResultPtr = std::shared_ptr<IZLibResult>;

class IZLibMethodsCompression {
public:
    virtual ~IZLibMethodsCompression() = default;
    virtual std::shared_ptr<IZLibMethodsCompression> Level(TZLibCompressionLevelType level) = 0;
    virtual IZLibResultPtr Text(const QString& input) = 0;
    virtual IZLibResultPtr Text(const QString& input, QStringConverter::Encoding encoding) = 0;
    // As Text, and writes the encoded bytes to the file.
    virtual IZLibResultPtr SaveToFile(const QString& input, const QString& fileName) = 0;
    virtual IZLibResultPtr LoadFromFile(const QString& fileName) = 0;
    // The whole device from its start.
    virtual IZLibResultPtr LoadFromStream(QIODevice* input) = 0;
};

class IZLibAlgorithmCompression {
public:
    virtual ~IZLibAlgorithmCompression() = default;
    virtual std::shared_ptr<IZLibMethodsCompression> Deflate() = 0;
    virtual std::shared_ptr<IZLibMethodsCompression> GZip() = 0;
    // The operation that made this object, or null once it is gone.
    virtual std::shared_ptr<IZLibOperation> End() = 0;
};

class IZLibMethodsDecompression {
public:
    virtual ~IZLibMethodsDecompression() = default;
    virtual IZLibResultPtr Text(const QString& input) = 0;
    virtual IZLibResultPtr SaveToFile(const QString& input, const QString& fileName) = 0;
    // Raw compressed bytes, no Base64 on this side.
    virtual IZLibResultPtr LoadFromFile(const QString& fileName) = 0;
    virtual IZLibResultPtr LoadFromStream(QIODevice* input) = 0;
};

class IZLibAlgorithmDecompression {
public:
    virtual ~IZLibAlgorithmDecompression() = default;
    virtual std::shared_ptr<IZLibMethodsDecompression> Deflate() = 0;
    virtual std::shared_ptr<IZLibMethodsDecompression> GZip() = 0;
    virtual std::shared_ptr<IZLibOperation> End() = 0;
};

class IZLibOperation {
public:
    virtual ~IZLibOperation() = default;
    virtual std::shared_ptr<IZLibAlgorithmCompression> Compress() = 0;
    virtual std::shared_ptr<IZLibAlgorithmDecompression> Decompress() = 0;
};

// The step between an operation and its methods, the same on both sides: it makes the
// Deflate and GZip method objects on first use and keeps them.
template <typename Interface, typename Methods>
class TZLibAlgorithmBase64 final : public Interface,
                                   public std::enable_shared_from_this<TZLibAlgorithmBase64<Interface, Methods>> {
public:
    using MethodsPtr = decltype(std::declval<Interface&>().GZip());

    explicit TZLibAlgorithmBase64(std::weak_ptr<IZLibOperation> parent) : FParent(std::move(parent)) {}
    MethodsPtr Deflate() override { return methods(FDeflate, TZLibAlgorithmType::Deflate); }
    MethodsPtr GZip() override { return methods(FGzip, TZLibAlgorithmType::GZip); }
    std::shared_ptr<IZLibOperation> End() override { return FParent.lock(); }

private:
    MethodsPtr methods(MethodsPtr& slot, TZLibAlgorithmType algorithm)
    {
        if (!slot)
            slot = std::make_shared<Methods>(this->weak_from_this(), algorithm);
        return slot;
    }

    std::weak_ptr<IZLibOperation> FParent;
    MethodsPtr FDeflate;
    MethodsPtr FGzip;
};

} // namespace vt
