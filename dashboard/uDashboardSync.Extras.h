#pragma once
// The extras texts of movements, items and payments: one compact JSON object,
// members in the order added, ASCII only (every other character as \uXXXX).
#include "vtJson.builders.h"

#include <QString>

#include <cstdint>

class TExtrasDashboard {
public:
    TExtrasDashboard() { FDados.FromJson(QStringLiteral("{}")); }

    TExtrasDashboard& Numero(const char* Chave, int64_t Valor) { return Par(Chave, vt::TJsonValue(Valor)); }
    TExtrasDashboard& Decimal(const char* Chave, double Valor) { return Par(Chave, vt::TJsonValue(Valor)); }
    TExtrasDashboard& Booleano(const char* Chave, bool Valor) { return Par(Chave, vt::TJsonValue(Valor)); }
    TExtrasDashboard& Texto(const char* Chave, const QString& Valor) { return Par(Chave, vt::TJsonValue(Valor)); }

    QString Json() const { return FDados.ToJsonAscii(); }

private:
    TExtrasDashboard& Par(const char* Chave, vt::TJsonValue Valor)
    {
        FDados.AddNameValue(QString::fromLatin1(Chave), std::move(Valor));
        return *this;
    }
    vt::TJsonData FDados;
};
