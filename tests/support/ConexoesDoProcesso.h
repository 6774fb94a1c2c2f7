#pragma once
// What the kernel says a process holds open: its TCP connections to a
// loopback port, so a test sees a program waiting on a server (one frozen,
// say) without asking the program.
#include <QSet>
#include <sys/types.h>

namespace testsupport {

// The local ports of the established TCP connections process `pid` holds to
// port `porta`, as /proc lists them.
QSet<int> ConexoesDoProcesso(pid_t pid, int porta);

}
