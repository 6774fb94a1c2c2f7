#pragma once
// The schedule's state the session holds beside its timers, what the badges
// show, and what a road tells when the schedule is applied. The decisions
// themselves are uAgendador's.
#include "uAgendador.h"

#include <QString>
#include <cstdint>
#include <optional>

// A countdown badge's seconds: the whole interval and what is left of it.
struct TContador {
    int32_t Total = 0;
    int32_t Restante = 0;
    // From its timer's interval in milliseconds: whole seconds, at least 1.
    void Reiniciar(int intervaloMs)
    {
        Total = intervaloMs > 0 ? intervaloMs / 1000 : 2;
        if (Total <= 0)
            Total = 1;
        Restante = Total;
    }
    bool operator==(const TContador&) const = default;
};

// The session's five timers.
enum class TTemporizador {
    EnviaCadastros,                // the catalogue export
    ImportaPedidoRetaguarda,       // the back-office order import
    ImportaPedidoSiteRestaurante,  // the restaurant order import
    PausarAposErro,                // the reconnect loop of the error pause
    VisualPedidos,                 // the badges' one-second countdown
};

// What the badges and the export button show.
struct TPainel {
    TContador Pedidos, Produtos;
    bool PedidosAtivos = false;   // an order timer runs, or its tick works, and the imports go on
    bool ProdutosAtivos = false;  // the catalogue timer runs, or its tick works, and the export goes on
    bool ImportandoPedidos = false;
    bool EnviandoProdutos = false;
    bool Pausa = false;
    bool ProdutosVisiveis = true;  // the catalogue's badge and caption
    bool EnviarHabilitado = true;  // "Enviar Produtos Para Site"
    bool operator==(const TPainel&) const = default;
};

// The scheduler's state beside its timers and the running job: what no
// setting and no job holds.
struct TEstadoAgenda {
    TContador ContadorPedidos, ContadorProdutos;
    // Tool windows holding the timers paused.
    int PausasFerramentas = 0;
    // The order timer last chosen, kept while a settings row is missing.
    TTimerPedidos TimerPedidos = TTimerPedidos::Nenhum;
    // The schedule's last answer, which the badges and the button show.
    TAgenda Painel;
};

// What a road tells beside the jobs' changes when it applies the schedule:
// its own memo line before them (a reconnection), what a pass said after
// them (shown again whole when it said several things), the origin of the
// orders' record, whether a job's status line says again that it is off (at
// its tick's end), and what ended the error pause when this ends it (else
// its memo line: the reconnection's).
struct TDizer {
    QString Antes, Depois, OrigemPedidos, FimDaPausa;
    bool RelembrarPedidos = false, RelembrarCatalogo = false, RepetirDepois = false;
};
