#pragma once
// Which platform database each document an import wrote came from. Platform
// numbers are each database's own counter, so the number the point of sale
// keeps (`codigopedidotarunedelivery`, still the platform's number) does not
// tell two databases' orders apart: a table of the program's own in the shop's
// database does, one row per delivery ("entrega") or back-office order
// ("pedidovenda") an import writes, written in the document's own unit. The
// look-up of an order in the shop (uPedidoNaLoja) matches the number and the
// database; a document without a row (one an earlier version of the program
// wrote) counts as the stored database's.
#include "Exception.h"
#include "uLoginPlataforma.h"

#include <QString>
#include <functional>
#include <optional>

namespace plat {
class TDBConnection;
}

namespace origempedido {

// The table's name, as the statements that read and write it spell it.
inline constexpr const char* kTabela = "entregaponte_origem_pedido";

// The table could not be made, or one of its name does not serve: nothing
// of the order roads runs without it. The message says why and what to do;
// Situacao() is the short form for a status line.
class ERegistroIndisponivel : public plat::Exception {
public:
    ERegistroIndisponivel(QString mensagem, QString situacao)
        : plat::Exception(std::move(mensagem)), FSituacao(std::move(situacao))
    {
    }
    const QString& Situacao() const { return FSituacao; }

private:
    QString FSituacao;
};

// Makes the table when the shop lacks it, on `local` (no unit may be open
// there). The documents already in the shop with a platform number, written
// before the table existed, are recorded then as of `banco`, the platform
// database stored when the making began, a range of keys at a time, each
// range in a unit of its own sized under the session's statement limit, so
// no shop table is held longer than one range. The table takes its name only
// once whole; a making cut short (a lost session, `parar` saying so between
// two ranges: "Sair") goes on from where it stopped at the next call, and
// copies that start at once take turns range by range: one finishes it, the
// other finds it made and uses it. After that nothing is attributed again.
// `situacao` (may be empty) hears while it lasts that it does, and then what
// it recorded, which the error log keeps as one record. One statement when
// the table stands: a table of that name whose columns, key or rights do not
// serve raises, naming what is wrong. A failure other than a lost connection
// raises ERegistroIndisponivel told by its cause (a right missing, a table
// another program holds past the wait, another copy's range past it, else
// the server's words); what was recorded is kept for the next call. False
// only when `parar` stopped it before the table was whole.
bool Garantir(plat::TDBConnection& local, const QString& banco,
              const std::function<void(const QString&)>& situacao = {}, const std::function<bool()>& parar = {});

// The platform database of the account a job was chosen for (the login's
// that the job compared with the one stored): its own, or, for a login made
// without one, the one stored now, read through the settings' controllers.
QString BancoDaConta(const std::optional<TContaPlataforma>& conta);

// A condition over a row of `documento` ("entrega" or "pedidovenda") whose
// key is the expression `codigo`: the document is of the platform database
// the statement binds (nomebanco::Vincular), the names compared as that
// database's server compares them (uNomeBanco), or has no record of its
// origin.
QString SqlDoBanco(const char* documento, const QString& codigo);

// "with <cte> as (<escrita> returning <chave>), o as (insert ...) select
// <chave> from <cte>": the document `escrita` writes, returning its key
// column `chave`, recorded as of the bound :banco in the same statement. The
// name is written as the settings hold it, as every version wrote it: a copy
// of an earlier version, which compares it letter for letter, still finds
// the document its own.
QString SqlEscritaRegistrada(const char* documento, const QString& escrita, const QString& chave);

}  // namespace origempedido
