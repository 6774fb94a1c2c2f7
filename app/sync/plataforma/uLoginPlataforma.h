#pragma once
// The platform login as one value: the platform account it was made for (the
// database named in the settings and the user) and the id the login service
// gave. The login request names no database, so one user has the same id in
// every platform database: work chosen for one login is compared with the
// login holding whole, never by the id alone.
#include "uNomeBanco.h"

#include <QString>
#include <cstdint>
#include <optional>

// What a login sends: the platform database named in the settings, the
// user and the password. The name is the database's without the blanks
// around it.
struct TCredenciaisLogin {
    QString NomeBanco, Usuario, Senha;
    bool operator==(const TCredenciaisLogin& o) const
    {
        return nomebanco::Nome(NomeBanco) == nomebanco::Nome(o.NomeBanco) && Usuario == o.Usuario && Senha == o.Senha;
    }
};

// The platform account a login is made for: the platform database named in
// the settings (as they hold it: the shop's records are written with it) and
// the user. The password is no part of it. The names compared without the
// blanks around them, letter for letter: a name retyped in other letters is
// logged in with and connected to again, at once, since a server that keeps
// letter case takes it for another database; what the shop recorded under
// either spelling is compared as the server compares names (uNomeBanco).
struct TContaPlataforma {
    QString NomeBanco, Usuario;
    bool operator==(const TContaPlataforma& o) const
    {
        return nomebanco::Nome(NomeBanco) == nomebanco::Nome(o.NomeBanco) && Usuario == o.Usuario;
    }
};

struct TLoginPlataforma {
    int32_t UserId = 0;
    // The account it was made for; none known (a login set without one) holds
    // for the account stored.
    std::optional<TContaPlataforma> Conta;

    bool Logado() const { return UserId > 0; }
    // It holds for the account `armazenada` names.
    bool DaConta(const TContaPlataforma& armazenada) const { return Logado() && (!Conta || *Conta == armazenada); }
    bool operator==(const TLoginPlataforma&) const = default;
};
