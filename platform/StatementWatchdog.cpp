#include "StatementWatchdog.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

// The thread's name, as tools and tests see it.
constexpr char kNomeThread[] = "ep-limite-sql";

struct TArmed {
    int Socket;
    Clock::time_point Deadline;
    bool Fired = false;
};

// One thread for the whole process looks at the armed calls a few times a
// second while statements run; arming and disarming only touch a map, so a
// statement pays no wake-up of that thread. A while after the last call it
// sleeps until the next one arms.
class TWatcher {
public:
    static TWatcher& Instance()
    {
        static TWatcher* watcher = new TWatcher();  // lives until the process ends
        return *watcher;
    }

    unsigned long long Arm(int socket, Clock::time_point now, Clock::time_point deadline)
    {
        std::lock_guard lock(FMutex);
        if (!FThread.joinable()) {
            FThread = std::thread([this] { Run(); });
            pthread_setname_np(FThread.native_handle(), kNomeThread);
        }
        const unsigned long long id = ++FNextId;
        FArmed.emplace(id, TArmed{socket, deadline});
        FUltimoArmado = now;
        if (FDormindo) {
            // Awake from here on, also for who asks before it runs.
            FDormindo = false;
            FWake.notify_one();
        }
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

    TStatementWatchdog::TVigia Vigia(std::chrono::milliseconds ate)
    {
        std::unique_lock lock(FMutex);
        if (ate.count() > 0)
            FAdormeceu.wait_for(lock, ate, [this] { return FDormindo; });
        return {FDespertares, FDormindo};
    }

private:
    void Run()
    {
        std::unique_lock lock(FMutex);
        for (;;) {
            // Asleep again after each wake-up that finds nothing armed (a
            // call armed and disarmed before this thread ran): the next arm
            // must wake it.
            while (FArmed.empty() && Clock::now() - FUltimoArmado >= kOcioso) {
                FDormindo = true;
                FAdormeceu.notify_all();
                FWake.wait(lock);
                ++FDespertares;
            }
            FDormindo = false;
            FWake.wait_for(lock, std::chrono::milliseconds(100));
            ++FDespertares;
            const auto now = Clock::now();
            for (auto& [id, armed] : FArmed)
                if (!armed.Fired && armed.Deadline <= now) {
                    // Wakes the call blocked on it.
                    ::shutdown(armed.Socket, SHUT_RDWR);
                    armed.Fired = true;
                }
        }
    }

    // How long the thread keeps looking after the last call armed: a burst
    // of statements wakes it once.
    static constexpr std::chrono::seconds kOcioso{1};

    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FAdormeceu;
    unsigned long long FDespertares = 0;
    std::map<unsigned long long, TArmed> FArmed;
    unsigned long long FNextId = 0;
    Clock::time_point FUltimoArmado;
    bool FDormindo = false;
    std::thread FThread;
};

}  // namespace

TStatementWatchdog::TStatementWatchdog(int socket, int limitMs)
{
    if (socket < 0 || limitMs <= 0)
        return;
    const auto now = Clock::now();
    FId = TWatcher::Instance().Arm(socket, now, now + std::chrono::milliseconds(limitMs));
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

TStatementWatchdog::TVigia TStatementWatchdog::Vigia()
{
    return TWatcher::Instance().Vigia(std::chrono::milliseconds(0));
}

TStatementWatchdog::TVigia TStatementWatchdog::AguardarSono(int ms)
{
    return TWatcher::Instance().Vigia(std::chrono::milliseconds(ms));
}

}
