#pragma once
// Every mapping question about a property is answered here, from its description
// (PropInfo) alone: which attributes it carries, its names on each side, whether it
// takes part in a SELECT, INSERT, UPDATE or key list, how its Nullable is read and
// written, and how a dataset field or a Variant is copied into it. `isPG` is the side:
// true for PostgreSQL (the local database), false for MySQL (the platform).
// Stateless, so any thread may call them. TCacheMetaRTTI is the process-wide cache of
// the SQL fragments the mapper builds.

#include "vtEntidade.h"
#include "vtFormatSettings.h"

#include <QString>
#include <optional>

namespace plat {
class TDBField;
}

namespace vt {

// Attribute tests.
bool EhCampo(const PropInfo& p);
bool EhChavePrimariaPg(const PropInfo& p);
bool EhChavePrimariaMy(const PropInfo& p);
bool EhChaveEstrangeiraPg(const PropInfo& p);
bool EhChaveEstrangeiraMy(const PropInfo& p);
bool EhCampoJoinPg(const PropInfo& p);
bool EhCampoJoinMy(const PropInfo& p);
bool IsAutoIncPg(const PropInfo& p);
bool IsAutoIncMy(const PropInfo& p);
bool EhVazioNull(const PropInfo& p);
bool EhDoubleZeroNull(const PropInfo& p);
bool EhBooleanFalseNull(const PropInfo& p);
bool EhFotoBytea(const PropInfo& p);
bool EhPfxPg(const PropInfo& p);
bool EhPfxMy(const PropInfo& p);
bool IsIgnorePg(const PropInfo& p);
bool IsIgnoreMy(const PropInfo& p);
bool EhChaveEstrangeira(const PropInfo& p, bool isPG);
bool IgnorarCampo(const PropInfo& p, bool isPG);

// Type tests, asked of the record types only: a plain TDate or TDateTime answers false.
bool IsNullable(const PropInfo& p);
bool IsBlob(const PropInfo& p);
bool IsDate(const PropInfo& p);     // Nullable<TDate> and Nullable<TDateTime>
bool IsDateTime(const PropInfo& p); // Nullable<TDateTime>
bool IsTime(const PropInfo& p);     // Nullable<TTime>

// Names. Column names and aliases come lower-cased; a property without Campo goes by
// its declared name.
QString FieldNamePg(const PropInfo& p);
QString FieldNameMy(const PropInfo& p);
QString FieldAliasPg(const PropInfo& p);
QString FieldAliasMy(const PropInfo& p);
// The AliasCampo alias; empty unless the property also has a Campo.
QString aAliasCampo(const PropInfo& p);
// The side's column, qualified by its table alias when AliasTable asks for it.
QString NomeCampo(const PropInfo& p, bool isPG, bool AliasTable);
// The select item: "alias.column", then " as " and the AliasCampo alias.
QString NomeAndAlias(const PropInfo& p, bool isPG);
// The name under which the column comes back in a result set.
QString NomeCampoOrAlias(const PropInfo& p, bool isPG);
// The JSON member name: Campo's JsonName, else the AliasCampo alias, else the
// PostgreSQL column.
QString JsonName(const PropInfo& p);

// Statement membership.
bool PodeSelect(const PropInfo& p, bool isPG);
bool PodeInserir(const PropInfo& p, bool IgnoreAutoInc, bool isPG);
bool PodeUpdate(const PropInfo& p, bool isPG);
bool FieldEhChave(const PropInfo& p, bool isPG);

// FormatField's size and precision; 0 without Campo or FormatField.
int TamanhoString(const PropInfo& p);
int PrecisaoFloat(const PropInfo& p);

// The kind of a value, as the conversion rules group them.
enum class TTypeKind { tkUnknown, tkInteger, tkInt64, tkFloat, tkEnumeration, tkUString, tkRecord, tkClass };
TTypeKind TypeKindOf(ValueKind kind);

// Nullable access.
// The kind of the value a Nullable holds (Date, Time, DateTime, Double and Currency are
// floats); tkUnknown for any other property.
TTypeKind GetKindNullable(const PropInfo& p);
// The exact type a Nullable holds (ValueKind::Date for Nullable<TDate>); none otherwise.
std::optional<ValueKind> GetTypeInfoNullable(const PropInfo& p);
// A Nullable's value, Null when empty; any other property's plain value; Empty without
// an instance.
Variant GetNullableValue(const PropInfo& p, const TvtEntidade* AInstance);
// A Nullable's ToVariant(); Empty for any other property.
Variant GetValueNullable(const PropInfo& p, const TvtEntidade& AInstance);
// True for Null, an empty text, an integer 0 or a float, date or time 0.
bool ResolveNullableValue(const PropInfo& p, const TvtEntidade& AObject);
// A Nullable that is empty or holds an empty text or zero; never true for plain values.
bool IsNullValue(const PropInfo& p, const TvtEntidade& AObject);
// Stores a Variant into a Nullable property (nothing happens for other properties):
// Null or Empty empties it; dates and times are read from the Variant's text.
void SetValueNullable(const PropInfo& p, TvtEntidade& AInstance, const Variant& AValue);

// Copies of a dataset field into a property. Conversion errors of the field pass to
// the caller unchanged; a whole number the property cannot hold raises, naming the
// property, the column and the value.
void cSetValue(const PropInfo& p, bool isPg, const plat::TDBField& Field, TvtEntidade& Instance);
void cSetValue(const PropInfo& p, bool isPg, const plat::TDBField& Field, TvtEntidade& Instance, bool IsNullable);
// The mapper works the three flags out once per result set.
void cSetValue(const PropInfo& p, bool isPg, const plat::TDBField& Field, TvtEntidade& Instance, bool IsNullable,
               bool FotoBytea, bool Pfx);
void cSetValueNormal(const PropInfo& p, bool isPg, const plat::TDBField& Field, TvtEntidade& Instance);
void cSetValueNormal(const PropInfo& p, bool isPg, const plat::TDBField& Field, TvtEntidade& Instance,
                     bool FotoBytea, bool Pfx);
void cSetValueNullable(const PropInfo& p, bool isPg, const plat::TDBField& Field, TvtEntidade& Instance);
// A value or column of this Qt type id is a whole number (any width, signed or not).
bool TipoInteiro(int idTipo);
// A Variant (a spreadsheet cell) into any property. Every failure is raised again as
// "Erro no SetValue() da propriedade [name]" CR LF and the failure's message.
void cSetValueVariant(const PropInfo& p, const Variant& AValue, TvtEntidade& AInstance);

// A blob property decoded from Base64 text; text that is not Base64 changes nothing.
void SetBlobBase64(const PropInfo& p, TvtEntidade& AInstance, const QString& base64);
// "Erro no SetValue() da propriedade [name]" CR LF message: how a failed store is told.
QString ErroSetValue(const PropInfo& p, const QString& message);

// The property whose AliasCampo alias (or, without one, PostgreSQL column, or, without
// Campo, declared name) is `aNamePg`, ASCII case ignored; the first in declaration
// order wins. The MySQL column is never looked at. Null when none matches.
const PropInfo* GetPropriedade(const ClassInfo& type, const QString& aNamePg);

// Process-wide cache of SQL fragments by key. A missing entry is built by the caller
// outside the lock and stored under it; two threads may store the same key, and the
// later (equal) value wins. Entries are never removed.
class TCacheMetaRTTI {
public:
    // False (and AValor empty) when the key is absent or the cache is not up.
    static bool Obter(const QString& AChave, QString& AValor);
    static void Guardar(const QString& AChave, const QString& AValor);

    // The regional settings with "." (SQL literals) and "," (reports) as decimal separator.
    static FormatSettings FmtSql();
    static FormatSettings FmtRelatorio();
};

} // namespace vt
