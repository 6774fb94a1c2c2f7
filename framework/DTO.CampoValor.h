#pragma once
// A filter criterion: a column (its PostgreSQL name or AliasCampo alias), a comparison
// and one value of a declared kind. Given the property the column maps to, it writes
// itself as a condition or as a SET item, for either side, with its value as a named
// parameter (what the data-access object runs) or as an SQL literal.

#include "vtDateTime.h"
#include "vtNullable.h"
#include "vtTypes.h"
#include "vtVariant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include "vtListaDe.h"

#include <memory>
#include <utility>
#include <vector>

namespace vt {

class PropInfo;

// The kind of the value.
enum class TCVType {
    TCVTInteger,
    TCVTFloat,
    TCVTDate,
    TCVTDateTime,
    TCVTTime,
    TCVTBoolean,
    TCVTString,
    TCVTArrayString,
    TCVTArrayInteger,
    TCVTNull,
    TCVTInt64,
};

// The comparison.
enum class TCVWhere {
    twIgual,
    twDiferente,
    twMenor,
    twMaior,
    twMenorIgual,
    twMaiorIgual,
    twLikeSemAcento,     // accents ignored; the caller writes any wildcards
    twLikeAll,           // the value anywhere
    twLikeAllSemAcento,
    twLikeAllOnlyNumber, // the column's digits only, the value anywhere
    twLikeEndOnlyNumber, // the column's digits only, starting with the value
    twLikeEnd,           // starting with the value
    twIn,
    twNotIn,
    twNull,
    twNotNull,
    twIgualSemZeros,     // equal once leading zeros are gone on both sides
};

// The data type a parameter is bound with.
enum class TFieldType { ftString, ftInteger, ftBoolean, ftFloat, ftDate, ftTime, ftDateTime };

// One named parameter of a statement, referenced as ":" and Nome; Valor Null is SQL null.
struct TvtParam {
    QString Nome;
    TFieldType Tipo = TFieldType::ftString;
    Variant Valor;
};
using TvtParams = QList<TvtParam>;

class TCampoValor {
public:
    // The name is lower-cased here; one set later through Nome is kept as given.
    TCampoValor(const QString& aNome, TCVType aTipo, TCVWhere aTipoWhere);

    QString Nome;
    TCVType Tipo;
    TCVWhere TipoWhere;
    // The value field that matches Tipo is the one used; the in-lists read
    // AsArrayInteger for TCVTArrayInteger and AsArrayString for any other kind.
    int32_t AsInteger = 0;
    int64_t AsInt64 = 0;
    double AsFloat = 0;
    TDate AsDate;
    TDateTime AsDateTime;
    TTime AsTime;
    bool AsBoolean = false;
    QString AsString;
    QList<int32_t> AsArrayInteger;
    QStringList AsArrayString;

    // The condition on prpRtti's column, qualified with its table alias when AliasTable
    // asks for it; the value's parameters are appended to AParams (named p_0, p_1, ...
    // by the list's length).
    QString GetWhere(bool IsPG, const PropInfo& prpRtti, bool AliasTable, TvtParams& AParams) const;
    // The SET item "column = value", likewise.
    QString GetSetValues(bool IsPG, const PropInfo& prpRtti, bool AliasTable, TvtParams& AParams) const;

private:
    // The same two with the value written into the text as a literal: only the
    // mapper's literal forms and the statement-text tests reach them.
    friend class TvtRTTIBase;
    friend class TCampoValorLiterais;
    QString GetWhere(bool IsPG, const PropInfo& prpRtti, bool AliasTable) const;
    QString GetSetValues(bool IsPG, const PropInfo& prpRtti, bool AliasTable) const;

    TFieldType TipoDoCampo() const;
    Variant ValorDoCampo(bool IsPG, const PropInfo& prpRtti) const;
    QString NovoParam(bool IsPG, const PropInfo& prpRtti, TvtParams& AParams, const QString& ADecorador) const;
    QString StrFormatado(bool IsPG, const PropInfo& prpRtti, bool aQuoted) const;
    QString ParamDeArray(TvtParams& AParams) const;
    bool ListaVazia() const;
};

using TCamposValor = std::vector<std::unique_ptr<TCampoValor>>;

// New criteria, owned by the caller until handed to a data-access object.
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const QString& aValor, TCVWhere aTWhere);
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const char* aValor, TCVWhere aTWhere);
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, int32_t aValor, TCVWhere aTWhere);
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, double aValor, TCVWhere aTWhere);
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, TDate aValor, TCVWhere aTWhere);
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, TDateTime aValor, TCVWhere aTWhere);
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, bool aValor, TCVWhere aTWhere);
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, int64_t aValor, TCVWhere aTWhere);
// Compared as a number with four decimals.
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, Currency aValor, TCVWhere aTWhere);
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, TTime aValor, TCVWhere aTWhere);
// A null QDate or QDateTime is "no date", as TDate and TDateTime 0.
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const QDate& aValor, TCVWhere aTWhere);
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const QDateTime& aValor, TCVWhere aTWhere);
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const QList<int32_t>& aValor, TCVWhere aTWhere);
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const QStringList& aValor, TCVWhere aTWhere);
std::unique_ptr<TCampoValor> CampoValorNull(const QString& aNome);
std::unique_ptr<TCampoValor> CampoValorNotNull(const QString& aNome);

// An empty Nullable compared with twIgual or twNull is "is null", with twDiferente or
// twNotNull "is not null"; any other comparison with no value raises. A held value
// makes the criterion of its own type.
[[noreturn]] void RaiseNullableSemValor(const QString& aNome);
template <typename V>
std::unique_ptr<TCampoValor> CampoValor(const QString& aNome, const Nullable<V>& aValor, TCVWhere aTWhere)
{
    if (aValor.GetHasValue())
        return CampoValor(aNome, aValor.GetValue(), aTWhere);
    if (aTWhere == TCVWhere::twIgual || aTWhere == TCVWhere::twNull)
        return CampoValorNull(aNome);
    if (aTWhere == TCVWhere::twDiferente || aTWhere == TCVWhere::twNotNull)
        return CampoValorNotNull(aNome);
    RaiseNullableSemValor(aNome);
}

// A criteria list made in one expression:
//   dao->AddWhereOr(CamposValor(CampoValor("a", 1, twIgual), CampoValor("b", 2, twIgual)))
template <typename... C>
TCamposValor CamposValor(C&&... criterios)
{
    return ListaDe<TCampoValor>(std::forward<C>(criterios)...);
}

// Frees every criterion of the list, in order; empty places are allowed.
void LiberaCamposValor(TCamposValor& aCVs);

} // namespace vt
