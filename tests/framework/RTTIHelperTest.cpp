// Property helpers: names per side, statement membership, Nullable access, Variant
// copies, the lookup by column name and the fragment cache.
#include "vtRTTIHelper.h"

#include "QtPrinters.h"
#include "vtException.h"

#include <gtest/gtest.h>
#include <thread>

using namespace vt;

namespace rtti_helper_test {
namespace {

// Element type of the Itens list in TRttiTeste. It needs no more than one mapped column, because
// the tests look at the list property as a whole and not at its items.
class TRttiItem : public TvtEntidade {
    VT_ENTITY(TRttiItem)
public:
    int32_t Codigo = 0;
};

// Test entity whose properties each stand for a case in the tables below: plain kinds, the same
// kinds inside Nullable, a blob and an object list. The plain numbers and the Boolean start at
// zero or false, which the tests that read an untouched entity depend on, such as the "Integer:0"
// expected for Codigo.
class TRttiTeste : public TvtEntidade {
    VT_ENTITY(TRttiTeste)
public:
    int32_t Codigo = 0;
    int32_t Empresa_id = 0;
    int32_t CodCliente = 0;
    QString Funcionario;
    QString Nome;
    QString Uf;
    QString Descricao;
    double Valor = 0;
    bool Ativo = false;
    QString Obs;
    int64_t Grande = 0;
    Currency Preco;
    TDate Dia;
    TTime Hora;
    TDateTime Momento;
    Nullable<int32_t> NInt;
    Nullable<int64_t> NGrande;
    Nullable<double> NValor;
    Nullable<Currency> NPreco;
    Nullable<bool> NBool;
    Nullable<QString> NTexto;
    Nullable<TDate> NDia;
    Nullable<TTime> NHora;
    Nullable<TDateTime> NMomento;
    TBlob Foto;
    TObjectList<TRttiItem> Itens;
};

// The info is a function-local static, so it is built once, on the first call, and every caller
// gets the same object.
const ClassInfo& TRttiItem::StaticClassInfo()
{
    static const ClassInfo info =
        ClassBuilder<TRttiItem>("DTO.RttiItem.TRttiItem").prop("Codigo", &TRttiItem::Codigo, Campo("codigo", "id")).build();
    return info;
}

// The attributes given here are the input of the expectation tables in the tests. Changing a
// Campo, a flag or a FormatField on one property means going through each table that has a row for
// it: Funcionario, for instance, appears in the name, membership and lookup tables.
const ClassInfo& TRttiTeste::StaticClassInfo()
{
    // Being static, the object outlives each test, so references and pointers to its properties
    // stay valid. The lookup test compares such pointers for identity, which works only because
    // there is a single ClassInfo for the class.
    static const ClassInfo info =
        ClassBuilder<TRttiTeste>("DTO.RttiTeste.TRttiTeste")
            .attr(Tabela{"Teste", "ws_teste", "t"})
            .prop("Codigo", &TRttiTeste::Codigo, Campo("CODIGO", "id"), PKPg | PKMy | AutoIncPG | AutoIncMy)
            .prop("Empresa_id", &TRttiTeste::Empresa_id, Campo("empresa_id", "empresa_id"), IgnorePg | PKMy)
            .prop("CodCliente", &TRttiTeste::CodCliente, Campo("CodCliente", "cliente_id", "t"), FKPg | FKMy)
            .prop("Funcionario", &TRttiTeste::Funcionario, Campo("nome", "nome", "f"), AliasCampo("Funcionario"),
                  IgnoreMy | CampoJoinPg)
            .prop("Nome", &TRttiTeste::Nome, Campo("nome", "nome_my", "t"), FormatField(36, 0), VazioNull)
            .prop("Uf", &TRttiTeste::Uf, Campo("uf", "UF", "cid", "c"), CampoJoinMy)
            .prop("Descricao", &TRttiTeste::Descricao, Campo("descr", "descr", "", "", "  Chave  "))
            .prop("Valor", &TRttiTeste::Valor, Campo("valor", "valor"), FormatField(10, 4), DoubleZeroNull)
            .prop("Ativo", &TRttiTeste::Ativo, Campo("ativo", "ativo"), BooleanFalseNull)
            .prop("Obs", &TRttiTeste::Obs, AliasCampo("observacao"), FormatField(5, 2))
            .prop("Grande", &TRttiTeste::Grande, Campo("grande", "grande"))
            .prop("Preco", &TRttiTeste::Preco, Campo("preco", "preco"))
            .prop("Dia", &TRttiTeste::Dia, Campo("dia", "dia"))
            .prop("Hora", &TRttiTeste::Hora, Campo("hora", "hora"))
            .prop("Momento", &TRttiTeste::Momento, Campo("momento", "momento"))
            .prop("NInt", &TRttiTeste::NInt, Campo("nint", "nint"))
            .prop("NGrande", &TRttiTeste::NGrande, Campo("ngrande", "ngrande"))
            .prop("NValor", &TRttiTeste::NValor, Campo("nvalor", "nvalor"))
            .prop("NPreco", &TRttiTeste::NPreco, Campo("npreco", "npreco"))
            .prop("NBool", &TRttiTeste::NBool, Campo("nbool", "nbool"))
            .prop("NTexto", &TRttiTeste::NTexto, Campo("ntexto", "ntexto"))
            .prop("NDia", &TRttiTeste::NDia, Campo("ndia", "ndia"))
            .prop("NHora", &TRttiTeste::NHora, Campo("nhora", "nhora"))
            .prop("NMomento", &TRttiTeste::NMomento, Campo("nmomento", "nmomento"))
            .prop("Foto", &TRttiTeste::Foto, Campo("foto", "foto"))
            .prop("Itens", &TRttiTeste::Itens, IgnorePg | IgnoreMy)
            .build();
    return info;
}

// Finds a property of TRttiTeste by its declared name for the expectation tables. An unknown name
// throws with that name in the text, so a mistyped table row fails its test instead of
// dereferencing null.
const PropInfo& prop(const char* name)
{
    // QLatin1String wraps the characters without copying them, which is enough because the tables
    // hold plain ASCII literals.
    const PropInfo* p = TRttiTeste::StaticClassInfo().property(QLatin1String(name));
    if (!p)
        throw std::runtime_error(std::string("no property ") + name);
    return *p;
}

// A Variant as "type:text", so failures read well and types count in comparisons.
std::string show(const Variant& v)
{
    // Null and Empty have no text, so the type name stands alone: "Null" or "Empty". Bytes are
    // written as hex after the colon, so the three bytes 1, 2, 3 give "Array of Byte:010203" and
    // an empty blob gives "Array of Byte:".
    if (v.isNullOrEmpty() || v.type() == Variant::Type::Bytes)
        return v.typeName().toStdString() + (v.type() == Variant::Type::Bytes ? ":" + v.toBytes().toHex().toStdString() : "");
    // The fixed settings keep the text independent of the regional settings in force, so the
    // expected strings can be literals: a Currency of 3.5 reads "Currency:3.5" and a date reads
    // "Date:17/05/2024".
    return v.typeName().toStdString() + ":" + v.toString(FormatSettings::fixed()).toStdString();
}

// Runs each naming helper for both servers over properties that differ in one respect: names per
// side, a table alias, a result alias, a separate alias per side, a JSON name, and no Campo at
// all.
TEST(RTTIHelper, NamesOnEachSide)
{
    // One row holds the expected answer of every helper for one property, in the order in which
    // the loop calls them. The strings are compared exactly, so letter case counts: Obs keeps its
    // capital in FieldNamePg but is "obs" in NomeCampo.
    const struct {
        const char* prop;
        const char *namePg, *nameMy, *aliasPg, *aliasMy, *aliasCampo;
        const char *nomePg, *nomePgQualified, *nomeMyQualified, *selectPg, *selectMy, *resultPg, *resultMy, *json;
    } cases[] = {
        {"Codigo", "codigo", "id", "", "", "", "codigo", "codigo", "id", "codigo", "id", "codigo", "id", "codigo"},
        {"CodCliente", "codcliente", "cliente_id", "t", "t", "", "codcliente", "t.codcliente", "t.cliente_id",
         "t.codcliente", "t.cliente_id", "codcliente", "cliente_id", "codcliente"},
        // A joined column read back under its alias.
        {"Funcionario", "nome", "nome", "f", "f", "funcionario", "nome", "f.nome", "f.nome", "f.nome as funcionario",
         "f.nome as funcionario", "funcionario", "funcionario", "funcionario"},
        // Campo with MySQL name "UF", PostgreSQL alias "cid" and MySQL alias "c".
        {"Uf", "uf", "uf", "cid", "c", "", "uf", "cid.uf", "c.uf", "cid.uf", "c.uf", "uf", "uf", "uf"},
        {"Descricao", "descr", "descr", "", "", "", "descr", "descr", "descr", "descr", "descr", "descr", "descr",
         "Chave"},
        // Without Campo: the declared name (lower-cased in SQL), and AliasCampo counts for nothing.
        {"Obs", "Obs", "Obs", "", "", "", "obs", "obs", "obs", "obs", "obs", "obs", "obs", "Obs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prop);
        const PropInfo& p = prop(c.prop);
        // Names from a Campo come back in lower case whatever was declared: "CODIGO" gives
        // "codigo" here and the MySQL name "UF" gives "uf" below.
        EXPECT_EQ(FieldNamePg(p), QLatin1String(c.namePg));
        EXPECT_EQ(FieldNameMy(p), QLatin1String(c.nameMy));
        // With one alias in the Campo both sides share it, as CodCliente does with "t". Uf
        // declares two, so PostgreSQL gets "cid" and MySQL gets "c".
        EXPECT_EQ(FieldAliasPg(p), QLatin1String(c.aliasPg));
        EXPECT_EQ(FieldAliasMy(p), QLatin1String(c.aliasMy));
        EXPECT_EQ(aAliasCampo(p), QLatin1String(c.aliasCampo));
        // The second argument chooses the server and the third adds the table alias. CodCliente is
        // "codcliente" unqualified and "t.codcliente" qualified, while Codigo has no alias and
        // stays "codigo" in both forms.
        EXPECT_EQ(NomeCampo(p, true, false), QLatin1String(c.nomePg));
        EXPECT_EQ(NomeCampo(p, true, true), QLatin1String(c.nomePgQualified));
        EXPECT_EQ(NomeCampo(p, false, true), QLatin1String(c.nomeMyQualified));
        // The select-list form: the qualified name, followed by "as" and the result alias when the
        // property has both a Campo and an AliasCampo. Funcionario becomes "f.nome as
        // funcionario", and CodCliente stays "t.codcliente".
        EXPECT_EQ(NomeAndAlias(p, true), QLatin1String(c.selectPg));
        EXPECT_EQ(NomeAndAlias(p, false), QLatin1String(c.selectMy));
        // The name under which the column appears in the result set. It has to match what
        // NomeAndAlias selected, so Funcionario is found as "funcionario" and not as "nome".
        EXPECT_EQ(NomeCampoOrAlias(p, true), QLatin1String(c.resultPg));
        EXPECT_EQ(NomeCampoOrAlias(p, false), QLatin1String(c.resultMy));
        // The fifth text of a Campo is the JSON name, with its outer blanks trimmed and its case
        // kept: "  Chave  " gives "Chave". Without one, the rows expect the same text as the
        // PostgreSQL result name, except that Obs, having no Campo, keeps its declared case.
        EXPECT_EQ(JsonName(p), QLatin1String(c.json));
    }
}

// Checks which properties take part in select, insert, update and key conditions on each server.
// Empresa_id shows the sides at work: IgnorePg removes it from everything on PostgreSQL, while
// PKMy makes it a MySQL key that is inserted but not updated.
TEST(RTTIHelper, StatementMembership)
{
    const struct {
        const char* prop;
        // PostgreSQL, then MySQL
        bool select[2], insert[2], insertNoAutoInc[2], update[2], key[2], foreignKey[2];
    } cases[] = {
        {"Codigo", {true, true}, {true, true}, {false, false}, {false, false}, {true, true}, {false, false}},
        {"Empresa_id", {false, true}, {false, true}, {false, true}, {false, false}, {false, true}, {false, false}},
        {"CodCliente", {true, true}, {true, true}, {true, true}, {true, true}, {false, false}, {true, true}},
        {"Funcionario", {true, false}, {false, false}, {false, false}, {false, false}, {false, false}, {false, false}},
        {"Uf", {true, true}, {true, false}, {true, false}, {true, false}, {false, false}, {false, false}},
        {"Itens", {false, false}, {false, false}, {false, false}, {false, false}, {false, false}, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prop);
        const PropInfo& p = prop(c.prop);
        // The side number is also the index into the pairs of the table, so 0 must stay PostgreSQL
        // and 1 MySQL.
        for (int side = 0; side < 2; ++side) {
            const bool isPG = side == 0;
            SCOPED_TRACE(isPG ? "PostgreSQL" : "MySQL");
            EXPECT_EQ(PodeSelect(p, isPG), c.select[side]);
            // The second argument leaves auto-increment columns out. Codigo is inserted with false
            // and dropped with true on both sides. Empresa_id gives the same answer both times,
            // because it is a key without an auto-increment flag.
            EXPECT_EQ(PodeInserir(p, false, isPG), c.insert[side]);
            EXPECT_EQ(PodeInserir(p, true, isPG), c.insertNoAutoInc[side]);
            // Key columns are not updated, so Codigo is false on both sides. A joined column is
            // read but not written: Uf, with CampoJoinMy, can be updated on PostgreSQL and is only
            // selected on MySQL.
            EXPECT_EQ(PodeUpdate(p, isPG), c.update[side]);
            EXPECT_EQ(FieldEhChave(p, isPG), c.key[side]);
            EXPECT_EQ(EhChaveEstrangeira(p, isPG), c.foreignKey[side]);
            // For these rows a property is ignored exactly when it cannot be selected, so the
            // select column serves both checks.
            EXPECT_EQ(IgnorarCampo(p, isPG), !c.select[side]);
        }
    }
}

// The date and time tests answer for the Nullable types alone: a plain TDate or TDateTime gives
// false everywhere. NMomento counts as a date and as a date-time, so code that tells the two apart
// has to ask IsDateTime first.
TEST(RTTIHelper, TypeTestsAskOnlyRecordsAndFormatNeedsCampo)
{
    const struct {
        const char* prop;
        bool nullable, blob, date, dateTime, time;
    } cases[] = {
        {"Dia", false, false, false, false, false},      {"Momento", false, false, false, false, false},
        {"NDia", true, false, true, false, false},       {"NMomento", true, false, true, true, false},
        {"NHora", true, false, false, false, true},      {"NInt", true, false, false, false, false},
        {"Foto", false, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prop);
        const PropInfo& p = prop(c.prop);
        EXPECT_EQ(IsNullable(p), c.nullable);
        EXPECT_EQ(IsBlob(p), c.blob);
        EXPECT_EQ(IsDate(p), c.date);
        EXPECT_EQ(IsDateTime(p), c.dateTime);
        EXPECT_EQ(IsTime(p), c.time);
    }
    // FormatField carries two numbers: TamanhoString reads the first and PrecisaoFloat the second.
    // Nome has (36, 0) and gives 36; Valor has (10, 4) and gives 4.
    EXPECT_EQ(TamanhoString(prop("Nome")), 36);
    EXPECT_EQ(PrecisaoFloat(prop("Valor")), 4);
    EXPECT_EQ(TamanhoString(prop("Obs")), 0); // FormatField without Campo counts for nothing
    EXPECT_EQ(PrecisaoFloat(prop("Obs")), 0);
    // A Campo without a FormatField gives 0, the same answer as a FormatField without a Campo.
    EXPECT_EQ(TamanhoString(prop("Codigo")), 0);

    // The kind is that of the wrapped value: date and Currency both count as floating point, and
    // Boolean as an enumeration. The kind alone therefore cannot tell a date from an amount.
    EXPECT_EQ(GetKindNullable(prop("NDia")), TTypeKind::tkFloat);
    EXPECT_EQ(GetKindNullable(prop("NPreco")), TTypeKind::tkFloat);
    EXPECT_EQ(GetKindNullable(prop("NBool")), TTypeKind::tkEnumeration);
    EXPECT_EQ(GetKindNullable(prop("NGrande")), TTypeKind::tkInt64);
    // A property that is not a Nullable gives tkUnknown, not the kind of its own type.
    EXPECT_EQ(GetKindNullable(prop("Codigo")), TTypeKind::tkUnknown);
    // This lookup does tell the wrapped types apart. It returns an optional, which is empty for
    // the plain Hora even though that property holds a time too.
    EXPECT_EQ(GetTypeInfoNullable(prop("NHora")), ValueKind::Time);
    EXPECT_EQ(GetTypeInfoNullable(prop("Hora")), std::nullopt);
}

// Looks columns up as they would arrive in a result set. Case is ignored, so "CODIGO" and
// "codcliente" both match, and a property with an AliasCampo and a Campo is reachable by the alias
// alone.
TEST(RTTIHelper, GetPropriedadeFindsByAliasOrPostgreSqlColumnOnly)
{
    const ClassInfo& info = TRttiTeste::StaticClassInfo();
    const struct {
        const char* name;
        const char* found; // null: none
    } cases[] = {
        {"CODIGO", "Codigo"},          {"codcliente", "CodCliente"},
        {"Funcionario", "Funcionario"}, // by its alias, any case
        {"nome", "Nome"},               // the joined "nome" answers only to its alias
        {"id", nullptr},                // the MySQL column is never looked at
        {"cliente_id", nullptr},        {"descricao", nullptr}, // the property name when it has a Campo
        {"chave", nullptr},             // JsonName plays no part
        {"obs", "Obs"},                 // no Campo: the declared name
        {"observacao", nullptr},        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name has to find nothing, although many properties have no alias and therefore
        // an empty alias text.
        const PropInfo* p = GetPropriedade(info, QString::fromLatin1(c.name));
        // Both lookups search the same static ClassInfo, so the pointers themselves are compared.
        // That proves which property was found, where comparing column names would confuse
        // Funcionario with Nome.
        if (!c.found)
            EXPECT_EQ(p, nullptr);
        else
            EXPECT_EQ(p, info.property(QLatin1String(c.found)));
    }
}

// A Nullable counts as null when it is unset, and also when it holds zero, an empty text or a zero
// date. A Nullable<int32_t> set to 0 is thus null for IsNullValue, while a plain int32_t of 0 is
// not.
TEST(RTTIHelper, NullValuesOfNullablesOnly)
{
    // Used by the checks after the loop; the rows of the table work on entities of their own.
    TRttiTeste e;
    const struct {
        const char* prop;
        std::function<void(TRttiTeste&)> set;
        bool isNull;
    } cases[] = {
        {"NInt", [](TRttiTeste&) {}, true},
        {"NInt", [](TRttiTeste& t) { t.NInt = 0; }, true},
        {"NInt", [](TRttiTeste& t) { t.NInt = 5; }, false},
        {"NTexto", [](TRttiTeste& t) { t.NTexto = QString(); }, true},
        {"NTexto", [](TRttiTeste& t) { t.NTexto = QStringLiteral("a"); }, false},
        {"NDia", [](TRttiTeste& t) { t.NDia = TDate(0); }, true},
        {"NMomento", [](TRttiTeste& t) { t.NMomento = TDateTime(1.5); }, false},
        {"NPreco", [](TRttiTeste& t) { t.NPreco = Currency(); }, true},
        {"NGrande", [](TRttiTeste& t) { t.NGrande = int64_t(0); }, true},
        {"NBool", [](TRttiTeste& t) { t.NBool = false; }, false}, // false is a value, not zero
        {"Codigo", [](TRttiTeste& t) { t.Codigo = 0; }, false},   // plain values are never null
        {"Nome", [](TRttiTeste& t) { t.Nome.clear(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prop);
        // A fresh entity for each row, so a value set by one row cannot decide the result of the
        // next.
        TRttiTeste t;
        c.set(t);
        EXPECT_EQ(IsNullValue(prop(c.prop), t), c.isNull);
    }
    // 45429 is the day number of 2024-05-17, the same pair that VariantIntoAnyProperty expects. A
    // Nullable date is read as a Double, not as a date Variant.
    e.NDia = TDate(45429);
    EXPECT_EQ(show(GetValueNullable(prop("NDia"), e)), "Double:45429");
    // GetValueNullable gives Empty for a property that is not a Nullable, where GetNullableValue
    // below reads the plain value.
    EXPECT_EQ(show(GetValueNullable(prop("Codigo"), e)), "Empty");
    // GetNullableValue takes the entity by pointer and keeps three results apart: Null for an
    // unset Nullable, the value for a plain property, and Empty when there is no entity.
    EXPECT_EQ(show(GetNullableValue(prop("NInt"), &e)), "Null");
    EXPECT_EQ(show(GetNullableValue(prop("Codigo"), &e)), "Integer:0");
    EXPECT_EQ(show(GetNullableValue(prop("Codigo"), nullptr)), "Empty");
}

// Covers writing through the Nullable setter: text is converted to the wrapped type, and both Null
// and Empty clear the value.
TEST(RTTIHelper, SetValueNullableReadsDatesFromText)
{
    TRttiTeste e;
    // The ISO form and the Brazilian day/month/year form below are both accepted for dates.
    SetValueNullable(prop("NDia"), e, Variant("2024-05-17"));
    EXPECT_TRUE(e.NDia.GetHasValue());
    EXPECT_EQ(e.NDia.GetValue().value, EncodeDate(2024, 5, 17));
    SetValueNullable(prop("NMomento"), e, Variant("17/05/2024 13:45:10"));
    EXPECT_EQ(e.NMomento.GetValue().value, EncodeDateTime(2024, 5, 17, 13, 45, 10, 0));
    // NDia holds a date from the first step, so this shows that a Null removes an existing value.
    // The Empty given to NInt further down does the same to the 12 stored before it.
    SetValueNullable(prop("NDia"), e, Variant::null());
    EXPECT_FALSE(e.NDia.GetHasValue());
    SetValueNullable(prop("NInt"), e, Variant("12"));
    EXPECT_EQ(e.NInt, Nullable<int32_t>(12));
    SetValueNullable(prop("NInt"), e, Variant());
    EXPECT_FALSE(e.NInt.GetHasValue());
    // GetHasValue is asked here on purpose: IsNullValue answers true for an NTexto assigned an
    // empty QString.
    SetValueNullable(prop("NTexto"), e, Variant(QString()));
    EXPECT_TRUE(e.NTexto.GetHasValue()); // the empty text is a value
    SetValueNullable(prop("Codigo"), e, Variant(9));
    EXPECT_EQ(e.Codigo, 0); // not a Nullable: nothing happens
}

// Copies Variants of various types into each kind of property and reads the property back. Empty
// is not treated alike everywhere: it leaves an integer as it was, but turns a Boolean to False
// and a double to 0.
TEST(RTTIHelper, VariantIntoAnyProperty)
{
    const struct {
        const char* prop;
        Variant value;
        std::string expected; // after the copy; the entity starts with Codigo 7, Nome "x", Valor 1.5
    } cases[] = {
        {"Codigo", Variant("12"), "Integer:12"},
        {"Codigo", Variant(), "Integer:7"}, // Empty leaves the integer alone
        {"Grande", Variant(int64_t(5000000000)), "Int64:5000000000"},
        {"Nome", Variant::null(), "UnicodeString:"},
        {"Nome", Variant(42), "UnicodeString:42"},
        {"Ativo", Variant(), "Boolean:False"},
        {"Ativo", Variant("true"), "Boolean:True"},
        {"Valor", Variant(), "Double:0"},
        {"Valor", Variant(QString()), "Double:0"},
        {"Valor", Variant(2.25), "Double:2.25"},
        {"Preco", Variant("3,5"), "Currency:3.5"},
        {"Dia", Variant("17/05/2024"), "Date:17/05/2024"},
        {"Momento", Variant("2024-05-17 13:45:10"), "Date:17/05/2024 13:45:10"},
        {"NDia", Variant("2024-05-17"), "Double:45429"},
        {"NInt", Variant::null(), "Null"},
        {"Foto", Variant("AQID"), "Array of Byte:010203"},
        {"Foto", Variant("não é base64"), "Array of Byte:"},
        {"Itens", Variant(1), "Empty"},
    };
    for (const auto& c : cases) {
        // The trace includes the value because the same property appears in several rows.
        SCOPED_TRACE(std::string(c.prop) + " <- " + show(c.value));
        TRttiTeste e;
        // The starting values differ from the defaults so that "left alone" and "reset" can be
        // told apart. Codigo still reads 7 after an Empty, while Valor falls from 1.5 to 0 and
        // Nome loses its "x".
        e.Codigo = 7;
        e.Nome = QStringLiteral("x");
        e.Valor = 1.5;
        cSetValueVariant(prop(c.prop), c.value, e);
        // The type in the expected text comes from the property, not from the Variant copied in:
        // the text "12" reads back as "Integer:12". Blob text is decoded as base64, so "AQID"
        // gives bytes 01 02 03 and undecodable text gives an empty blob. The object list reads as
        // Empty and takes the copy without an exception.
        EXPECT_EQ(show(prop(c.prop).getValue(e)), c.expected);
    }
}

// Conversions that must throw, with the property named at the start of the message. Null and Empty
// part ways here: Codigo and Ativo refuse a Null but accept an Empty in the test above.
TEST(RTTIHelper, VariantFailuresNameTheProperty)
{
    const struct {
        const char* prop;
        Variant value;
    } cases[] = {
        {"Valor", Variant("abc")},
        {"Codigo", Variant::null()},
        {"Codigo", Variant("doze")},
        {"Ativo", Variant::null()},
        {"Foto", Variant::null()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prop) + " <- " + show(c.value));
        TRttiTeste e;
        // ADD_FAILURE records a failure without leaving the test, so the remaining rows still run
        // when one of them does not throw.
        try {
            cSetValueVariant(prop(c.prop), c.value, e);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& ex) {
            // The prefix ends in CR LF, and the text of the underlying error follows on the next
            // line. The size check below fails if that cause is lost.
            const QString start = QStringLiteral("Erro no SetValue() da propriedade [%1]\r\n").arg(QLatin1String(c.prop));
            EXPECT_TRUE(ex.message().startsWith(start)) << ex.message().toStdString();
            EXPECT_GT(ex.message().size(), start.size()); // the cause follows
        }
    }
}

TEST(TCacheMetaRTTI, StoresAndAnswersUnderConcurrentUse)
{
    // A value is put in first so that the miss has to clear it; a lookup that left the argument
    // untouched would be caught.
    QString value = QStringLiteral("stale");
    // The key prefix keeps this test's entries apart from others in the cache, which is reached
    // through static calls. The "Ausente" key is not stored here, so it stays a miss.
    EXPECT_FALSE(TCacheMetaRTTI::Obter(QStringLiteral("RTTIHelperTest|True|Ausente"), value));
    EXPECT_TRUE(value.isEmpty());

    // Several threads miss the same keys and store equal fragments; every read sees a
    // whole value.
    std::vector<std::thread> threads;
    // Eight threads each go ten times through the same 50 keys (500 rounds, modulo 50), so they
    // meet on the same entries while these are being stored.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                const QString key = QStringLiteral("RTTIHelperTest|True|Op%1").arg(i % 50);
                QString got;
                // Lookup and store are two separate calls, so another thread may store the key in
                // between. That is harmless because the fragment depends on the key alone: Op7 is
                // "fragment 7 " whoever writes it. A failed ASSERT ends only the lambda of its own
                // thread.
                if (TCacheMetaRTTI::Obter(key, got))
                    ASSERT_EQ(got, QStringLiteral("fragment %1 ").arg(i % 50));
                else
                    TCacheMetaRTTI::Guardar(key, QStringLiteral("fragment %1 ").arg(i % 50));
            }
        });
    // A std::thread destroyed while still joinable ends the program, so each one is joined before
    // the vector goes away. Joining also makes sure the stores are finished before Op7 is read.
    for (auto& th : threads)
        th.join();
    ASSERT_TRUE(TCacheMetaRTTI::Obter(QStringLiteral("RTTIHelperTest|True|Op7"), value));
    EXPECT_EQ(value, QStringLiteral("fragment 7 "));

    // The SQL settings must use a point for decimals whatever the regional settings are; the
    // report settings use the Brazilian comma.
    EXPECT_EQ(TCacheMetaRTTI::FmtSql().DecimalSeparator, u'.');
    EXPECT_EQ(TCacheMetaRTTI::FmtRelatorio().DecimalSeparator, u',');
}

} // namespace
}  // namespace rtti_helper_test
