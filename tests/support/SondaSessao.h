#pragma once
// The one way tests reach inside the program's session: a state set where no
// operation of the session leads there in a test's time (a timer's interval).
#include "uSessaoPrograma.h"

namespace testsupport {

class TSondaSessao {
public:
    static QTimer& Temporizador(TSessaoPrograma& s, TTemporizador t) { return *s.FTimers[size_t(t)]; }
};

}  // namespace testsupport
