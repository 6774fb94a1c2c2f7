#include "StatementWatchdog.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

struct TArmed {
    int Socket;
    Clock::time_point Deadline;
    bool Fired = false;
};

// One thread for the whole process looks at the armed calls a few times a
// second; arming and disarming only touch a map, so a statement pays no
// wake-up of that thread.
class TWatcher {
public:
    static TWatcher& Instance()
    {
        static TWatcher* watcher = new TWatcher();  // lives until the process ends
        return *watcher;
    }

    unsigned long long Arm(int socket, Clock::time_point deadline)
    {
        std::lock_guard lock(FMutex);
        if (!FThread.joinable())
            FThread = std::thread([this] { Run(); });
        const unsigned long long id = ++FNextId;
        FArmed.emplace(id, TArmed{socket, deadline});
        return id;
    }

    void Disarm(unsigned long long id)
    {
        std::lock_guard lock(FMutex);
        FArmed.erase(id);
    }

    bool Fired(unsigned long long id)
    {
        std::lock_guard lock(FMutex);
        auto it = FArmed.find(id);
        return it != FArmed.end() && it->second.Fired;
    }

private:
    void Run()
    {
        std::unique_lock lock(FMutex);
        for (;;) {
            FWake.wait_for(lock, std::chrono::milliseconds(100));
            const auto now = Clock::now();
            for (auto& [id, armed] : FArmed)
                if (!armed.Fired && armed.Deadline <= now) {
                    // Wakes the call blocked on it.
                    ::shutdown(armed.Socket, SHUT_RDWR);
                    armed.Fired = true;
                }
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::map<unsigned long long, TArmed> FArmed;
    unsigned long long FNextId = 0;
    std::thread FThread;
};

}  // namespace

TStatementWatchdog::TStatementWatchdog(int socket, int limitMs)
{
    if (socket >= 0 && limitMs > 0)
        FId = TWatcher::Instance().Arm(socket, Clock::now() + std::chrono::milliseconds(limitMs));
}

TStatementWatchdog::~TStatementWatchdog()
{
    if (FId)
        TWatcher::Instance().Disarm(FId);
}

bool TStatementWatchdog::Fired() const
{
    return FId && TWatcher::Instance().Fired(FId);
}

}
