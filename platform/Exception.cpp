/*
 * Encodes the message once, at construction, so what() returns a pointer valid while the exception
 * lives.
 */
#include "Exception.h"

namespace plat {

Exception::Exception(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8())
{
}

}
