#pragma once
// Entry point of the compression helpers.

#include "vtZLib.Interfaces.h"

namespace vt {

class TZLib {
public:
    // A new operation object in Base64 mode.
    static std::shared_ptr<IZLibOperation> GetZLibBase64();
};

} // namespace vt
