#pragma once
// What the session and the units of its jobs share: the origins their
// records carry, how a job's own end is guarded, and the error log's write.
#include "DBComponents.h"
#include "LogErros.h"
#include "uAgendador.h"

#include <QString>
#include <functional>

namespace sessaoprograma {

inline const QString kOrigemRestaurante = QStringLiteral("ImportaRestaurante");
inline const QString kOrigemRetaguarda = QStringLiteral("ImportaRetaguarda");
inline const QString kOrigemCatalogo = QStringLiteral("EnviaCadastros");

inline const QString& OrigemPedidos(bool modoRestaurante)
{
    return modoRestaurante ? kOrigemRestaurante : kOrigemRetaguarda;
}

// Runs `f`; what it raised, as text (empty when nothing).
inline QString Guardar(const std::function<void()>& f)
{
    try {
        f();
        return QString();
    } catch (const std::exception& e) {
        return plat::ErrorMessage(e);
    } catch (...) {
        return QStringLiteral("Falha desconhecida");
    }
}

// The state a tick's own job decides on: the runner starts a tick only when
// no other job runs.
inline TEstadoTick DoTick(TEstadoTick e)
{
    e.EmTrabalho = false;
    return e;
}

// One record in the error log; a log that cannot be written must not stop
// the work (the memo and the status line already tell it).
inline void Registrar(const QString& origem, const QString& texto)
{
    try {
        plat::GravarErro(origem, texto, false);
    } catch (const std::exception&) {
        // Told on screen already.
    }
}

// A refusal's record: its text, and the server's own words after
// "Detalhe:" when it gave them (never shown on screen).
inline void RegistrarComDetalhe(const QString& origem, const QString& texto, const QString& detalhe)
{
    Registrar(origem, detalhe.isEmpty() ? texto : texto + QStringLiteral(" Detalhe: ") + detalhe);
}

}  // namespace sessaoprograma
