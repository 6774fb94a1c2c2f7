// The JSON writer: exact texts, because peers and stored payloads read them as written.
#include "JsonEntities.h"
#include "QtPrinters.h"
#include "vtException.h"
#include "vtJson.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <thread>

using namespace vt;
using namespace jsontest;

namespace json_writer_test {
namespace {

// Pins the exact JSON text produced from entities, object lists, single strings and a TJsonData
// tree, so a change in member order, spacing or number format fails here. Fresh entities give the
// baseline texts; fill() then loads a TTodos and its whole text is compared. The text of a blank
// TAcrescimo is held once in freshAcrescimo and reused where such a record appears in a list. Two
// small entities declared further down serve a read that throws and a first use from several
// threads at once.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Fills every member with a value that shows how its kind is written.
void fill(TTodos& t, TObjectList<TOpcoesItens>& opcoes, TAcrescimo& principal)
{
    t.Codigo = 12;
    // Too large for 32 bits, so a narrowing anywhere on the way to the text would show.
    t.Grande = 5000000000;
    // The sum is 0.30000000000000004 as a double; rounding to fifteen digits is what makes it 0.3
    // in the text.
    t.Valor = 0.1 + 0.2;
    // The raw value counts ten-thousandths, so 31416 is written as 3.1416.
    t.Preco = Currency::fromRaw(31416);
    t.Ativo = true;
    t.Nome = u8("Ação \"x\"");
    t.Funcionario = QStringLiteral("Ana");
    t.Dia = TDate(EncodeDate(2024, 5, 17));
    t.Hora = TTime(EncodeTime(13, 45, 10, 0));
    t.Momento = TDateTime(EncodeDate(2024, 5, 17)); // midnight: the date alone
    // From here the nullable members hold zero, false or an empty text on purpose: a held default
    // must be written as 0, false or "", while an empty member gives null.
    t.NInt = 0;
    t.NGrande = int64_t(-7);
    t.NValor = 2.5;
    t.NPreco = Currency();
    t.NBool = false;
    t.NTexto = QString();
    t.NDia = TDate(0); // a held 0 is the empty date text
    t.NHora = TTime(EncodeTime(13, 45, 10, 0));
    t.NMomento = TDateTime(EncodeDateTime(2024, 5, 17, 13, 45, 10, 0));
    // The length is passed explicitly; the three bytes 01 02 03 become the Base64 text AQID.
    t.Foto.SetBytes(QByteArray("\x01\x02\x03", 3));
    auto a = std::make_unique<TAcrescimo>();
    a->Codproduto = 1;
    a->Descricao = QStringLiteral("Bacon");
    a->Preco = 1.5;
    t.Acrescimos.Add(std::move(a));
    // A second, blank entry makes the separator between list entries visible: a comma and a blank,
    // while members inside an object are parted by a comma alone.
    t.Acrescimos.Add(std::make_unique<TAcrescimo>());
    auto o = std::make_unique<TOpcoesItens>();
    o->Codopcoesitens = 9;
    o->Created_at = TDateTime(EncodeDateTime(2024, 1, 2, 3, 4, 5, 0));
    opcoes.Add(std::move(o));
    // The list and the record are locals of the calling test and are only pointed to, so they must
    // outlive every use of t.
    t.Opcoes = &opcoes;
    principal.Tipo = QStringLiteral("A");
    t.Principal = &principal;
}

const char* const freshAcrescimo =
    R"({"codproduto":0,"descricao":"","preco":0,"quantidade":0,"total":0,"inativo":false,"tipo":""})";

TEST(JsonWriter, FreshOptionRecordInColumnOrder)
{
    TOpcoesItens o;
    EXPECT_EQ(o.ToJSON(), QStringLiteral(R"({"codopcoesitens":0,"empresa_id":0,"codgrupoopcoes":0,"descricao":"",)"
                                         R"("posicao":0,"created_at":null,"updated_at":null})"));
    // Columns that never reach SQL are still written.
    EXPECT_EQ(TAcrescimo().ToJSON(), QLatin1String(freshAcrescimo));
}

TEST(JsonWriter, FreshEntityWithEveryKind)
{
    TTodos t;
    // A plain date at its initial value gives null, whereas the filled test shows a nullable date
    // holding 0 as an empty text. The list member without rows gives [], but the unset list
    // pointer gives null.
    EXPECT_EQ(t.ToJSON(),
              QStringLiteral(R"({"codtodos":0,"grande":0,"valor":0,"preco":0,"ativo":false,"nome":"novo","Chave":"",)"
                             R"("funcionario":"","dia":null,"hora":null,"momento":null,"nint":null,"ngrande":null,)"
                             R"("nvalor":null,"npreco":null,"nbool":null,"ntexto":null,"ndia":null,"nhora":null,)"
                             R"("nmomento":null,"foto":"","Acrescimos":[],"opcoes":null,"Principal":null})"));
}

TEST(JsonWriter, FilledEntityWithEveryKind)
{
    TTodos t;
    TObjectList<TOpcoesItens> opcoes;
    TAcrescimo principal;
    fill(t, opcoes, principal);
    // A time alone is a fraction of day zero, which is 1899-12-30, so that date stands in front of
    // 13:45:10.
    EXPECT_EQ(t.ToJSON(),
              u8(R"({"codtodos":12,"grande":5000000000,"valor":0.3,"preco":3.1416,"ativo":true,)"
                 R"("nome":"Ação \"x\"","Chave":"","funcionario":"Ana","dia":"2024-05-17",)"
                 R"("hora":"1899-12-30 13:45:10","momento":"2024-05-17","nint":0,"ngrande":-7,"nvalor":2.5,)"
                 R"("npreco":0,"nbool":false,"ntexto":"","ndia":"","nhora":"1899-12-30 13:45:10",)"
                 R"("nmomento":"2024-05-17 13:45:10","foto":"AQID",)"
                 R"("Acrescimos":[{"codproduto":1,"descricao":"Bacon","preco":1.5,"quantidade":0,"total":0,)"
                 R"("inativo":false,"tipo":""}, )") +
                  QLatin1String(freshAcrescimo) +
                  u8(R"(],"opcoes":[{"codopcoesitens":9,"empresa_id":0,"codgrupoopcoes":0,"descricao":"",)"
                     R"("posicao":0,"created_at":"2024-01-02 03:04:05","updated_at":null}],)"
                     R"("Principal":{"codproduto":0,"descricao":"","preco":0,"quantidade":0,"total":0,)"
                     R"("inativo":false,"tipo":"A"}})"));
}

TEST(JsonWriter, NumbersInTheGeneralFormWithFifteenDigits)
{
    // Fifteen significant digits decide the form: 999999999999999 fits and stays plain, while 1e15
    // needs a sixteenth digit and turns to 1E15. On the small side 0.0001 is still plain and
    // 1.5e-5 is not. Negative zero loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1 + 0.2, "0.3"},
        {100.0, "100"},
        {1e15, "1E15"},
        {1.5e-5, "1.5E-5"},
        {0.0001, "0.0001"},
        {-2.5, "-2.5"},
        {12.5, "12.5"},
        {-0.0, "0"},
        {123456789012345678.0, "1.23456789012346E17"},
        {999999999999999.0, "999999999999999"},
        {2.0 / 3.0, "0.666666666666667"},
        {std::numeric_limits<double>::quiet_NaN(), "null"}, // no JSON form: null keeps the text readable
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TAcrescimo a;
        a.Preco = c.value;
        EXPECT_EQ(a.ToJSON(), QStringLiteral(R"({"codproduto":0,"descricao":"","preco":%1,"quantidade":0,)"
                                             R"("total":0,"inativo":false,"tipo":""})")
                                  .arg(QLatin1String(c.text)));
    }
}

TEST(JsonWriter, StringEscapes)
{
    const struct {
        QString text;
        const char* json;
    } cases[] = {
        {u8("tab\there\x1f"), R"("tab\there\u001F")"},
        {u8("é/ü ✓"), "\"é/ü ✓\""}, // nothing above 31 is escaped
        {u8("a\"b\\c"), R"("a\"b\\c")"},
        {u8("\b\f\n\r"), R"("\b\f\n\r")"},
        {QString(QChar(1)) + QChar(0), R"("\u0001\u0000")"},
        {QString(), R"("")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(TvtJsonObject::StringToJson(c.text), u8(c.json));
    }
}

TEST(JsonWriter, TheAsciiFormForAPeer)
{
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00, the pair expected in the ASCII form.
    const QString emoji = u8("\xF0\x9F\x98\x80"); // beyond U+FFFF: two units
    TJsonData d;
    d.AddNameValue(u8("chave/ç"), u8("a\"b\\c/\t\x01" "é€ ~"));
    d.AddNameValue(QStringLiteral("emoji"), emoji);
    // Parsed from text with blanks after the commas, so the two forms can be told apart:
    // ToJsonAscii() drops those blanks and also escapes the slash, ToJson() does neither.
    d.AddNameValue(QStringLiteral("n"), TJsonValue::FromJson(QStringLiteral("[1, 2.5, 1E-6, true, null, {}]")).value());
    EXPECT_EQ(d.ToJsonAscii(), QStringLiteral(R"({"chave\/\u00E7":"a\"b\\c\/\t\u0001\u00E9\u20AC ~",)"
                                              R"("emoji":"\uD83D\uDE00","n":[1,2.5,1E-6,true,null,{}]})"));
    // The system's own form is unchanged: blanks between entries, texts as they are.
    EXPECT_EQ(d.ToJson(), u8(R"({"chave/ç":"a\"b\\c/\t\u0001é€ ~","emoji":")") + emoji +
                              QStringLiteral(R"(","n":[1, 2.5, 1E-6, true, null, {}]})"));
}

TEST(JsonWriter, ListsClassNameAndNoObject)
{
    TObjectList<TAcrescimo> list;
    EXPECT_EQ(TvtJson::ObjectListToJsonString(list), QStringLiteral("[]"));
    list.Add(std::make_unique<TAcrescimo>());
    list.Add(std::make_unique<TAcrescimo>());
    EXPECT_EQ(TvtJson::ObjectListToJsonString(list),
              QStringLiteral("[%1, %1]").arg(QLatin1String(freshAcrescimo)));
    EXPECT_EQ(TvtJson::ObjectToJsonString(&list), TvtJson::ObjectListToJsonString(list));
    // The cast gives the null pointer an entity type, so this checks a missing object and not a
    // missing list.
    EXPECT_EQ(TvtJson::ObjectToJsonString(static_cast<const TvtEntidade*>(nullptr)), QStringLiteral("null"));
    TOpcoesItens o;
    // With true as second argument the class name comes before the first column; only the start of
    // the text is compared.
    EXPECT_TRUE(TvtJson::ObjectToJsonString(&o, true).startsWith(
        QStringLiteral(R"({"ClassName":"TOpcoesItens","codopcoesitens":0,)")));
}

// An entity whose only property throws when read, so writing it must fail at a known place.
class TQuebrado : public TvtEntidade {
    VT_ENTITY(TQuebrado)
public:
    QString Texto() const { throw Exception(QStringLiteral("sem texto")); }
    void SetTexto(const QString&) {}
};

const ClassInfo& TQuebrado::StaticClassInfo()
{
    static const ClassInfo info = ClassBuilder<TQuebrado>("DTO.Quebrado.TQuebrado")
                                      .prop("Texto", &TQuebrado::Texto, &TQuebrado::SetTexto)
                                      .build();
    return info;
}

TEST(JsonWriter, AFailingReadNamesTheProperty)
{
    TQuebrado q;
    try {
        q.ToJSON();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The writer wraps the getter's own message: the property name first, then a line break
        // (CR LF) and the original text.
        EXPECT_EQ(e.message(), QStringLiteral("Erro no GetValue() da propriedade [Texto]\r\nsem texto"));
    }
    // Nested: the outer property is named first.
    TTodos t;
    TObjectList<TOpcoesItens> opcoes;
    // A billion days lies far beyond year 9999, so writing Created_at fails inside the list, two
    // levels below the entity being written.
    opcoes.Add(std::make_unique<TOpcoesItens>()).Created_at = TDateTime(1e9);
    t.Opcoes = &opcoes;
    try {
        t.ToJSON();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // Only the two wrapping lines are compared; the innermost text comes from the date
        // conversion and is left open.
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Erro no GetValue() da propriedade [Opcoes]\r\nErro no GetValue() da propriedade [Created_at]\r\n")))
            << e.message().toStdString();
    }
}

// Seen by no other test, so its member list is first built while the threads race.
class TConcorrente : public TvtEntidade {
    VT_ENTITY(TConcorrente)
public:
    int32_t Codigo = 0;
    QString Nome;
};

const ClassInfo& TConcorrente::StaticClassInfo()
{
    // A function-local static is initialised by one thread while others arriving meanwhile wait,
    // so racing first calls still get one complete description.
    static const ClassInfo info = ClassBuilder<TConcorrente>("DTO.Concorrente.TConcorrente")
                                      .prop("Codigo", &TConcorrente::Codigo, Campo("codigo", "id"))
                                      .prop("Nome", &TConcorrente::Nome, Campo("nome", "nome"))
                                      .build();
    return info;
}

TEST(JsonWriter, ThreadsShareTheMemberLists)
{
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed. The element type matters:
    // vector<bool> packs neighbours into shared bytes and would make these writes a race.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; ++i) {
                TConcorrente c;
                c.Codigo = i;
                TConcorrente back;
                // Parsing runs first and short-circuits, so back.Codigo is compared only after a
                // successful parse. Writing c a second time must give the same text as the
                // pattern, with i in place of %1.
                if (!back.Parse(c.ToJSON()) || back.Codigo != i ||
                    c.ToJSON() != QStringLiteral(R"({"codigo":%1,"nome":""})").arg(i))
                    ++wrong[size_t(t)];
            }
        });
    // Joining comes before the counts are read, and a std::thread destroyed while still joinable
    // would end the process.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

} // namespace
}  // namespace json_writer_test
