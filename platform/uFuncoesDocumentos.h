#pragma once
// Documents of people and companies (CPF, CNPJ) as the fiscal services want
// them: letters and digits only, letters in capitals. The new alphanumeric
// CNPJ keeps its letters.
#include <QString>

namespace plat {

// The ASCII letters and digits of the text, in order, upper-cased; every other
// character (dots, slashes, blanks, accented letters) is dropped.
QString SomenteLetrasEDigitosAscii(const QString& Texto);

} // namespace plat

class TDocumento {
public:
    static QString LimparCnpjCPF(const QString& aDocumento);
};
