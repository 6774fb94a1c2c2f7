#pragma once
// A process-wide hook that takes a text (a diagnostic line, an exception's
// message), which any thread may set, clear or call. A call runs the function
// as it was when the call began, outside the lock: a hook replaced or cleared
// meanwhile still finishes its call, and a hook may replace itself.
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace plat {

class TGanchoTexto {
public:
    using TFuncao = std::function<void(const QString&)>;

    TGanchoTexto() = default;
    TGanchoTexto(const TGanchoTexto&) = delete;
    TGanchoTexto& operator=(const TGanchoTexto&) = delete;

    // An empty function (or nullptr) clears it.
    TGanchoTexto& operator=(TFuncao funcao);
    explicit operator bool() const { return Atual() != nullptr; }
    // Whether a hook ran: false when it is clear.
    bool operator()(const QString& texto) const;

private:
    std::shared_ptr<const TFuncao> Atual() const;

    mutable std::mutex FTrava;
    std::shared_ptr<const TFuncao> FFuncao;
};

}
