/*
 * Writes date-times as text, in a fixed layout or by the regional settings asked for on each call,
 * and cuts text to a length.
 */
#include "uFormatos.h"
#include "vtFormatSettings.h"
#include "vtDateTime.h"

QString CarimboMemo(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString DataHoraSistema(const QDateTime& dt)
{
    const vt::FormatSettings fs = vt::FormatSettings::regional();
    const double v = vt::FromQDateTime(dt);
    return vt::DateToStr(v, fs) + u' ' + vt::TimeToStr(v, fs);
}

QString DataHoraPadrao(const QDateTime& dt)
{
    return vt::DateTimeToStr(vt::FromQDateTime(dt), vt::FormatSettings::regional());
}

QString CortarTexto(const QString& texto, int tamanho)
{
    if (texto.size() <= tamanho)
        return texto;
    int n = tamanho < 0 ? 0 : tamanho;
    // Avoids leaving half a surrogate pair: with tamanho 3 and a high surrogate at index 2, two
    // units are kept.
    if (n > 0 && texto.at(n - 1).isHighSurrogate())
        --n;
    return texto.left(n);
}
