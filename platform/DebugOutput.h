#pragma once
#include <QString>

namespace plat {
// The debugger output channel of the original host: diagnostics that no
// operator reads. Here they go to Qt's debug stream (stderr).
// Thread rule: any thread may call it; it keeps no state and Qt writes each line whole.
void OutputDebugText(const QString& text);
}
