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
    // RestaurarTimers, only posted: it runs from the event loop, and not
    // after "Sair". For a window that goes without closing.
    virtual void RestaurarTimersDepois(const TEstadoTimers& AEstado) = 0;
};

// Pauses on construction; Restaurar, called as the tool window closes, gives
// the timers back. A window destroyed without closing (an exception, the
// program ending) only posts the restore: nothing of the session runs inside
// a destructor.
class TPausaTimers {
public:
    explicit TPausaTimers(IPausaTimers& alvo) : FAlvo(alvo), FEstado(alvo.PausarTimers()) {}
    ~TPausaTimers()
    {
        if (FRestaurado)
            return;
        try {
            FAlvo.RestaurarTimersDepois(FEstado);
        } catch (...) {
            // Only a post that could not be made: the timers stay off, as
            // the program is most likely ending.
        }
    }
    TPausaTimers(const TPausaTimers&) = delete;
    TPausaTimers& operator=(const TPausaTimers&) = delete;
    const TEstadoTimers& Estado() const { return FEstado; }
    // Once; a second call does nothing.
    void Restaurar()
    {
        if (FRestaurado)
            return;
        FRestaurado = true;
        FAlvo.RestaurarTimers(FEstado);
    }

private:
    IPausaTimers& FAlvo;
    TEstadoTimers FEstado;
    bool FRestaurado = false;
};
