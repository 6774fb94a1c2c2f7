// Result rows into entities and an entity into an edited row: the part of the mapper
// that works on the database components' queries.
#include "vtRTTI.h"

#include "DBComponents.h"
#include "vtRTTIHelper.h"

namespace vt {

namespace {

bool CampoDeData(const plat::TDBField& f)
{
    const int id = f.DataType().id();
    return id == QMetaType::QDate || id == QMetaType::QTime || id == QMetaType::QDateTime;
}

// The property's value as the field takes it; dates as the field's own date type.
QVariant ValorParaCampo(const Variant& valor, bool dataValorada, const plat::TDBField& f)
{
    if (valor.isNullOrEmpty())
        return QVariant();
    if (!dataValorada)
        return valor.toQVariant();
    const double d = valor.toDouble(TCacheMetaRTTI::FmtSql());
    switch (f.DataType().id()) {
    case QMetaType::QDate: return ToQDate(d);
    case QMetaType::QTime: return ToQTime(d);
    default: return ToQDateTime(d);
    }
}

// Date, time and date-time fields holding day 0 (or midnight, for a time) are cleared.
bool DataZero(const Variant& valor, bool dataValorada, const plat::TDBField& f)
{
    if (!dataValorada || valor.isNullOrEmpty() || !CampoDeData(f))
        return false;
    const double d = valor.toDouble(TCacheMetaRTTI::FmtSql());
    switch (f.DataType().id()) {
    case QMetaType::QDate: return DateOf(d) == 0;
    case QMetaType::QTime: return TimeOf(d) == 0;
    default: return d == 0;
    }
}

bool ValorEmDias(ValueKind k)
{
    const ValueKind inner = NullableInnerKind(k);
    return inner == ValueKind::Date || inner == ValueKind::Time || inner == ValueKind::DateTime;
}

} // namespace

plat::TDBField* TvtRTTIBase::GetField(plat::TDBQuery& aDataSet, const PropInfo& prpRtti) const
{
    return aDataSet.FindField(NomeCampoOrAlias(prpRtti, FPg));
}

void TvtRTTIBase::DataSetToEntityList(plat::TDBQuery& aDataSet, TEntityList& aList) const
{
    aList.clear();
    // Each property's column and flags are worked out once for the whole result.
    std::vector<TvtParPropCampo> mapa;
    mapa.reserve(64);
    for (const PropInfo& p : FType.properties())
        if (plat::TDBField* campo = GetField(aDataSet, p))
            mapa.push_back({&p, campo, IsNullable(p), EhFotoBytea(p), FPg ? EhPfxPg(p) : EhPfxMy(p)});
    aDataSet.First();
    while (!aDataSet.Eof()) {
        std::unique_ptr<TvtEntidade> entidade = FType.create();
        for (const TvtParPropCampo& m : mapa)
            cSetValue(*m.Prop, FPg, *m.Campo, *entidade, m.Nullable, m.FotoBytea, m.Pfx);
        aList.append(std::move(entidade));
        aDataSet.Next();
    }
}

void TvtRTTIBase::DataSetToEntity(plat::TDBQuery& aDataSet, TvtEntidade& aEntity) const
{
    Confere(aEntity);
    for (const PropInfo& p : FType.properties())
        if (plat::TDBField* campo = GetField(aDataSet, p))
            cSetValue(p, FPg, *campo, aEntity);
}

void TvtRTTIBase::EntityToDataSet(plat::TDBQuery& aDataSet, const TvtEntidade& aEntity, bool IgnorePKPg) const
{
    Confere(aEntity);
    for (const PropInfo& p : FType.properties()) {
        plat::TDBField* campo = GetField(aDataSet, p);
        if (!campo || (IgnorePKPg && EhChavePrimariaPg(p)))
            continue;
        plat::TDBField& f = *campo;
        const Variant valor = IsNullable(p) ? GetValueNullable(p, aEntity) : p.getValue(aEntity);
        const bool emDias = ValorEmDias(p.kind());
        f.SetValue(ValorParaCampo(valor, emDias, f));
        if (EhVazioNull(p) && f.AsString().isEmpty())
            f.SetValue(QVariant());
        if (EhDoubleZeroNull(p) && f.AsString() == u"0")
            f.SetValue(QVariant());
        if (EhChaveEstrangeira(p, FPg) && f.AsLargeInt() == 0)
            f.SetValue(QVariant());
        if (p.kind() == ValueKind::Boolean) {
            if (valor.toBool())
                f.SetValue(true);
            else
                f.SetValue(EhBooleanFalseNull(p) ? QVariant() : QVariant(false));
        }
        if (DataZero(valor, emDias, f))
            f.SetValue(QVariant());
    }
}

void TvtRTTIBase::SetPKPgNaEntidade(plat::TDBQuery& aDataSet, TvtEntidade& aEntity) const
{
    Confere(aEntity);
    if (!FPg)
        return;
    for (const PropInfo& p : FType.properties()) {
        if (!EhChavePrimariaPg(p) || FieldNamePg(p) == u"empresa_id")
            continue;
        plat::TDBField* campo = GetField(aDataSet, p);
        if (campo && !campo->IsNull())
            cSetValue(p, FPg, *campo, aEntity);
    }
}

} // namespace vt
