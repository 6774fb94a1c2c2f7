#pragma once
// A limit on how long one call into a database client library may wait for
// its server. A server that stops answering while the machine still
// acknowledges its packets (a frozen process on the same host, a stopped
// virtual machine) never closes the socket, so neither TCP keepalives nor the
// server's own statement timeout end the wait. Past the limit the socket is
// shut down: the call returns at once with the session lost. One thread of
// the process ("ep-limite-sql") keeps the time; it sleeps while no call is
// armed.

namespace plat {

class TStatementWatchdog {
public:
    // Arms the limit for the socket `socket` (no limit when socket < 0 or
    // limitMs <= 0); disarmed when the object goes out of scope. The caller
    // keeps the descriptor open while armed: a descriptor of its own (dup),
    // which the client library cannot close and hand to another file.
    TStatementWatchdog(int socket, int limitMs);
    ~TStatementWatchdog();
    TStatementWatchdog(const TStatementWatchdog&) = delete;
    TStatementWatchdog& operator=(const TStatementWatchdog&) = delete;

    // The limit passed and the socket was shut down.
    bool Fired() const;

    // What the time keeper has done, for tests: how often it woke (each look
    // at the armed calls, each wake from its sleep) and whether it sleeps.
    struct TVigia {
        unsigned long long Despertares = 0;
        bool Dormindo = false;
    };
    static TVigia Vigia();
    // Blocks until the keeper sleeps, at most `ms`; what it had done then.
    static TVigia AguardarSono(int ms);

private:
    unsigned long long FId = 0;  // 0: not armed
};

}
