#pragma once
// The timer ticks' decisions, apart from the session that owns the timers:
// whether a tick waits for running work, reconnects, pauses, works or does
// nothing, and whether its timer comes back on afterwards; and what the
// order imports are doing, from the settings as stored. The session reads
// its state into a value and does what the answer says.
#include <QString>
#include <cstdint>

struct TEstadoTick {
    bool EmTrabalho = false;        // a job of the session runs (a pass, the export, a reconnection, a tool's work...)
    bool FerramentaAberta = false;  // a tool window holds the timers paused
    bool Fechando = false;          // "Sair" came during a job
    bool PausaAtiva = false;        // the error pause, begun or waiting for a tool to close
    bool LocalConectado = false;
    bool NuvemConectada = false;
    bool ConfiguracoesLidas = false;  // both settings rows read (the last complete read, when one is missing now)
    bool LinhaFaltando = false;       // the last read found a settings row missing
    bool NaoAtualizarPedidos = false;
    bool NaoAtualizarProdutos = false;
    bool ModoRestaurante = false;   // the settings' mode now
    int32_t UserId = 0;

    // The last settings read came back (both rows, or a row missing).
    bool ConfiguracoesRespondidas() const { return ConfiguracoesLidas || LinhaFaltando; }
};

enum class TDecisaoTick {
    Esperar,          // come back later, nothing done
    Reconectar,       // reconnect first; a failure begins the pause
    Pausar,           // begin the error pause
    Nada,             // the tick ends without work
    Trabalhar,        // start the work on the worker
    SoConfiguracoes,  // read the settings only: no platform work, no reconnection, no pause
};

// What the order imports are doing: one value, from the settings a pass (or
// a reconnection, the start, the dialog) read and the platform login.
enum class TEstadoPedidos {
    Restaurante,      // importing as restaurant
    Retaguarda,       // importing as back-office
    Desligados,       // "Não atualizar pedidos" set
    SemLogin,         // no platform login holds
    SemConfiguracao,  // a settings row is missing
};
// From settings that were read (complete, or with a row missing): a row
// missing first, then the switch, then the login, else the stored mode.
TEstadoPedidos EstadoPedidos(const TEstadoTick& e);
bool Importando(TEstadoPedidos estado);
// What is told when the state becomes `novo` after `anterior`: the mode
// changed, imports resumed, or why they are off.
QString TextoEstadoPedidos(TEstadoPedidos novo, TEstadoPedidos anterior);

// An order tick before its pass: one pass at a time; without a login, or
// with imports off by the settings and a connection down, it only reads the
// settings (a shop with no platform configured, or one importing nothing,
// reconnects and pauses no more than the catalogue tick makes it).
TDecisaoTick DecidirTickPedidos(const TEstadoTick& e);
// After the settings are read again: whether the pass of the tick's mode
// lists and imports, that is whether the imports go on in its mode.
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
// The order timer that runs.
enum class TTimerPedidos { Nenhum, Retaguarda, Restaurante };
// When the settings are applied (start, reconnection, dialog): the stored
// mode's, whatever the switch or the login, so the next tick sees a change
// made elsewhere; with a row missing, the one running (`ligado`) stays.
TTimerPedidos TimerPedidosAoAplicar(const TEstadoTick& e, TTimerPedidos ligado);
// The order timer a working tick leaves on when its work ends: the
// settings' mode's, whichever mode the tick ran, so a tick that met a mode
// changed elsewhere hands over to the other timer; with a row missing, the
// tick's own. None once the pause began or "Sair" came.
TTimerPedidos ReligarPedidosAoFim(const TEstadoTick& e, bool modoRestauranteDoTick);
bool ReligarCatalogoAoFim(const TEstadoTick& e);

// Whether an order tick without a login tries one: only with a platform
// database, a user and a password stored, never again with what the
// platform refused (until the stored ones change), and at most once a
// catalogue interval, whichever road tried last.
struct TLoginNoTick {
    bool Configurado = false;        // platform database, user and password stored
    bool Recusado = false;           // the platform refused exactly those
    int64_t DesdeUltimaTentativaMs = -1;  // since the last login tried by any road; -1: none yet
    int IntervaloCatalogoMs = 0;
};
bool LogarNoTickPedidos(const TLoginNoTick& l);
