#pragma once
// SIGSTOP is asynchronous: kill() returns before every thread of the process has
// stopped, and on a loaded machine a statement sent right after can still be
// answered. Tests that freeze a server wait here until it really is stopped.
#include <sys/types.h>

namespace testsupport {

// Waits (at most 10 s) until every thread of `pid` is in the stopped state.
void EsperarParado(pid_t pid);

}
