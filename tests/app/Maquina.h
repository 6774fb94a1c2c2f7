#pragma once
// Another machine beside the test: a thread with its own sessions on the
// suite's two databases, running one job; what escaped the job is kept as
// text.
#include "DBComponents.h"
#include "Exception.h"
#include "TestDatabases.h"

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

namespace testsupport {

class Maquina {
public:
    using Trabalho = std::function<void(plat::TDBConnection& local, plat::TDBConnection& nuvem)>;
    Maquina(const QString& pg, const QString& my, Trabalho trabalho)
        : FThread([=, this] {
              try {
                  plat::TDBConnection local, nuvem;
                  ConfigurePg(local, pg);
                  ConfigureMy(nuvem, my);
                  local.Connect();
                  nuvem.Connect();
                  trabalho(local, nuvem);
              } catch (const std::exception& e) {
                  Erro = plat::ErrorMessage(e);
              }
              Terminou = true;
          })
    {
    }
    ~Maquina() { Terminar(); }
    Maquina(const Maquina&) = delete;
    Maquina& operator=(const Maquina&) = delete;
    void Terminar()
    {
        if (FThread.joinable())
            FThread.join();
    }
    QString Erro;
    // The job has ended (Erro, when it failed, is set by then).
    std::atomic<bool> Terminou{false};

private:
    std::thread FThread;
};

}  // namespace testsupport
