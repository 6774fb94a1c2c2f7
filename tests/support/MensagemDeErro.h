#pragma once
// The message a call fails with, or an empty text when it does not fail.
#include "vtException.h"

#include <QString>

#include <functional>

namespace testsupport {

inline QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vt::Exception& e) {
        return e.message();
    }
    return QString();
}

}
