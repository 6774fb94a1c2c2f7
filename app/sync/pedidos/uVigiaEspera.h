#pragma once
// Whether a unit of work waits for a row another program holds, seen from
// outside it: the unit's session is blocked inside its statement and cannot
// tell, so a thread of the watch's own asks the server, on a session of its
// own, whether that session waits for a lock.
#include "DBComponents.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TVigiaEspera {
public:
    // Watches `conexao` (open, on the calling thread) until this goes;
    // `aoEsperar` hears, on the watch's thread, each time the session begins
    // to wait. A watch that cannot connect or ask watches nothing: the work
    // it watches goes on as it would.
    TVigiaEspera(plat::TDBConnection& conexao, std::function<void()> aoEsperar);
    ~TVigiaEspera();
    TVigiaEspera(const TVigiaEspera&) = delete;
    TVigiaEspera& operator=(const TVigiaEspera&) = delete;

private:
    void Vigiar(plat::TConfiguracaoConexao configuracao, int pid);

    std::function<void()> FAoEsperar;
    std::mutex FTrava;
    std::condition_variable FFim;
    bool FParar = false;
    std::thread FThread;
};
