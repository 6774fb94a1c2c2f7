#pragma once
// The timer ticks' decisions, apart from the session that owns the timers:
// whether a tick waits for running work, reconnects, pauses, works or does
// nothing, and whether its timer comes back on afterwards. The session reads
// its state into a value and does what the answer says.
#include <cstdint>

struct TEstadoTick {
    bool EmTrabalho = false;        // a job of the session runs (a pass, the export, a reconnection, a tool's work...)
    bool FerramentaAberta = false;  // a tool window holds the timers paused
    bool Fechando = false;          // "Sair" came during a job
    bool PausaAtiva = false;        // the error pause, begun or waiting for a tool to close
    bool LocalConectado = false;
    bool NuvemConectada = false;
    bool ConfiguracoesLidas = false;  // both settings rows read
    bool NaoAtualizarPedidos = false;
    bool NaoAtualizarProdutos = false;
    bool ModoRestaurante = false;   // the settings' mode now
    int32_t UserId = 0;
};

enum class TDecisaoTick {
    Esperar,     // come back later, nothing done
    Reconectar,  // reconnect first; a failure begins the pause
    Pausar,      // begin the error pause
    Nada,        // the tick ends without work
    Trabalhar,   // start the work on the worker
};

// An order tick before its pass: one pass at a time.
TDecisaoTick DecidirTickPedidos(const TEstadoTick& e);
// After the settings are read again: whether the pass of the tick's mode
// lists and imports; a pass of the other mode, or with the switch set,
// lists nothing.
bool ImportarNaPassagem(const TEstadoTick& e, bool modoRestauranteDoTick);
// The catalogue tick.
TDecisaoTick DecidirTickCatalogo(const TEstadoTick& e);
// The reconnect loop's tick: never under running work or an open tool, whose
// settings it would reload and whose timers it would re-arm.
TDecisaoTick DecidirTickPausa(const TEstadoTick& e);
// A tick's or the export's work after the reconnection it waited for: the
// pause when it failed; nothing once the pause began or "Sair" came
// meanwhile; wait for a tool window opened meanwhile; else the work.
TDecisaoTick DecidirAposReconexao(const TEstadoTick& e, bool reconectou);
// The order timer a working tick leaves on when its work ends.
enum class TTimerPedidos { Nenhum, Retaguarda, Restaurante };
// The settings' mode's, whichever mode the tick ran: a tick that met a mode
// changed elsewhere hands over to the other timer instead of stopping the
// imports unseen. None once the pause began or "Sair" came.
TTimerPedidos ReligarPedidosAoFim(const TEstadoTick& e);
bool ReligarCatalogoAoFim(const TEstadoTick& e);
