/*
 * Turns a column, a comparison and a value into SQL text for PostgreSQL or MySQL. The factories at
 * the end store the value in the field of its kind; GetWhere and GetSetValues later join it to the
 * property's column name. Both come in two forms: one appends values to the caller's parameter
 * list and returns references to them, the other writes literals into the text. The property's
 * attributes decide when a value becomes null. Condicao writes the pattern and comparison
 * operators for both forms, while in-lists and null tests are written in each GetWhere.
 */
#include "DTO.CampoValor.h"

#include "TextoAscii.h"
#include "vtFormatSettings.h"
#include "vtFuncoesSQL.h"
#include "vtRTTIHelper.h"

namespace vt {

namespace {

// The decorator with "%s" replaced by the value and "%%" standing for "%".
QString Decora(const QString& decorador, const QString& valor)
{
    QString out;
    // Only the decorator is scanned, so a percent sign inside the value is copied as it is. With
    // "%%%s%%" and abc the three pairs give "%", "abc" and "%", hence "%abc%".
    for (qsizetype i = 0; i < decorador.size(); ++i) {
        const QChar c = decorador.at(i);
        // A single percent sign at the very end has no partner and is kept by the else branch;
        // without the bound check at(++i) would read past the end.
        if (c == u'%' && i + 1 < decorador.size()) {
            const QChar d = decorador.at(++i);
            if (d == u's')
                out += valor;
            else
                out += d;
        } else {
            out += c;
        }
    }
    return out;
}

// Decorators for NovoParam, where "%%" yields one SQL wildcard. kSemDecoracao is also the marker
// that the value keeps its own type instead of becoming text.
const QString kSemDecoracao = QStringLiteral("%s");
const QString kEmQualquerParte = QStringLiteral("%%%s%%");
const QString kNoComeco = QStringLiteral("%s%%");

QString OperadorDeComparacao(TCVWhere w)
{
    switch (w) {
    case TCVWhere::twIgual: return QStringLiteral(" = ");
    case TCVWhere::twDiferente: return QStringLiteral(" <> ");
    case TCVWhere::twMenor: return QStringLiteral(" < ");
    case TCVWhere::twMaior: return QStringLiteral(" > ");
    case TCVWhere::twMenorIgual: return QStringLiteral(" <= ");
    case TCVWhere::twMaiorIgual: return QStringLiteral(" >= ");
    // Kinds without a plain operator give an empty text. Condicao handles the patterns before
    // asking, and GetWhere settles in-lists and null tests without calling it.
    default: return QString();
    }
}

// The column with everything but digits taken out, ready for the pattern that follows.
QString SoNumeros(const QString& C, bool IsPG)
{
    // Both results end in the operator, so the caller appends just the pattern. PostgreSQL drops
    // every non-digit, MySQL only the six characters listed; "(11) 98765-4321" becomes
    // "11987654321" either way. The value is not stripped, so one holding dots or dashes matches
    // nothing.
    if (IsPG)
        return QStringLiteral("regexp_replace(") + C + QStringLiteral(", '[^0-9]*', '','g') ilike ");
    return QStringLiteral("replace(replace(replace(replace(replace(replace(") + C +
           QStringLiteral(", '.', ''), '-', ''), '/', ''), ' ', ''), '(', ''), ')', '') like ");
}

// The condition of a pattern or comparison kind around the value text V (a parameter
// reference or a literal); the accent-insensitive forms lean on remove_acento(), a
// function of the local database.
QString Condicao(TCVWhere w, bool IsPG, const QString& C, const QString& V)
{
    switch (w) {
    // remove_acento() wraps both sides, since an accent left on one of them would stop the match.
    // The MySQL branch is a plain like, which leaves accents to the column's collation.
    case TCVWhere::twLikeSemAcento:
        return IsPG ? QStringLiteral(" remove_acento(") + C + QStringLiteral(") ilike remove_acento(") + V + QStringLiteral(") ")
                    : C + QStringLiteral(" like ") + V;
    case TCVWhere::twLikeAllSemAcento:
        return IsPG ? QStringLiteral(" remove_acento(") + C + QStringLiteral(") ilike remove_acento(") + V + u')'
                    : C + QStringLiteral(" like ") + V;
    case TCVWhere::twLikeAll:
    case TCVWhere::twLikeEnd:
        return C + (IsPG ? QStringLiteral(" ilike ") : QStringLiteral(" like ")) + V;
    case TCVWhere::twLikeAllOnlyNumber:
    case TCVWhere::twLikeEndOnlyNumber:
        return SoNumeros(C, IsPG) + V;
    case TCVWhere::twIgualSemZeros:
        // With both sides trimmed 007 and 7 compare equal; the same text serves both databases.
        return QStringLiteral(" trim(leading '0' from ") + C + QStringLiteral(") = trim(leading '0' from ") + V +
               QStringLiteral(") ");
    default:
        return C + OperadorDeComparacao(w) + V;
    }
}

} // namespace

TCampoValor::TCampoValor(const QString& aNome, TCVType aTipo, TCVWhere aTipoWhere)
    : Nome(plat::LowerAscii(aNome)), Tipo(aTipo), TipoWhere(aTipoWhere)
{
}

// ValorDoCampo's result is bound under this type, so the two switches have to agree on each scalar
// kind. Int64 shares ftInteger; text, string arrays and TCVTNull fall to ftString.
TFieldType TCampoValor::TipoDoCampo() const
{
    switch (Tipo) {
    case TCVType::TCVTInteger:
    case TCVType::TCVTInt64:
    case TCVType::TCVTArrayInteger: return TFieldType::ftInteger;
    case TCVType::TCVTFloat: return TFieldType::ftFloat;
    case TCVType::TCVTDate: return TFieldType::ftDate;
    case TCVType::TCVTDateTime: return TFieldType::ftDateTime;
    case TCVType::TCVTTime: return TFieldType::ftTime;
    case TCVType::TCVTBoolean: return TFieldType::ftBoolean;
    default: return TFieldType::ftString;
    }
}

// Gives the value to bind, or null where the attributes ask for it. Arrays and TCVTNull end in the
// default null; in-lists get their parameters from ParamDeArray instead.
Variant TCampoValor::ValorDoCampo(bool IsPG, const PropInfo& prpRtti) const
{
    switch (Tipo) {
    case TCVType::TCVTInteger:
        // A foreign key of 0 means no reference and goes as null. The side is passed along because
        // a column can be a foreign key in one database and not in the other.
        if (AsInteger == 0 && EhChaveEstrangeira(prpRtti, IsPG))
            return Variant::null();
        return AsInteger;
    case TCVType::TCVTInt64:
        if (AsInt64 == 0 && EhChaveEstrangeira(prpRtti, IsPG))
            return Variant::null();
        return AsInt64;
    case TCVType::TCVTFloat: {
        if (AsFloat == 0 && EhDoubleZeroNull(prpRtti))
            return Variant::null();
        const int precisao = PrecisaoFloat(prpRtti);
        double valor = AsFloat;
        // Rounds by writing the number with the declared decimals and reading it back under the
        // same format settings: 3.14159 with 2 decimals is bound as 3.14. Outside 1 to 15 decimals
        // the value goes unrounded.
        if (precisao >= 1 && precisao <= 15) {
            const FormatSettings fs = TCacheMetaRTTI::FmtSql();
            TryStrToFloat(FloatToStrFixed(AsFloat, precisao, fs), valor, fs);
        }
        return valor;
    }
    case TCVType::TCVTDate:
        if (AsDate.value == 0)
            return Variant::null();
        return DateOf(AsDate.value);
    case TCVType::TCVTDateTime: {
        if (AsDateTime.value == 0)
            return Variant::null();
        const DateTimeParts p = DecodeDateTime(AsDateTime.value);
        // Rebuilt with 0 milliseconds, so the parameter agrees with StrFormatado, whose text stops
        // at seconds: 14:05:09.750 is bound as 14:05:09.
        return TDateTime(EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, 0));
    }
    case TCVType::TCVTTime: {
        if (AsTime.value == 0)
            return Variant::null();
        const DateTimeParts p = DecodeDateTime(TimeOf(AsTime.value));
        return TDateTime(EncodeTime(p.hour, p.minute, p.second, 0));
    }
    case TCVType::TCVTBoolean:
        if (!AsBoolean && EhBooleanFalseNull(prpRtti))
            return Variant::null();
        return AsBoolean;
    case TCVType::TCVTString: {
        if (AsString.isEmpty() && EhVazioNull(prpRtti))
            return Variant::null();
        const int tamanho = TamanhoString(prpRtti);
        // Only a positive declared size cuts the text; 0 leaves it whole. StrFormatado applies the
        // same rule.
        return tamanho > 0 ? TvtFuncoesSQL::CortaString(AsString, tamanho) : AsString;
    }
    default:
        return Variant::null();
    }
}

// Appends one parameter and returns its reference. The name comes from the list's length before
// the append, so after three entries the new one is p_3. A statement must keep to one list and
// remove nothing from it while being built, or names would repeat.
QString TCampoValor::NovoParam(bool IsPG, const PropInfo& prpRtti, TvtParams& AParams, const QString& ADecorador) const
{
    TvtParam param{QStringLiteral("p_%1").arg(AParams.size()), TipoDoCampo(), ValorDoCampo(IsPG, prpRtti)};
    // A null stays undecorated: for a number StrFormatado would return the word null, and the
    // pattern would then search for that text.
    if (ADecorador != kSemDecoracao && !param.Valor.isNull()) {
        const QString texto = Tipo == TCVType::TCVTString ? param.Valor.toString() : StrFormatado(IsPG, prpRtti, false);
        param.Valor = Decora(ADecorador, texto);
        // A decorated number is now text such as %42%, so the bound type has to change with it.
        param.Tipo = TFieldType::ftString;
    }
    AParams.append(param);
    return u':' + param.Nome;
}

// Writes the value as SQL text under the same null rules as ValorDoCampo; keep the two in step.
// aQuoted matters only to the string kind: dates, times and string arrays carry their quotes in
// any case.
QString TCampoValor::StrFormatado(bool IsPG, const PropInfo& prpRtti, bool aQuoted) const
{
    const QString nulo = QStringLiteral("null");
    switch (Tipo) {
    case TCVType::TCVTInteger:
        if (AsInteger == 0 && EhChaveEstrangeira(prpRtti, IsPG))
            return nulo;
        return QString::number(AsInteger);
    case TCVType::TCVTInt64:
        if (AsInt64 == 0 && EhChaveEstrangeira(prpRtti, IsPG))
            return nulo;
        return QString::number(AsInt64);
    case TCVType::TCVTFloat: {
        if (AsFloat == 0 && EhDoubleZeroNull(prpRtti))
            return nulo;
        const int precisao = PrecisaoFloat(prpRtti);
        const FormatSettings fs = TCacheMetaRTTI::FmtSql();
        return precisao > 0 ? FloatToStrFixed(AsFloat, precisao, fs) : FloatToStr(AsFloat, fs, 16);
    }
    case TCVType::TCVTDate:
        if (AsDate.value == 0)
            return nulo;
        return u'\'' + FormatDateTime(QStringLiteral("yyyy-mm-dd"), AsDate.value, FormatSettings::regional()) + u'\'';
    case TCVType::TCVTDateTime:
        if (AsDateTime.value == 0)
            return nulo;
        // In these format strings nn is minutes, because mm already means the month.
        return u'\'' + FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), AsDateTime.value, FormatSettings::regional()) +
               u'\'';
    case TCVType::TCVTTime:
        if (AsTime.value == 0)
            return nulo;
        return u'\'' + FormatDateTime(QStringLiteral("hh:nn:ss"), AsTime.value, FormatSettings::regional()) + u'\'';
    case TCVType::TCVTBoolean:
        if (!AsBoolean && EhBooleanFalseNull(prpRtti))
            return nulo;
        // PostgreSQL has no comparison between a boolean and an integer, so it needs the keywords;
        // MySQL takes 1 and 0.
        if (IsPG)
            return AsBoolean ? QStringLiteral("true") : QStringLiteral("false");
        return AsBoolean ? QStringLiteral("1") : QStringLiteral("0");
    case TCVType::TCVTString: {
        if (AsString.isEmpty() && EhVazioNull(prpRtti))
            return nulo;
        const int tamanho = TamanhoString(prpRtti);
        const QString texto = tamanho > 0 ? TvtFuncoesSQL::CortaString(AsString, tamanho) : AsString;
        return aQuoted ? TvtFuncoesSQL::Citado(texto, IsPG) : texto;
    }
    case TCVType::TCVTArrayString: {
        QStringList itens;
        for (const QString& s : AsArrayString)
            itens << TvtFuncoesSQL::Citado(s, IsPG);
        // The list brings its own parentheses, so the literal GetWhere adds none. An empty list
        // would give "()", which is why ListaVazia is asked first.
        return u'(' + itens.join(QStringLiteral(", ")) + u')';
    }
    case TCVType::TCVTArrayInteger: {
        QStringList itens;
        for (int32_t i : AsArrayInteger)
            itens << QString::number(i);
        return u'(' + itens.join(QStringLiteral(", ")) + u')';
    }
    case TCVType::TCVTNull:
        return nulo;
    }
    return QString();
}

// Has to pick the array by the same test as ParamDeArray, or an empty list could slip through to
// the SQL text.
bool TCampoValor::ListaVazia() const
{
    return Tipo == TCVType::TCVTArrayInteger ? AsArrayInteger.isEmpty() : AsArrayString.isEmpty();
}

// Adds one parameter per element, in list order and with duplicates kept. The length is read again
// after each append, so with two entries already present the values 7 and 9 become ":p_2, :p_3".
// The parentheses are left to GetWhere.
QString TCampoValor::ParamDeArray(TvtParams& AParams) const
{
    QStringList refs;
    auto novo = [&](TFieldType tipo, const Variant& valor) {
        const QString nome = QStringLiteral("p_%1").arg(AParams.size());
        AParams.append({nome, tipo, valor});
        refs << u':' + nome;
    };
    if (Tipo == TCVType::TCVTArrayInteger)
        for (int32_t i : AsArrayInteger)
            novo(TFieldType::ftInteger, i);
    else
        for (const QString& s : AsArrayString)
            novo(TFieldType::ftString, s);
    return refs.join(QStringLiteral(", "));
}

QString TCampoValor::GetWhere(bool IsPG, const PropInfo& prpRtti, bool AliasTable, TvtParams& AParams) const
{
    const QString C = NomeCampo(prpRtti, IsPG, AliasTable);
    switch (TipoWhere) {
    case TCVWhere::twIn:
        // "in ()" is a syntax error in both databases. Nothing belongs to an empty list, so the
        // condition is always false here and always true for twNotIn, and no parameter is added.
        return ListaVazia() ? QStringLiteral("1=0") : C + QStringLiteral(" in (") + ParamDeArray(AParams) + u')';
    case TCVWhere::twNotIn:
        return ListaVazia() ? QStringLiteral("1=1") : C + QStringLiteral(" not in (") + ParamDeArray(AParams) + u')';
    case TCVWhere::twNull: return C + QStringLiteral(" is null");
    case TCVWhere::twNotNull: return C + QStringLiteral(" is not null");
    case TCVWhere::twLikeAll:
    case TCVWhere::twLikeAllSemAcento:
    case TCVWhere::twLikeAllOnlyNumber:
        return Condicao(TipoWhere, IsPG, C, NovoParam(IsPG, prpRtti, AParams, kEmQualquerParte));
    case TCVWhere::twLikeEnd:
    case TCVWhere::twLikeEndOnlyNumber:
        return Condicao(TipoWhere, IsPG, C, NovoParam(IsPG, prpRtti, AParams, kNoComeco));
    default:
        // The six comparisons, twLikeSemAcento and twIgualSemZeros bind the bare value; wildcards
        // for twLikeSemAcento have to be in it already.
        return Condicao(TipoWhere, IsPG, C, NovoParam(IsPG, prpRtti, AParams, kSemDecoracao));
    }
}

// Follows the parameter form case by case, so a comparison added to one needs its case in the
// other.
QString TCampoValor::GetWhere(bool IsPG, const PropInfo& prpRtti, bool AliasTable) const
{
    const QString C = NomeCampo(prpRtti, IsPG, AliasTable);
    switch (TipoWhere) {
    case TCVWhere::twIn:
        return ListaVazia() ? QStringLiteral("1=0") : C + QStringLiteral(" in ") + StrFormatado(IsPG, prpRtti, true);
    case TCVWhere::twNotIn:
        return ListaVazia() ? QStringLiteral("1=1") : C + QStringLiteral(" not in ") + StrFormatado(IsPG, prpRtti, true);
    case TCVWhere::twNull: return C + QStringLiteral(" is null");
    case TCVWhere::twNotNull: return C + QStringLiteral(" is not null");
    case TCVWhere::twLikeAll:
    case TCVWhere::twLikeAllSemAcento:
    case TCVWhere::twLikeAllOnlyNumber:
        // The wildcards are joined to the unquoted text and the whole is quoted afterwards: abc
        // becomes %abc% and then one literal. Quoting first would leave the percent signs outside
        // it.
        return Condicao(TipoWhere, IsPG, C,
                        TvtFuncoesSQL::Citado(u'%' + StrFormatado(IsPG, prpRtti, false) + u'%', IsPG));
    case TCVWhere::twLikeEnd:
    case TCVWhere::twLikeEndOnlyNumber:
        return Condicao(TipoWhere, IsPG, C, TvtFuncoesSQL::Citado(StrFormatado(IsPG, prpRtti, false) + u'%', IsPG));
    default:
        return Condicao(TipoWhere, IsPG, C, StrFormatado(IsPG, prpRtti, true));
    }
}

// TipoWhere plays no part in a SET item. A null value still takes up a parameter, and "= null"
// here assigns null instead of comparing with it.
QString TCampoValor::GetSetValues(bool IsPG, const PropInfo& prpRtti, bool AliasTable, TvtParams& AParams) const
{
    return NomeCampo(prpRtti, IsPG, AliasTable) + QStringLiteral(" = ") + NovoParam(IsPG, prpRtti, AParams, kSemDecoracao);
}

QString TCampoValor::GetSetValues(bool IsPG, const PropInfo& prpRtti, bool AliasTable) const
{
    return NomeCampo(prpRtti, IsPG, AliasTable) + QStringLiteral(" = ") + StrFormatado(IsPG, prpRtti, true);
}

// ---------------------------------------------------------------- factories

namespace {

// A new criterion with its value in the field that matches its kind.
template <typename V>
std::unique_ptr<TCampoValor> Novo(const QString& aNome, TCVType aTipo, TCVWhere aTWhere, V TCampoValor::*campo,
                                  const V& valor)
{
    // V is deduced from the member pointer and from the value, so both must have exactly the same
    // type; a mismatch fails to compile instead of converting silently.
    auto cv = std::make_unique<TCampoValor>(aNome, aTipo, aTWhere);
    (*cv).*campo = valor;
    return cv;
}

} // namespace

std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const QString& aValor, TCVWhere aTWhere)
{
    return Novo(aNome, TCVType::TCVTString, aTWhere, &TCampoValor::AsString, aValor);
}

// Without this overload a string literal would pick the bool one, because pointer to bool is a
// built-in conversion and ranks above the one to QString.
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const char* aValor, TCVWhere aTWhere)
{
    return CampoValor(aNome, QString::fromUtf8(aValor), aTWhere);
}

std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, int32_t aValor, TCVWhere aTWhere)
{
    return Novo(aNome, TCVType::TCVTInteger, aTWhere, &TCampoValor::AsInteger, aValor);
}

std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, double aValor, TCVWhere aTWhere)
{
    return Novo(aNome, TCVType::TCVTFloat, aTWhere, &TCampoValor::AsFloat, aValor);
}

std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, TDate aValor, TCVWhere aTWhere)
{
    return Novo(aNome, TCVType::TCVTDate, aTWhere, &TCampoValor::AsDate, aValor);
}

std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, TDateTime aValor, TCVWhere aTWhere)
{
    return Novo(aNome, TCVType::TCVTDateTime, aTWhere, &TCampoValor::AsDateTime, aValor);
}

std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, bool aValor, TCVWhere aTWhere)
{
    return Novo(aNome, TCVType::TCVTBoolean, aTWhere, &TCampoValor::AsBoolean, aValor);
}

std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, int64_t aValor, TCVWhere aTWhere)
{
    return Novo(aNome, TCVType::TCVTInt64, aTWhere, &TCampoValor::AsInt64, aValor);
}

// Goes through the double overload, so the criterion is a TCVTFloat and follows the float rules
// for rounding and null.
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, Currency aValor, TCVWhere aTWhere)
{
    return CampoValor(aNome, aValor.toDouble(), aTWhere);
}

std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, TTime aValor, TCVWhere aTWhere)
{
    return Novo(aNome, TCVType::TCVTTime, aTWhere, &TCampoValor::AsTime, aValor);
}

std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const QDate& aValor, TCVWhere aTWhere)
{
    return CampoValor(aNome, TDate(FromQDate(aValor)), aTWhere);
}

std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const QDateTime& aValor, TCVWhere aTWhere)
{
    return CampoValor(aNome, TDateTime(FromQDateTime(aValor)), aTWhere);
}

// Must never return: the Nullable template ends with this call and has no value to give back after
// it.
void RaiseNullableSemValor(const QString& aNome)
{
    throw Exception(QStringLiteral("Sem valor para comparar com %1").arg(aNome));
}

std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const QList<int32_t>& aValor, TCVWhere aTWhere)
{
    return Novo(aNome, TCVType::TCVTArrayInteger, aTWhere, &TCampoValor::AsArrayInteger, aValor);
}

std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const QStringList& aValor, TCVWhere aTWhere)
{
    return Novo(aNome, TCVType::TCVTArrayString, aTWhere, &TCampoValor::AsArrayString, aValor);
}

// GetWhere writes a null test from TipoWhere alone, so no value field is filled.
std::unique_ptr<TCampoValor> CampoValorNull(const QString& aNome)
{
    return std::make_unique<TCampoValor>(aNome, TCVType::TCVTNull, TCVWhere::twNull);
}

std::unique_ptr<TCampoValor> CampoValorNotNull(const QString& aNome)
{
    return std::make_unique<TCampoValor>(aNome, TCVType::TCVTNull, TCVWhere::twNotNull);
}

// The resets fix the front-to-back order, which clear() alone does not promise; resetting an empty
// pointer does nothing.
void LiberaCamposValor(TCamposValor& aCVs)
{
    for (auto& cv : aCVs)
        cv.reset();
    aCVs.clear();
}

} // namespace vt
