/*
 * Cleans a document number in one pass over its characters; TDocumento only forwards to the plat
 * function.
 */
#include "uFuncoesDocumentos.h"

namespace plat {

QString SomenteLetrasEDigitosAscii(const QString& Texto)
{
    QString limpo;
    limpo.reserve(Texto.size());
    for (const QChar c : Texto) {
        const char16_t u = c.unicode();
        // Plain ASCII ranges, so "12.ab-é3" becomes "12AB3".
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z'))
            limpo += c;
        else if (u >= u'a' && u <= u'z')
            limpo += QChar(char16_t(u - (u'a' - u'A')));
    }
    return limpo;
}

} // namespace plat

QString TDocumento::LimparCnpjCPF(const QString& aDocumento)
{
    return plat::SomenteLetrasEDigitosAscii(aDocumento);
}
