#pragma once
// What the order imports are doing, from the settings as last read and the
// platform login: one value, which a pass decides on before it lists and the
// session tells when it changes.
#include "uSessaoPlataforma.h"

#include <cstdint>
#include <optional>

enum class TEstadoPedidos {
    Restaurante,      // importing as restaurant
    Retaguarda,       // importing as back-office
    Desligados,       // "Não atualizar pedidos" set
    SemLogin,         // no platform login holds for the account stored
    SemConfiguracao,  // a settings row is missing
};
bool Importando(TEstadoPedidos estado);

// What the imports' state is decided on.
struct TSituacaoPedidos {
    bool ConfiguracoesLidas = false;  // both settings rows read (the last complete read, when one is missing now)
    bool LinhaFaltando = false;       // the last read found a settings row missing
    bool NaoAtualizarPedidos = false;
    bool ModoRestaurante = false;     // the settings' mode now
    int32_t UserId = 0;
    // The platform account stored, and the one the login was made for (none
    // known: the login holds for the one stored).
    TContaPlataforma Conta;
    std::optional<TContaPlataforma> ContaDoLogin;

    // The last settings read came back (both rows, or a row missing).
    bool ConfiguracoesRespondidas() const { return ConfiguracoesLidas || LinhaFaltando; }
};

// A login holds for the account stored: none, or one made for another
// platform database or user than the settings now name, does not.
bool LoginDaConta(const TSituacaoPedidos& s);
// From settings that were read (complete, or with a row missing): a row
// missing first, then the switch, then the login, else the stored mode.
TEstadoPedidos EstadoPedidos(const TSituacaoPedidos& s);
// After the settings are read again: whether the pass of the tick's mode
// lists and imports, that is whether the imports go on in its mode.
bool ImportarNaPassagem(const TSituacaoPedidos& s, bool modoRestauranteDoTick);
