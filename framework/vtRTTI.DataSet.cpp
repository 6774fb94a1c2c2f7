// Result rows into entities and an entity into an edited row: the part of the mapper
// that works on the database components' queries.
#include "vtRTTI.h"

#include "DBComponents.h"
#include "vtFuncoesSQL.h"
#include "vtRTTIHelper.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace vt {

// Here, beside the fast row copy, so the copy of every cell of a large read has it inline.
bool TipoInteiro(int idTipo)
{
    switch (idTipo) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

namespace {

bool TipoDeData(int tipo) { return tipo == QMetaType::QDate || tipo == QMetaType::QTime || tipo == QMetaType::QDateTime; }

bool CampoDeData(const plat::TDBField& f) { return TipoDeData(f.DataType().id()); }

// The property's value as the field takes it; dates as the field's own date type.
QVariant ValorParaCampo(const Variant& valor, bool dataValorada, int tipoCampo, bool semFuso)
{
    if (valor.isNullOrEmpty())
        return QVariant();
    if (!dataValorada)
        return valor.toQVariant();
    const double d = valor.toDouble(TCacheMetaRTTI::FmtSql());
    switch (tipoCampo) {
    case QMetaType::QDate: return ToQDate(d);
    case QMetaType::QTime: return ToQTime(d);
    default: return semFuso ? QDateTime(ToQDate(d), ToQTime(d), Qt::UTC) : ToQDateTime(d);
    }
}

// Date, time and date-time fields holding day 0 (or midnight, for a time) are cleared.
bool DataZero(const Variant& valor, bool dataValorada, int tipoCampo)
{
    if (!dataValorada || valor.isNullOrEmpty() || !TipoDeData(tipoCampo))
        return false;
    const double d = valor.toDouble(TCacheMetaRTTI::FmtSql());
    switch (tipoCampo) {
    case QMetaType::QDate: return DateOf(d) == 0;
    case QMetaType::QTime: return TimeOf(d) == 0;
    default: return d == 0;
    }
}

// A number in the C form the drivers write exact numerics in ("-1234.5600"), read as
// Qt reads it; the plain forms skip Qt's general reader, which a large read feels.
bool NumeroDoTexto(const QString& texto, double& d)
{
    const QStringView t = QStringView(texto).trimmed();
    char ascii[40];
    if (t.size() > 0 && t.size() < qsizetype(sizeof ascii)) {
        qsizetype n = 0;
        for (const QChar c : t) {
            if (c.unicode() > 127)
                break;
            ascii[n++] = char(c.unicode());
        }
        if (n == t.size()) {
            const auto [fim, erro] = std::from_chars(ascii, ascii + n, d);
            if (erro == std::errc() && fim == ascii + n)
                return true;
        }
    }
    bool ok = false;
    d = t.toDouble(&ok);
    return ok;
}

// A whole number as the driver hands it, read in place: QVariant's general
// conversion costs several times the copy. PostgreSQL's driver gives a
// positive bigint as an unsigned one. False when it is no whole number or
// does not fit 64 bits with a sign.
bool InteiroDoValor(const QVariant& v, int tipo, int64_t& n)
{
    switch (tipo) {
    case QMetaType::Int: n = *static_cast<const int*>(v.constData()); return true;
    case QMetaType::LongLong: n = *static_cast<const qlonglong*>(v.constData()); return true;
    case QMetaType::ULongLong: {
        const qulonglong u = *static_cast<const qulonglong*>(v.constData());
        if (u > qulonglong(std::numeric_limits<int64_t>::max()))
            return false;
        n = int64_t(u);
        return true;
    }
    default:
        if (!TipoInteiro(tipo))
            return false;
        n = v.toLongLong();
        return true;
    }
}

template <typename V>
bool Guarda(const PropInfo& p, TvtEntidade& e, V valor)
{
    V* membro = p.valuePtr<V>(e);
    if (membro)
        *membro = std::move(valor);
    return membro != nullptr;
}

// The copies a large read spends its time on, straight into the member: plain columns
// of the usual types. They give what cSetValue gives; false leaves the cell to it.
bool CopiaDireta(const TvtParPropCampo& m, TvtEntidade& e)
{
    const PropInfo& p = *m.Prop;
    if (m.Nullable || m.FotoBytea || m.Pfx || !p.writable())
        return false;
    const QVariant& v = m.Campo->ValueRef();
    const bool nulo = !v.isValid() || v.isNull();
    const int tipo = v.metaType().id();
    const int tipoCampo = m.Campo->DataType().id();
    switch (p.kind()) {
    case ValueKind::Int32:
    case ValueKind::Int64:
    {
        if (nulo)
            return true; // the property keeps its value
        int64_t n = 0;
        if (!TipoInteiro(tipoCampo) || !InteiroDoValor(v, tipo, n))
            return false;
        if (p.kind() == ValueKind::Int64)
            return Guarda(p, e, n);
        // A value the property cannot hold goes to cSetValue, which refuses it.
        if (n == int64_t(int32_t(n)))
            return Guarda(p, e, int32_t(n));
        return false;
    }
    case ValueKind::Double: {
        if (nulo)
            return true;
        if (tipoCampo != QMetaType::Double && tipoCampo != QMetaType::Float)
            return false;
        if (tipo == QMetaType::Double)
            return Guarda(p, e, v.toDouble());
        if (tipo != QMetaType::QString)
            return false;
        // Exact numerics come as text.
        double d = 0;
        return NumeroDoTexto(v.toString(), d) && Guarda(p, e, d);
    }
    case ValueKind::Boolean:
        if (nulo)
            return Guarda(p, e, false);
        if (tipo == QMetaType::Bool)
            return Guarda(p, e, v.toBool());
        return TipoInteiro(tipo) && Guarda(p, e, v.toLongLong() != 0);
    case ValueKind::String:
        if (nulo)
            return Guarda(p, e, QString());
        return tipo == QMetaType::QString && Guarda(p, e, v.toString());
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime: {
        if (nulo)
            return true;
        if (!CampoDeData(*m.Campo))
            return false;
        double d;
        switch (tipo) {
        case QMetaType::QDate: d = FromQDate(v.toDate()); break;
        case QMetaType::QTime: d = FromQTime(v.toTime()); break;
        case QMetaType::QDateTime: d = FromQDateTime(v.toDateTime()); break;
        default: return false;
        }
        if (p.kind() == ValueKind::Date)
            return Guarda(p, e, TDate(d));
        if (p.kind() == ValueKind::Time)
            return Guarda(p, e, TTime(d));
        return Guarda(p, e, TDateTime(d));
    }
    default:
        return false;
    }
}

bool ValorEmDias(ValueKind k)
{
    const ValueKind inner = NullableInnerKind(k);
    return inner == ValueKind::Date || inner == ValueKind::Time || inner == ValueKind::DateTime;
}

// The column name (or alias) of every property of a class on one side, in the
// order of its properties: worked out once per process.
const std::vector<QString>& NomesNoResultado(const ClassInfo& tipo, bool pg)
{
    static std::mutex lock;
    static std::map<std::pair<const ClassInfo*, bool>, std::vector<QString>> nomes;
    std::lock_guard guarda(lock);
    auto [it, novo] = nomes.try_emplace({&tipo, pg});
    if (novo)
        for (const PropInfo& p : tipo.properties())
            it->second.push_back(NomeCampoOrAlias(p, pg));
    return it->second;
}

} // namespace

plat::TDBField* TvtRTTIBase::GetField(plat::TDBQuery& aDataSet, const PropInfo& prpRtti) const
{
    // A property of this class takes its name from the list; any other is named now.
    const auto& props = FType.properties();
    const PropInfo* inicio = props.data();
    const std::less<const PropInfo*> antes;
    if (!antes(&prpRtti, inicio) && antes(&prpRtti, inicio + props.size()))
        return aDataSet.FindField(NomesNoResultado(FType, FPg)[size_t(&prpRtti - inicio)]);
    return aDataSet.FindField(NomeCampoOrAlias(prpRtti, FPg));
}

std::vector<TvtParPropCampo> TvtRTTIBase::MapaDoResultado(plat::TDBQuery& aDataSet) const
{
    std::vector<TvtParPropCampo> mapa;
    mapa.reserve(64);
    for (const PropInfo& p : FType.properties())
        if (plat::TDBField* campo = GetField(aDataSet, p))
            mapa.push_back({&p, campo, IsNullable(p), EhFotoBytea(p), FPg ? EhPfxPg(p) : EhPfxMy(p)});
    return mapa;
}

void TvtRTTIBase::LinhaParaEntidade(const std::vector<TvtParPropCampo>& mapa, TvtEntidade& aEntity) const
{
    for (const TvtParPropCampo& m : mapa)
        if (!CopiaDireta(m, aEntity))
            cSetValue(*m.Prop, FPg, *m.Campo, aEntity, m.Nullable, m.FotoBytea, m.Pfx);
}

void TvtRTTIBase::DataSetToEntityList(plat::TDBQuery& aDataSet, TEntityList& aList) const
{
    aList.clear();
    // Each property's column and flags are worked out once for the whole result.
    const std::vector<TvtParPropCampo> mapa = MapaDoResultado(aDataSet);
    aDataSet.First();
    while (!aDataSet.Eof()) {
        std::unique_ptr<TvtEntidade> entidade = FType.create();
        LinhaParaEntidade(mapa, *entidade);
        aList.append(std::move(entidade));
        aDataSet.Next();
    }
}

void TvtRTTIBase::DataSetToEntity(plat::TDBQuery& aDataSet, TvtEntidade& aEntity) const
{
    Confere(aEntity);
    // The row an insert hands back, every column: the same copy as a read's rows.
    LinhaParaEntidade(MapaDoResultado(aDataSet), aEntity);
}

namespace {

// The text a field shows for a value, as the database components' field gives it.
QString TextoDoCampo(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

// A key value of 0, as the field's whole-number reading finds it.
bool ChaveZero(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.metaType().id()) {
    case QMetaType::Bool: return !v.toBool();
    case QMetaType::Double:
    case QMetaType::Float: return std::round(v.toDouble()) == 0;
    default: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        return ok && n == 0;
    }
    }
}

// The column type a plain insert binds a property in: its own date type; others as they are.
int TipoDaPropriedade(const PropInfo& p)
{
    switch (NullableInnerKind(p.kind())) {
    case ValueKind::Date: return QMetaType::QDate;
    case ValueKind::Time: return QMetaType::QTime;
    case ValueKind::DateTime: return QMetaType::QDateTime;
    default: return QMetaType::UnknownType;
    }
}

} // namespace

QVariant TvtRTTIBase::ValorGravado(const PropInfo& p, const TvtEntidade& aEntity, int tipoCampo,
                                   bool AParametro) const
{
    Variant valor = IsNullable(p) ? GetValueNullable(p, aEntity) : p.getValue(aEntity);
    // Cut to the mapping's size as the statement writers do: the server would
    // refuse the whole row for one text too long.
    const int tamanho = TamanhoString(p);
    if (tamanho > 0 && valor.type() == Variant::Type::String)
        valor = TvtFuncoesSQL::CortaString(valor.toString(), tamanho);
    const bool emDias = ValorEmDias(p.kind());
    QVariant v = ValorParaCampo(valor, emDias, tipoCampo, AParametro);
    if (EhVazioNull(p) && TextoDoCampo(v).isEmpty())
        v = QVariant();
    if (EhDoubleZeroNull(p) && TextoDoCampo(v) == u"0")
        v = QVariant();
    if (EhChaveEstrangeira(p, FPg) && ChaveZero(v))
        v = QVariant();
    if (p.kind() == ValueKind::Boolean)
        v = valor.toBool() ? QVariant(true) : (EhBooleanFalseNull(p) ? QVariant() : QVariant(false));
    if (DataZero(valor, emDias, tipoCampo))
        v = QVariant();
    return v;
}

void TvtRTTIBase::EntityToDataSet(plat::TDBQuery& aDataSet, const TvtEntidade& aEntity, bool IgnorePKPg) const
{
    Confere(aEntity);
    for (const PropInfo& p : FType.properties()) {
        plat::TDBField* campo = GetField(aDataSet, p);
        if (!campo || (IgnorePKPg && EhChavePrimariaPg(p)))
            continue;
        campo->SetValue(ValorGravado(p, aEntity, campo->DataType().id()));
    }
}

namespace {

// What an insert of one class needs besides the entity's values: its text and
// the properties it binds, in order. They depend only on the class, the side,
// whether the key is drawn, whether only the key comes back and how many rows
// go in, so each is worked out once per process.
struct TPlanoInsertNovoPg {
    QString Sql;
    std::vector<size_t> Props;
};

// class, PostgreSQL, key drawn, key only, rows
using TChavePlano = std::tuple<const ClassInfo*, bool, bool, bool, int>;

std::mutex gPlanosLock;
std::map<TChavePlano, std::shared_ptr<const TPlanoInsertNovoPg>> gPlanos;

} // namespace

void TvtRTTIBase::InsertNovoPg(const TvtEntidade& aEntity, QString& aSQL, QList<QVariant>& AValores,
                               bool ASoChave) const
{
    Confere(aEntity);
    MontaInsertNovoPg({&aEntity}, ChavePgAGerar(aEntity), ASoChave, aSQL, AValores);
}

void TvtRTTIBase::InsertNovoPg(const std::vector<const TvtEntidade*>& aEntities, QString& aSQL,
                               QList<QVariant>& AValores) const
{
    if (aEntities.empty())
        throw Exception(QStringLiteral("Inserção de nenhuma linha em %1").arg(FType.name()));
    const PropInfo* chave = nullptr;
    for (const TvtEntidade* e : aEntities) {
        Confere(*e);
        chave = ChavePgAGerar(*e);
        // The rows come back in the order of their drawn keys: a key given
        // would put its row anywhere.
        if (!chave)
            throw Exception(QStringLiteral("Inserção de várias linhas em %1 com chave já definida").arg(FType.name()));
    }
    MontaInsertNovoPg(aEntities, chave, false, aSQL, AValores);
}

void TvtRTTIBase::MontaInsertNovoPg(const std::vector<const TvtEntidade*>& aEntities, const PropInfo* chave,
                                    bool ASoChave, QString& aSQL, QList<QVariant>& AValores) const
{
    const bool gera = chave != nullptr;
    const int linhas = int(aEntities.size());
    const TChavePlano chavePlano{&FType, FPg, gera, ASoChave, linhas};
    std::shared_ptr<const TPlanoInsertNovoPg> plano;
    {
        std::lock_guard lock(gPlanosLock);
        if (const auto it = gPlanos.find(chavePlano); it != gPlanos.end())
            plano = it->second;
    }
    const auto& props = FType.properties();
    if (!plano) {
        const QString colunaGerada = gera ? FieldNamePg(*chave) : QString();
        auto novo = std::make_shared<TPlanoInsertNovoPg>();
        for (size_t i = 0; i < props.size(); ++i)
            if (ColunaDoInsertNovoPg(props[i]) && NomeCampo(props[i], true, false) != colunaGerada)
                novo->Props.push_back(i);
        MontaInsertNovoPg(colunaGerada, ASoChave, linhas, novo->Sql);
        std::lock_guard lock(gPlanosLock);
        plano = gPlanos.emplace(chavePlano, std::move(novo)).first->second;
    }
    aSQL = plano->Sql;
    AValores.clear();
    AValores.reserve(qsizetype(plano->Props.size()) * linhas);
    for (const TvtEntidade* e : aEntities)
        for (const size_t i : plano->Props) {
            const PropInfo& p = props[i];
            AValores << ValorGravado(p, *e, TipoDaPropriedade(p), true);
        }
}

// The columns the upsert's edited row holds and writes: the insertable ones it
// finds by name.
bool TvtRTTIBase::ColunaDoInsertNovoPg(const PropInfo& p) const
{
    return PodeInserir(p, false, true) && NomeCampoOrAlias(p, true) == NomeCampo(p, true, false);
}

void TvtRTTIBase::MontaInsertNovoPg(const QString& colunaGerada, bool ASoChave, int ALinhas, QString& aSQL) const
{
    QString tabela;
    TableName(tabela, false);
    QStringList colunas, linhas;
    int parametros = 0;
    for (int linha = 0; linha < ALinhas; ++linha) {
        QStringList valores;
        for (const PropInfo& p : FType.properties()) {
            if (!ColunaDoInsertNovoPg(p))
                continue;
            const QString coluna = NomeCampo(p, true, false);
            if (linha == 0)
                colunas << coluna;
            if (!colunaGerada.isEmpty() && coluna == colunaGerada) {
                // The key the upsert draws first, drawn inside the insert,
                // row after row.
                valores << QStringLiteral("nextval(pg_get_serial_sequence(") + TvtFuncoesSQL::Citado(tabela, true) +
                               QStringLiteral(", ") + TvtFuncoesSQL::Citado(coluna, true) + QStringLiteral("))");
                continue;
            }
            valores << QStringLiteral(":p_%1").arg(parametros++);
        }
        linhas << u'(' + valores.join(QStringLiteral(", ")) + u')';
    }
    aSQL = QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + colunas.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES ") + linhas.join(QStringLiteral(", "));
    // Several rows answer in the order their keys were drawn: the order given.
    const QString ordem = ALinhas > 1 ? QStringLiteral(" ORDER BY novo.") + colunaGerada : QString();
    if (ASoChave) {
        // Only the key comes back: the caller keeps nothing else of the row.
        if (const PropInfo* chave = ChaveInteiraPg(FType))
            aSQL += QStringLiteral(" RETURNING ") + FieldNamePg(*chave);
        return;
    }
    aSQL += QStringLiteral(" RETURNING *");

    // Joined columns come in the same statement, read from the new row under the
    // table's own name or alias, as the upsert's read back gives them.
    QStringList juncao;
    for (const PropInfo& p : FType.properties())
        if (EhCampoJoinPg(p))
            juncao << p.name();
    QString campos, juncoes, comAlias;
    FieldsSelect(juncao, campos);
    if (campos.trimmed().isEmpty()) {
        if (!ordem.isEmpty())
            aSQL = QStringLiteral("WITH novo AS (") + aSQL + QStringLiteral(") SELECT novo.* FROM novo") + ordem;
        return;
    }
    JoinTables(juncoes);
    TableName(comAlias, true);
    const QString nome = comAlias.section(u' ', -1);
    // With several rows, each row's own joined columns.
    const QString daLinha = ALinhas > 1 ? QStringLiteral(" WHERE ") + nome + u'.' + colunaGerada +
                                              QStringLiteral(" = novo.") + colunaGerada
                                        : QString();
    aSQL = QStringLiteral("WITH novo AS (") + aSQL + QStringLiteral(") SELECT j.*, novo.* FROM novo LEFT JOIN LATERAL (SELECT ") +
           campos + QStringLiteral(" FROM novo ") + nome + u' ' + juncoes + daLinha + QStringLiteral(") j ON true") +
           ordem;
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
