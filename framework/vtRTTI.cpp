/*
 * Turns the property descriptions of one entity class into the column lists, assignments,
 * conditions and row values of SQL statements, for PostgreSQL or MySQL as the mapper's flag says.
 * Fragment methods walk the properties or a caller's list, filter them, and append text to the
 * caller's string. Where a value is needed, one shared routine serves two forms: with a parameter
 * list it goes through ValorDoCampo and is bound, without one it is written as a literal by
 * GetStrField or GetStrFieldInsert. Fragments that depend on no entity or list go through
 * ComCache. The rest moves keys, tenant ids, spreadsheet cells and whole entities between
 * properties.
 */
#include "vtRTTI.h"

#include "DBComponents.h"
#include "TextoAscii.h"
#include "vtBlob.h"
#include "vtException.h"
#include "vtExcelReader.h"
#include "vtFuncoesSQL.h"
#include "vtRTTIHelper.h"

namespace vt {

namespace {

// Serves as the SQL literal and also as the display text of a null value, since GetStrField
// answers it in both modes.
const QString kNulo = QStringLiteral("null");

// Forms part of the cache keys, so changing these words changes every key that holds a flag.
QString Booleano(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Items are appended by `itens`; however the loop ends, the last separator is cut and
// one blank follows.
template <typename F>
void ItensComBranco(QString& texto, int corte, F itens)
{
    // The work sits in a destructor so that it also runs when `itens` throws. With a cut of 2, "a,
    // b, " becomes "a, b "; an empty text has nothing to cut and becomes a single blank. The cut
    // is taken from the end of the whole text, not only from what `itens` added.
    struct Fecho {
        QString& t;
        int c;
        ~Fecho()
        {
            t.chop(c);
            t += u' ';
        }
    } fecho{texto, corte};
    itens();
}

// The same, but the whole text ends between parentheses, without a blank.
template <typename F>
void ItensEntreParenteses(QString& texto, int corte, F itens)
{
    // The parentheses go round everything in the text, including what it held before the call, so
    // a caller that wants one row or group per pair must start from an empty string. No items on
    // an empty text gives "()".
    struct Fecho {
        QString& t;
        int c;
        ~Fecho()
        {
            t.chop(c);
            t = u'(' + t + u')';
        }
    } fecho{texto, corte};
    itens();
}

// Accepts ASCII letters, underscores and, after the first character, digits: "campo_1" passes,
// while "1campo", "a.b" and an empty name do not. GetNomeCampo and FieldsOrder rely on it for
// names that go into statement text without coming from a property.
bool IdentificadorSimples(const QString& nome)
{
    if (nome.isEmpty())
        return false;
    for (qsizetype i = 0; i < nome.size(); ++i) {
        // Comparing the raw UTF-16 unit keeps accented letters out, which a Unicode letter test
        // would let through.
        const char16_t c = nome[i].unicode();
        const bool letra = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        if (!letra && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// Marked noreturn because callers go on to use the name straight after their test, and must never
// get there with a rejected one.
[[noreturn]] void CampoInvalido(const QString& nome)
{
    throw Exception(QStringLiteral("Nome de campo inválido: [%1]").arg(nome));
}

// Whole seconds, as the value's text form in the regional settings keeps them.
double SegundosInteiros(double valor)
{
    // The fraction of a second is dropped, not rounded: the parts are put together again with 0 in
    // its place, so 10:20:30.900 gives 10:20:30.
    const DateTimeParts p = DecodeDateTime(valor);
    return EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, 0);
}

// Drops the date as well as the fraction of a second, leaving a pure time of day.
double HoraInteira(double valor)
{
    const DateTimeParts p = DecodeDateTime(valor);
    return EncodeTime(p.hour, p.minute, p.second, 0);
}

// The value and exact kind a literal or parameter is made from: a Nullable's inner ones.
struct ValorTipado {
    Variant valor;
    // For a Nullable this is the inner kind, so the switches that use it need no separate cases
    // for Nullable properties.
    ValueKind tipo;
};

// Unwraps a Nullable so that callers see one plain value and kind. It does not report null:
// callers ask IsNullValue themselves and use `valor` only once that has answered no.
// GetStrFieldInsert calls this before its null test, but looks only at the kind until then.
ValorTipado ValorDe(const PropInfo& p, const TvtEntidade& item)
{
    if (IsNullable(p))
        return {GetValueNullable(p, item), NullableInnerKind(p.kind())};
    return {p.getValue(item), p.kind()};
}

// The text of a text-like value; a blob goes as its Base64 text.
QString TextoDoValor(const Variant& valor)
{
    if (valor.type() == Variant::Type::Bytes) {
        TBlob blob;
        blob.SetBytes(valor.toBytes());
        return blob.ToBytesString();
    }
    // The SQL settings are used even for display text, since this routine is not told which of the
    // two is wanted.
    return valor.toString(TCacheMetaRTTI::FmtSql());
}

// Kinds written as text: everything but numbers, truth values and dates.
bool DeTexto(ValueKind k)
{
    // The default answers true, so a kind added later counts as text. The switches in GetStrField
    // and ValorDoCampo also send unlisted kinds down their text path; a kind given its own case
    // there needs one here too, or GetStrFieldInsert will quote it as text.
    switch (k) {
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Boolean:
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
    case ValueKind::Double:
    case ValueKind::Currency: return false;
    default: return true;
    }
}

} // namespace

// The description is held by reference, so it must outlive the mapper.
TvtRTTIBase::TvtRTTIBase(const ClassInfo& type, bool pg) : FType(type), FPg(pg) {}

void TvtRTTIBase::Confere(const TvtEntidade& aEntity) const
{
    // Compares addresses, not names: each class is expected to have one ClassInfo object, and an
    // entity described by another object is refused even if the names agree.
    if (&aEntity.classInfo() != &FType)
        throw Exception(QStringLiteral("%1 não é uma entidade %2").arg(aEntity.classInfo().name(), FType.name()));
}

template <typename F>
void TvtRTTIBase::ComCache(QString& aTexto, const QString& AOperacao, F monta) const
{
    // Noted before anything is written. Only a text that starts empty may be stored, because a
    // caller's prefix would otherwise end up in the cache and come back in later statements.
    const bool vazio = aTexto.isEmpty();
    QString chave;
    if (vazio) {
        chave = ChaveMeta(AOperacao);
        if (TCacheMetaRTTI::Obter(chave, aTexto))
            return;
    }
    // If this throws, the store below is not reached and no half-built fragment is kept.
    monta(aTexto);
    if (vazio)
        TCacheMetaRTTI::Guardar(chave, aTexto);
}

// The side is in the key because column names and filters differ between the databases. An
// operation with a flag of its own must add that flag to AOperacao, as FieldsInsert does, or both
// variants would share one entry.
QString TvtRTTIBase::ChaveMeta(const QString& AOperacao) const
{
    return FType.qualifiedName() + u'|' + Booleano(FPg) + u'|' + AOperacao;
}

QString TvtRTTIBase::NomeDoTipo() const { return FType.name(); }

bool TvtRTTIBase::TemEmpresaID() const { return GetPropriedade(FType, QStringLiteral("empresa_id")) != nullptr; }

// ---------------------------------------------------------------- values

QString TvtRTTIBase::LiteralDeTexto(const PropInfo& p, const Variant& valor, bool aRelatorio) const
{
    // Cut first, then cleaned: a cut after the cleaning could end the literal on half of
    // a doubled backslash, which on MySQL escapes the closing quote.
    QString texto = TextoDoValor(valor);
    // A size of 0 or less means the text has no limit.
    const int tamanho = TamanhoString(p);
    if (tamanho > 0)
        texto = TvtFuncoesSQL::CortaString(texto, tamanho);
    texto = TvtFuncoesSQL::RemoveInvalidosSql(texto);
    // Display text leaves before the null and quote steps, so an empty one stays empty.
    if (aRelatorio)
        return texto;
    // Tested after the cleaning, so a text left empty by it also counts as empty here.
    if (texto.isEmpty() && EhVazioNull(p))
        return kNulo;
    return u'\'' + texto + u'\'';
}

// Settles null first, then unwraps the value and picks the form by kind. Several zero values also
// become null, some by kind alone and some only when the property is marked for it. ValorDoCampo
// makes the same choices for parameters, so a change to one null rule belongs in both.
QString TvtRTTIBase::GetStrField(const PropInfo& prpRtti, const TvtEntidade& Item, bool aRelatorio) const
{
    Confere(Item);
    const FormatSettings fs = aRelatorio ? TCacheMetaRTTI::FmtRelatorio() : TCacheMetaRTTI::FmtSql();
    if (IsNullValue(prpRtti, Item))
        return kNulo;
    const auto [valor, tipo] = ValorDe(prpRtti, Item);
    switch (tipo) {
    case ValueKind::Int32:
    case ValueKind::Int64: {
        const int64_t n = valor.toInt64(fs);
        // A foreign key of 0 points to no row, so it is written as null instead of a reference the
        // database would look up.
        if (n == 0 && EhChaveEstrangeira(prpRtti, FPg))
            return kNulo;
        return QString::number(n);
    }
    case ValueKind::Boolean:
        // PostgreSQL takes the quoted words 'true' and 'false', MySQL the numbers 1 and 0, and
        // reports the Portuguese words.
        if (valor.toBool(fs))
            return aRelatorio ? QStringLiteral("Sim") : FPg ? QStringLiteral("'true'") : QStringLiteral("1");
        if (aRelatorio)
            return QStringLiteral("Não");
        // Reached only for SQL; a report has already answered "Não", so the marking never hides a
        // false value there.
        if (EhBooleanFalseNull(prpRtti))
            return kNulo;
        return FPg ? QStringLiteral("'false'") : QStringLiteral("0");
    case ValueKind::DateTime: {
        const double d = valor.toDouble(fs);
        // Zero stands for an empty date-time and becomes null without any marking on the property,
        // in reports too.
        if (d == 0)
            return kNulo;
        // In these patterns "nn" is the minutes, since "mm" is the month.
        if (aRelatorio)
            return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), SegundosInteiros(d), fs);
        return u'\'' + FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), SegundosInteiros(d), fs) + u'\'';
    }
    case ValueKind::Date: {
        // The time of day is removed before formatting, so a date that carries hours gives the
        // same text as one that does not.
        const double d = DateOf(valor.toDouble(fs));
        if (aRelatorio)
            return FormatDateTime(QStringLiteral("dd/mm/yyyy"), d, fs);
        return u'\'' + FormatDateTime(QStringLiteral("yyyy-mm-dd"), d, fs) + u'\'';
    }
    case ValueKind::Time: {
        // Zero is midnight here and is written as 00:00:00, not as null.
        const QString hora = FormatDateTime(QStringLiteral("hh:nn:ss"), HoraInteira(valor.toDouble(fs)), fs);
        return aRelatorio ? hora : u'\'' + hora + u'\'';
    }
    case ValueKind::Double:
    case ValueKind::Currency: {
        const double d = valor.toDouble(fs);
        if (d == 0 && EhDoubleZeroNull(prpRtti))
            return kNulo;
        const int precisao = PrecisaoFloat(prpRtti);
        // A precision of 1 or more fixes the number of decimals, so 2.5 with precision 2 gets two
        // of them. A lower one leaves the length to FloatToStr.
        return precisao >= 1 ? FloatToStrFixed(d, precisao, fs) : FloatToStr(d, fs, 16);
    }
    default:
        return LiteralDeTexto(prpRtti, valor, aRelatorio);
    }
}

// Every path ends with ", ", which LinhaInsert counts on when it cuts the last two characters.
// Numbers, dates, truth values and nulls take the GetStrField form; only texts that are not null
// are treated differently, being quoted without cleaning.
QString TvtRTTIBase::GetStrFieldInsert(const PropInfo& prpRtti, const TvtEntidade& Item) const
{
    Confere(Item);
    const auto [valor, tipo] = ValorDe(prpRtti, Item);
    if (!DeTexto(tipo) || IsNullValue(prpRtti, Item))
        return GetStrField(prpRtti, Item, false) + QStringLiteral(", ");
    // Batches keep every character: "D'Ávila" and "C:\dir" arrive as they were.
    QString s = TextoDoValor(valor);
    // Cut before quoting, so that doubled quotes do not count towards the size: with a limit of 7,
    // "D'Ávila" has 7 characters and stays whole, though its literal is longer.
    const int tamanho = TamanhoString(prpRtti);
    if (tamanho > 0)
        s = TvtFuncoesSQL::CortaString(s, tamanho);
    if (s.isEmpty() && EhVazioNull(prpRtti))
        return kNulo + QStringLiteral(", ");
    return TvtFuncoesSQL::Citado(s, FPg) + QStringLiteral(", ");
}

Variant TvtRTTIBase::ValorDoCampo(const PropInfo& prpRtti, const TvtEntidade& Item, TFieldType& ATipo) const
{
    Confere(Item);
    // Set before the null test so that the caller gets a type even for a null, which is bound as a
    // string. A zero turned into null further down has already been given the type of its kind.
    ATipo = TFieldType::ftString;
    if (IsNullValue(prpRtti, Item))
        return Variant::null();
    const FormatSettings fs = TCacheMetaRTTI::FmtSql();
    const auto [valor, tipo] = ValorDe(prpRtti, Item);
    switch (tipo) {
    case ValueKind::Int32:
    case ValueKind::Int64: {
        ATipo = TFieldType::ftInteger;
        const int64_t n = valor.toInt64(fs);
        if (n == 0 && EhChaveEstrangeira(prpRtti, FPg))
            return Variant::null();
        // Keeps the width of the property, so a 32-bit value is not bound as a 64-bit one.
        return tipo == ValueKind::Int32 ? Variant(int32_t(n)) : Variant(n);
    }
    case ValueKind::Boolean: {
        ATipo = TFieldType::ftBoolean;
        const bool b = valor.toBool(fs);
        if (!b && EhBooleanFalseNull(prpRtti))
            return Variant::null();
        return b;
    }
    case ValueKind::DateTime: {
        ATipo = TFieldType::ftDateTime;
        const double d = valor.toDouble(fs);
        if (d == 0)
            return Variant::null();
        // Wrapped in TDateTime, since a bare double would go out as a plain number.
        return TDateTime(SegundosInteiros(d));
    }
    case ValueKind::Date:
        ATipo = TFieldType::ftDate;
        return TDateTime(DateOf(valor.toDouble(fs)));
    case ValueKind::Time:
        ATipo = TFieldType::ftTime;
        return TDateTime(HoraInteira(valor.toDouble(fs)));
    case ValueKind::Double:
    case ValueKind::Currency: {
        ATipo = TFieldType::ftFloat;
        double d = valor.toDouble(fs);
        if (d == 0 && EhDoubleZeroNull(prpRtti))
            return Variant::null();
        const int precisao = PrecisaoFloat(prpRtti);
        // Rounds by writing the number with fixed decimals and reading it back: 1.23456 with
        // precision 2 becomes "1.23", then 1.23. Both steps use the same settings, so the decimal
        // separator matches. Outside 1 to 15 the value is bound unrounded.
        if (precisao >= 1 && precisao <= 15)
            TryStrToFloat(FloatToStrFixed(d, precisao, fs), d, fs);
        return d;
    }
    default: {
        // Parameters carry quotes and backslashes as they are.
        QString texto = TextoDoValor(valor);
        const int tamanho = TamanhoString(prpRtti);
        if (tamanho > 0)
            texto = TvtFuncoesSQL::CortaString(texto, tamanho);
        // Tested after the cut, as in the literal forms, so both forms agree on which texts are
        // null.
        if (texto.isEmpty() && EhVazioNull(prpRtti))
            return Variant::null();
        return texto;
    }
    }
}

// The name comes from the size of the list before the append, so with two parameters present the
// next is "p_2". Names stay unique only while all fragments of a statement share one list and
// nothing is removed from it.
QString TvtRTTIBase::NovoParamDeCampo(const PropInfo& prpRtti, const TvtEntidade& Item, TvtParams& AParams) const
{
    TvtParam param;
    param.Nome = QStringLiteral("p_%1").arg(AParams.size());
    // Worked out before the append, so an exception here leaves the list as it was.
    param.Valor = ValorDoCampo(prpRtti, Item, param.Tipo);
    AParams.append(param);
    return u':' + param.Nome;
}

QString TvtRTTIBase::GetValueFromName(const TvtEntidade& aEntity, const QString& aNome) const
{
    const PropInfo* p = GetPropriedade(FType, aNome);
    // A property that holds null answers the word "null"; an empty answer means an unknown name or
    // an empty text.
    return p ? GetStrField(*p, aEntity, true) : QString();
}

QString TvtRTTIBase::GetNomeCampo(const QString& aCampo) const
{
    // A mapped name is replaced by the column from the description, so the caller's spelling does
    // not reach the statement and needs no check.
    if (const PropInfo* p = GetPropriedade(FType, aCampo))
        return FPg ? FieldNamePg(*p) : FieldNameMy(*p);
    const QString nome = plat::LowerAscii(aCampo);
    // Only ASCII letters were lowered, so any other letter is still there and is refused. The
    // error shows the name as the caller wrote it.
    if (!IdentificadorSimples(nome))
        CampoInvalido(aCampo);
    return nome;
}

// ---------------------------------------------------------------- fragments

const TvtRTTIBase& TvtRTTIBase::FieldsSelect(QString& aFields) const
{
    // `t` is the caller's own string. The closing blank is added inside the cached part, so a
    // stored fragment comes back complete.
    ComCache(aFields, QStringLiteral("FieldsSelect"), [&](QString& t) {
        ItensComBranco(t, 2, [&] {
            for (const PropInfo& p : FType.properties())
                if (PodeSelect(p, FPg))
                    t += NomeAndAlias(p, FPg) + QStringLiteral(", ");
        });
    });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::FieldsSelect(const QStringList& aCampos, QString& aFields) const
{
    // Not cached, since the result depends on the caller's list. Names that map no property, or
    // one that cannot be selected, are skipped without an error; a repeated name gives a repeated
    // column.
    ItensComBranco(aFields, 2, [&] {
        for (const QString& nome : aCampos)
            if (const PropInfo* p = GetPropriedade(FType, nome); p && PodeSelect(*p, FPg))
                aFields += NomeAndAlias(*p, FPg) + QStringLiteral(", ");
    });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::FieldsSelect(const TCamposAgrupado& aCampos, QString& aFields) const
{
    ItensComBranco(aFields, 2, [&] {
        for (const auto& ca : aCampos) {
            // A null entry is treated like an unknown name and passed over.
            const PropInfo* p = ca ? GetPropriedade(FType, ca->Nome) : nullptr;
            if (!p || !PodeSelect(*p, FPg))
                continue;
            const QString coluna = NomeCampo(*p, FPg, true);
            switch (ca->Tipo) {
            case TCAType::TCATMin: aFields += QStringLiteral("min(") + coluna + u')'; break;
            case TCAType::TCATMax: aFields += QStringLiteral("max(") + coluna + u')'; break;
            case TCAType::TCATSum: aFields += QStringLiteral("sum(") + coluna + u')'; break;
            case TCAType::TCATNenhum: aFields += coluna; break;
            }
            // The name is given back explicitly because an aggregate such as sum(...) would
            // otherwise have a result column named by the database, not by the property.
            aFields += QStringLiteral(" as ") + NomeCampoOrAlias(*p, FPg) + QStringLiteral(", ");
        }
    });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::TableName(QString& aTableName, bool SetAlias) const
{
    // The builder assigns instead of appending, so a text that is not empty is replaced too; it
    // only misses the cache.
    ComCache(aTableName, QStringLiteral("TableName") + Booleano(SetAlias), [&](QString& t) {
        const Tabela* tabela = FType.tabela();
        if (!tabela)
            return;
        t = plat::LowerAscii(FPg ? tabela->NamePg : tabela->NameMy);
        if (SetAlias && !tabela->Alias.isEmpty())
            t += u' ' + plat::LowerAscii(tabela->Alias);
    });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::JoinTables(QString& aJoinTables) const
{
    // Cleared first, so the cache is always consulted and a class with no join for this side
    // leaves an empty text instead of the caller's old one.
    aJoinTables.clear();
    ComCache(aJoinTables, QStringLiteral("JoinTables"), [&](QString& t) {
        if (FPg && FType.relacionamentoPg())
            t = plat::LowerAscii(FType.relacionamentoPg()->Join);
        else if (!FPg && FType.relacionamentoMy())
            t = plat::LowerAscii(FType.relacionamentoMy()->Join);
    });
    return *this;
}

// Uses the same filter and property order as LinhaInsert. The two must stay in step, with the same
// IgnoreAutoInc, or values would land under the wrong columns.
const TvtRTTIBase& TvtRTTIBase::FieldsInsert(bool IgnoreAutoInc, QString& aFields) const
{
    ComCache(aFields, QStringLiteral("FieldsInsert") + Booleano(IgnoreAutoInc), [&](QString& t) {
        ItensComBranco(t, 2, [&] {
            for (const PropInfo& p : FType.properties())
                if (PodeInserir(p, IgnoreAutoInc, FPg))
                    t += NomeCampo(p, FPg, false) + QStringLiteral(", ");
        });
    });
    return *this;
}

// Counts with the filter of FieldsInsert, so the number matches its list. The cache holds texts,
// hence the conversion both ways.
int TvtRTTIBase::QtdCamposInsert(bool IgnoreAutoInc) const
{
    const QString chave = ChaveMeta(QStringLiteral("QtdCamposInsert") + Booleano(IgnoreAutoInc));
    QString guardado;
    if (TCacheMetaRTTI::Obter(chave, guardado))
        return guardado.toInt();
    int qtd = 0;
    for (const PropInfo& p : FType.properties())
        if (PodeInserir(p, IgnoreAutoInc, FPg))
            ++qtd;
    TCacheMetaRTTI::Guardar(chave, QString::number(qtd));
    return qtd;
}

// Key columns in declaration order with the table alias. FieldsChave appends them to the caller's
// text, while OrderByPKs clears the text first.
void TvtRTTIBase::ListaDeChaves(QString& aTexto) const
{
    ItensComBranco(aTexto, 2, [&] {
        for (const PropInfo& p : FType.properties())
            if (FieldEhChave(p, FPg))
                aTexto += NomeCampo(p, FPg, true) + QStringLiteral(", ");
    });
}

const TvtRTTIBase& TvtRTTIBase::FieldsChave(QString& aFields) const
{
    ComCache(aFields, QStringLiteral("FieldsChave"), [&](QString& t) { ListaDeChaves(t); });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::OrderByPKs(QString& aOrder) const
{
    aOrder.clear();
    ComCache(aOrder, QStringLiteral("OrderByPKs"), [&](QString& t) { ListaDeChaves(t); });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::FieldsUpsert(bool IgnoreAutoInc, QString& aUpsert) const
{
    // Clears the text instead of leaving it, so the caller does not carry over a list from an
    // earlier call.
    if (FPg) {
        aUpsert.clear();
        return *this;
    }
    ComCache(aUpsert, QStringLiteral("FieldsUpsert") + Booleano(IgnoreAutoInc), [&](QString& t) {
        ItensComBranco(t, 2, [&] {
            for (const PropInfo& p : FType.properties()) {
                const QString n = FieldNameMy(p);
                // An insertable column takes the value of the refused row, as in "nome =
                // VALUES(nome)". An auto-increment column left out of the insert is set to
                // LAST_INSERT_ID of itself: the row keeps its id, and MySQL then reports that id
                // as the last one, so the caller can learn the key of a row that was updated and
                // not inserted.
                if (PodeInserir(p, IgnoreAutoInc, false))
                    t += n + QStringLiteral(" = VALUES(") + n + QStringLiteral("), ");
                else if (IsAutoIncMy(p))
                    t += n + QStringLiteral(" = LAST_INSERT_ID(") + n + QStringLiteral("), ");
            }
        });
    });
    return *this;
}

// Each pair of forms below is one routine: with a parameter list the values become
// parameters, without one they are written as literals.

QString TvtRTTIBase::Valor(const PropInfo& p, const TvtEntidade& Item, TvtParams* AParams) const
{
    return AParams ? NovoParamDeCampo(p, Item, *AParams) : GetStrField(p, Item, false);
}

// A null aCampos means all properties; a list, even an empty one, means just those named, in its
// order. Unknown names and properties that PodeUpdate refuses are left out without an error.
const TvtRTTIBase& TvtRTTIBase::SetDaEntidade(const TvtEntidade& aValue, const QStringList* aCampos, QString& aTexto,
                                              TvtParams* AParams) const
{
    Confere(aValue);
    auto item = [&](const PropInfo& p) {
        // The filter comes before Valor, which adds to AParams; asked the other way round, a
        // skipped property would leave a parameter that the text never mentions.
        if (PodeUpdate(p, FPg))
            aTexto += NomeCampo(p, FPg, false) + QStringLiteral(" = ") + Valor(p, aValue, AParams) + QStringLiteral(", ");
    };
    ItensComBranco(aTexto, 2, [&] {
        if (!aCampos) {
            for (const PropInfo& p : FType.properties())
                item(p);
            return;
        }
        for (const QString& nome : *aCampos)
            if (const PropInfo* p = GetPropriedade(FType, nome))
                item(*p);
    });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::FieldsUpdate(const TvtEntidade& aValue, QString& aFieldsUpdate) const
{
    return SetDaEntidade(aValue, nullptr, aFieldsUpdate, nullptr);
}

const TvtRTTIBase& TvtRTTIBase::FieldsUpdate(const TvtEntidade& aValue, QString& aFieldsUpdate,
                                             TvtParams& AParams) const
{
    return SetDaEntidade(aValue, nullptr, aFieldsUpdate, &AParams);
}

const TvtRTTIBase& TvtRTTIBase::FieldsUpdate(const TvtEntidade& aValue, const QStringList& aCampos,
                                             QString& aFieldsUpdate) const
{
    return SetDaEntidade(aValue, &aCampos, aFieldsUpdate, nullptr);
}

const TvtRTTIBase& TvtRTTIBase::FieldsUpdate(const TvtEntidade& aValue, const QStringList& aCampos,
                                             QString& aFieldsUpdate, TvtParams& AParams) const
{
    return SetDaEntidade(aValue, &aCampos, aFieldsUpdate, &AParams);
}

// The common filter for criteria in SET lists and conditions: null entries, unknown names and
// properties ignored on this side are skipped silently, and the rest keep the order of the list.
template <typename F>
void TvtRTTIBase::PorCriterio(const TCamposValor& aCampos, F f) const
{
    for (const auto& cv : aCampos) {
        const PropInfo* p = cv ? GetPropriedade(FType, cv->Nome) : nullptr;
        if (p && !IgnorarCampo(*p, FPg))
            f(*cv, *p);
    }
}

QString TvtRTTIBase::Condicao(const TCampoValor& cv, const PropInfo& p, bool AliasTable, TvtParams* AParams) const
{
    return AParams ? cv.GetWhere(FPg, p, AliasTable, *AParams) : cv.GetWhere(FPg, p, AliasTable);
}

const TvtRTTIBase& TvtRTTIBase::SetDosCriterios(const TCamposValor& aCampos, QString& aTexto,
                                                TvtParams* AParams) const
{
    // Columns are asked for without the table alias, as in SetDaEntidade, since both build the
    // left side of SET assignments.
    ItensComBranco(aTexto, 2, [&] {
        PorCriterio(aCampos, [&](const TCampoValor& cv, const PropInfo& p) {
            aTexto += (AParams ? cv.GetSetValues(FPg, p, false, *AParams) : cv.GetSetValues(FPg, p, false)) +
                      QStringLiteral(", ");
        });
    });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::FieldsUpdate(const TCamposValor& aCampos, QString& aFieldsUpdate) const
{
    return SetDosCriterios(aCampos, aFieldsUpdate, nullptr);
}

const TvtRTTIBase& TvtRTTIBase::FieldsUpdate(const TCamposValor& aCampos, QString& aFieldsUpdate,
                                             TvtParams& AParams) const
{
    return SetDosCriterios(aCampos, aFieldsUpdate, &AParams);
}

const TvtRTTIBase& TvtRTTIBase::LinhaInsert(bool IgnoreAutoInc, const TvtEntidade& Item, QString& aValues,
                                            TvtParams* AParams) const
{
    Confere(Item);
    ItensEntreParenteses(aValues, 2, [&] {
        // The parameter branch adds its separator here, whereas GetStrFieldInsert brings its own;
        // adding one for both would leave stray commas in the literal row.
        for (const PropInfo& p : FType.properties())
            if (PodeInserir(p, IgnoreAutoInc, FPg))
                aValues += AParams ? NovoParamDeCampo(p, Item, *AParams) + QStringLiteral(", ")
                                   : GetStrFieldInsert(p, Item);
    });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::ValuesInsert(bool IgnoreAutoInc, const TvtEntidade& Item, QString& aValues) const
{
    return LinhaInsert(IgnoreAutoInc, Item, aValues, nullptr);
}

const TvtRTTIBase& TvtRTTIBase::ValuesInsert(bool IgnoreAutoInc, const TvtEntidade& Item, QString& aValues,
                                             TvtParams& AParams) const
{
    return LinhaInsert(IgnoreAutoInc, Item, aValues, &AParams);
}

const TvtRTTIBase& TvtRTTIBase::LinhasInsert(bool IgnoreAutoInc, const TEntityList& Lista, QString& aValues,
                                             TvtParams* AParams) const
{
    if (!AParams) {
        ItensComBranco(aValues, 2, [&] {
            for (qsizetype i = 0; i < Lista.size(); ++i) {
                // A fresh string for each row, because LinhaInsert puts its parentheses round the
                // whole text it is given.
                QString linha;
                LinhaInsert(IgnoreAutoInc, Lista.at(i), linha, nullptr);
                aValues += linha + QStringLiteral(", ");
            }
        });
        return *this;
    }
    // Batches: the columns are worked out once for all rows.
    std::vector<const PropInfo*> inseriveis;
    for (const PropInfo& p : FType.properties())
        if (PodeInserir(p, IgnoreAutoInc, FPg))
            inseriveis.push_back(&p);
    ItensComBranco(aValues, 2, [&] {
        for (qsizetype i = 0; i < Lista.size(); ++i) {
            const TvtEntidade& item = Lista.at(i);
            // This path does not go through LinhaInsert, so each row's class is checked here
            // before its values are read.
            Confere(item);
            QStringList refs;
            // Numbering runs on through the batch: from an empty AParams, two rows of three
            // columns give "(:p_0, :p_1, :p_2), (:p_3, :p_4, :p_5) ".
            for (const PropInfo* p : inseriveis)
                refs << NovoParamDeCampo(*p, item, *AParams);
            aValues += u'(' + refs.join(QStringLiteral(", ")) + QStringLiteral("), ");
        }
    });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::ValuesInsert(bool IgnoreAutoInc, const TEntityList& Lista, QString& aValues) const
{
    return LinhasInsert(IgnoreAutoInc, Lista, aValues, nullptr);
}

const TvtRTTIBase& TvtRTTIBase::ValuesInsert(bool IgnoreAutoInc, const TEntityList& Lista, QString& aValues,
                                             TvtParams& AParams) const
{
    return LinhasInsert(IgnoreAutoInc, Lista, aValues, &AParams);
}

const TvtRTTIBase& TvtRTTIBase::ChaveDaEntidade(const TvtEntidade& aEntity, bool AliasTable, QString& aTexto,
                                                TvtParams* AParams) const
{
    Confere(aEntity);
    // The cut of 5 is the length of " and ", and must follow any change to that separator. Two key
    // columns give "a = :p_0 and b = :p_1 ".
    ItensComBranco(aTexto, 5, [&] {
        for (const PropInfo& p : FType.properties())
            if (FieldEhChave(p, FPg))
                aTexto += NomeCampo(p, FPg, AliasTable) + QStringLiteral(" = ") + Valor(p, aEntity, AParams) +
                          QStringLiteral(" and ");
    });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::WhereChave(const TvtEntidade& aEntity, bool AliasTable, QString& aWhereChave) const
{
    return ChaveDaEntidade(aEntity, AliasTable, aWhereChave, nullptr);
}

const TvtRTTIBase& TvtRTTIBase::WhereChave(const TvtEntidade& aEntity, bool AliasTable, QString& aWhereChave,
                                           TvtParams& AParams) const
{
    return ChaveDaEntidade(aEntity, AliasTable, aWhereChave, &AParams);
}

// Joins with "and" only and uses bare column names; CondicoesDeSelect is the variant with the
// table alias, a choice of operator and parentheses.
const TvtRTTIBase& TvtRTTIBase::CondicoesDeUpdate(const TCamposValor& aCampos, QString& aTexto,
                                                  TvtParams* AParams) const
{
    ItensComBranco(aTexto, 5, [&] {
        PorCriterio(aCampos, [&](const TCampoValor& cv, const PropInfo& p) {
            aTexto += Condicao(cv, p, false, AParams) + QStringLiteral(" and ");
        });
    });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::WhereUpdate(const TCamposValor& aCampos, QString& aWhereUpdate) const
{
    return CondicoesDeUpdate(aCampos, aWhereUpdate, nullptr);
}

const TvtRTTIBase& TvtRTTIBase::WhereUpdate(const TCamposValor& aCampos, QString& aWhereUpdate,
                                            TvtParams& AParams) const
{
    return CondicoesDeUpdate(aCampos, aWhereUpdate, &AParams);
}

const TvtRTTIBase& TvtRTTIBase::CondicoesDeSelect(const TCamposValor& aCampos, TTipoAddWhere aTipo, QString& aTexto,
                                                  TvtParams* AParams) const
{
    const QString sep = aTipo == TTipoAddWhere::tAddAnd ? QStringLiteral(" and ") : QStringLiteral(" or ");
    // The cut follows the chosen separator, 5 for " and " and 4 for " or ". The parentheses keep
    // an "or" group together when the caller joins it to other conditions with "and".
    ItensEntreParenteses(aTexto, int(sep.size()), [&] {
        PorCriterio(aCampos,
                    [&](const TCampoValor& cv, const PropInfo& p) { aTexto += Condicao(cv, p, true, AParams) + sep; });
    });
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::AddWhere(const TCamposValor& aCampos, TTipoAddWhere aTipo, QString& aWhere) const
{
    return CondicoesDeSelect(aCampos, aTipo, aWhere, nullptr);
}

const TvtRTTIBase& TvtRTTIBase::AddWhere(const TCamposValor& aCampos, TTipoAddWhere aTipo, QString& aWhere,
                                         TvtParams& AParams) const
{
    return CondicoesDeSelect(aCampos, aTipo, aWhere, &AParams);
}

const TvtRTTIBase& TvtRTTIBase::FieldsOrder(const TCamposOrder& aCampos, QString& aOrder) const
{
    // Differs from ItensComBranco in leaving an empty text empty, with no blank. It also runs when
    // CampoInvalido throws, so the items written before still end cleanly.
    struct Fecho {
        QString& t;
        ~Fecho()
        {
            if (!t.isEmpty()) {
                t.chop(2);
                t += u' ';
            }
        }
    } fecho{aOrder};
    for (const auto& co : aCampos) {
        if (!co)
            continue;
        QString item;
        // A raw name skips the PodeSelect test and is written as given, even when it maps a
        // property with another column name. That suits names which exist only in the statement,
        // such as a result alias.
        if (co->Raw) {
            // The name goes into the statement as it is.
            if (!GetPropriedade(FType, co->Nome) && !IdentificadorSimples(co->Nome))
                CampoInvalido(co->Nome);
            item = co->Nome;
        } else {
            const PropInfo* p = GetPropriedade(FType, co->Nome);
            if (!p || !PodeSelect(*p, FPg))
                continue;
            item = NomeCampo(*p, FPg, co->AdicionaAlias);
        }
        // Anything other than tcoCrescente sorts descending.
        aOrder += item + (co->Tipo == TCOType::tcoCrescente ? QStringLiteral(" asc") : QStringLiteral(" desc")) +
                  QStringLiteral(", ");
    }
    return *this;
}

const TvtRTTIBase& TvtRTTIBase::GroupFields(const TCamposAgrupado& aCampos, QString& aGroup) const
{
    ItensComBranco(aGroup, 2, [&] {
        for (const auto& ca : aCampos) {
            const PropInfo* p = ca ? GetPropriedade(FType, ca->Nome) : nullptr;
            // Only plain columns belong here; those with min, max or sum are left out. Given the
            // same list, this is the counterpart of the FieldsSelect that takes TCamposAgrupado.
            if (p && PodeSelect(*p, FPg) && ca->Tipo == TCAType::TCATNenhum)
                aGroup += NomeCampo(*p, FPg, true) + QStringLiteral(", ");
        }
    });
    return *this;
}

// ---------------------------------------------------------------- keys and tenant

void TvtRTTIBase::SetEmpresaID(int32_t EmpresaID, TvtEntidade& aEntity) const
{
    Confere(aEntity);
    // A class without this property is left untouched, with no error; TemEmpresaID tells the two
    // cases apart beforehand.
    if (const PropInfo* p = GetPropriedade(FType, QStringLiteral("empresa_id")))
        p->setValue(aEntity, EmpresaID);
}

// Answers the first auto-increment property; 0 means either that the class has none or that its
// value is still unset.
int64_t TvtRTTIBase::GetAutoIncMy(const TvtEntidade& aEntity) const
{
    Confere(aEntity);
    for (const PropInfo& p : FType.properties())
        if (IsAutoIncMy(p))
            return p.getValue(aEntity).toInt64(TCacheMetaRTTI::FmtSql());
    return 0;
}

void TvtRTTIBase::SetAutoIncMY(int64_t idItem, TvtEntidade& aEntity) const
{
    Confere(aEntity);
    for (const PropInfo& p : FType.properties())
        if (IsAutoIncMy(p))
            p.setValue(aEntity, idItem);
}

// The first match in declaration order wins. A Nullable integer has a kind of its own and does not
// match, so such a key is treated as absent.
const PropInfo* ChaveInteiraPg(const ClassInfo& tipo)
{
    for (const PropInfo& p : tipo.properties())
        if (EhChavePrimariaPg(p) && (p.kind() == ValueKind::Int32 || p.kind() == ValueKind::Int64))
            return &p;
    return nullptr;
}

bool TvtRTTIBase::PKPgParaGerar(const TvtEntidade& aEntity, QString& aTabela, QString& aColuna) const
{
    Confere(aEntity);
    // Both are emptied before the test, so a false answer leaves no old names behind. TableName
    // also needs it, as it leaves the text alone for a class without a table.
    aTabela.clear();
    aColuna.clear();
    const PropInfo* p = ChavePgAGerar(aEntity);
    if (!p)
        return false;
    TableName(aTabela, false);
    aColuna = FieldNamePg(*p);
    return true;
}

const PropInfo* TvtRTTIBase::ChavePgAGerar(const TvtEntidade& aEntity) const
{
    const PropInfo* p = FPg ? ChaveInteiraPg(FType) : nullptr;
    // A value of 0 is read as a key not drawn yet; any other value is kept as the entity's own
    // key. On the MySQL side the answer is nullptr whatever the value.
    return p && p->getValue(aEntity).toInt64(TCacheMetaRTTI::FmtSql()) == 0 ? p : nullptr;
}

// Does not look at the side: the key is written whenever the class has an integer PostgreSQL key.
void TvtRTTIBase::SetPKPg(TvtEntidade& aEntity, int64_t AId) const
{
    Confere(aEntity);
    if (const PropInfo* p = ChaveInteiraPg(FType))
        p->setValue(aEntity, AId);
}

// Bare names, unlike ListaDeChaves, which puts the table alias before each.
QStringList TvtRTTIBase::ColunasChave() const
{
    QStringList chaves;
    for (const PropInfo& p : FType.properties())
        if (FieldEhChave(p, FPg))
            chaves << NomeCampo(p, FPg, false);
    return chaves;
}

// ---------------------------------------------------------------- copies

void TvtRTTIBase::CopyObject(const TvtEntidade& Source, TvtEntidade& Dest)
{
    const ClassInfo& origem = Source.classInfo();
    const ClassInfo& destino = Dest.classInfo();
    // The same description means the properties match one to one, so they are copied directly
    // without lookup by name.
    if (&origem == &destino) {
        for (const PropInfo& p : origem.properties())
            p.copyValue(Source, Dest);
        return;
    }
    for (const PropInfo& p : origem.properties()) {
        if (IsObjectKind(p.kind()))
            continue;
        const PropInfo* alvo = destino.property(p.name());
        // The kinds must be equal so that the value read from one side fits the other; a property
        // of the same name but another kind, or one that cannot be written, keeps its value in
        // Dest.
        if (alvo && alvo->kind() == p.kind() && alvo->writable())
            alvo->setValue(Dest, p.getValue(Source));
    }
}

void TvtRTTIBase::ExcelToEntityList(TvtExcelReader& Excel, const QMap<QString, QString>& aMapFields,
                                    TEntityList& aList) const
{
    aList.clear();
    Excel.First();
    while (!Excel.Eof()) {
        std::unique_ptr<TvtEntidade> entidade = FType.create();
        ExcelToEntity(Excel, aMapFields, *entidade);
        // Appended only once filled: if a cell fails to convert, the new entity is freed, the
        // error passes on and the earlier rows stay in the list.
        aList.append(std::move(entidade));
        Excel.Next();
    }
}

void TvtRTTIBase::ExcelToEntity(TvtExcelReader& Excel, const QMap<QString, QString>& aMapFields,
                                TvtEntidade& aEntity) const
{
    Confere(aEntity);
    // Reads the reader's current row and does not move it. The map runs in key order, so if a
    // column name and its alias are both present, the later key decides the value.
    for (auto it = aMapFields.cbegin(); it != aMapFields.cend(); ++it) {
        const PropInfo* p = GetPropriedade(FType, it.key());
        if (!p)
            continue;
        // A header the sheet does not have leaves the property as it was, so a partial sheet does
        // not blank the other values.
        if (TvtExcelField* celula = Excel.FieldByName(it.value()))
            cSetValueVariant(*p, celula->Value(), aEntity);
    }
}

} // namespace vt
