#pragma once
// A platform database's name as its server reaches and compares it. Blanks
// typed around a name are no part of it (no MariaDB database's name begins or
// ends with one): the session is opened, the preset chosen and every name
// compared without them. Letter case is compared as the server compares
// database names, which it is asked once a session: a server that keeps case
// in them (lower_case_table_names 0, Linux hosts) holds "tarune" and "Tarune"
// as two databases, one that ignores it (1 or 2: Windows and macOS hosts,
// many hosted ones) reaches one database by either. The same rule in C++ and
// in SQL, whatever the shop database's character type: each letter lowered
// by its own Unicode lowercase, which SQL's lower() does only under some
// character types.
#include <QString>
#include <optional>

namespace plat {
class TDBConnection;
class TDBQuery;
}

namespace nomebanco {

// How a server compares letter case in database names.
enum class TCaixa {
    Mantida,  // "tarune" and "Tarune" are two databases
    Ignorada, // they are one
};

// A platform database as the order roads look its documents up: its name as
// the settings hold it (what the shop's records are written with) and how
// its server compares names.
struct TBanco {
    QString Nome;
    TCaixa Caixa = TCaixa::Mantida;
};

// The name without the blanks around it (space, tab, line feed, vertical
// tab, form feed, carriage return): the database the server reaches.
QString Nome(const QString& nome);
// The name as it is compared under `caixa`.
QString Comparavel(const QString& nome, TCaixa caixa);
// `a` and `b` name one platform database under `caixa`.
bool Mesmo(const QString& a, const QString& b, TCaixa caixa);

// How the server of the platform session `nuvem` compares database names,
// asked of it once a session; a session not open, or a server that does not
// say, keeps case: two names are never taken for one on a guess. Raises a
// lost connection as such.
TCaixa CaixaDoServidor(plat::TDBConnection& nuvem);
// The database named `nome` as the server of `nuvem` compares names.
TBanco DoServidor(plat::TDBConnection& nuvem, const QString& nome);

// An SQL condition (PostgreSQL): the name in the text expression `expressao`
// is the bound database's; a null one counts as it. The statement binds the
// database with Vincular.
QString SqlMesmo(const QString& expressao);
// Binds the parameters of SqlMesmo for `banco`.
void Vincular(plat::TDBQuery& q, const TBanco& banco);

// Tests only: every server answers `caixa` (the test server keeps case);
// none: each is asked.
void FixarCaixaDosServidores(std::optional<TCaixa> caixa);

}  // namespace nomebanco
