/*
 * Packs texts as Base64 GZip and back, and supplies the quoting, cutting and searching helpers of
 * statement building. The methods are static and keep no state; the diagnostic hook is the one
 * shared object defined here.
 */
#include "vtFuncoesSQL.h"

#include "TextoAscii.h"
#include "vtZLib.h"

namespace vt {

// Ready before any static initialiser of another unit could call it.
constinit plat::TGanchoTexto vtLogDiagnostico;

QString TvtFuncoesSQL::ToGZIP(const QString& aTexto)
{
    return TZLib::GetZLibBase64()->Compress()->GZip()->Level(TZLibCompressionLevelType::Max)->Text(aTexto)->GetTextUTF8();
}

QString TvtFuncoesSQL::FromGZIP(const QString& aTexto)
{
    try {
        return TZLib::GetZLibBase64()->Decompress()->GZip()->Text(aTexto)->GetTextUTF8();
    } catch (const std::exception&) {
        // No error is raised: a text that was not packed goes on as it came.
        return aTexto;
    }
}

QString TvtFuncoesSQL::RemoveInvalidosSql(const QString& aValue)
{
    QString out = aValue;
    out.replace(u'\'', u' ');
    out.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return out;
}

QString TvtFuncoesSQL::Citado(const QString& aValue, bool IsPG)
{
    QString s = aValue;
    s.replace(u'\'', QStringLiteral("''"));
    if (!IsPG)
        s.replace(u'\\', QStringLiteral("\\\\"));
    return u'\'' + s + u'\'';
}

QString TvtFuncoesSQL::CortaString(const QString& aValue, int Tamanho)
{
    if (Tamanho <= 0)
        return QString();
    // Returning here also keeps at(Tamanho) inside the text in the test below.
    if (Tamanho >= aValue.size())
        return aValue;
    // A cut between the halves of a surrogate pair would leave half a character.
    const bool parteUmPar = aValue.at(Tamanho - 1).isHighSurrogate() && aValue.at(Tamanho).isLowSurrogate();
    return aValue.left(parteUmPar ? Tamanho - 1 : Tamanho);
}

int TvtFuncoesSQL::UltimaPosicao(const QString& AAgulha, const QString& APalheiro)
{
    if (AAgulha.isEmpty())
        return 0;
    // lastIndexOf counts from 0, so adding 1 leaves 0 free for "not found": "b" in "abab" gives 4.
    const qsizetype at = plat::LowerAscii(APalheiro).lastIndexOf(plat::LowerAscii(AAgulha));
    return at < 0 ? 0 : int(at + 1);
}

} // namespace vt
