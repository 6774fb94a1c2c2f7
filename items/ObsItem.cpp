/*
 * Builds the texts that carry an item's note, options and add-ons, either joined on one line or
 * laid out over several. Both layouts write an add-on through ParteAcrescimo, so its quantity and
 * name read alike in each.
 */
#include "ObsItem.h"

#include "TextoAscii.h"
#include "vtFormatSettings.h"

namespace {

const QString FimDeLinha = QStringLiteral("\r\n");

const QString Recuo = QStringLiteral("        ");

// Only A to Z: accented capitals stay as the kitchen printers expect them.
QString MinusculasAsciiSo(QString texto)
{
    // The text came in by value, so the caller's stays as it was. Adding 32 turns A (65) into a
    // (97); "PÃO" becomes "pÃo".
    for (QChar& c : texto)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return texto;
}

QString ParteAcrescimo(const TAcrescimo& a)
{
    return vt::FloatToStr(a.Quantidade) + QLatin1Char(' ') + MinusculasAsciiSo(a.Descricao);
}

} // namespace

QString AparaObs(const QString& Texto)
{
    return plat::Apara(Texto);
}

QString OpcoesEmLinha(const vt::TObjectList<TOpcoesItens>& Opcoes)
{
    QString linha;
    for (const TOpcoesItens& o : Opcoes) {
        // Tests the text so far, not the position: an empty first description puts no comma before
        // the second.
        if (!linha.isEmpty())
            linha += QStringLiteral(", ");
        linha += o.Descricao;
    }
    return linha;
}

QString AcrescimosEmLinha(const vt::TObjectList<TAcrescimo>& Acrescimos)
{
    QString partes;
    for (const TAcrescimo& a : Acrescimos) {
        if (!partes.isEmpty())
            partes += QStringLiteral(", ");
        partes += ParteAcrescimo(a);
    }
    return partes;
}

QString ObsQuebraLinha(const QString& Observacoes, const vt::TObjectList<TOpcoesItens>& Opcoes,
                       const vt::TObjectList<TAcrescimo>& Acrescimos, const QString& Rotulo)
{
    QString obs;
    // Trimming only decides whether there is a note; the note itself is printed with its own
    // blanks, unlike the option lines below.
    if (!AparaObs(Observacoes).isEmpty())
        obs += QStringLiteral("OBS: ") + Observacoes + FimDeLinha;
    if (Opcoes.Count() > 0) {
        obs += QStringLiteral("OPÇÕES: ") + FimDeLinha;
        for (const TOpcoesItens& o : Opcoes)
            obs += Recuo + AparaObs(o.Descricao) + FimDeLinha;
    }
    if (Acrescimos.Count() > 0) {
        obs += Rotulo + FimDeLinha;
        for (const TAcrescimo& a : Acrescimos)
            obs += Recuo + ParteAcrescimo(a) + FimDeLinha;
    }
    return obs;
}
