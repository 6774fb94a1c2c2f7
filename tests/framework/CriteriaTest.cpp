// Filter, order and grouping criteria: per side, a table of criteria with the SQL text
// and parameters of the parameter form and the text of the literal form.
#include "DTO.CampoAgrupado.h"
#include "DTO.CampoOrder.h"
#include "DTO.CampoValor.h"
#include "vtRTTIHelper.h"

#include "QtPrinters.h"
#include "QueryBothServers.h"

#include <functional>
#include "vtLiterais.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

// The entity whose properties the criteria name. Its fields stay unread here: the tests use the
// class description, and the values come from the criteria. Several properties come in pairs, one
// with an attribute and one without, so that a rule can be seen both applied and absent.
class TCriterioTeste : public TvtEntidade {
    VT_ENTITY(TCriterioTeste)
public:
    int32_t Codigo = 0;
    int32_t Codcliente = 0;
    // Comes from a joined table, alias f, which the server tests do not create; its criteria are
    // therefore checked as text and not run.
    QString Funcionario;
    QString Descricao;
    QString Obs;
    QString Telefone;
    // Valor has a declared precision and turns 0 into null; Peso has neither, so 1.23456 and 0
    // stay as they are.
    double Valor = 0;
    double Peso = 0;
    // Ativo keeps false as a value, while Bloqueado turns false into null.
    bool Ativo = false;
    bool Bloqueado = false;
    TDate Dia;
    TDateTime Momento;
    TTime Hora;
};

// Describes the entity for both servers. Campo takes the PostgreSQL column, the MySQL column and
// the table alias, so Codigo becomes c.codigo on one side and c.id on the other. The expected
// texts further down depend on these names and attributes: changing FormatField(10, 0), for
// example, changes where the long descricao values are cut.
const ClassInfo& TCriterioTeste::StaticClassInfo()
{
    // Built on the first call and kept for the whole run, so the PropInfo references handed out by
    // Prop stay valid.
    static const ClassInfo info =
        ClassBuilder<TCriterioTeste>("DTO.CriterioTeste.TCriterioTeste")
            .attr(Tabela{"criterio", "ws_criterio", "c"})
            .prop("Codigo", &TCriterioTeste::Codigo, Campo("codigo", "id", "c"), PKPg | PKMy)
            .prop("Codcliente", &TCriterioTeste::Codcliente, Campo("codcliente", "cliente_id", "c"), FKPg | FKMy)
            .prop("Funcionario", &TCriterioTeste::Funcionario, Campo("nome", "nome", "f"), AliasCampo("funcionario"),
                  CampoJoinPg | CampoJoinMy)
            .prop("Descricao", &TCriterioTeste::Descricao, Campo("descricao", "descricao_produto", "c"), FormatField(10, 0))
            .prop("Obs", &TCriterioTeste::Obs, Campo("obs", "obs", "c"), VazioNull)
            .prop("Telefone", &TCriterioTeste::Telefone, Campo("telefone", "fone", "c"))
            .prop("Valor", &TCriterioTeste::Valor, Campo("valor", "valor", "c"), FormatField(15, 2), DoubleZeroNull)
            .prop("Peso", &TCriterioTeste::Peso, Campo("peso", "peso", "c"))
            .prop("Ativo", &TCriterioTeste::Ativo, Campo("ativo", "ativo", "c"))
            .prop("Bloqueado", &TCriterioTeste::Bloqueado, Campo("bloqueado", "bloqueado", "c"), BooleanFalseNull)
            .prop("Dia", &TCriterioTeste::Dia, Campo("dia", "dia", "c"))
            .prop("Momento", &TCriterioTeste::Momento, Campo("momento", "momento", "c"))
            .prop("Hora", &TCriterioTeste::Hora, Campo("hora", "hora", "c"))
            .build();
    return info;
}

// Finds a property by the criterion's name. Criteria carry lower-cased names, so "codigo" has to
// find the property registered as "Codigo". An unknown name throws, which makes the test fail with
// that name in the message instead of dereferencing a null pointer.
const PropInfo& Prop(const QString& nome)
{
    const PropInfo* p = GetPropriedade(TCriterioTeste::StaticClassInfo(), nome);
    if (!p)
        throw std::runtime_error("no property " + nome.toStdString());
    return *p;
}

// Without a default label, compilers that warn about unhandled enumerators can point at a type
// added later; until it is listed, it prints as "?".
QString NomeDoTipo(TFieldType t)
{
    switch (t) {
    case TFieldType::ftString: return "ftString";
    case TFieldType::ftInteger: return "ftInteger";
    case TFieldType::ftBoolean: return "ftBoolean";
    case TFieldType::ftFloat: return "ftFloat";
    case TFieldType::ftDate: return "ftDate";
    case TFieldType::ftTime: return "ftTime";
    case TFieldType::ftDateTime: return "ftDateTime";
    }
    return "?";
}

// "p_0 ftInteger int:5": the name, the bound type and the value with its own type, to
// the millisecond for date-times and to the last digit for doubles.
QStringList Descreve(const TvtParams& params)
{
    // One text per parameter in list order, so comparing two lists also checks how many parameters
    // there are and in what order they were added. The prefix keeps int and int64 apart, although
    // their digits may be equal.
    QStringList out;
    for (const auto& p : params) {
        QString valor;
        switch (p.Valor.type()) {
        case Variant::Type::Null: valor = "null"; break;
        case Variant::Type::Int32: valor = "int:" + p.Valor.toString(); break;
        case Variant::Type::Int64: valor = "int64:" + p.Valor.toString(); break;
        case Variant::Type::Boolean: valor = p.Valor.toBool() ? "bool:true" : "bool:false"; break;
        // Seventeen significant digits tell any two different doubles apart: 0.1 + 0.2 prints as
        // 0.30000000000000004, not 0.3. The 'g' format drops trailing zeros, so 2.0 prints as 2.
        case Variant::Type::Double: valor = "double:" + QString::number(p.Valor.toDouble(), 'g', 17); break;
        case Variant::Type::DateTime:
            // The settings are passed explicitly, because the fixtures change the regional ones. A
            // time without a date falls on day zero of the date-time count, which is why the
            // ftTime cases expect 1899-12-30 in front of the hour.
            valor = "datetime:" + FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", p.Valor.toDateTime().value, FormatSettings::fixed());
            break;
        case Variant::Type::String: valor = "str:" + p.Valor.toString(); break;
        // A type not foreseen above shows up by name in the failed comparison.
        default: valor = "other:" + p.Valor.typeName(); break;
        }
        out << p.Nome + " " + NomeDoTipo(p.Tipo) + " " + valor;
    }
    return out;
}

using Fabrica = std::function<std::unique_ptr<TCampoValor>()>;

// Builds a time criterion by filling AsTime from a raw double, so that a case can pass a value
// that also has a date part. With kDia + 13:45:10.999 the parameter is expected as 1899-12-30
// 13:45:10.000: both the day and the milliseconds are gone.
std::unique_ptr<TCampoValor> Hora(double valor)
{
    auto cv = std::make_unique<TCampoValor>("hora", TCVType::TCVTTime, TCVWhere::twIgual);
    cv->AsTime = TTime(valor);
    return cv;
}

// One row of the table. It holds a function that makes the criterion, not the criterion itself: a
// unique_ptr cannot be copied, and filling a vector from a braced list copies its elements.
struct Caso {
    Fabrica criar;
    // Chooses the server: true takes the PostgreSQL column and syntax, false those of MySQL.
    bool pg;
    QString sqlParametros;
    // The parameters as Descreve writes them; empty when the condition needs none, as in "is null"
    // or "1=0".
    QStringList parametros;
    QString sqlLiteral;
};

// A count of days, 45366 for this date, which is the number the ftDate parameters are expected to
// carry.
const double kDia = EncodeDate(2024, 3, 15);
const bool PG = true;
const bool MY = false;

// PostgreSQL strips whatever is not a digit, the 'g' flag making it replace every match and not
// just the first.
const QString kSoNumerosPg = "regexp_replace(c.telefone, '[^0-9]*', '','g') ilike ";
// The MySQL form removes six characters one by one: dot, hyphen, slash, space and the two
// parentheses. Other characters stay in the text. For '(11) 9988-7766' both forms give 1199887766.
// The column name is part of both constants, so they fit the telefone criteria alone.
const QString kSoNumerosMy =
    "replace(replace(replace(replace(replace(replace(c.fone, '.', ''), '-', ''), '/', ''), ' ', ''), '(', ''), ')', '') like ";

// Builds the table anew at each call. A row reads: how to make the criterion, the server, the SQL
// with parameters, the parameters expected, and the SQL with literals. A new rule needs a row for
// each server where the two differ.
std::vector<Caso> Casos()
{
    using W = TCVWhere;
    // Texts are compared whole, so spaces count: twLikeSemAcento ends with one on PostgreSQL and
    // twLikeAllSemAcento does not. Cutting comes before the wildcards: "abcdefghijklmno" is cut to
    // 10 characters and then becomes %abcdefghij%, 12 in all. In an in-list the same column keeps
    // "longo demais para o campo" uncut. Precision shows differently in the two forms: 2.0 in
    // valor is bound as the number 2 but written as 2.00, while 1.23456 becomes 1.23 in both.
    return {
        // Comparisons.
        {[] { return CampoValor("Codigo", 5, W::twIgual); }, PG, "c.codigo = :p_0", {"p_0 ftInteger int:5"}, "c.codigo = 5"},
        {[] { return CampoValor("Codigo", 5, W::twIgual); }, MY, "c.id = :p_0", {"p_0 ftInteger int:5"}, "c.id = 5"},
        {[] { return CampoValor("codigo", -7, W::twDiferente); }, PG, "c.codigo <> :p_0", {"p_0 ftInteger int:-7"}, "c.codigo <> -7"},
        {[] { return CampoValor("peso", 2.5, W::twMenor); }, MY, "c.peso < :p_0", {"p_0 ftFloat double:2.5"}, "c.peso < 2.5"},
        {[] { return CampoValor("peso", 2.5, W::twMaior); }, PG, "c.peso > :p_0", {"p_0 ftFloat double:2.5"}, "c.peso > 2.5"},
        {[] { return CampoValor("codigo", 3, W::twMenorIgual); }, PG, "c.codigo <= :p_0", {"p_0 ftInteger int:3"}, "c.codigo <= 3"},
        {[] { return CampoValor("codigo", 3, W::twMaiorIgual); }, MY, "c.id >= :p_0", {"p_0 ftInteger int:3"}, "c.id >= 3"},
        // A foreign key holding 0 is null: the condition can never hold.
        {[] { return CampoValor("codcliente", 0, W::twIgual); }, PG, "c.codcliente = :p_0", {"p_0 ftInteger null"}, "c.codcliente = null"},
        {[] { return CampoValor("codcliente", 0, W::twIgual); }, MY, "c.cliente_id = :p_0", {"p_0 ftInteger null"}, "c.cliente_id = null"},
        {[] { return CampoValor("codcliente", 9, W::twIgual); }, MY, "c.cliente_id = :p_0", {"p_0 ftInteger int:9"}, "c.cliente_id = 9"},
        // Patterns: the wildcards go into the parameter's text.
        {[] { return CampoValor("descricao", "abc", W::twLikeAll); }, PG, "c.descricao ilike :p_0", {"p_0 ftString str:%abc%"},
         "c.descricao ilike '%abc%'"},
        {[] { return CampoValor("descricao", "abc", W::twLikeAll); }, MY, "c.descricao_produto like :p_0", {"p_0 ftString str:%abc%"},
         "c.descricao_produto like '%abc%'"},
        {[] { return CampoValor("codigo", 12, W::twLikeAll); }, PG, "c.codigo ilike :p_0", {"p_0 ftString str:%12%"}, "c.codigo ilike '%12%'"},
        {[] { return CampoValor("descricao", "ab", W::twLikeEnd); }, PG, "c.descricao ilike :p_0", {"p_0 ftString str:ab%"},
         "c.descricao ilike 'ab%'"},
        {[] { return CampoValor("descricao", "ab", W::twLikeEnd); }, MY, "c.descricao_produto like :p_0", {"p_0 ftString str:ab%"},
         "c.descricao_produto like 'ab%'"},
        {[] { return CampoValor("descricao", "jo%o", W::twLikeSemAcento); }, PG, " remove_acento(c.descricao) ilike remove_acento(:p_0) ",
         {"p_0 ftString str:jo%o"}, " remove_acento(c.descricao) ilike remove_acento('jo%o') "},
        {[] { return CampoValor("descricao", "jo%o", W::twLikeSemAcento); }, MY, "c.descricao_produto like :p_0", {"p_0 ftString str:jo%o"},
         "c.descricao_produto like 'jo%o'"},
        {[] { return CampoValor("descricao", "joao", W::twLikeAllSemAcento); }, PG, " remove_acento(c.descricao) ilike remove_acento(:p_0)",
         {"p_0 ftString str:%joao%"}, " remove_acento(c.descricao) ilike remove_acento('%joao%')"},
        {[] { return CampoValor("descricao", "joao", W::twLikeAllSemAcento); }, MY, "c.descricao_produto like :p_0",
         {"p_0 ftString str:%joao%"}, "c.descricao_produto like '%joao%'"},
        {[] { return CampoValor("telefone", "9988", W::twLikeAllOnlyNumber); }, PG, kSoNumerosPg + ":p_0",
         {"p_0 ftString str:%9988%"}, kSoNumerosPg + "'%9988%'"},
        {[] { return CampoValor("telefone", "9988", W::twLikeAllOnlyNumber); }, MY, kSoNumerosMy + ":p_0",
         {"p_0 ftString str:%9988%"}, kSoNumerosMy + "'%9988%'"},
        {[] { return CampoValor("telefone", "11", W::twLikeEndOnlyNumber); }, PG, kSoNumerosPg + ":p_0",
         {"p_0 ftString str:11%"}, kSoNumerosPg + "'11%'"},
        {[] { return CampoValor("telefone", "11", W::twLikeEndOnlyNumber); }, MY, kSoNumerosMy + ":p_0",
         {"p_0 ftString str:11%"}, kSoNumerosMy + "'11%'"},
        {[] { return CampoValor("descricao", "123", W::twIgualSemZeros); }, PG,
         " trim(leading '0' from c.descricao) = trim(leading '0' from :p_0) ", {"p_0 ftString str:123"},
         " trim(leading '0' from c.descricao) = trim(leading '0' from '123') "},
        {[] { return CampoValor("descricao", "123", W::twIgualSemZeros); }, MY,
         " trim(leading '0' from c.descricao_produto) = trim(leading '0' from :p_0) ", {"p_0 ftString str:123"},
         " trim(leading '0' from c.descricao_produto) = trim(leading '0' from '123') "},
        // In-lists: one parameter per element, no attribute rule; an empty list.
        {[] { return CampoValor("codigo", QList<int32_t>{1, 2, 3}, W::twIn); }, PG, "c.codigo in (:p_0, :p_1, :p_2)",
         {"p_0 ftInteger int:1", "p_1 ftInteger int:2", "p_2 ftInteger int:3"}, "c.codigo in (1, 2, 3)"},
        {[] { return CampoValor("codcliente", QList<int32_t>{0}, W::twNotIn); }, MY, "c.cliente_id not in (:p_0)",
         {"p_0 ftInteger int:0"}, "c.cliente_id not in (0)"},
        {[] { return CampoValor("descricao", QStringList{"a", "b'c", "longo demais para o campo"}, W::twIn); }, PG,
         "c.descricao in (:p_0, :p_1, :p_2)", {"p_0 ftString str:a", "p_1 ftString str:b'c", "p_2 ftString str:longo demais para o campo"},
         "c.descricao in ('a', 'b''c', 'longo demais para o campo')"},
        {[] { return CampoValor("descricao", QStringList{"a\\b"}, W::twIn); }, MY, "c.descricao_produto in (:p_0)",
         {"p_0 ftString str:a\\b"}, "c.descricao_produto in ('a\\\\b')"},
        {[] { return CampoValor("codigo", QList<int32_t>{}, W::twIn); }, PG, "1=0", {}, "1=0"},
        {[] { return CampoValor("descricao", QStringList{}, W::twIn); }, MY, "1=0", {}, "1=0"},
        {[] { return CampoValor("codigo", QList<int32_t>{}, W::twNotIn); }, MY, "1=1", {}, "1=1"},
        {[] { return CampoValor("codigo", 5, W::twIn); }, PG, "1=0", {}, "1=0"},  // not a list: nothing in it
        // Null tests take no parameter.
        {[] { return CampoValorNull("Obs"); }, PG, "c.obs is null", {}, "c.obs is null"},
        {[] { return CampoValorNotNull("obs"); }, MY, "c.obs is not null", {}, "c.obs is not null"},
        // Floats: the declared precision rounds the parameter and fixes the literal.
        {[] { return CampoValor("valor", 1.23456, W::twIgual); }, PG, "c.valor = :p_0", {"p_0 ftFloat double:1.23"}, "c.valor = 1.23"},
        {[] { return CampoValor("valor", 2.0, W::twIgual); }, MY, "c.valor = :p_0", {"p_0 ftFloat double:2"}, "c.valor = 2.00"},
        {[] { return CampoValor("peso", 1.23456, W::twIgual); }, PG, "c.peso = :p_0", {"p_0 ftFloat double:1.2345600000000001"}, "c.peso = 1.23456"},
        {[] { return CampoValor("peso", 0.1 + 0.2, W::twIgual); }, PG, "c.peso = :p_0",
         {"p_0 ftFloat double:0.30000000000000004"}, "c.peso = 0.3"},
        {[] { return CampoValor("peso", 1e20, W::twIgual); }, MY, "c.peso = :p_0", {"p_0 ftFloat double:1e+20"}, "c.peso = 1E20"},
        {[] { return CampoValor("valor", 0.0, W::twIgual); }, PG, "c.valor = :p_0", {"p_0 ftFloat null"}, "c.valor = null"},
        {[] { return CampoValor("peso", 0.0, W::twIgual); }, PG, "c.peso = :p_0", {"p_0 ftFloat double:0"}, "c.peso = 0"},
        // Booleans.
        {[] { return CampoValor("ativo", true, W::twIgual); }, PG, "c.ativo = :p_0", {"p_0 ftBoolean bool:true"}, "c.ativo = true"},
        {[] { return CampoValor("ativo", false, W::twIgual); }, PG, "c.ativo = :p_0", {"p_0 ftBoolean bool:false"}, "c.ativo = false"},
        {[] { return CampoValor("ativo", true, W::twIgual); }, MY, "c.ativo = :p_0", {"p_0 ftBoolean bool:true"}, "c.ativo = 1"},
        {[] { return CampoValor("ativo", false, W::twIgual); }, MY, "c.ativo = :p_0", {"p_0 ftBoolean bool:false"}, "c.ativo = 0"},
        {[] { return CampoValor("bloqueado", false, W::twIgual); }, PG, "c.bloqueado = :p_0", {"p_0 ftBoolean null"}, "c.bloqueado = null"},
        {[] { return CampoValor("bloqueado", false, W::twIgual); }, MY, "c.bloqueado = :p_0", {"p_0 ftBoolean null"}, "c.bloqueado = null"},
        {[] { return CampoValor("bloqueado", true, W::twIgual); }, MY, "c.bloqueado = :p_0", {"p_0 ftBoolean bool:true"}, "c.bloqueado = 1"},
        // Texts: empty as null where the column says so, cut to the declared size,
        // quotes doubled in literals (and backslashes on MySQL), untouched in parameters.
        {[] { return CampoValor("obs", "", W::twIgual); }, PG, "c.obs = :p_0", {"p_0 ftString null"}, "c.obs = null"},
        {[] { return CampoValor("descricao", "", W::twIgual); }, PG, "c.descricao = :p_0", {"p_0 ftString str:"}, "c.descricao = ''"},
        {[] { return CampoValor("descricao", "abcdefghijklmno", W::twIgual); }, PG, "c.descricao = :p_0",
         {"p_0 ftString str:abcdefghij"}, "c.descricao = 'abcdefghij'"},
        {[] { return CampoValor("descricao", "abcdefghijklmno", W::twLikeAll); }, MY, "c.descricao_produto like :p_0",
         {"p_0 ftString str:%abcdefghij%"}, "c.descricao_produto like '%abcdefghij%'"},
        {[] { return CampoValor("obs", "d'Avila", W::twIgual); }, PG, "c.obs = :p_0", {"p_0 ftString str:d'Avila"}, "c.obs = 'd''Avila'"},
        {[] { return CampoValor("obs", "x' or '1'='1", W::twLikeAll); }, PG, "c.obs ilike :p_0", {"p_0 ftString str:%x' or '1'='1%"},
         "c.obs ilike '%x'' or ''1''=''1%'"},
        {[] { return CampoValor("obs", "C:\\dir\\", W::twIgual); }, PG, "c.obs = :p_0", {"p_0 ftString str:C:\\dir\\"}, "c.obs = 'C:\\dir\\'"},
        {[] { return CampoValor("obs", "C:\\dir\\", W::twIgual); }, MY, "c.obs = :p_0", {"p_0 ftString str:C:\\dir\\"},
         "c.obs = 'C:\\\\dir\\\\'"},
        {[] { return CampoValor("obs", "x\\' or 1=1 -- ", W::twLikeEnd); }, MY, "c.obs like :p_0", {"p_0 ftString str:x\\' or 1=1 -- %"},
         "c.obs like 'x\\\\'' or 1=1 -- %'"},
        // Dates and times: 0 is null; a date travels as its day count, date-times and
        // times without their milliseconds; literals drop the seconds' fraction.
        {[] { return CampoValor("dia", TDate(kDia), W::twMaiorIgual); }, PG, "c.dia >= :p_0", {"p_0 ftDate double:45366"},
         "c.dia >= '2024-03-15'"},
        {[] { return CampoValor("dia", TDate(0), W::twIgual); }, MY, "c.dia = :p_0", {"p_0 ftDate null"}, "c.dia = null"},
        {[] { return CampoValor("momento", TDateTime(EncodeDateTime(2024, 3, 15, 13, 45, 10, 789)), W::twMenor); }, MY,
         "c.momento < :p_0", {"p_0 ftDateTime datetime:2024-03-15 13:45:10.000"}, "c.momento < '2024-03-15 13:45:10'"},
        {[] { return CampoValor("momento", TDateTime(0), W::twIgual); }, PG, "c.momento = :p_0", {"p_0 ftDateTime null"}, "c.momento = null"},
        {[] { return Hora(kDia + EncodeTime(13, 45, 10, 999)); }, PG, "c.hora = :p_0", {"p_0 ftTime datetime:1899-12-30 13:45:10.000"},
         "c.hora = '13:45:10'"},
        {[] { return Hora(0); }, MY, "c.hora = :p_0", {"p_0 ftTime null"}, "c.hora = null"},
        // 64-bit integers in full; the foreign-key rule as for 32 bits.
        {[] { return CampoValor("codigo", int64_t(9007199254740993), W::twIgual); }, PG, "c.codigo = :p_0",
         {"p_0 ftInteger int64:9007199254740993"}, "c.codigo = 9007199254740993"},
        {[] { return CampoValor("codcliente", int64_t(0), W::twIgual); }, MY, "c.cliente_id = :p_0", {"p_0 ftInteger null"},
         "c.cliente_id = null"},
        // Currency as a number, the column's precision applying.
        {[] { return CampoValor("peso", Currency::fromRaw(25000), W::twMaior); }, MY, "c.peso > :p_0", {"p_0 ftFloat double:2.5"},
         "c.peso > 2.5"},
        {[] { return CampoValor("valor", Currency::fromRaw(19900), W::twIgual); }, PG, "c.valor = :p_0", {"p_0 ftFloat double:1.99"},
         "c.valor = 1.99"},
        // Times and Qt's dates, a null QDate being no date.
        {[] { return CampoValor("hora", TTime(EncodeTime(13, 45, 10, 0)), W::twMenor); }, MY, "c.hora < :p_0",
         {"p_0 ftTime datetime:1899-12-30 13:45:10.000"}, "c.hora < '13:45:10'"},
        {[] { return CampoValor("dia", QDate(2024, 3, 15), W::twMaiorIgual); }, MY, "c.dia >= :p_0", {"p_0 ftDate double:45366"},
         "c.dia >= '2024-03-15'"},
        {[] { return CampoValor("dia", QDate(), W::twIgual); }, PG, "c.dia = :p_0", {"p_0 ftDate null"}, "c.dia = null"},
        {[] { return CampoValor("momento", QDateTime(QDate(2024, 3, 15), QTime(13, 45, 10)), W::twMenor); }, PG, "c.momento < :p_0",
         {"p_0 ftDateTime datetime:2024-03-15 13:45:10.000"}, "c.momento < '2024-03-15 13:45:10'"},
        // A Nullable with a value compares it; an empty one is a null test.
        {[] { return CampoValor("codcliente", Nullable<int32_t>(9), W::twIgual); }, MY, "c.cliente_id = :p_0",
         {"p_0 ftInteger int:9"}, "c.cliente_id = 9"},
        {[] { return CampoValor("codigo", Nullable<int64_t>(7), W::twMaior); }, PG, "c.codigo > :p_0", {"p_0 ftInteger int64:7"},
         "c.codigo > 7"},
        {[] { return CampoValor("dia", Nullable<TDate>(TDate(kDia)), W::twMenor); }, PG, "c.dia < :p_0", {"p_0 ftDate double:45366"},
         "c.dia < '2024-03-15'"},
        {[] { return CampoValor("obs", Nullable<QString>(), W::twIgual); }, PG, "c.obs is null", {}, "c.obs is null"},
        {[] { return CampoValor("dia", Nullable<TDate>(), W::twDiferente); }, MY, "c.dia is not null", {}, "c.dia is not null"},
        // A joined column is named by its alias and qualified with its own table's alias.
        {[] { return CampoValor("Funcionario", "Ana", W::twIgual); }, PG, "f.nome = :p_0", {"p_0 ftString str:Ana"}, "f.nome = 'Ana'"},
    };
}

class CriteriaTable : public ::testing::Test {
protected:
    // Brazilian usage writes a decimal comma and puts the day first, while the expected SQL has
    // 2.5 and '2024-03-15'. Under these settings, a literal formatted with the regional ones would
    // fail the comparison.
    void SetUp() override { FormatSettings::setRegional(FormatSettings::brazilian()); }
};

// Runs each row through both forms with the same criterion object. EXPECT is used and not ASSERT,
// so one wrong row does not hide those after it.
TEST_F(CriteriaTable, ParameterAndLiteralFormsOnBothSides)
{
    int n = 0;
    for (const auto& c : Casos()) {
        const auto cv = c.criar();
        // The name was lower-cased when the criterion was built, whatever the case in the table:
        // "Codigo" and "codigo" lead to the same property.
        const PropInfo& prop = Prop(cv->Nome);
        // Numbers the rows from 0 in table order, since the failing line is the same for them all.
        // The names go in through a single two-argument arg, which does not look for markers
        // inside the text it has just inserted.
        const QString rotulo = QString("case %1 (%2, %3)").arg(n++).arg(cv->Nome, c.pg ? "Pg" : "My");
        // A new list for each row: parameter names are numbered from what the list already holds,
        // and the table expects p_0 first.
        TvtParams params;
        EXPECT_EQ(cv->GetWhere(c.pg, prop, true, params), c.sqlParametros) << rotulo.toStdString();
        // Has to follow the call to GetWhere, which is what fills the list.
        EXPECT_EQ(Descreve(params), c.parametros) << rotulo.toStdString();
        // The literal form takes no list, as its values are written into the text.
        EXPECT_EQ(vt::TCampoValorLiterais::GetWhere(*cv, c.pg, prop, true), c.sqlLiteral) << rotulo.toStdString();
    }
}

// Several criteria share one statement, so each must take names not yet used by those before it.
// The number comes from the size of the list passed in.
TEST_F(CriteriaTable, ParameterNamesFollowTheListAcrossCriteria)
{
    // Two entries already present make the next name p_2. The call adds its own entry, so the
    // second call gets p_3, although it uses the same criterion.
    TvtParams params{{"p_0", TFieldType::ftInteger, 1}, {"p_1", TFieldType::ftInteger, 2}};
    const auto like = CampoValor("descricao", "abc", TCVWhere::twLikeAll);
    EXPECT_EQ(like->GetWhere(true, Prop("descricao"), true, params), QString("c.descricao ilike :p_2"));
    EXPECT_EQ(like->GetWhere(false, Prop("descricao"), true, params), QString("c.descricao_produto like :p_3"));

    // The same criteria give the same text whatever their values.
    auto texto = [](int32_t a, const QList<int32_t>& lista, const QString& b) {
        // One list for the four criteria, as in a single where clause.
        TvtParams ps;
        QStringList partes;
        // The order of evaluation matters: the operands run from left to right, and each starts
        // numbering where the previous one stopped. The comparison adds one parameter, the list of
        // two adds two, the null test adds none and the last adds one.
        partes << CampoValor("codigo", a, TCVWhere::twIgual)->GetWhere(true, Prop("codigo"), true, ps)
               << CampoValor("codigo", lista, TCVWhere::twIn)->GetWhere(true, Prop("codigo"), true, ps)
               << CampoValorNull("obs")->GetWhere(true, Prop("obs"), true, ps)
               << CampoValor("obs", b, TCVWhere::twIgual)->GetWhere(true, Prop("obs"), true, ps);
        return partes.join(" and ") + " / " + QString::number(ps.size());
    };
    // The / 4 at the end is the number of parameters, 1 + 2 + 0 + 1.
    const QString esperado = "c.codigo = :p_0 and c.codigo in (:p_1, :p_2) and c.obs is null and c.obs = :p_3 / 4";
    EXPECT_EQ(texto(1, {2, 3}, "x"), esperado);
    // The empty text is bound as null in obs, yet the condition stays "= :p_3" and does not turn
    // into "is null". The list must keep its length, because an in-list has one name per element.
    EXPECT_EQ(texto(0, {0, 9}, ""), esperado);
}

// With the alias flag off, the bare column name is left: f.nome becomes nome. It is still the
// column and not the property's own alias, funcionario.
TEST_F(CriteriaTable, ColumnsWithoutTableAliasAndSetItems)
{
    TvtParams params;
    const auto nome = CampoValor("funcionario", "Ana", TCVWhere::twIgual);
    EXPECT_EQ(nome->GetWhere(true, Prop("funcionario"), false, params), QString("nome = :p_0"));
    EXPECT_EQ(vt::TCampoValorLiterais::GetWhere(*nome, false, Prop("funcionario"), false), QString("nome = 'Ana'"));

    // A SET item goes through the same value rules as a condition: 3.14159 is rounded to 3.14, and
    // a foreign key of 0 becomes null. Here the null is useful, since "cliente_id = null" in a SET
    // stores it, while in a where clause it matches no row.
    const struct {
        Fabrica criar;
        bool pg;
        const char* sqlParametros;
        QStringList parametros;
        const char* sqlLiteral;
    } sets[] = {
        {[] { return CampoValor("descricao", "it's", TCVWhere::twIgual); }, true, "descricao = :p_0", {"p_0 ftString str:it's"},
         "descricao = 'it''s'"},
        {[] { return CampoValor("codcliente", 0, TCVWhere::twIgual); }, false, "cliente_id = :p_0", {"p_0 ftInteger null"},
         "cliente_id = null"},
        // The comparison plays no part in a SET item.
        {[] { return CampoValor("ativo", true, TCVWhere::twLikeAll); }, false, "ativo = :p_0", {"p_0 ftBoolean bool:true"}, "ativo = 1"},
        {[] { return CampoValor("valor", 3.14159, TCVWhere::twIgual); }, true, "valor = :p_0", {"p_0 ftFloat double:3.1400000000000001"},
         "valor = 3.14"},
    };
    for (const auto& s : sets) {
        const auto cv = s.criar();
        // Again a list per item, so that each one starts at p_0.
        TvtParams ps;
        EXPECT_EQ(cv->GetSetValues(s.pg, Prop(cv->Nome), false, ps), QString(s.sqlParametros));
        EXPECT_EQ(Descreve(ps), s.parametros);
        EXPECT_EQ(vt::TCampoValorLiterais::GetSetValues(*cv, s.pg, Prop(cv->Nome), false), QString(s.sqlLiteral));
    }
}

// Checks what the factories deduce from the type of the value. No property is called CodEntrega in
// the entity above: making a criterion does not look the name up, and that comes later, when the
// SQL is made.
TEST(Criteria, FactoriesStoreKindComparisonAndLowerCaseName)
{
    // The criteria can sit in the rows directly, because a plain array builds each element in
    // place, without the copying that a vector filled from a braced list would need.
    const struct {
        std::unique_ptr<TCampoValor> cv;
        TCVType tipo;
        TCVWhere where;
    } casos[] = {
        {CampoValor("CodEntrega", "x", TCVWhere::twLikeEnd), TCVType::TCVTString, TCVWhere::twLikeEnd},
        {CampoValor("CodEntrega", 1, TCVWhere::twIgual), TCVType::TCVTInteger, TCVWhere::twIgual},
        {CampoValor("CodEntrega", 1.5, TCVWhere::twMaior), TCVType::TCVTFloat, TCVWhere::twMaior},
        {CampoValor("CodEntrega", TDate(kDia), TCVWhere::twMenor), TCVType::TCVTDate, TCVWhere::twMenor},
        {CampoValor("CodEntrega", TDateTime(kDia), TCVWhere::twMenor), TCVType::TCVTDateTime, TCVWhere::twMenor},
        {CampoValor("CodEntrega", true, TCVWhere::twIgual), TCVType::TCVTBoolean, TCVWhere::twIgual},
        {CampoValor("CodEntrega", QList<int32_t>{1}, TCVWhere::twIn), TCVType::TCVTArrayInteger, TCVWhere::twIn},
        {CampoValor("CodEntrega", QStringList{"a"}, TCVWhere::twNotIn), TCVType::TCVTArrayString, TCVWhere::twNotIn},
        {CampoValorNull("CodEntrega"), TCVType::TCVTNull, TCVWhere::twNull},
        {CampoValorNotNull("CodEntrega"), TCVType::TCVTNull, TCVWhere::twNotNull},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(c.cv->Nome, QString("codentrega"));
        EXPECT_EQ(c.cv->Tipo, c.tipo);
        EXPECT_EQ(c.cv->TipoWhere, c.where);
    }
    // The indexes follow the order of the table: 0 is the text, 3 the TDate and 4 the TDateTime. A
    // row inserted before them shifts these checks.
    EXPECT_EQ(casos[0].cv->AsString, QString("x"));
    EXPECT_EQ(casos[3].cv->AsDate, TDate(kDia));
    // A date fills AsDate and leaves AsDateTime at its default, and the reverse holds for a
    // date-time, even though both were made from the same kDia.
    EXPECT_EQ(casos[3].cv->AsDateTime, TDateTime());
    EXPECT_EQ(casos[4].cv->AsDateTime, TDateTime(kDia));
    EXPECT_EQ(casos[4].cv->AsDate, TDate());

    // Only the constructor lower-cases.
    auto cv = CampoValor("a", 1, TCVWhere::twIgual);
    cv->Nome = "CodEntrega";
    EXPECT_EQ(cv->Nome, QString("CodEntrega"));
}

// An empty Nullable has a meaning for equal and different, which become "is null" and "is not
// null" in the table above. The comparisons tried here have no such form and must raise an
// exception.
TEST(Criteria, AnEmptyNullableOnlyTestsForNull)
{
    for (TCVWhere w : {TCVWhere::twMaior, TCVWhere::twMenorIgual, TCVWhere::twLikeAll, TCVWhere::twIn}) {
        try {
            // The exception is expected from the factory itself, before any SQL is asked for, so
            // the result is not kept.
            CampoValor("dia", Nullable<TDate>(), w);
            ADD_FAILURE() << "no exception for comparison " << int(w);
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString("Sem valor para comparar com dia"));
        }
    }
}

// The list follows the position of the arguments. C++ leaves open the order in which the arguments
// themselves are built, so nothing here may depend on that.
TEST(Criteria, ListsInOneExpressionKeepTheirOrder)
{
    const TCamposValor valores = CamposValor(CampoValor("a", 1, TCVWhere::twIgual), CampoValorNull("b"),
                                             CampoValor("c", "x", TCVWhere::twLikeAll));
    // ASSERT and not EXPECT, because the next line indexes the list and must not run if it is too
    // short.
    ASSERT_EQ(valores.size(), 3u);
    EXPECT_EQ(valores[0]->Nome + valores[1]->Nome + valores[2]->Nome, QString("abc"));
    EXPECT_TRUE(CamposValor().empty());

    const TCamposOrder ordem = CamposOrder(CampoOrder("x", TCOType::tcoDecrescente, false), CampoOrder("y", TCOType::tcoCrescente, true));
    ASSERT_EQ(ordem.size(), 2u);
    EXPECT_EQ(ordem[0]->Nome + ordem[1]->Nome, QString("xy"));
    EXPECT_EQ(ordem[0]->Tipo, TCOType::tcoDecrescente);
    EXPECT_FALSE(ordem[0]->AdicionaAlias);

    const TCamposAgrupado grupos = CamposAgrupado(CampoAgrupado("G", TCAType::TCATNenhum), CampoAgrupado("v", TCAType::TCATSum));
    ASSERT_EQ(grupos.size(), 2u);
    // Grouping names are lower-cased too: "G" is stored as "g".
    EXPECT_EQ(grupos[0]->Nome, QString("g"));
    EXPECT_EQ(grupos[1]->Tipo, TCAType::TCATSum);
}

TEST(Criteria, OrderAndGroupingItems)
{
    // With two arguments the defaults apply: the table alias is added and the item is not raw. The
    // factory below passes the third argument to turn the alias off.
    const TCampoOrder padrao("DataHora", TCOType::tcoDecrescente);
    EXPECT_EQ(padrao.Nome, QString("datahora"));
    EXPECT_EQ(padrao.Tipo, TCOType::tcoDecrescente);
    EXPECT_TRUE(padrao.AdicionaAlias);
    EXPECT_FALSE(padrao.Raw);
    const auto semAlias = CampoOrder("Nome", TCOType::tcoCrescente, false);
    EXPECT_EQ(semAlias->Nome, QString("nome"));
    EXPECT_FALSE(semAlias->AdicionaAlias);

    const TCampoAgrupado soma("ValorTotal", TCAType::TCATSum);
    EXPECT_EQ(soma.Nome, QString("valortotal"));
    EXPECT_EQ(soma.Tipo, TCAType::TCATSum);
}

// The lists own their items through unique_ptr, so a place may be null. The null is put in the
// middle, at the start and at the end in turn, and after the call the list must be empty, not just
// full of nulls.
TEST(Criteria, FreeingListsAllowsEmptyPlaces)
{
    TCamposValor valores;
    valores.push_back(CampoValor("a", 1, TCVWhere::twIgual));
    valores.push_back(nullptr);
    valores.push_back(CampoValorNull("b"));
    LiberaCamposValor(valores);
    EXPECT_TRUE(valores.empty());

    TCamposOrder ordens;
    ordens.push_back(nullptr);
    ordens.push_back(CampoOrder("a", TCOType::tcoCrescente, true));
    LiberaCamposOrder(ordens);
    EXPECT_TRUE(ordens.empty());

    TCamposAgrupado grupos;
    grupos.push_back(std::make_unique<TCampoAgrupado>("a", TCAType::TCATNenhum));
    grupos.push_back(nullptr);
    LiberaCampoAgrupador(grupos);
    EXPECT_TRUE(grupos.empty());
}

// ------------------------------------------------------------ on the servers

// What a condition means is checked where it runs: each criterion, in both forms, picks
// the expected rows on both servers.
class CriteriaOnServer : public fwtest::BothServers {
protected:
    // Runs once before the first test of the suite, with the same settings as the table tests, so
    // literals sent to the servers are also formatted under them.
    static void SetUpTestSuite() { FormatSettings::setRegional(FormatSettings::brazilian()); }
    // Creates the table again and fills it with three rows before each test, so the tests do not
    // depend on what an earlier one left. The rows are chosen so that the value rules show in the
    // result and not just in the text.
    void SetUp() override
    {
        // Overriding SetUp replaces the base version, so it has to be called explicitly.
        BothServers::SetUp();
        Configure(conn);
        conn.Connect();
        // Table and column names differ by server and must match those given to Campo and Tabela
        // in StaticClassInfo: codigo and telefone on PostgreSQL are id and fone on MySQL. Dropping
        // first lets the create succeed when a table remains from an earlier run.
        if (Pg()) {
            conn.ExecSQL("drop table if exists criterio");
            conn.ExecSQL("create table criterio (codigo integer primary key, codcliente integer, descricao varchar(60), "
                         "obs varchar(60), telefone varchar(20), valor numeric(15,2), peso double precision, "
                         "ativo boolean, bloqueado boolean, dia date, momento timestamp, hora time)");
        } else {
            conn.ExecSQL("drop table if exists ws_criterio");
            conn.ExecSQL("create table ws_criterio (id int primary key, cliente_id int, descricao_produto varchar(60), "
                         "obs varchar(60), fone varchar(20), valor decimal(15,2), peso double, ativo tinyint(1), "
                         "bloqueado tinyint(1), dia date, momento datetime, hora time) default charset=utf8mb4");
        }
        const QString tabela = Pg() ? "criterio" : "ws_criterio";
        // In MySQL text a backslash escapes the next character by default, so it is doubled there.
        // Both servers end up storing C:\dir\.
        const QString barra = Pg() ? "C:\\dir\\" : "C:\\\\dir\\\\";
        // PostgreSQL does not take the integer 1 for a boolean column in an insert, while the
        // MySQL columns are tinyint.
        const QString verdade = Pg() ? "true" : "1", falso = Pg() ? "false" : "0";
        // The inserts name no columns, so the values follow the order of the create statements.
        // Row 1 has the accented name, the quote in obs, and a phone whose digits are 1199887766.
        // Its time, 13:45:10, has no fraction, so criteria with 789 or 500 milliseconds match it
        // after dropping theirs.
        conn.ExecSQL(QString("insert into %1 values (1, null, 'João da Silva', 'd''Avila', '(11) 9988-7766', 1.23, 2.5, "
                             "%2, null, '2024-03-15', '2024-03-15 13:45:10', '13:45:10')").arg(tabela, verdade));
        // Row 2 has the leading zeros, the backslashes, and a valor of 0. It is the one row with
        // ativo false and the one with bloqueado true.
        conn.ExecSQL(QString("insert into %1 values (2, 7, '00123', '%2', '21 5555-1111', 0, 0, %3, %4, '2024-03-16', "
                             "'2024-03-16 14:00:00', '08:00:00')").arg(tabela, barra, falso, verdade));
        // Row 3 has the null obs and a phone that starts with 1199 like the digits of row 1. Its
        // bloqueado is false, yet the criterion for false finds nothing, because that false is
        // compared as null.
        conn.ExecSQL(QString("insert into %1 values (3, 8, 'Ação', null, '119988', 5, 0.5, %2, %3, '2024-03-17', "
                             "'2024-03-17 09:00:00', '09:00:00')").arg(tabela, verdade, falso));
    }
    // The rows the condition picks, as their codes.
    QList<int> Codigos(const QString& condicao, const TvtParams& params)
    {
        // Runs one condition and returns the codes of the rows found. The alias c in the statement
        // is the one the conditions use, and id is renamed to codigo so that both servers are read
        // alike.
        plat::TDBQuery q(&conn);
        // Sorted, because the result is compared with a list where the order counts.
        q.SetSQL(QString(Pg() ? "select c.codigo as codigo from criterio c" : "select c.id as codigo from ws_criterio c") +
                 " where " + condicao + " order by 1");
        // Bound by name, with the names GetWhere gave. The literal form passes an empty list, and
        // the loop does nothing.
        for (const auto& p : params)
            q.ParamByName(p.Nome) = Vinculo(p);
        q.Open();
        QList<int> codigos;
        // No matching row means Eof at once and an empty list, which is what several cases expect.
        for (; !q.Eof(); q.Next())
            codigos << q.FieldByName("codigo").AsInteger();
        return codigos;
    }
    // A parameter as the database layer takes it: dates as dates, times as times.
    static QVariant Vinculo(const TvtParam& p)
    {
        // Comes before the switch, since a null has no date or time to convert. An empty QVariant
        // stands for null, whatever the type.
        if (p.Valor.isNull())
            return QVariant();
        // Goes by the declared type and not by the type of the value: a date arrives as a double
        // day count, such as 45366, and would otherwise be bound as a plain number.
        switch (p.Tipo) {
        case TFieldType::ftDate: return ToQDate(p.Valor.toDouble());
        case TFieldType::ftTime: return ToQTime(p.Valor.toDateTime().value);
        case TFieldType::ftDateTime: return ToQDateTime(p.Valor.toDateTime().value);
        default: return p.Valor.toQVariant();
        }
    }

    // One per test, as gtest makes a new fixture object each time. The queries in Codigos use it
    // through a pointer.
    plat::TDBConnection conn;
};

// The texts checked earlier say nothing about what a server does with them. Here each criterion
// runs twice, with parameters and with literals, and both must find the same rows.
TEST_P(CriteriaOnServer, EachConditionPicksTheExpectedRows)
{
    using W = TCVWhere;
    // Some results come from comparing with null: codcliente different from 0 finds no row, not
    // even 2 and 3, and valor equal to 0.0 misses row 2, which stores 0. The text x' or '1'='1
    // finds nothing because its quotes stay inside the value. For the accent cases PostgreSQL
    // needs a function remove_acento in the database, while MySQL uses a plain like and relies on
    // a collation that ignores accents.
    const struct {
        Fabrica criar;
        QList<int> codigos;
    } casos[] = {
        {[] { return CampoValor("codigo", 2, W::twIgual); }, {2}},
        {[] { return CampoValor("codigo", 2, W::twDiferente); }, {1, 3}},
        {[] { return CampoValor("codcliente", 0, W::twIgual); }, {}},
        {[] { return CampoValor("codcliente", 0, W::twDiferente); }, {}},
        {[] { return CampoValor("descricao", "silva", W::twLikeAll); }, {1}},
        {[] { return CampoValor("descricao", "Jo", W::twLikeEnd); }, {1}},
        {[] { return CampoValor("descricao", "joao", W::twLikeAllSemAcento); }, {1}},
        {[] { return CampoValor("descricao", "acao", W::twLikeAllSemAcento); }, {3}},
        {[] { return CampoValor("descricao", "jo%", W::twLikeSemAcento); }, {1}},
        {[] { return CampoValor("telefone", "99887", W::twLikeAllOnlyNumber); }, {1}},
        {[] { return CampoValor("telefone", "1199", W::twLikeEndOnlyNumber); }, {1, 3}},
        {[] { return CampoValor("descricao", "123", W::twIgualSemZeros); }, {2}},
        {[] { return CampoValor("descricao", "0123", W::twIgualSemZeros); }, {2}},
        {[] { return CampoValor("codigo", QList<int32_t>{1, 3}, W::twIn); }, {1, 3}},
        {[] { return CampoValor("codigo", QList<int32_t>{1}, W::twNotIn); }, {2, 3}},
        {[] { return CampoValor("codigo", QList<int32_t>{}, W::twIn); }, {}},
        {[] { return CampoValor("codigo", QList<int32_t>{}, W::twNotIn); }, {1, 2, 3}},
        {[] { return CampoValor("descricao", QStringList{"00123", "Ação"}, W::twIn); }, {2, 3}},
        {[] { return CampoValorNull("obs"); }, {3}},
        {[] { return CampoValorNotNull("obs"); }, {1, 2}},
        {[] { return CampoValor("obs", "d'Avila", W::twIgual); }, {1}},
        {[] { return CampoValor("obs", "C:\\dir\\", W::twIgual); }, {2}},
        {[] { return CampoValor("obs", "x' or '1'='1", W::twLikeAll); }, {}},
        {[] { return CampoValor("obs", "x\\' or 1=1 -- ", W::twLikeEnd); }, {}},
        {[] { return CampoValor("valor", 1.23456, W::twIgual); }, {1}},
        {[] { return CampoValor("valor", 0.0, W::twIgual); }, {}},
        {[] { return CampoValor("peso", 1.0, W::twMaior); }, {1}},
        {[] { return CampoValor("peso", 0.5, W::twMenorIgual); }, {2, 3}},
        {[] { return CampoValor("ativo", true, W::twIgual); }, {1, 3}},
        {[] { return CampoValor("ativo", false, W::twIgual); }, {2}},
        {[] { return CampoValor("bloqueado", false, W::twIgual); }, {}},
        {[] { return CampoValor("bloqueado", true, W::twIgual); }, {2}},
        {[] { return CampoValor("dia", TDate(EncodeDate(2024, 3, 16)), W::twMaiorIgual); }, {2, 3}},
        {[] { return CampoValor("momento", TDateTime(EncodeDateTime(2024, 3, 15, 13, 45, 10, 789)), W::twIgual); }, {1}},
        {[] { return Hora(EncodeTime(13, 45, 10, 500)); }, {1}},
    };
    const bool pg = Pg();
    int n = 0;
    for (const auto& c : casos) {
        const auto cv = c.criar();
        const PropInfo& prop = Prop(cv->Nome);
        TvtParams params;
        // Must run before Codigos, which reads the names and values this call adds to params.
        const QString comParametros = cv->GetWhere(pg, prop, true, params);
        EXPECT_EQ(Codigos(comParametros, params), c.codigos) << n << ": " << comParametros.toStdString();
        const QString literal = vt::TCampoValorLiterais::GetWhere(*cv, pg, prop, true);
        // The empty list is right here: the literal text has no parameter to bind.
        EXPECT_EQ(Codigos(literal, {}), c.codigos) << n << ": " << literal.toStdString();
        // Counted at the end, so both messages of a case show the same number.
        ++n;
    }
}

// Gives the parameterised tests of this suite the servers to run on; the tests declared with TEST
// and TEST_F need none.
FW_BOTH_SERVERS(CriteriaOnServer);

} // namespace
