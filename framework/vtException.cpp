/*
 * Builds the framework's base exception, holding its message as QString and UTF-8.
 */
#include "vtException.h"

namespace vt {

Exception::Exception(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8())
{
}

} // namespace vt
