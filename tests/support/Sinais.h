#pragma once
// Signals from tests, sent only to a process the test has seen running: a pid
// of 0 (an ended QProcess's) or of a gone process would reach the test's own
// process group, or some unrelated process, instead.
#include "DBComponents.h"
#include <QProcess>
#include <sys/types.h>

namespace testsupport {

// Sends `sinal` to the running `processo` (to its process group when `grupo`);
// fails the test and sends nothing when it does not run. True when sent.
bool Sinalizar(const QProcess& processo, int sinal, bool grupo = false);
// The same for a pid read elsewhere (a pid file): nothing is sent when it is
// not above 0 or no such process lives.
bool Sinalizar(pid_t pid, int sinal, bool grupo = false);

// Waits (at most `ms`) until a session of the database `conn` is connected
// to waits for the order lock of platform order `pedido` (an advisory lock,
// not granted); true when one does. Reads pg_locks through `conn`, which may
// be the session holding the lock.
bool EsperarTravaAguardada(plat::TDBConnection& conn, int pedido, int ms = 30000);

}
