#pragma once
// A tool window's one piece of database work, run on the worker's own
// sessions while the window keeps answering: the window waits in a nested
// event loop instead of blocking its thread.
#include "uTrabalhadorSync.h"

#include <optional>

class ISessaoPlataforma;

// What a window says when the worker is still busy with other work.
QString TextoTrabalhoEmAndamento();

// A job's failure raised on this thread as the database layer raises it
// (a lost session as such), for the window's handler; nothing when it went
// through.
void LevantarFalha(const TResultadoTrabalho& resultado);

// Runs `tarefa` on the session's worker once a running job has ended, and
// processes this thread's events until it is done. The job's outcome; none
// when the worker would not start it (still busy).
std::optional<TResultadoTrabalho> ExecutarAguardando(ISessaoPlataforma& sessao, TTrabalhadorSync::TTarefa tarefa);
// The same for work that opens its own sessions (or none) on the worker's
// thread, the worker's sessions left as they are: none when not started,
// else the failure's text, empty when it went through.
std::optional<QString> ExecutarAvulsoAguardando(ISessaoPlataforma& sessao, std::function<void()> tarefa);
