/*
 * Finds a device's IMEI with single-row queries, each on its own DAO from GetDao. The search for a
 * register's terminal runs in two stages: it follows the link held by one of the register's other
 * devices through GetImeiByCoddispositivos, then falls back to a terminal filed under the register
 * itself.
 */
#include "Controller.Dispositivos.h"

#include "vtConexaoLocal.h"

namespace {

const QString TerminalRecebimento = QStringLiteral("Terminal Recebimento");

} // namespace

std::shared_ptr<vt::ivtDAO<TDispositivos>> TController_Dispositivos::GetDao()
{
    return vt::TvtDAO<TDispositivos>::New(&vt::TConexaoLocal::Atual(), true);
}

QString TController_Dispositivos::GetImeiByCoddispositivos(int32_t Coddispositivos)
{
    if (Coddispositivos <= 0)
        return QString();
    using vt::TCVWhere;
    // First() hands back a record even when no row matched, so Imei is read without a check and is
    // then empty.
    return GetDao()
        ->Campos({QStringLiteral("imei"), QStringLiteral("ativo")})
        .AddWhere(QStringLiteral("coddispositivos"), Coddispositivos, TCVWhere::twIgual)
        .AddWhere(QStringLiteral("ativo"), true, TCVWhere::twIgual)
        .Find(1)
        .First()
        ->Imei;
}

QString TController_Dispositivos::GetImeiTerminalRecebimento(int32_t CodCaixa)
{
    using vt::TCVWhere;
    // A device of the register that links to its terminal; a NULL mode is no device
    // of either kind.
    const int32_t vinculado = GetDao()
                                  ->Campos({QStringLiteral("coddispositivos"), QStringLiteral("coddispositivotr")})
                                  .AddWhere(QStringLiteral("codcaixa"), CodCaixa, TCVWhere::twIgual)
                                  .AddWhere(QStringLiteral("modalidadeapp"), TerminalRecebimento, TCVWhere::twDiferente)
                                  .Find(1)
                                  .First()
                                  ->CodDispositivoTr;
    // A link code of 0 or below skips the lookup; a linked device that is inactive or has an empty
    // IMEI also ends at the query below.
    if (vinculado > 0)
        if (QString imei = GetImeiByCoddispositivos(vinculado); !imei.isEmpty())
            return imei;
    return GetDao()
        ->Campos({QStringLiteral("imei")})
        .AddWhere(QStringLiteral("codcaixa"), CodCaixa, TCVWhere::twIgual)
        .AddWhere(QStringLiteral("modalidadeapp"), TerminalRecebimento, TCVWhere::twIgual)
        .AddWhere(QStringLiteral("ativo"), true, TCVWhere::twIgual)
        .Find(1)
        .First()
        ->Imei;
}
