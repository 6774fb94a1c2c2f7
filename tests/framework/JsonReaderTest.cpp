// The JSON reader: the parser's rules, filling entities by column name, lists, errors,
// and hostile input.
#include "JsonEntities.h"
#include "QtPrinters.h"
#include "vtJson.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace jsontest;

namespace json_reader_test {
namespace {

// For literals with accents or escapes, whose bytes are UTF-8.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(JsonReader, RoundTripOfEveryKind)
{
    TTodos t;
    TObjectList<TOpcoesItens> opcoes;
    TAcrescimo principal;
    t.Codigo = 12;
    // Beyond 32 bits, so a reader that went through a 32-bit integer would lose it.
    t.Grande = -5000000000;
    t.Valor = 0.1 + 0.2;
    // The raw unit is a ten-thousandth: this is -3.1416, and the 25000 below is 2.5.
    t.Preco = Currency::fromRaw(-31416);
    t.Ativo = true;
    // Quote, tab, backslash, slash and a control character: the ones where escaping on writing and
    // unescaping on reading have to agree.
    t.Nome = u8("Ação \"x\"\t\\ /\x01");
    t.Funcionario = QStringLiteral("Ana");
    t.Dia = TDate(EncodeDate(2024, 5, 17));
    t.Hora = TTime(EncodeTime(13, 45, 10, 0));
    t.Momento = TDateTime(EncodeDateTime(2024, 5, 17, 23, 59, 59, 0));
    t.NInt = 0;
    t.NGrande = int64_t(1) << 40;
    t.NValor = 1.5e-5;
    t.NPreco = Currency::fromRaw(25000);
    t.NBool = false;
    // An empty text that is held, as opposed to a Nullable without a value.
    t.NTexto = QString();
    t.NDia = TDate(0);
    t.NHora = TTime(EncodeTime(0, 0, 1, 0));
    t.NMomento = TDateTime(EncodeDateTime(2024, 5, 17, 13, 45, 10, 0));
    // 200 bytes become 268 Base64 characters.
    t.Foto.SetBytes(QByteArray(200, '\xfe')); // Base64 in several lines
    t.Acrescimos.Add(std::make_unique<TAcrescimo>()).Descricao = QStringLiteral("Bacon");
    opcoes.Add(std::make_unique<TOpcoesItens>()).Posicao = 4;
    // The entity borrows the list and the object below; both stay owned by this function.
    t.Opcoes = &opcoes;
    principal.Tipo = QStringLiteral("A");
    t.Principal = &principal;
    const QString json = t.ToJSON();

    TTodos back;
    TObjectList<TOpcoesItens> opcoesBack;
    TAcrescimo principalBack;
    // The reader fills a list or object that is already there and does not create one, so back
    // needs its own targets before Parse.
    back.Opcoes = &opcoesBack;
    back.Principal = &principalBack;
    ASSERT_TRUE(back.Parse(json));
    // Compares the texts, not the values: a double that the writer rounds passes as long as it is
    // written the same way again.
    EXPECT_EQ(back.ToJSON(), json);
    EXPECT_EQ(back.Foto.ToBytes(), t.Foto.ToBytes());
    EXPECT_TRUE(back.NDia.GetHasValue()); // "" is a held 0, not an empty value
    EXPECT_EQ(back.Acrescimos.Count(), 1);
}

TEST(JsonReader, MembersFoundByColumnNameInAnyCase)
{
    TTodos t;
    // Three keys could be meant for Codigo and two for Apelido, with different values, so the
    // results show which key counted. The unknown member with nested content has to be skipped
    // whole.
    ASSERT_TRUE(t.Parse(u8(R"({"CODTODOS":5, "Nome":"a", "id":9, "Codigo":8, "FUNCIONARIO":"Bia", "Chave":"x",)"
                           R"( "apelido":"y", "desconhecido":[1,{"a":2}], "grande":1, "grande":2})")));
    EXPECT_EQ(t.Codigo, 5);            // neither the MySQL column nor the property name
    EXPECT_EQ(t.Nome, QStringLiteral("a"));
    EXPECT_EQ(t.Funcionario, QStringLiteral("Bia")); // by its alias
    EXPECT_EQ(t.Apelido, QStringLiteral("y"));       // the JSON name plays no part in reading
    EXPECT_EQ(t.Grande, 2);                          // a repeated member: the later wins
}

TEST(JsonReader, ValuesByTheTypeOfTheProperty)
{
    // The values set here are not the defaults, so that a property left alone can be told from one
    // set to zero.
    TTodos t;
    t.Codigo = 7;
    t.Grande = 7;
    t.Valor = 1;
    t.Dia = TDate(1);
    t.NInt = 3;
    // null clears a double, a text, a date and a Nullable, while "" gives a Nullable date a held
    // 0. Values are also converted to the type of the property: the number 12 becomes the text
    // "12", 1 becomes true and "2.5" becomes a Currency.
    ASSERT_TRUE(t.Parse(u8(R"({"codtodos":null,"grande":"","valor":null,"nome":null,"dia":null,"nint":null,)"
                           R"("ndia":"","nmomento":"17/05/2024 13:45:10","ntexto":12,"ativo":1,"preco":"2.5",)"
                           R"("foto":"AQID","nvalor":7})")));
    EXPECT_EQ(t.Codigo, 7); // null and "" leave integers alone
    EXPECT_EQ(t.Grande, 7);
    EXPECT_EQ(t.Valor, 0);
    EXPECT_EQ(t.Nome, QString());
    EXPECT_EQ(t.Dia.value, 0);
    EXPECT_FALSE(t.NInt.GetHasValue());
    EXPECT_TRUE(t.NDia.GetHasValue());
    EXPECT_EQ(t.NDia.GetValue().value, 0);
    EXPECT_EQ(t.NMomento.GetValue().value, EncodeDateTime(2024, 5, 17, 13, 45, 10, 0));
    EXPECT_EQ(t.NTexto, Nullable<QString>(QStringLiteral("12")));
    EXPECT_TRUE(t.Ativo);
    EXPECT_EQ(t.Preco, Currency::fromRaw(25000));
    // Four Base64 characters decode to three bytes.
    EXPECT_EQ(t.Foto.ToBytes(), QByteArray("\x01\x02\x03"));
    EXPECT_EQ(t.NValor, Nullable<double>(7.0));
}

TEST(JsonReader, ParserRules)
{
    using K = TJsonData::TKind;
    // A failed parse leaves the container Undefined, which writes as "null"; hence the same ending
    // in the failing rows. Written arrays have a space after the comma and objects do not. Numbers
    // come back with up to 15 significant digits: 12345678901234567890 gives 1.23456789012346E19,
    // 1e5 gives 100000 and -0 gives 0.
    const struct {
        const char* text;
        bool ok;
        K kind;
        const char* json; // the container written back
    } cases[] = {
        {"[]", true, K::Array, "[]"},
        {" \n{ } ", true, K::Object, "{}"},
        {"[1, -2 ,3.5,true,false,null]", true, K::Array, "[1, -2, 3.5, true, false, null]"},
        {"[1] what follows is ignored", true, K::Array, "[1]"},
        {R"({a=1,b_2:"x",$c:[]})", true, K::Object, R"({"a":1,"b_2":"x","$c":[]})"},
        {"{a :1}", false, K::Undefined, "null"}, // a bare key takes its colon at once
        {R"({"a" : 1})", true, K::Object, R"({"a":1})"},
        {R"({"a":1,"a":2})", true, K::Object, R"({"a":1,"a":2})"}, // duplicates stay
        {R"(["\u00e9\u00C9", "\/\q\b"])", true, K::Array, "[\"\xc3\xa9\xc3\x89\", \"/q\\b\"]"},
        {R"(["\u00g9"])", false, K::Undefined, "null"}, // \u without four hex digits
        {R"(["\u12"])", false, K::Undefined, "null"},
        {R"(["abc)", false, K::Undefined, "null"},
        {"[1,]", false, K::Undefined, "null"},
        {R"({"a":1,})", false, K::Undefined, "null"},
        {"[tru]", false, K::Undefined, "null"},
        {"[-]", false, K::Undefined, "null"},
        {"[1.2.3]", false, K::Undefined, "null"},
        {"[1e5, 12345678901234567890, -0, 1E-2]", true, K::Array, "[100000, 1.23456789012346E19, 0, 0.01]"},
        {"\"abc\"", false, K::Undefined, "null"}, // a value, but no container
        {"123", false, K::Undefined, "null"},
        {"", false, K::Undefined, "null"},
        {"[", false, K::Undefined, "null"},
        {"{\"a\"", false, K::Undefined, "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TJsonData d;
        EXPECT_EQ(d.FromJson(u8(c.text)), c.ok);
        EXPECT_EQ(d.VKind(), c.kind);
        EXPECT_EQ(d.ToJson(), u8(c.json));
    }
    TJsonData d;
    // Init accepts a bare null.
    d.Init(QStringLiteral(" null "));
    EXPECT_EQ(d.VKind(), K::Object); // null reads as an object without members
    EXPECT_EQ(d.Count(), 0);
}

TEST(JsonReader, OneValueForTheWholeText)
{
    const struct {
        const char* text;
        const char* json; // null: no value
    } cases[] = {
        {" \"x\" ", R"("x")"},
        {"12", "12"},
        {"-0.5", "-0.5"},
        {"null", "null"},
        {"true", "true"},
        {"[1,{\"a\":[]}]", R"([1, {"a":[]}])"},
        {"", nullptr},
        {"  ", nullptr},
        {"1 2", nullptr},
        {"{} x", nullptr}, // what follows a value is no longer ignored
        {"[1]]", nullptr},
        {"nul", nullptr},
        {"'x'", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<TJsonValue> v = TJsonValue::FromJson(u8(c.text));
        // Fatal, so below this line a value goes together with an expected text that is not null.
        ASSERT_EQ(v.has_value(), c.json != nullptr);
        if (v) {
            EXPECT_EQ(v->ToJson(), u8(c.json));
        }
    }
}

TEST(JsonReader, MembersRemovedAndChangedInPlace)
{
    TJsonData d;
    ASSERT_TRUE(d.FromJson(QStringLiteral(R"({"a":1,"b":{"c":2},"a":3,"l":[{"x":1}, 5]})")));
    // Removes one member per call: "a":3 is still there afterwards and takes a second call.
    EXPECT_TRUE(d.RemoveName(QStringLiteral("a")));  // the first of two
    EXPECT_FALSE(d.RemoveName(QStringLiteral("A"))); // exact case
    EXPECT_EQ(d.Find(QStringLiteral("z")), nullptr);
    // Find returns a pointer into the container, so the change shows in d itself and not in a
    // copy.
    d.Find(QStringLiteral("b"))->SetValue(QStringLiteral("c"), 4);
    d.Find(QStringLiteral("l"))->data()->At(0).data()->RemoveName(QStringLiteral("x"));
    EXPECT_EQ(d.ToJson(), QStringLiteral(R"({"b":{"c":4},"a":3,"l":[{}, 5]})"));
    EXPECT_TRUE(d.RemoveName(QStringLiteral("a")));
    EXPECT_FALSE(d.RemoveName(QStringLiteral("a")));
    EXPECT_EQ(d.Count(), 2);
    TJsonData lista;
    lista.InitFrom({TJsonValue(1)});
    // On an array the answer is false, not an exception.
    EXPECT_FALSE(lista.RemoveName(QStringLiteral("a")));
}

TEST(JsonReader, MalformedTextChangesNothing)
{
    // The cut text and the one with the trailing comma both hold a complete codtodos, yet Codigo
    // stays 0: the text is parsed to its end before a property is written. "[]" and "5" are valid
    // values but not objects.
    for (const char* text : {R"({"codtodos":5,"nome":"x")", "[]", "5", "", R"({"codtodos":5,})"}) {
        SCOPED_TRACE(text);
        TTodos t;
        EXPECT_FALSE(TvtJson::JsonToObject(u8(text), t));
        EXPECT_EQ(t.Codigo, 0);
        EXPECT_EQ(t.Nome, QStringLiteral("novo"));
    }
    TTodos t;
    EXPECT_TRUE(t.Parse(QStringLiteral("null"))); // fills nothing, and is no failure
    EXPECT_EQ(t.Nome, QStringLiteral("novo"));
}

TEST(JsonReader, FailuresToStoreNameTheProperty)
{
    // The text is well formed in each case; it is the value that does not fit. 5000000000 exceeds
    // 32 bits, and null is refused for a bool although an integer ignores it. For a nested entity
    // the messages are chained from the outside in: first the list, then the property of its
    // entry.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"codtodos":"abc"})", "Erro no SetValue() da propriedade [Codigo]\r\n"},
        {R"({"codtodos":5000000000})", "Erro no SetValue() da propriedade [Codigo]\r\n"},
        {R"({"ativo":null})", "Erro no SetValue() da propriedade [Ativo]\r\n"},
        {R"({"Acrescimos":5})", "Erro no SetValue() da propriedade [Acrescimos]\r\nvtJsonVariantData.Data("},
        {R"({"Acrescimos":[{"codproduto":"x"}]})",
         "Erro no SetValue() da propriedade [Acrescimos]\r\nErro no SetValue() da propriedade [Codproduto]\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        TTodos t;
        try {
            TvtJson::JsonToObject(u8(c.json), t);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            // Compares the beginning alone, since the cause follows the property's name.
            EXPECT_TRUE(e.message().startsWith(u8(c.message))) << e.message().toStdString();
        }
        TTodos quiet;
        EXPECT_FALSE(quiet.Parse(u8(c.json))); // Parse answers false instead of raising
    }
    // A member of a kind that holds no object changes nothing, whatever its value.
    TTodos t;
    // Both pointers are null in a new TTodos, so there is nothing to fill, and the reader does not
    // count that as a failure.
    EXPECT_TRUE(t.Parse(QStringLiteral(R"({"opcoes":5,"Principal":[1]})")));
    EXPECT_EQ(t.Opcoes, nullptr);
}

TEST(JsonReader, ListsAppendAndEntriesComeFromTheirConstructor)
{
    TTodos t;
    t.Acrescimos.Add(std::make_unique<TAcrescimo>()).Descricao = QStringLiteral("antes");
    ASSERT_TRUE(t.Parse(QStringLiteral(R"({"Acrescimos":[{"descricao":"um"}, {"descricao":"dois"}]})")));
    // One entry from before and two from the text: reading appends and does not clear the list.
    ASSERT_EQ(t.Acrescimos.Count(), 3);
    EXPECT_EQ(t.Acrescimos[0].Descricao, QStringLiteral("antes"));
    EXPECT_EQ(t.Acrescimos[2].Descricao, QStringLiteral("dois"));

    auto list = TvtJson::JsonToObjectList<TTodos>(QStringLiteral(R"([{"codtodos":1}, {"codtodos":2,"nome":"b"}])"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ((*list)[0].Nome, QStringLiteral("novo")); // the class's own constructor ran
    EXPECT_EQ((*list)[1].Nome, QStringLiteral("b"));
    // An object where a list is expected gives null, and so does an entry that is not an object,
    // even after a good one.
    EXPECT_EQ(TvtJson::JsonToObjectList<TTodos>(QStringLiteral("{}")), nullptr);
    EXPECT_EQ(TvtJson::JsonToObjectList<TTodos>(QStringLiteral("[{}, 5]")), nullptr);
    EXPECT_EQ(TvtJson::JsonToObjectList<TTodos>(QStringLiteral("[{}, [1]]")), nullptr);
    // An entry whose value cannot be stored gives no list, wherever it stands.
    for (const char* json : {R"([{"codtodos":1}, {"codtodos":"abc"}])", R"([{"codtodos":5000000000}, {"codtodos":2}])",
                             R"([{"codtodos":1}, {"Acrescimos":[{"codproduto":"x"}]}])"})
        EXPECT_EQ(TvtJson::JsonToObjectList<TTodos>(QString::fromUtf8(json)), nullptr) << json;
    // An empty array is a success: an empty list, not null.
    EXPECT_EQ(TvtJson::JsonToObjectList<TTodos>(QStringLiteral("[]"))->Count(), 0);
}

TEST(JsonReader, ContainerOperationsAndTheirErrors)
{
    TJsonData d;
    // Names are told apart by case, so "a" and "A" are two members.
    d.AddNameValue(QStringLiteral("a"), 1);
    d.AddNameValue(QStringLiteral("A"), QStringLiteral("x"));
    // Replaces the value where the name stands; an unknown name, as in the next line, is appended.
    d.SetValue(QStringLiteral("a"), TJsonValue(2.5));
    d.SetValue(QStringLiteral("b"), TJsonValue());
    EXPECT_EQ(d.ToJson(), QStringLiteral(R"({"a":2.5,"A":"x","b":null})"));
    EXPECT_EQ(d.NameIndex(QStringLiteral("A")), 1); // exact case
    EXPECT_EQ(d.NameIndex(QStringLiteral("c")), -1);
    EXPECT_EQ(d.Count(), 3);

    // Runs an operation and returns its error text. Other exception types pass through and fail
    // the test.
    const auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EvtJsonException& e) {
            return e.message();
        }
        return QStringLiteral("no exception");
    };
    // Once a container has named members it is an object and refuses values without a name; an
    // array refuses named ones.
    EXPECT_EQ(message([&] { d.AddValue(1); }), QStringLiteral("AddValue() over object"));
    EXPECT_EQ(message([&] { d.SetValue(QString(), 1); }), QStringLiteral("Unexpected Value['']"));
    TJsonData a;
    a.InitFrom({TJsonValue(1), TJsonValue(QStringLiteral("x"))});
    EXPECT_EQ(message([&] { a.AddNameValue(QStringLiteral("n"), 1); }), QStringLiteral("AddNameValue(n) over array"));
    TJsonValue plain(5);
    EXPECT_EQ(message([&] { plain.SetValue(QStringLiteral("n"), 1); }), QStringLiteral("Unexpected Value[] access"));

    const TJsonValue v = TvtJsonObject::JsonVariant(QStringLiteral(R"({"user_id":12,"erro":""})"));
    EXPECT_EQ(v.Member(QStringLiteral("user_id")).toVariant().toInt32(), 12);
    // A missing member reads as null and raises nothing.
    EXPECT_TRUE(v.Member(QStringLiteral("falta")).isNull());
    EXPECT_EQ(v.toText(), QStringLiteral(R"({"user_id":12,"erro":""})"));
    EXPECT_EQ(TvtJsonObject::ValueToJson(TvtJsonObject::JsonVariant({TJsonValue(true), TJsonValue()})),
              QStringLiteral("[true, null]"));
    // A date-time with no time part is written as the date alone.
    EXPECT_EQ(TvtJsonObject::ValueToJson(TJsonValue(TDateTime(EncodeDate(2024, 5, 17)))), QStringLiteral("\"2024-05-17\""));
}

TEST(JsonReader, HostileInputNeverCrashes)
{
    // Nesting: 512 levels are read, deeper text fails instead of exhausting the stack.
    const auto nested = [](int depth) { return QString(depth, u'[') + QString(depth, u']'); };
    TJsonData d;
    EXPECT_TRUE(d.FromJson(nested(512)));
    EXPECT_FALSE(d.FromJson(nested(513)));
    // No closing bracket here: the parser has to give up at its depth limit and not recurse a
    // million times.
    EXPECT_FALSE(d.FromJson(QString(1000000, u'[')));
    EXPECT_FALSE(d.FromJson(QString(200000, u'{')));
    EXPECT_FALSE(d.FromJson(QStringLiteral("{\"a\":") + QString(100000, u'[')));

    // A huge string, and lone surrogates from escapes and from the text itself.
    const QString big(8 * 1024 * 1024, u'x');
    ASSERT_TRUE(d.FromJson(QStringLiteral("[\"") + big + QStringLiteral("\"]")));
    EXPECT_EQ(d.Values()[0].toText().size(), big.size());
    // The lone surrogate added after the closing bracket is outside the container, where FromJson
    // ignores what follows.
    ASSERT_TRUE(d.FromJson(QStringLiteral(R"(["\uD800", "\uDC00\uD800x"])") + QString(QChar(0xDC00))));
    EXPECT_EQ(d.Values()[0].toText(), QString(QChar(0xD800)));
    TTodos t;
    ASSERT_TRUE(t.Parse(QStringLiteral(R"({"nome":"\uDFFF"})")));
    EXPECT_FALSE(t.ToJSON().isEmpty());
    EXPECT_ANY_THROW(t.ToGzip()); // the writer keeps it; UTF-8 cannot carry it

    // Truncations of a valid text all fail or succeed, quietly.
    const QString json = t.ToJSON();
    // Cuts the text after each length from 0 up to one short of the whole. The result is not
    // checked; the point is that Parse returns and lets no exception out.
    for (qsizetype n = 0; n < json.size(); ++n) {
        TTodos part;
        part.Parse(json.left(n));
    }
}

} // namespace
}  // namespace json_reader_test
