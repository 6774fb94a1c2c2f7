// The mapper without a server: literals and parameters of every value kind, the
// fragment conventions and cache, criteria through the mapper, keys, copies and
// spreadsheet rows.
#include "DTO.OpcoesItens.h"
#include "QtPrinters.h"
#include "RTTIEntities.h"
#include "vtExcelReader.h"
#include "vtLiterais.h"
#include "vtRTTI.h"
#include "vtRTTIHelper.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace vt;
using rttitest::TItemTeste;
using rttitest::TPedidoTeste;
using rttitest::TTodosTeste;

namespace rtti_fragment_test {
namespace {

// Each test builds mappers with New<T>(side), true for PostgreSQL and false for MySQL, and
// compares what they return with exact expected texts, parameters or entities. Entities are filled
// in memory and no connection is opened. Where the servers differ, the same data goes through both
// sides, since column names, keys and literal forms depend on the side. Fragments are also kept in
// a cache that outlives a mapper, so its content is shared between mappers of the same class and
// side. The spreadsheet test writes its own workbook into a temporary directory before reading it.
class RTTIFragment : public ::testing::Test {
protected:
    // Display texts follow these static regional settings: "2,5000" and "05/03/2024" are expected
    // only under them. They are set again before each test, so no test depends on what ran before
    // it.
    void SetUp() override { FormatSettings::setRegional(FormatSettings::brazilian()); }

    // The name must be a property of the class, because the pointer found is dereferenced at once.
    static const PropInfo& Prop(const ClassInfo& c, const char* nome) { return *c.property(QString(nome)); }
};

// Values that exercise every literal rule.
std::unique_ptr<TTodosTeste> Todos()
{
    auto e = std::make_unique<TTodosTeste>();
    // Codigo and Chave both hold 0, so a different result for the two comes from how the property
    // is mapped and not from its value.
    e->Codigo = 0;
    e->Chave = 0;
    // This is 2^53 + 1, which a double cannot hold: a detour through floating point would end in
    // 992 instead of 993.
    e->Grande = 9007199254740993LL;
    e->Logico = true;
    e->Falso = false;
    // Valor and Solto share one value to set the fixed four decimals, "2.5000", against the free
    // form, "2.5".
    e->Valor = 2.5;
    e->Solto = 2.5;
    e->Zero = 0;
    e->Preco = Currency::fromDouble(12.34);
    // Day zero is 1899-12-30. In this plain property it is still written as a date, while the
    // nullable NMomento with the same zero is written as null.
    e->Dia = TDate(0);
    // The 600 ms here and the 900 ms below are past the half second: dropping them gives 13:45:10,
    // where rounding would give 13:45:11.
    e->Hora = TTime(EncodeTime(13, 45, 10, 600));
    e->Momento = TDateTime(EncodeDateTime(2024, 3, 5, 9, 7, 5, 900));
    e->Texto = QStringLiteral("O'B\\cdef");
    e->Vazio = QString();
    // A nullable that does hold 0 still comes out as null, whereas NLogico holding false below
    // keeps its value.
    e->NInt = 0;
    e->NGrande = int64_t(5000000000LL);
    e->NValor = nullptr;
    e->NTexto = QString();
    e->NLogico = false;
    e->NDia = TDate(EncodeDate(2024, 3, 5));
    e->NHora = nullptr;
    e->NMomento = TDateTime(0);
    // The bytes of "abc" are 61 62 63 in hex, which Base64 turns into "YWJj", the text expected on
    // both sides.
    e->Foto.SetBytes("abc");
    return e;
}

TEST_F(RTTIFragment, LiteralsAndDisplayTextsOfEveryKind)
{
    const auto e = Todos();
    const struct {
        const char* prop;
        QString pg, my, mostraPg, mostraMy; // literal, then display text, on each side
    } casos[] = {
        {"Codigo", "0", "0", "0", "0"},
        {"Chave", "null", "0", "null", "0"}, // a foreign key only on PostgreSQL
        {"Grande", "9007199254740993", "9007199254740993", "9007199254740993", "9007199254740993"},
        {"Logico", "'true'", "1", "Sim", "Sim"},
        {"Falso", "null", "null", "Não", "Não"},
        {"Valor", "2.5000", "2.5000", "2,5000", "2,5000"},
        {"Solto", "2.5", "2.5", "2,5", "2,5"},
        {"Zero", "null", "null", "null", "null"},
        {"Preco", "12.34", "12.34", "12,34", "12,34"},
        {"Dia", "'1899-12-30'", "'1899-12-30'", "30/12/1899", "30/12/1899"},
        {"Hora", "'13:45:10'", "'13:45:10'", "13:45:10", "13:45:10"},
        {"Momento", "'2024-03-05 09:07:05'", "'2024-03-05 09:07:05'", "05/03/2024 09:07:05", "05/03/2024 09:07:05"},
        // Cut to 5 first, then quotes become blanks and backslashes double.
        {"Texto", "'O B\\\\c'", "'O B\\\\c'", "O B\\\\c", "O B\\\\c"},
        {"Vazio", "null", "null", "", ""},
        {"NInt", "null", "null", "null", "null"},
        {"NGrande", "5000000000", "5000000000", "5000000000", "5000000000"},
        {"NValor", "null", "null", "null", "null"},
        {"NTexto", "null", "null", "null", "null"},
        {"NLogico", "'false'", "0", "Não", "Não"},
        {"NDia", "'2024-03-05'", "'2024-03-05'", "05/03/2024", "05/03/2024"},
        {"NHora", "null", "null", "null", "null"},
        {"NMomento", "null", "null", "null", "null"},
        {"Foto", "'YWJj'", "'YWJj'", "YWJj", "YWJj"},
    };
    const auto pg = TvtRTTILiterais::New<TTodosTeste>(true);
    const auto my = TvtRTTILiterais::New<TTodosTeste>(false);
    for (const auto& c : casos) {
        // The property is taken from the PostgreSQL mapper's class info and used with both
        // mappers, as both describe the same class.
        const PropInfo& p = Prop(pg->Tipo(), c.prop);
        // The last argument chooses the form: false gives the SQL literal, true the display text.
        EXPECT_EQ(pg->GetStrField(p, *e, false), c.pg) << c.prop;
        EXPECT_EQ(my->GetStrField(p, *e, false), c.my) << c.prop;
        EXPECT_EQ(pg->GetStrField(p, *e, true), c.mostraPg) << c.prop;
        EXPECT_EQ(my->GetStrField(p, *e, true), c.mostraMy) << c.prop;
    }
    // A cut where the cleaning doubles a backslash or a pair of UTF-16 units makes one
    // character: the literal keeps its closing quote and no half character.
    const struct {
        const char* texto;
        const char* literal;
    } cortes[] = {{"abcd\\ef", "'abcd\\\\'"}, {"abcd'ef", "'abcd '"}, {"abcd\xF0\x9F\x98\x80", "'abcd'"}};
    for (const auto& c : cortes) {
        // The size is 5. "abcd\ef" is cut to "abcd\" and only then doubled to six characters. The
        // emoji takes UTF-16 units 5 and 6, so a cut after unit 5 would split it, and the whole
        // character is dropped, leaving "abcd".
        e->Texto = QString::fromUtf8(c.texto);
        EXPECT_EQ(my->GetStrField(Prop(my->Tipo(), "Texto"), *e, false), QString::fromUtf8(c.literal)) << c.texto;
    }
    // The name is matched without regard to case and the result is the display text, with a
    // decimal comma. An unknown name gives an empty text and no exception.
    EXPECT_EQ(pg->GetValueFromName(*e, "VALOR"), QString("2,5000"));
    EXPECT_EQ(pg->GetValueFromName(*e, "nada"), QString());
}

TEST_F(RTTIFragment, InsertRowsQuoteTextsWithoutLossInTheSideForm)
{
    auto e = Todos();
    // Exactly five characters, so the cut removes nothing and any difference in the result comes
    // from the quoting. GetStrField would turn this quote into a blank; here it is doubled and
    // kept.
    e->Texto = QStringLiteral("D'Á\\x");
    const auto pg = TvtRTTILiterais::New<TTodosTeste>(true);
    const auto my = TvtRTTILiterais::New<TTodosTeste>(false);
    const PropInfo& texto = Prop(pg->Tipo(), "Texto");
    // Cut to 5 first, then quoted: nothing is lost inside the size.
    EXPECT_EQ(pg->GetStrFieldInsert(texto, *e), QString("'D''Á\\x', "));
    // MySQL reads a backslash in a literal as an escape by default, so it is doubled here; the
    // PostgreSQL form above leaves it single.
    EXPECT_EQ(my->GetStrFieldInsert(texto, *e), QString("'D''Á\\\\x', "));
    // The separator ", " is part of each result, for null as well, so that values can be joined
    // one after another.
    EXPECT_EQ(pg->GetStrFieldInsert(Prop(pg->Tipo(), "Vazio"), *e), QString("null, "));
    EXPECT_EQ(pg->GetStrFieldInsert(Prop(pg->Tipo(), "NTexto"), *e), QString("null, "));
    // Other kinds are written as GetStrField writes them.
    EXPECT_EQ(pg->GetStrFieldInsert(Prop(pg->Tipo(), "Logico"), *e), QString("'true', "));
    EXPECT_EQ(pg->GetStrFieldInsert(Prop(pg->Tipo(), "Chave"), *e), QString("null, "));
}

TEST_F(RTTIFragment, ParameterValuesOfEveryKind)
{
    auto e = Todos();
    // Four decimals turn 1.23456 into 1.2346 for Valor, while Solto passes on all five.
    e->Valor = 1.23456;
    e->Solto = 1.23456;
    const struct {
        const char* prop;
        // The type is checked even when the value is null: Chave stays ftInteger on PostgreSQL,
        // while NInt, whose 0 becomes null, is reported as ftString.
        TFieldType tipo;
        Variant pg, my;
    } casos[] = {
        {"Codigo", TFieldType::ftInteger, 0, 0},
        {"Chave", TFieldType::ftInteger, Variant::null(), 0},
        {"Grande", TFieldType::ftInteger, int64_t(9007199254740993LL), int64_t(9007199254740993LL)},
        {"Logico", TFieldType::ftBoolean, true, true},
        {"Falso", TFieldType::ftBoolean, Variant::null(), Variant::null()},
        {"Valor", TFieldType::ftFloat, 1.2346, 1.2346},
        {"Solto", TFieldType::ftFloat, 1.23456, 1.23456},
        {"Zero", TFieldType::ftFloat, Variant::null(), Variant::null()},
        {"Preco", TFieldType::ftFloat, 12.34, 12.34},
        {"Dia", TFieldType::ftDate, TDateTime(0), TDateTime(0)},
        {"Hora", TFieldType::ftTime, TDateTime(EncodeTime(13, 45, 10, 0)), TDateTime(EncodeTime(13, 45, 10, 0))},
        {"Momento", TFieldType::ftDateTime, TDateTime(EncodeDateTime(2024, 3, 5, 9, 7, 5, 0)),
         TDateTime(EncodeDateTime(2024, 3, 5, 9, 7, 5, 0))},
        // Cut to the size but not cleaned: a parameter carries quotes and backslashes.
        {"Texto", TFieldType::ftString, "O'B\\c", "O'B\\c"},
        {"Vazio", TFieldType::ftString, Variant::null(), Variant::null()},
        {"NInt", TFieldType::ftString, Variant::null(), Variant::null()},
        {"NGrande", TFieldType::ftInteger, int64_t(5000000000LL), int64_t(5000000000LL)},
        {"NTexto", TFieldType::ftString, Variant::null(), Variant::null()},
        {"NLogico", TFieldType::ftBoolean, false, false},
        {"NDia", TFieldType::ftDate, TDateTime(EncodeDate(2024, 3, 5)), TDateTime(EncodeDate(2024, 3, 5))},
        {"Foto", TFieldType::ftString, "YWJj", "YWJj"},
    };
    for (bool ladoPg : {true, false}) {
        const auto m = TvtRTTILiterais::New<TTodosTeste>(ladoPg);
        for (const auto& c : casos) {
            // Starts with a type that is wrong for every row but the two date ones, so a call that
            // left it unset would fail.
            TFieldType tipo = TFieldType::ftDate;
            EXPECT_EQ(m->ValorDoCampo(Prop(m->Tipo(), c.prop), *e, tipo), ladoPg ? c.pg : c.my) << c.prop << ladoPg;
            EXPECT_EQ(tipo, c.tipo) << c.prop;
        }
    }
    const auto m = TvtRTTILiterais::New<TTodosTeste>(true);
    // Starting with two entries shows that the new name comes from the size of the list: the third
    // parameter, at index 2, is p_2.
    TvtParams params(2);
    EXPECT_EQ(m->NovoParamDeCampo(Prop(m->Tipo(), "Grande"), *e, params), QString(":p_2"));
    // Fatal on purpose: params[2] below is out of range unless the call has added its entry.
    ASSERT_EQ(params.size(), 3);
    EXPECT_EQ(params[2].Nome, QString("p_2"));
    EXPECT_EQ(params[2].Tipo, TFieldType::ftInteger);
}

TEST_F(RTTIFragment, AValueThatCannotBeRenderedStillClosesTheList)
{
    auto e = Todos();
    // A billion days after 1899 lies far beyond year 9999, so this value has no date text and the
    // list fails halfway.
    e->Momento = TDateTime(1e9);
    const auto m = TvtRTTILiterais::New<TTodosTeste>(true);
    QString set;
    EXPECT_THROW(m->FieldsUpdate(*e, set), Exception);
    // The list begins with chave: codigo, declared before it, is not among the updated columns.
    EXPECT_TRUE(set.startsWith("chave = null, grande = 9007199254740993, ")) << (set).toStdString();
    // Hora comes just before Momento. Its comma has already given way to the closing blank when
    // the exception reaches the caller, and nothing of momento was written.
    EXPECT_TRUE(set.endsWith("hora = '13:45:10' ")) << (set).toStdString();
}

TEST_F(RTTIFragment, ListEndsCacheAndSides)
{
    const auto pg = TvtRTTILiterais::New<TPedidoTeste>(true);
    const auto my = TvtRTTILiterais::New<TPedidoTeste>(false);
    const auto semTabela = TvtRTTILiterais::New<TItemTeste>(true);
    const auto item = std::make_unique<TItemTeste>();
    // Hands each call an empty text and returns what was written. The cache takes part only when
    // the text arrives empty, so these calls both fill it and read it.
    auto frag = [](auto f) {
        QString t;
        f(t);
        return t;
    };

    // A cache key joins the class name, the side as True or False and the fragment name, including
    // its flag, with bars.
    EXPECT_EQ(pg->ChaveMeta("TableNameTrue"), QString("DTO.PedidoTeste.TPedidoTeste|True|TableNameTrue"));
    EXPECT_EQ(my->ChaveMeta("FieldsSelect"), QString("DTO.PedidoTeste.TPedidoTeste|False|FieldsSelect"));
    EXPECT_EQ(pg->NomeDoTipo(), QString("TPedidoTeste"));
    // The flag adds the alias "p" after the table name, and the table itself has another name on
    // each side.
    EXPECT_EQ(frag([&](QString& t) { pg->TableName(t, true); }), QString("pedidoteste p"));
    EXPECT_EQ(frag([&](QString& t) { my->TableName(t, false); }), QString("ws_pedidosteste"));
    // Side and flag are part of the key: each answer was stored under its own.
    QString guardado;
    // Must come after the TableName calls above, since those are what stored the entries.
    ASSERT_TRUE(TCacheMetaRTTI::Obter(pg->ChaveMeta("TableNameTrue"), guardado));
    EXPECT_EQ(guardado, QString("pedidoteste p"));
    ASSERT_TRUE(TCacheMetaRTTI::Obter(my->ChaveMeta("TableNameFalse"), guardado));
    EXPECT_EQ(guardado, QString("ws_pedidosteste"));
    EXPECT_EQ(frag([&](QString& t) { pg->FieldsChave(t); }), QString("p.codpedido "));
    EXPECT_EQ(frag([&](QString& t) { my->FieldsChave(t); }), QString("p.id, empresa_id "));
    EXPECT_EQ(pg->QtdCamposInsert(false), 6);
    EXPECT_EQ(pg->QtdCamposInsert(true), 5);
    EXPECT_EQ(my->QtdCamposInsert(false), 7);

    // Texts given non-empty are added to and neither looked up nor stored; the ones
    // documented as replacing are emptied first.
    QString t = "x ";
    semTabela->FieldsSelect(t);
    EXPECT_EQ(t, QString("x codigo, valor "));
    t = "abc";
    // The class has no table, so nothing is appended and "abc" stays. Contrast the replacing calls
    // below, where "abc" disappears even when the new fragment is empty.
    semTabela->TableName(t, true);
    EXPECT_EQ(t, QString("abc"));
    t = "abc";
    pg->FieldsUpsert(true, t);
    EXPECT_EQ(t, QString());
    t = "abc";
    pg->OrderByPKs(t);
    EXPECT_EQ(t, QString("p.codpedido "));
    t = "abc";
    TvtRTTI<TOpcoesItens>::New(false)->JoinTables(t);
    EXPECT_EQ(t, QString());

    // Empty lists.
    EXPECT_EQ(frag([&](QString& s) { semTabela->WhereChave(*item, true, s); }), QString(" "));
    // Both criteria are dropped, the first because no property has that name, which leaves lists
    // with entries but no usable one.
    TCamposValor nenhum;
    nenhum.push_back(CampoValor("nada", 1, TCVWhere::twIgual));
    nenhum.push_back(CampoValor("vendedor", "x", TCVWhere::twIgual)); // no column on PostgreSQL
    // With nothing usable, AddWhere still writes its parentheses, WhereUpdate only the closing
    // blank and FieldsOrder nothing, so a caller has to expect three different forms of "empty".
    EXPECT_EQ(frag([&](QString& s) { pg->AddWhere(nenhum, TTipoAddWhere::tAddAnd, s); }), QString("()"));
    EXPECT_EQ(frag([&](QString& s) { pg->WhereUpdate(nenhum, s); }), QString(" "));
    TCamposOrder semOrdem;
    semOrdem.push_back(CampoOrder("nada", TCOType::tcoCrescente, true));
    EXPECT_EQ(frag([&](QString& s) { pg->FieldsOrder(semOrdem, s); }), QString());
    TCamposAgrupado soAgregados;
    // An aggregate such as a sum is not a column to group by, so this list yields no group
    // columns.
    soAgregados.push_back(std::make_unique<TCampoAgrupado>("valor", TCAType::TCATSum));
    EXPECT_EQ(frag([&](QString& s) { pg->GroupFields(soAgregados, s); }), QString(" "));
}

TEST_F(RTTIFragment, AStoredFragmentIsWhatLaterMappersOfTheClassAndSideGet)
{
    // A class only this test uses, so the planted entry troubles no one.
    const auto my = TvtRTTILiterais::New<TItemTeste>(false);
    // No mapper could build this text from the class, so getting it back proves that it was read
    // from the cache.
    TCacheMetaRTTI::Guardar(my->ChaveMeta("FieldsSelect"), "plantado ");
    QString t;
    // A new mapper, of TvtRTTI and not TvtRTTILiterais, still finds the entry: the key holds the
    // entity class and the side, not the mapper. The True side below has a key of its own and
    // builds the real list.
    TvtRTTI<TItemTeste>::New(false)->FieldsSelect(t);
    EXPECT_EQ(t, QString("plantado "));
    t.clear();
    TvtRTTI<TItemTeste>::New(true)->FieldsSelect(t);
    EXPECT_EQ(t, QString("codigo, valor "));
}

TEST_F(RTTIFragment, CriteriaThroughTheMapper)
{
    TCamposValor criterios;
    // The case of the name does not matter, and unknown names and null entries are skipped. Of the
    // five criteria two remain on each side: codpedido, and whichever of cliente or vendedor has a
    // column there.
    criterios.push_back(CampoValor("CODPEDIDO", 5, TCVWhere::twIgual));
    criterios.push_back(CampoValor("nada", 1, TCVWhere::twIgual));
    criterios.push_back(CampoValor("vendedor", "R", TCVWhere::twLikeAll)); // MySQL only
    criterios.push_back(CampoValor("cliente", "A", TCVWhere::twLikeEnd)); // PostgreSQL only
    criterios.push_back(nullptr);
    const struct {
        bool pg;
        const char* or_, *and_, *update;
    } casos[] = {
        {true, "(p.codpedido = :p_0 or c.nome ilike :p_1)", "(p.codpedido = 5 and c.nome ilike 'A%')",
         "codpedido = :p_0 and nome ilike :p_1 "},
        {false, "(p.id = :p_0 or u.name like :p_1)", "(p.id = 5 and u.name like '%R%')",
         "id = :p_0 and name like :p_1 "},
    };
    for (const auto& c : casos) {
        const auto m = TvtRTTILiterais::New<TPedidoTeste>(c.pg);
        TvtParams params;
        QString t;
        // With a parameter list the values go out as :p_n; the overload without it, used below,
        // writes them as literals.
        m->AddWhere(criterios, TTipoAddWhere::tAddOr, t, params);
        EXPECT_EQ(t, QString(c.or_));
        ASSERT_EQ(params.size(), 2);
        // The wildcards belong to the value and not to the SQL: twLikeEnd makes "A%" and twLikeAll
        // makes "%R%".
        EXPECT_EQ(params[1].Valor, Variant(c.pg ? "A%" : "%R%"));
        t.clear();
        m->AddWhere(criterios, TTipoAddWhere::tAddAnd, t);
        EXPECT_EQ(t, QString(c.and_));
        t.clear();
        // Numbering continues from the size of the list, so without this clear the next fragment
        // would start at :p_2.
        params.clear();
        m->WhereUpdate(criterios, t, params);
        // The alias is left out here: "c.nome" becomes "nome" and "p.id" becomes "id".
        EXPECT_EQ(t, QString(c.update));
    }

    // A criterion may set a key column; the side's ignored ones are skipped.
    TCamposValor set;
    set.push_back(CampoValor("codpedido", 9, TCVWhere::twIgual));
    set.push_back(CampoValor("obs", "o'k", TCVWhere::twIgual));
    set.push_back(CampoValor("cliente", "x", TCVWhere::twIgual));
    const auto pg = TvtRTTILiterais::New<TPedidoTeste>(true);
    TvtParams params;
    QString t;
    // Parameters are numbered in the order of the criteria. On PostgreSQL cliente is the column
    // nome and takes :p_2; on MySQL it has no column, so two assignments remain.
    pg->FieldsUpdate(set, t, params);
    EXPECT_EQ(t, QString("codpedido = :p_0, obs = :p_1, nome = :p_2 "));
    t.clear();
    // Without a parameter list the text becomes a literal with its quote doubled: o'k is written
    // 'o''k'.
    TvtRTTILiterais::New<TPedidoTeste>(false)->FieldsUpdate(set, t);
    EXPECT_EQ(t, QString("id = 9, observacao = 'o''k' "));

    TCamposOrder ordem;
    // The last argument asks for the join alias: true gives "c.nome", false gives "nome".
    ordem.push_back(CampoOrder("cliente", TCOType::tcoDecrescente, true));
    ordem.push_back(CampoOrder("Cliente", TCOType::tcoCrescente, false));
    auto raw = CampoOrder("cliente", TCOType::tcoCrescente, true);
    // Raw writes the given name as it is, neither mapped to nome nor prefixed, although the alias
    // was asked for. That allows ordering by the name a result column is read under.
    raw->Raw = true;
    ordem.push_back(std::move(raw));
    t.clear();
    pg->FieldsOrder(ordem, t);
    EXPECT_EQ(t, QString("c.nome desc, nome asc, cliente asc "));
}

TEST_F(RTTIFragment, ColumnNamesFromCallers)
{
    const auto pg = TvtRTTILiterais::New<TPedidoTeste>(true);
    const auto my = TvtRTTILiterais::New<TPedidoTeste>(false);
    EXPECT_EQ(pg->GetNomeCampo("CODPEDIDO"), QString("codpedido"));
    EXPECT_EQ(my->GetNomeCampo("codpedido"), QString("id"));
    EXPECT_EQ(pg->GetNomeCampo("cliente"), QString("nome"));
    // A name that is no property passes through in lower case, so a caller can name a column the
    // class does not map.
    EXPECT_EQ(my->GetNomeCampo("Coluna_Livre2"), QString("coluna_livre2"));
    // Since unknown names pass through, their form is checked: a blank, a dot, an operator, an
    // empty name, a leading digit and a non-ASCII letter are each refused.
    for (const char* ruim : {"x y", "p.codpedido", "codpedido=1", "", "9x", "ação"})
        EXPECT_THROW(pg->GetNomeCampo(ruim), Exception) << ruim;
}

TEST_F(RTTIFragment, KeysTenantAndAutoIncrement)
{
    const auto pg = TvtRTTILiterais::New<TOpcoesItens>(true);
    const auto my = TvtRTTILiterais::New<TOpcoesItens>(false);
    TOpcoesItens o;
    // Filled beforehand to show that the call overwrites both outputs, also when it answers false.
    QString tabela = "x", coluna = "y";
    EXPECT_TRUE(pg->PKPgParaGerar(o, tabela, coluna));
    EXPECT_EQ(tabela, QString("opcoesitens"));
    EXPECT_EQ(coluna, QString("codopcoesitens"));
    EXPECT_FALSE(my->PKPgParaGerar(o, tabela, coluna));
    EXPECT_EQ(tabela, QString());
    pg->SetPKPg(o, 42);
    EXPECT_EQ(o.Codopcoesitens, 42);
    // Filled again: once the key is 42 there is nothing to generate, and both outputs must come
    // back empty.
    tabela = "x";
    EXPECT_FALSE(pg->PKPgParaGerar(o, tabela, coluna));
    EXPECT_EQ(tabela + coluna, QString());
    // A key beyond 32 bits is refused, not cut.
    EXPECT_THROW(pg->SetPKPg(o, 5000000000LL), Exception);
    // Cut to 32 bits, 5000000000 would have become 705032704; the refused call leaves the former
    // key in place.
    EXPECT_EQ(o.Codopcoesitens, 42);

    my->SetAutoIncMY(11, o);
    EXPECT_EQ(o.Codopcoesitens, 11);
    EXPECT_EQ(my->GetAutoIncMy(o), 11);
    // A class without a key answers 0.
    EXPECT_EQ(TvtRTTI<TItemTeste>::New(false)->GetAutoIncMy(TItemTeste()), 0);

    EXPECT_TRUE(pg->TemEmpresaID());
    my->SetEmpresaID(4, o);
    EXPECT_EQ(o.Empresa_id, 4);
    EXPECT_FALSE(TvtRTTI<TItemTeste>::New(true)->TemEmpresaID());
    EXPECT_EQ(pg->ColunasChave(), QStringList{"codopcoesitens"});
    // Key columns come without alias. On MySQL this class has two, with id first.
    EXPECT_EQ(TvtRTTI<TPedidoTeste>::New(false)->ColunasChave(), (QStringList{"id", "empresa_id"}));
}

TEST_F(RTTIFragment, AnEntityOfAnotherClassIsRefused)
{
    // The mapper is tied to one class, but its methods accept an entity of another, so the
    // mismatch shows up only at run time, as an exception.
    const auto m = TvtRTTILiterais::New<TOpcoesItens>(true);
    TPedidoTeste outro;
    QString t;
    EXPECT_THROW(m->GetStrField(m->Tipo().properties().front(), outro, false), Exception);
    EXPECT_THROW(m->WhereChave(outro, true, t), Exception);
}

TEST_F(RTTIFragment, CopyObjectCopiesValuesAndLeavesChildListsAlone)
{
    TPedidoTeste origem;
    origem.Codpedido = 5;
    origem.Cliente = "Ana";
    origem.Valor = 2.5;
    // One child here against two in the target: a count that is still 2 afterwards rules out both
    // replacing and appending.
    origem.Itens.Add(std::make_unique<TItemTeste>());
    TPedidoTeste destino;
    destino.Itens.Add(std::make_unique<TItemTeste>());
    destino.Itens.Add(std::make_unique<TItemTeste>());
    // Kept to prove identity: the same address after the copy means the child was not recreated.
    TItemTeste* primeiro = &destino.Itens[0];
    TvtRTTIBase::CopyObject(origem, destino);
    EXPECT_EQ(destino.Codpedido, 5);
    EXPECT_EQ(destino.Cliente, QString("Ana"));
    EXPECT_EQ(destino.Valor, 2.5);
    ASSERT_EQ(destino.Itens.Count(), 2);
    EXPECT_EQ(&destino.Itens[0], primeiro);

    // Between classes: same name and same type only.
    TTodosTeste todos;
    // Codigo is an int32_t in both classes and is copied. Valor is a double here and a text in the
    // target, so it is passed over without conversion.
    todos.Codigo = 8;
    todos.Valor = 3.5;
    TItemTeste item;
    item.Valor = "mantido";
    TvtRTTIBase::CopyObject(todos, item);
    EXPECT_EQ(item.Codigo, 8);
    EXPECT_EQ(item.Valor, QString("mantido"));
}

// A one-sheet workbook with inline texts, enough for the reader.
void Planilha(const QString& caminho, const QString& linhas)
{
    int erro = 0;
    zip_t* zip = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    // A fatal assertion ends only this helper; the calling test goes on after it.
    ASSERT_NE(zip, nullptr);
    const QString rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QString pacote = "http://schemas.openxmlformats.org/package/2006/relationships";
    // The parts form a chain: the package relationships lead to the workbook, whose sheet refers
    // to s1, which the workbook relationships resolve to sheet1.xml. A changed id or path breaks
    // the chain.
    const QList<QPair<QString, QString>> partes = {
        {"_rels/.rels", QString(R"(<Relationships xmlns="%1"><Relationship Id="r1" Type="%2/officeDocument" )"
                                R"(Target="xl/workbook.xml"/></Relationships>)").arg(pacote, rel)},
        {"xl/workbook.xml", QString(R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                                    R"(xmlns:r="%1"><sheets><sheet name="P" sheetId="1" r:id="s1"/></sheets></workbook>)")
                                .arg(rel)},
        {"xl/_rels/workbook.xml.rels", QString(R"(<Relationships xmlns="%1"><Relationship Id="s1" )"
                                               R"(Type="%2/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)")
                                           .arg(pacote, rel)},
        {"xl/worksheets/sheet1.xml",
         QString(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>%1)"
                 R"(</sheetData></worksheet>)").arg(linhas)},
    };
    for (const auto& [nome, xml] : partes) {
        const QByteArray dados = xml.toUtf8();
        // libzip reads the buffer only when the archive is closed, after dados has gone out of
        // scope, so it needs a copy. The final 1 passed to zip_source_buffer makes libzip release
        // it with free, hence malloc.
        void* copia = malloc(size_t(dados.size()));
        memcpy(copia, dados.constData(), size_t(dados.size()));
        zip_source_t* fonte = zip_source_buffer(zip, copia, zip_uint64_t(dados.size()), 1);
        ASSERT_GE(zip_file_add(zip, nome.toUtf8().constData(), fonte, ZIP_FL_OVERWRITE), 0);
    }
    // The archive is written to disk by this call, so its result decides whether there is a file
    // to read.
    ASSERT_EQ(zip_close(zip), 0);
}

// Builds one row with cells A to C. The values go into the XML unescaped, so they must not contain
// characters such as & or <. Inline strings spare the workbook a shared string part, and numbers
// such as "7" arrive as text.
QString Linha(int n, const QString& a, const QString& b, const QString& c)
{
    auto texto = [](const QString& ref, const QString& v) {
        return QString(R"(<c r="%1" t="inlineStr"><is><t>%2</t></is></c>)").arg(ref, v);
    };
    return QString("<row r=\"%1\">").arg(n) + texto(QString("A%1").arg(n), a) + texto(QString("B%1").arg(n), b) +
           texto(QString("C%1").arg(n), c) + "</row>";
}

TEST_F(RTTIFragment, SpreadsheetRowsIntoEntities)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath("opcoes.xlsx");
    // Row 1 holds the headers, with blanks around one of them to show that they are trimmed.
    // "três" in row 4 cannot become an integer.
    Planilha(caminho, Linha(1, "Cod", " Descrição ", "Pos") + Linha(2, "7", "Borda", "1") +
                          Linha(3, "8", "Massa", "2") + Linha(4, "9", "Molho", "três") + Linha(5, "10", "Queijo", "4"));
    // Maps property names to headers. ASCII upper case turns "Descrição" into "DESCRIçãO", with ç
    // and ã unchanged. An unknown property or a header not in the sheet is skipped without error.
    const QMap<QString, QString> mapa = {{"CODOPCOESITENS", "cod"},
                                         {"descricao", "DESCRIçãO"}, // headers are compared in ASCII upper case
                                         {"posicao", "pos"},
                                         {"codgrupoopcoes", "sem cabeçalho"},
                                         {"nada", "cod"}};
    const auto m = TvtRTTILiterais::New<TOpcoesItens>(true);
    TvtExcelReader excel(caminho);
    TObjectList<TOpcoesItens> lista;
    // An entity already in the list, to show that loading empties it first.
    lista.Add(std::make_unique<TOpcoesItens>());
    try {
        m->ExcelToEntityList(excel, mapa, lista);
        ADD_FAILURE() << "row 4 accepted";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith("Erro no SetValue() da propriedade [Posicao]")) << (e.message()).toStdString();
    }
    // The rows before the one that failed stay; the list's former entity is gone.
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista[0].Codopcoesitens, 7);
    EXPECT_EQ(lista[0].Descricao, QString("Borda"));
    EXPECT_EQ(lista[1].Posicao, 2);
    // Its header is not in the sheet, so the property was not written.
    EXPECT_EQ(lista[1].Codgrupoopcoes, 0);
}

} // namespace
}  // namespace rtti_fragment_test
