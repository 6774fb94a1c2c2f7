#pragma once
#include <QString>

namespace plat {
// The debugger output channel of the original host: diagnostics that no
// operator reads. Here they go to Qt's debug stream (stderr).
void OutputDebugText(const QString& text);
}
