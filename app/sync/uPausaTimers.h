#pragma once
// Tool windows switch off the program's working timers while they run and
// put them back as they found them. They hold the scheduler (the program's
// session) only through this interface.

// The saved on/off state of the four timers a tool window switches off.
struct TEstadoTimers {
    bool EnviaCadastros = false;
    bool ImportaPedidoRetaguarda = false;
    bool ImportaPedidoSiteRestaurante = false;
    bool PausarAposErro = false;
};

class IPausaTimers {
public:
    virtual ~IPausaTimers() = default;
    virtual TEstadoTimers PausarTimers() = 0;
    virtual void RestaurarTimers(const TEstadoTimers& AEstado) = 0;
};

// Pauses on construction and restores on destruction, also when the tool's
// work ends in an exception.
class TPausaTimers {
public:
    explicit TPausaTimers(IPausaTimers& alvo) : FAlvo(alvo), FEstado(alvo.PausarTimers()) {}
    ~TPausaTimers() { FAlvo.RestaurarTimers(FEstado); }
    TPausaTimers(const TPausaTimers&) = delete;
    TPausaTimers& operator=(const TPausaTimers&) = delete;
    const TEstadoTimers& Estado() const { return FEstado; }

private:
    IPausaTimers& FAlvo;
    TEstadoTimers FEstado;
};
