#pragma once
// What the session's scheduler and its ticks share: the origins their
// records carry, and how a tick's own end is guarded. Shared by the
// session's own source files only.
#include "Exception.h"
#include "uSessaoPrograma.h"

#include <QString>
#include <functional>

namespace sessaoprograma {

inline const QString kOrigemRestaurante = QStringLiteral("ImportaRestaurante");
inline const QString kOrigemRetaguarda = QStringLiteral("ImportaRetaguarda");
inline const QString kOrigemCatalogo = QStringLiteral("EnviaCadastros");

inline TTemporizador TimerPedidos(bool modoRestaurante)
{
    return modoRestaurante ? TTemporizador::ImportaPedidoSiteRestaurante : TTemporizador::ImportaPedidoRetaguarda;
}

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

}  // namespace sessaoprograma
