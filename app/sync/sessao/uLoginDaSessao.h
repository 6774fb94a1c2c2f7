#pragma once
// What the program's session keeps of the platform login, in one unit: the
// login holding (one value: account and id), why the last was refused, what
// the platform itself refused, and when and with what a login was last asked
// for, which the order tick's login pace decides on. Times are milliseconds
// of one monotonic clock the session reads.
#include "uLoginPlataforma.h"

#include <QString>
#include <cstdint>
#include <optional>

class TLoginDaSessao {
public:
    const TLoginPlataforma& Atual() const { return FAtual; }
    // Why work chosen while `escolhido` held (a listed order, a tool's list,
    // a confirmed question) may not run now; empty when it may: only while
    // that very login holds, account and id alike.
    QString RecusaPara(const TLoginPlataforma& escolhido) const;

    // A request went to the login service with `pedidas`.
    void Pedido(const TCredenciaisLogin& pedidas, int64_t agoraMs);
    // A login's outcome: `novo` holds (none when not logged in); `motivo` is
    // why it was refused, and `pelaPlataforma` what the platform itself
    // refused, saying why.
    void Tentado(const TLoginPlataforma& novo, const std::optional<QString>& motivo,
                 const std::optional<TCredenciaisLogin>& pelaPlataforma);
    // Another account stored than the one the login holding was made for:
    // it holds no more.
    void LargarSeOutraConta(const TContaPlataforma& armazenada);
    // A login set as it stands (tests).
    void Definir(const TLoginPlataforma& login) { FAtual = login; }

    // Why the last login was refused; empty once one holds.
    const QString& Motivo() const { return FMotivo; }
    // What the platform refused: not asked again on its own until the stored
    // database, user or password changes.
    const std::optional<TCredenciaisLogin>& RecusadasPelaPlataforma() const { return FRecusadas; }
    // Whether an order tick without a login asks for one now with the
    // `armazenadas`, its pace the catalogue interval `intervaloMs`.
    bool LogarNoTick(const TCredenciaisLogin& armazenadas, int intervaloMs, int64_t agoraMs) const;

private:
    TLoginPlataforma FAtual;
    QString FMotivo;
    std::optional<TCredenciaisLogin> FRecusadas;
    std::optional<TCredenciaisLogin> FUltimoPedido;
    std::optional<int64_t> FUltimoPedidoMs;
};
