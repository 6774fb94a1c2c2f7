#pragma once
// Failures of the framework: every one carries its message as a QString. The
// root lives with the database layer below, so a caller catches both with one
// handler.

#include "Exception.h"

namespace vt {

using Exception = plat::Exception;

// Text that is not a number, date or truth value where one is needed.
class EConvertError : public Exception { using Exception::Exception; };
// A Variant that cannot become the type asked for (Null into a number, letters into a number).
class EVariantTypeCastError : public Exception { using Exception::Exception; };
// A Variant whose value does not fit the type asked for.
class EVariantOverflowError : public Exception { using Exception::Exception; };
// Bytes that are no picture of a known format.
class EInvalidGraphic : public Exception { using Exception::Exception; };
// A file that cannot be opened or written.
class EFOpenError : public Exception { using Exception::Exception; };
class EFCreateError : public Exception { using Exception::Exception; };

} // namespace vt
