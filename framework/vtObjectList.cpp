/*
 * Keeps the raise out of the template, sparing its header vtException.h.
 */
#include "vtObjectList.h"

#include "vtException.h"

namespace vt {

void RaiseArgumentOutOfRange()
{
    throw Exception(QStringLiteral("Argument out of range"));
}

} // namespace vt
