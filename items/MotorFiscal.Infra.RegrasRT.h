#pragma once
// A memory cache of the tax reform's rules, safe for any number of threads:
// the CST indicators, the classification rules and the rates of a date, state
// and municipality, each by a text key compared exactly (case and blanks
// count). Entries are only added or replaced, never dropped; every lookup
// counts as a hit or a miss. One lock guards the three maps and both counters,
// held only for one lookup or store; records are copied in and out, so no one
// holds a reference into the cache.
//
// The program keeps one instance for its whole run, private to this unit.

#include "MotorFiscal.Types.h"
#include "vtDateTime.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <mutex>

class TCacheRT {
public:
    TCacheRT() = default;
    TCacheRT(const TCacheRT&) = delete;
    TCacheRT& operator=(const TCacheRT&) = delete;

    // True and a copy of the stored record when the key is held; otherwise
    // false and an empty record.
    bool TentarCST(const QString& AChave, TRegraCST& ARegra);
    bool TentarClassTrib(const QString& AChave, TRegraClassTrib& ARegra);
    bool TentarAliquotas(const QString& AChave, TAliquotasRT& AAliquotas);
    // Stores a copy under the key, replacing what it held; counts nothing.
    void GuardarCST(const QString& AChave, const TRegraCST& ARegra);
    void GuardarClassTrib(const QString& AChave, const TRegraClassTrib& ARegra);
    void GuardarAliquotas(const QString& AChave, const TAliquotasRT& AAliquotas);

    // "yyyymmdd|UF|Mun" of the date's day (time of day dropped); UF and Mun
    // as given.
    static QString ChaveAliquotas(vt::TDateTime AData, const QString& AUF, const QString& AMun);

    // Entries of the three maps together.
    int32_t TotalItens() const;
    int64_t Acertos() const;
    int64_t Faltas() const;

private:
    template <class T>
    bool Tentar(const QHash<QString, T>& Mapa, const QString& AChave, T& ARegistro);

    mutable std::mutex FLock;
    QHash<QString, TRegraCST> FCst;
    QHash<QString, TRegraClassTrib> FClassTrib;
    QHash<QString, TAliquotasRT> FAliquota;
    int64_t FAcertos = 0;
    int64_t FFaltas = 0;
};
