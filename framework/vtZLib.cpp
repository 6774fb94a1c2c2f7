/*
 * Hands out a fresh operation object whose compression and decompression halves are each built on
 * first request and returned again on later calls.
 */
#include "vtZLib.h"

#include "vtZLib.Compression.h"
#include "vtZLib.Decompress.h"

namespace vt {

namespace {

class TZLibBase64 final : public IZLibOperation, public std::enable_shared_from_this<TZLibBase64> {
public:
    std::shared_ptr<IZLibAlgorithmCompression> Compress() override
    {
        // The half gets a weak pointer because this object caches it: an owning one would form a
        // cycle. weak_from_this needs an owning shared_ptr, which make_shared provides below.
        if (!FCompress)
            FCompress = std::make_shared<TZLibAlgorithmCompressionBase64>(weak_from_this());
        return FCompress;
    }
    std::shared_ptr<IZLibAlgorithmDecompression> Decompress() override
    {
        if (!FDecompress)
            FDecompress = std::make_shared<TZLibAlgorithmDecompressionBase64>(weak_from_this());
        return FDecompress;
    }

private:
    std::shared_ptr<IZLibAlgorithmCompression> FCompress;
    std::shared_ptr<IZLibAlgorithmDecompression> FDecompress;
};

} // namespace

std::shared_ptr<IZLibOperation> TZLib::GetZLibBase64()
{
    return std::make_shared<TZLibBase64>();
}

} // namespace vt
