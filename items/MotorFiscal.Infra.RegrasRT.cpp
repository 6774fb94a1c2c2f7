/*
 * Implements the rule cache: the three typed lookups all go through Tentar, and each store inserts
 * into its own map. Each public method that touches the maps or counters takes the lock once, and
 * none calls another while holding it, which matters because the mutex is not recursive.
 */
#include "MotorFiscal.Infra.RegrasRT.h"

#include <QStringBuilder>

#include <cmath>
#include <memory>

namespace {

// The program's cache, made before main and freed after it. Nothing in this
// program fills or reads it yet.
const std::unique_ptr<TCacheRT> FCacheRT = std::make_unique<TCacheRT>();

} // namespace

// Defined here and not in the header, as only the three lookups below instantiate it. The map
// arrives by reference, but its contents are read only after the lock is taken.
template <class T>
bool TCacheRT::Tentar(const QHash<QString, T>& Mapa, const QString& AChave, T& ARegistro)
{
    std::lock_guard trava(FLock);
    const auto it = Mapa.constFind(AChave);
    if (it == Mapa.cend()) {
        // Clears what a reused record still holds from an earlier lookup.
        ARegistro = T{};
        ++FFaltas;
        return false;
    }
    ARegistro = *it;
    ++FAcertos;
    return true;
}

bool TCacheRT::TentarCST(const QString& AChave, TRegraCST& ARegra)
{
    return Tentar(FCst, AChave, ARegra);
}

bool TCacheRT::TentarClassTrib(const QString& AChave, TRegraClassTrib& ARegra)
{
    return Tentar(FClassTrib, AChave, ARegra);
}

bool TCacheRT::TentarAliquotas(const QString& AChave, TAliquotasRT& AAliquotas)
{
    return Tentar(FAliquota, AChave, AAliquotas);
}

void TCacheRT::GuardarCST(const QString& AChave, const TRegraCST& ARegra)
{
    std::lock_guard trava(FLock);
    FCst.insert(AChave, ARegra);
}

void TCacheRT::GuardarClassTrib(const QString& AChave, const TRegraClassTrib& ARegra)
{
    std::lock_guard trava(FLock);
    FClassTrib.insert(AChave, ARegra);
}

void TCacheRT::GuardarAliquotas(const QString& AChave, const TAliquotasRT& AAliquotas)
{
    std::lock_guard trava(FLock);
    FAliquota.insert(AChave, AAliquotas);
}

QString TCacheRT::ChaveAliquotas(vt::TDateTime AData, const QString& AUF, const QString& AMun)
{
    // Dropping the fraction gives all times of one day the same key.
    const vt::DateTimeParts d = vt::DecodeDateTime(std::trunc(AData.value));
    const QString dia = QStringLiteral("%1%2%3")
                            .arg(d.year, 4, 10, QLatin1Char('0'))
                            .arg(d.month, 2, 10, QLatin1Char('0'))
                            .arg(d.day, 2, 10, QLatin1Char('0'));
    // For 7 March 2026, "SP" and "3550308" the key is "20260307|SP|3550308"; the zero padding
    // keeps the date at eight digits.
    return dia % QLatin1Char('|') % AUF % QLatin1Char('|') % AMun;
}

int32_t TCacheRT::TotalItens() const
{
    std::lock_guard trava(FLock);
    return int32_t(FCst.size() + FClassTrib.size() + FAliquota.size());
}

int64_t TCacheRT::Acertos() const
{
    // Hits and misses are read under separate locks, so a lookup may fall between the two calls.
    std::lock_guard trava(FLock);
    return FAcertos;
}

int64_t TCacheRT::Faltas() const
{
    std::lock_guard trava(FLock);
    return FFaltas;
}
