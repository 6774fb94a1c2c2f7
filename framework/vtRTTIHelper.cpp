/*
 * Answers mapping questions from a property's description and moves Variants into entities. The
 * attribute tests feed the name builders and the statement membership rules, each picking the
 * PostgreSQL or MySQL marks through the side flag. Variants enter through cSetValueVariant, which
 * converts by the property's kind, hands blobs to SetBlobBase64 and Nullables to SetValueNullable,
 * and wraps failures with the property's name. The only shared mutable state is the fragment cache
 * at the end, reached through an atomic pointer and guarded by a mutex.
 */
#include "vtRTTIHelper.h"

#include "TextoAscii.h"
#include "vtBlob.h"
#include "vtException.h"
#include "vtJson.utils.h"

#include <QHash>
#include <atomic>
#include <mutex>

namespace vt {

namespace {

// The name GetPropriedade knows a property by, before lower-casing.
QStringView lookupName(const PropInfo& p)
{
    const Campo* campo = p.campo();
    if (!campo)
        return p.name();
    // An alias hides the column: with alias "cli" over column "nome", the property is found as
    // "cli" and no longer as "nome". An empty alias counts as none.
    if (p.aliasCampo() && !p.aliasCampo()->Alias.isEmpty())
        return p.aliasCampo()->Alias;
    return campo->NamePg;
}

// Types outside the list answer false, so the text "0" is not a zero. Going through double is
// harmless for Int64: rounding never turns a nonzero integer into 0.
bool isZero(const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Int32:
    case Variant::Type::Int64:
    case Variant::Type::Double:
    case Variant::Type::Currency:
    case Variant::Type::DateTime: return v.toDouble() == 0;
    default: return false;
    }
}

} // namespace

bool EhCampo(const PropInfo& p) { return p.campo() != nullptr; }
bool EhChavePrimariaPg(const PropInfo& p) { return p.has(PKPg); }
bool EhChavePrimariaMy(const PropInfo& p) { return p.has(PKMy); }
bool EhChaveEstrangeiraPg(const PropInfo& p) { return p.has(FKPg); }
bool EhChaveEstrangeiraMy(const PropInfo& p) { return p.has(FKMy); }
bool EhCampoJoinPg(const PropInfo& p) { return p.has(CampoJoinPg); }
bool EhCampoJoinMy(const PropInfo& p) { return p.has(CampoJoinMy); }
bool IsAutoIncPg(const PropInfo& p) { return p.has(AutoIncPG); }
bool IsAutoIncMy(const PropInfo& p) { return p.has(AutoIncMy); }
bool EhVazioNull(const PropInfo& p) { return p.has(VazioNull); }
bool EhDoubleZeroNull(const PropInfo& p) { return p.has(DoubleZeroNull); }
bool EhBooleanFalseNull(const PropInfo& p) { return p.has(BooleanFalseNull); }
bool EhFotoBytea(const PropInfo& p) { return p.has(FotoBytea); }
bool EhPfxPg(const PropInfo& p) { return p.has(PfxPg); }
bool EhPfxMy(const PropInfo& p) { return p.has(PfxMy); }
bool IsIgnorePg(const PropInfo& p) { return p.has(IgnorePg); }
bool IsIgnoreMy(const PropInfo& p) { return p.has(IgnoreMy); }

bool EhChaveEstrangeira(const PropInfo& p, bool isPG) { return isPG ? EhChaveEstrangeiraPg(p) : EhChaveEstrangeiraMy(p); }
bool IgnorarCampo(const PropInfo& p, bool isPG) { return isPG ? IsIgnorePg(p) : IsIgnoreMy(p); }

bool IsNullable(const PropInfo& p) { return IsNullableKind(p.kind()); }
bool IsBlob(const PropInfo& p) { return p.kind() == ValueKind::Blob; }
// A Nullable date-time passes this test and IsDateTime alike, so code that treats the two
// differently has to ask IsDateTime first.
bool IsDate(const PropInfo& p) { return p.kind() == ValueKind::NullableDate || p.kind() == ValueKind::NullableDateTime; }
bool IsDateTime(const PropInfo& p) { return p.kind() == ValueKind::NullableDateTime; }
bool IsTime(const PropInfo& p) { return p.kind() == ValueKind::NullableTime; }

// The declared name stands in only when there is no Campo at all, and it keeps its case; a Campo
// with an empty NamePg yields an empty name.
QString FieldNamePg(const PropInfo& p) { return p.campo() ? plat::LowerAscii(p.campo()->NamePg) : p.name(); }
QString FieldNameMy(const PropInfo& p) { return p.campo() ? plat::LowerAscii(p.campo()->NameMy) : p.name(); }
QString FieldAliasPg(const PropInfo& p) { return p.campo() ? plat::LowerAscii(p.campo()->AliasPg) : QString(); }
QString FieldAliasMy(const PropInfo& p) { return p.campo() ? plat::LowerAscii(p.campo()->AliasMy) : QString(); }

QString aAliasCampo(const PropInfo& p)
{
    return p.campo() && p.aliasCampo() ? plat::LowerAscii(p.aliasCampo()->Alias) : QString();
}

QString NomeCampo(const PropInfo& p, bool isPG, bool AliasTable)
{
    const QString name = isPG ? FieldNamePg(p) : FieldNameMy(p);
    const QString alias = isPG ? FieldAliasPg(p) : FieldAliasMy(p);
    // Lower-casing again matters for a property without Campo, whose declared name arrives in its
    // own case: "Nome" comes out as "nome". With alias "C" and column "ID" the result is "c.id",
    // or "id" when AliasTable is false.
    return plat::LowerAscii(AliasTable && !alias.isEmpty() ? alias + u'.' + name : name);
}

// Table alias "C", column "NOME" and AliasCampo "Cliente" give "c.nome as cliente"; without the
// two aliases only "nome" is left.
QString NomeAndAlias(const PropInfo& p, bool isPG)
{
    const QString alias = isPG ? FieldAliasPg(p) : FieldAliasMy(p);
    QString out = alias.isEmpty() ? QString() : alias + u'.';
    out += isPG ? FieldNamePg(p) : FieldNameMy(p);
    const QString as = aAliasCampo(p);
    if (!as.isEmpty())
        out += QStringLiteral(" as ") + as;
    return plat::LowerAscii(out);
}

// Has to agree with the " as " part of NomeAndAlias: a column selected as "c.nome as cliente"
// comes back as "cliente", so looking it up by "nome" would miss it.
QString NomeCampoOrAlias(const PropInfo& p, bool isPG)
{
    const QString as = aAliasCampo(p);
    return plat::LowerAscii(as.isEmpty() ? (isPG ? FieldNamePg(p) : FieldNameMy(p)) : as);
}

QString JsonName(const PropInfo& p)
{
    if (!p.campo())
        return p.name();
    // Only this name keeps its case; the fallbacks below are lower-cased. A JsonName made of
    // blanks is trimmed to nothing and counts as not given.
    const QString json = p.campo()->JsonName.trimmed();
    if (!json.isEmpty())
        return json;
    const QString as = aAliasCampo(p);
    return as.isEmpty() ? FieldNamePg(p) : as;
}

bool PodeSelect(const PropInfo& p, bool isPG) { return !IgnorarCampo(p, isPG); }

// An auto-increment column is left out only when IgnoreAutoInc is true; passing false keeps it in
// the list, so the entity's own value can be written. Joined columns stay out either way.
bool PodeInserir(const PropInfo& p, bool IgnoreAutoInc, bool isPG)
{
    const bool join = isPG ? EhCampoJoinPg(p) : EhCampoJoinMy(p);
    const bool autoInc = isPG ? IsAutoIncPg(p) : IsAutoIncMy(p);
    return !IgnorarCampo(p, isPG) && !join && !(IgnoreAutoInc && autoInc);
}

// Auto-increment is not tested here: such a column stays out of an update only if it is also a key
// of that side.
bool PodeUpdate(const PropInfo& p, bool isPG)
{
    const bool key = isPG ? EhChavePrimariaPg(p) : EhChavePrimariaMy(p);
    const bool join = isPG ? EhCampoJoinPg(p) : EhCampoJoinMy(p);
    return !key && !IgnorarCampo(p, isPG) && !join;
}

// On a given side no property satisfies both this and PodeUpdate, since one demands the key mark
// and the other its absence. A property that is ignored or joined satisfies neither.
bool FieldEhChave(const PropInfo& p, bool isPG)
{
    const bool key = isPG ? EhChavePrimariaPg(p) : EhChavePrimariaMy(p);
    const bool join = isPG ? EhCampoJoinPg(p) : EhCampoJoinMy(p);
    return !IgnorarCampo(p, isPG) && !join && key;
}

int TamanhoString(const PropInfo& p) { return p.campo() && p.formatField() ? p.formatField()->MaxSize : 0; }
int PrecisaoFloat(const PropInfo& p) { return p.campo() && p.formatField() ? p.formatField()->Precision : 0; }

// Dates and times count as floats, in line with cSetValueVariant storing 0.0 for a blank one. The
// Nullables fall to the default, so GetKindNullable unwraps the kind before asking.
TTypeKind TypeKindOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Int32: return TTypeKind::tkInteger;
    case ValueKind::Int64: return TTypeKind::tkInt64;
    case ValueKind::Double:
    case ValueKind::Currency:
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime: return TTypeKind::tkFloat;
    case ValueKind::Boolean: return TTypeKind::tkEnumeration;
    case ValueKind::String: return TTypeKind::tkUString;
    case ValueKind::ObjectList:
    case ValueKind::ObjectListRef:
    case ValueKind::Object: return TTypeKind::tkClass;
    default: return TTypeKind::tkRecord; // the Nullables and TBlob
    }
}

TTypeKind GetKindNullable(const PropInfo& p)
{
    return IsNullable(p) ? TypeKindOf(NullableInnerKind(p.kind())) : TTypeKind::tkUnknown;
}

std::optional<ValueKind> GetTypeInfoNullable(const PropInfo& p)
{
    if (!IsNullable(p))
        return std::nullopt;
    return NullableInnerKind(p.kind());
}

Variant GetNullableValue(const PropInfo& p, const TvtEntidade* AInstance)
{
    return AInstance ? p.getValue(*AInstance) : Variant();
}

Variant GetValueNullable(const PropInfo& p, const TvtEntidade& AInstance)
{
    return IsNullable(p) ? p.getValue(AInstance) : Variant();
}

// Works on plain properties too: a plain Int32 holding 0 answers true. IsNullValue adds the
// Nullable test for callers that must keep such a 0 as a real value.
bool ResolveNullableValue(const PropInfo& p, const TvtEntidade& AObject)
{
    const Variant v = GetNullableValue(p, &AObject);
    if (v.isNullOrEmpty())
        return true;
    // Text is judged by its length alone and must return before isZero: "0" is a value, "" is not.
    if (v.type() == Variant::Type::String)
        return v.toString().isEmpty();
    return isZero(v);
}

bool IsNullValue(const PropInfo& p, const TvtEntidade& AObject)
{
    return IsNullable(p) && ResolveNullableValue(p, AObject);
}

void SetValueNullable(const PropInfo& p, TvtEntidade& AInstance, const Variant& AValue)
{
    if (!IsNullable(p))
        return;
    // The switch is on the type held inside, so a Nullable date reaches the Date case; its own
    // kind would match none of them.
    switch (NullableInnerKind(p.kind())) {
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
        // Dates arrive as texts (JSON, spreadsheet cells) in the fixed date form.
        p.setValue(AInstance, AValue.isNullOrEmpty() ? Variant::null() : Variant(Iso8601ToDateTime(AValue.toString())));
        break;
    default:
        // The Nullable's own construction from a Variant: empty for Null and Empty.
        p.setValue(AInstance, AValue);
        break;
    }
}

QString ErroSetValue(const PropInfo& p, const QString& message)
{
    return QStringLiteral("Erro no SetValue() da propriedade [") + p.name() + QStringLiteral("]\r\n") + message;
}

void SetBlobBase64(const PropInfo& p, TvtEntidade& AInstance, const QString& base64)
{
    // A writable property with a reachable TBlob is decoded in place, without a temporary or the
    // setter. The result of ToStringBytes is not looked at here, so keeping the old content on bad
    // text rests on that method.
    if (TBlob* blob = p.writable() ? p.valuePtr<TBlob>(AInstance) : nullptr) {
        blob->ToStringBytes(base64);
        return;
    }
    // Without direct access the text is decoded aside first, and the setter runs only after a
    // successful decode.
    TBlob decoded;
    if (decoded.ToStringBytes(base64))
        p.setValue(AInstance, Variant(decoded.ToBytes()));
}

// Blank input is treated by kind: an Empty leaves an integer as it was, turns a String into empty
// text, sets numbers and dates to 0, and empties a Nullable. The whole switch sits inside the try,
// so failures in conversion and in the setter are both reported with the property's name.
void cSetValueVariant(const PropInfo& p, const Variant& AValue, TvtEntidade& AInstance)
{
    try {
        switch (p.kind()) {
        case ValueKind::Int32:
        case ValueKind::Int64:
            // The text first: a Null fails here, an Empty leaves the property alone.
            if (!AValue.toString().isEmpty())
                p.setValue(AInstance, AValue);
            break;
        case ValueKind::String:
            p.setValue(AInstance, AValue.isNullOrEmpty() ? Variant(QString()) : Variant(AValue.toString()));
            break;
        case ValueKind::Boolean:
            p.setValue(AInstance, Variant(AValue.toBool()));
            break;
        case ValueKind::Double:
        case ValueKind::Currency:
        case ValueKind::Date:
        case ValueKind::Time:
        case ValueKind::DateTime: {
            const bool blank = AValue.isNullOrEmpty() ||
                               (AValue.type() == Variant::Type::String && AValue.toString().isEmpty());
            if (blank)
                p.setValue(AInstance, Variant(0.0));
            else if (p.kind() == ValueKind::Double || p.kind() == ValueKind::Currency)
                p.setValue(AInstance, Variant(AValue.toDouble()));
            else
                p.setValue(AInstance, Variant(Iso8601ToDateTime(AValue.toString())));
            break;
        }
        case ValueKind::Blob:
            SetBlobBase64(p, AInstance, AValue.toString());
            break;
        default:
            SetValueNullable(p, AInstance, AValue); // lists and objects are no Nullable: unchanged
            break;
        }
    } catch (const std::exception& e) {
        // Only the message survives: the caller gets an Exception whatever type was thrown. The
        // bytes of what() are read as UTF-8, so accented text depends on that encoding.
        throw Exception(ErroSetValue(p, QString::fromUtf8(e.what())));
    }
}

const PropInfo* GetPropriedade(const ClassInfo& type, const QString& aNamePg)
{
    // A linear scan on every call. The result points into the type's property list, so the caller
    // must not free it or keep it longer than that list.
    for (const PropInfo& p : type.properties())
        if (plat::SameTextAscii(lookupName(p), aNamePg))
            return &p;
    return nullptr;
}

// ---------------------------------------------------------------- TCacheMetaRTTI

namespace {

// FLock guards FItens; both Obter and Guardar hold it for as long as they touch the hash.
struct CacheStore {
    std::mutex FLock;
    QHash<QString, QString> FItens;
};

// Constant-initialised, so the cache answers "absent" (and stores nothing) before it is
// set up and after it is gone, whatever the order of static set-up and tear-down.
std::atomic<CacheStore*> gCache{nullptr};

// Owns the store from static set-up to tear-down. The exchange clears the pointer before the
// delete, so calls made afterwards find null rather than a freed store.
struct CacheLifetime {
    CacheLifetime() { gCache.store(new CacheStore); }
    ~CacheLifetime() { delete gCache.exchange(nullptr); }
} gCacheLifetime;

} // namespace

bool TCacheMetaRTTI::Obter(const QString& AChave, QString& AValor)
{
    // Cleared before any early return, so a miss never leaves the caller with text from an earlier
    // lookup.
    AValor.clear();
    CacheStore* store = gCache.load();
    if (!store)
        return false;
    std::lock_guard lock(store->FLock);
    const auto it = store->FItens.constFind(AChave);
    if (it == store->FItens.cend())
        return false;
    // Copied while the lock is held: an insert by another thread may rearrange the hash and
    // invalidate the iterator.
    AValor = *it;
    return true;
}

// An existing key has its value replaced. When the cache is not up the value is silently dropped,
// so callers must go on with the fragment they built instead of reading it back.
void TCacheMetaRTTI::Guardar(const QString& AChave, const QString& AValor)
{
    CacheStore* store = gCache.load();
    if (!store)
        return;
    std::lock_guard lock(store->FLock);
    store->FItens.insert(AChave, AValor);
}

// Only the decimal separator is forced, so 1.5 cannot turn into "1,5" in a statement under a comma
// locale; the other settings stay regional.
FormatSettings TCacheMetaRTTI::FmtSql()
{
    FormatSettings fs = FormatSettings::regional();
    fs.DecimalSeparator = u'.';
    return fs;
}

// The comma is fixed as well, so reports show it even where the regional settings use a point.
FormatSettings TCacheMetaRTTI::FmtRelatorio()
{
    FormatSettings fs = FormatSettings::regional();
    fs.DecimalSeparator = u',';
    return fs;
}

} // namespace vt
