// The mapper on both real servers: entities written with parameters and with the
// batch literals come back the same in every property kind, nulls follow the write
// rules, properties without a column keep their values, a failing row keeps the rows
// before it, and the row editor writes inside the caller's transaction only.
#include "DTO.OpcoesItens.h"
#include "RTTIEntities.h"
#include "RTTIServers.h"
#include "SqlTrace.h"
#include "vtEditorRegistro.h"
#include "vtLiterais.h"
#include "vtRTTI.h"
#include "vtSQL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vt;
using rttitest::TTodosTeste;

namespace {

// Each test starts with a connected database whose tables have just been emptied by the fixture's
// SetUp, so row counts and key values can be literals.
class RTTIRows : public rttitest::TabelasNosDoisServidores {
protected:
    // Reads a query into entities through the list copy of the mapper. An error passes through to
    // the caller, which the refusal test relies on. The query is destroyed on return and the list
    // lives on without it.
    std::unique_ptr<TObjectList<TTodosTeste>> LeTodos(const QString& sql)
    {
        auto lista = std::make_unique<TObjectList<TTodosTeste>>();
        auto q = rttitest::Abre(conn, sql);
        TvtRTTI<TTodosTeste>(Pg()).DataSetToEntityList(*q, *lista);
        return lista;
    }
};

// An entity with each property set to a value that is neither zero nor empty, so that any lost or
// swapped column shows up in the comparison. NLogico is the exception: it holds false, which must
// come back as a value and not as a null.
std::unique_ptr<TTodosTeste> Cheio(int32_t codigo)
{
    auto e = std::make_unique<TTodosTeste>();
    e->Codigo = codigo;
    e->Chave = 7;
    // This is 2^53 + 1, the first whole number a double cannot hold. It comes back changed if any
    // step carries it through floating point.
    e->Grande = 9007199254740993LL;
    e->Logico = true;
    e->Falso = true;
    // The floating-point values here are exact in binary, so the round trip does not lose digits
    // on its own.
    e->Valor = 2.5;
    e->Solto = -1.25;
    e->Zero = 3.5;
    e->Preco = Currency::fromDouble(12.34);
    e->Dia = TDate(EncodeDate(2024, 3, 5));
    e->Hora = TTime(EncodeTime(13, 45, 10, 0));
    e->Momento = TDateTime(EncodeDateTime(2024, 3, 5, 9, 7, 5, 0));
    // Quote, accented letter and backslash are the characters a literal can get wrong, since the
    // servers treat a backslash in text differently. The five characters also fill the varchar(5)
    // column exactly.
    e->Texto = QStringLiteral("D'Á\\x");
    e->Vazio = QStringLiteral("v");
    e->NInt = 5;
    // Larger than 32 bits, so a Nullable cut to int32_t would be noticed.
    e->NGrande = int64_t(5000000000LL);
    e->NValor = 1.5;
    e->NTexto = QStringLiteral("n'\\%");
    e->NLogico = false;
    e->NDia = TDate(EncodeDate(2024, 1, 31));
    e->NHora = TTime(EncodeTime(8, 0, 1, 0));
    e->NMomento = TDateTime(EncodeDateTime(2023, 12, 31, 23, 59, 59, 0));
    return e;
}

// Every value zero, false or empty: most of them are written as NULL.
std::unique_ptr<TTodosTeste> Vazio(int32_t codigo)
{
    auto e = std::make_unique<TTodosTeste>();
    e->Codigo = codigo;
    // Each value is assigned even where it looks like a default, because the constructor may start
    // a property with something else. The test compares some results with a new entity for that
    // reason.
    e->Chave = 0;
    e->Grande = 0;
    e->Logico = false;
    e->Falso = false;
    e->Valor = e->Solto = e->Zero = 0;
    e->Preco = Currency();
    e->Dia = TDate(0);
    e->Hora = TTime(0);
    e->Momento = TDateTime(0);
    e->Texto = e->Vazio = QString();
    e->NInt = nullptr;
    e->NGrande = nullptr;
    e->NValor = nullptr;
    e->NTexto = nullptr;
    e->NLogico = nullptr;
    e->NDia = nullptr;
    e->NHora = nullptr;
    e->NMomento = nullptr;
    return e;
}

// Text of a Variant for failure messages. Unlike a comparison it may lose detail: bytes are shown
// by their type name alone.
std::string Mostra(const Variant& v)
{
    if (v.isNullOrEmpty() || v.type() == Variant::Type::Bytes)
        return v.typeName().toStdString();
    return v.typeName().toStdString() + ":" + v.toString(FormatSettings::fixed()).toStdString();
}

// Dates come back through the servers' own types: equal to well under a millisecond.
bool Iguais(const Variant& a, const Variant& b)
{
    // The limit is in days: 1e-9 of a day is about 0.09 milliseconds. Double is included because a
    // Nullable date is read as a Double, and plain floating-point properties fall under the same
    // limit.
    if (a.type() == b.type() && (a.type() == Variant::Type::DateTime || a.type() == Variant::Type::Double))
        return std::abs(a.toDouble() - b.toDouble()) < 1e-9;
    // Other types, and Variants whose types differ, have to be equal as they stand.
    return a == b;
}

// Compares two entities over every property in the ClassInfo, so a property added to the entity is
// covered without a change here. Each difference is reported with the property's name and both
// values.
void ConfereIguais(const TTodosTeste& esperado, const TTodosTeste& lido, const char* onde)
{
    for (const PropInfo& p : TTodosTeste::StaticClassInfo().properties())
        EXPECT_TRUE(Iguais(p.getValue(lido), p.getValue(esperado)))
            << p.name().toStdString() << " " << onde << ": read " << Mostra(p.getValue(lido)) << ", written "
            << Mostra(p.getValue(esperado));
}

// Writes row 1 through parameters and rows 2 and 3 as literals in one batch, then reads all three
// back through the same select. A difference between the two ways of writing thus shows as a
// difference between rows.
TEST_P(RTTIRows, EveryKindComesBackAsWrittenWithParametersAndWithBatchLiterals)
{
    const auto sql = TvtSQLLiterais::New<TTodosTeste>(Pg());
    TObjectList<TTodosTeste> comParametros, comLiterais;
    comParametros.Add(Cheio(1));
    comLiterais.Add(Vazio(2));
    comLiterais.Add(Cheio(3));
    TvtParams params;
    QString insert;
    // With a parameter list the values are bound; the call below without one writes them into the
    // statement text.
    sql->InsertList(false, comParametros, insert, params);
    ASSERT_NO_THROW(rttitest::Executa(conn, insert, params)) << (insert).toStdString();
    insert.clear();
    sql->InsertList(false, comLiterais, insert);
    ASSERT_NO_THROW(rttitest::Executa(conn, insert)) << (insert).toStdString();

    QString select;
    sql->Select(select);
    // The order makes the position predictable: codigo 1, 2 and 3 are at indexes 0, 1 and 2.
    const auto lidos = LeTodos(select + " order by codigo");
    ASSERT_EQ(lidos->Count(), 3);
    // Only the filled rows are compared whole. Row 2 loses values to the NULL rules and is checked
    // property by property below.
    ConfereIguais(comParametros[0], (*lidos)[0], "parameters");
    ConfereIguais(comLiterais[1], (*lidos)[2], "literals");

    // NULLs written for FK 0, VazioNull, DoubleZeroNull, BooleanFalseNull, date-time 0
    // and empty Nullables; read back, a null leaves numbers and dates as the
    // constructor made them and gives texts "" and Booleans False.
    const TTodosTeste novo;
    const TTodosTeste& v = (*lidos)[1];
    EXPECT_EQ(v.Chave, Pg() ? novo.Chave : 0); // a foreign key on PostgreSQL only
    EXPECT_EQ(v.Zero, novo.Zero);
    EXPECT_EQ(v.Momento, novo.Momento);
    EXPECT_FALSE(v.Falso);
    EXPECT_EQ(v.Vazio, QString());
    EXPECT_EQ(v.Grande, 0);
    EXPECT_FALSE(v.Logico);
    EXPECT_EQ(v.Valor, 0);
    EXPECT_EQ(v.Dia, TDate(0));
    EXPECT_EQ(v.Hora, TTime(0));
    EXPECT_FALSE(v.NInt.GetHasValue() || v.NGrande.GetHasValue() || v.NValor.GetHasValue() ||
                 v.NTexto.GetHasValue() || v.NLogico.GetHasValue() || v.NDia.GetHasValue() ||
                 v.NHora.GetHasValue() || v.NMomento.GetHasValue());
    // An entity cannot show whether a False or an empty text came from a NULL, so the server is
    // asked directly. The rows from Cheio have values in these columns, which leaves row 2 as the
    // single match.
    EXPECT_EQ(rttitest::Escalar(conn, QString("select count(*) from todos where falso is null and zero is null and "
                                              "vazio is null and momento is null and nint is null and chave ") +
                                          (Pg() ? "is null" : "= 0")),
              1);
}

// Writes a full row but selects three of its columns. The other properties must be left as the
// constructor made them and not be reset to zero.
TEST_P(RTTIRows, PropertiesWithoutAColumnInTheResultKeepTheirValues)
{
    const auto sql = TvtSQLLiterais::New<TTodosTeste>(Pg());
    TObjectList<TTodosTeste> um;
    um.Add(Cheio(1));
    QString insert, select;
    sql->InsertList(false, um, insert);
    rttitest::Executa(conn, insert);
    sql->Select({"codigo", "texto", "ndia"}, select);
    const auto lidos = LeTodos(select);
    ASSERT_EQ(lidos->Count(), 1);
    const TTodosTeste novo;
    // Starts as a new entity and receives just the three selected values, so the comparison also
    // covers the properties that were not selected.
    TTodosTeste esperado;
    esperado.Codigo = 1;
    esperado.Texto = um[0].Texto;
    esperado.NDia = um[0].NDia;
    ConfereIguais(esperado, (*lidos)[0], "three columns");
    // The stored row holds a large number in this column, so equality with a new entity shows that
    // nothing was read into it.
    EXPECT_EQ((*lidos)[0].Grande, novo.Grande);
}

// Row 3 has a text that is no number, after two good rows and before a fourth.
TEST_P(RTTIRows, AFailingRowKeepsTheRowsBeforeItAndPassesTheErrorOn)
{
    // The column is text, so the conversion takes place in the mapper and not on the server, and
    // the query itself opens without an error.
    auto q = rttitest::Abre(conn, "select 1 as codigo, '1.5' as solto union all select 2, '2.5' union all "
                                  "select 3, 'abc' union all select 4, '4.5'");
    TObjectList<TTodosTeste> lista;
    // An entity already in the list before the copy. The count of 2 and the codigo 1 at index 0
    // show that it was removed and that the half-read row 3 was not added.
    lista.Add(std::make_unique<TTodosTeste>());
    try {
        TvtRTTI<TTodosTeste>(Pg()).DataSetToEntityList(*q, lista);
        ADD_FAILURE() << "row 3 accepted";
    } catch (const std::exception& e) {
        EXPECT_TRUE(plat::ErrorMessage(e).contains("abc")) << (plat::ErrorMessage(e)).toStdString();
    }
    // The count is asserted before the list is indexed, so a short list stops the test here.
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista[0].Codigo, 1);
    EXPECT_EQ(lista[1].Solto, 2.5);
}

// A whole number the property cannot hold is refused by both row copies, with the
// property or column and the value; it is never cut or wrapped.
TEST_P(RTTIRows, AWholeNumberThePropertyCannotHoldIsRefused)
{
    // Values just outside or far outside the range: -2147483649 is one below the smallest int32_t,
    // and 9223372036854775808 is one above the largest int64_t. The same number also arrives as
    // bigint, decimal and text, since each type takes its own route into the property. The SQL
    // differs per server only where the casts do.
    const struct {
        const char* pg;
        const char* my;
        const char* valor;
    } casos[] = {
        {"select 5000000000 as codigo", "select 5000000000 as codigo", "5000000000"},
        {"select -2147483649 as codigo", "select -2147483649 as codigo", "-2147483649"},
        {"select 5000000000 as nint", "select 5000000000 as nint", "5000000000"},
        {"select 3000000000::numeric as codigo", "select cast(3000000000 as decimal(12,0)) as codigo", "3000000000"},
        {"select 1e30::numeric as grande", "select cast(1e30 as decimal(31,0)) as grande",
         "1000000000000000000000000000000"},
        {"select '12345678901234567890'::text as grande", "select '12345678901234567890' as grande",
         "12345678901234567890"},
        {"select 9223372036854775808::numeric as grande", "select cast(9223372036854775808 as unsigned) as grande",
         "9223372036854775808"},
    };
    const TvtRTTI<TTodosTeste> rtti(Pg());
    for (const auto& c : casos) {
        const QString sql = Pg() ? c.pg : c.my;
        // The last word of the query is the column name: "select 5000000000 as codigo" gives
        // "codigo".
        const QString coluna = sql.section(' ', -1);
        // The message may name the property or the column, so case is ignored for the name; the
        // number must appear digit for digit.
        const auto confere = [&](const std::exception& e, const char* copia) {
            const QString m = plat::ErrorMessage(e);
            EXPECT_TRUE(m.contains(c.valor) && m.contains(coluna, Qt::CaseInsensitive))
                << copia << ", " << sql.toStdString() << ": " << m.toStdString();
        };
        // The list copy and the single copy are tried separately with the same query, so that a
        // check present in one and absent from the other is noticed.
        try {
            LeTodos(sql);
            ADD_FAILURE() << "list copy, " << sql.toStdString() << ": read without error";
        } catch (const std::exception& e) {
            confere(e, "list copy");
        }
        try {
            auto q = rttitest::Abre(conn, sql);
            TTodosTeste e;
            rtti.DataSetToEntity(*q, e);
            ADD_FAILURE() << "single copy, " << sql.toStdString() << ": read " << e.Codigo << " " << e.Grande;
        } catch (const std::exception& e) {
            confere(e, "single copy");
        }
    }
    // The limits themselves fit.
    const auto lidos = LeTodos("select -2147483648 as codigo, 9223372036854775807 as grande");
    // The smallest int32_t and the largest int64_t must be accepted, which keeps the range checks
    // from being one too strict.
    ASSERT_EQ(lidos->Count(), 1);
    EXPECT_EQ((*lidos)[0].Codigo, std::numeric_limits<int32_t>::min());
    EXPECT_EQ((*lidos)[0].Grande, std::numeric_limits<int64_t>::max());
}

// Takes a row through insert and edit inside one transaction opened by the test. After each apply
// the transaction must still be open, and the rollback at the end must undo both.
TEST_P(RTTIRows, TheRowEditorWritesInsideTheCallersTransactionOnly)
{
    const TvtRTTI<TOpcoesItens> rtti(Pg());
    const TvtSQL<TOpcoesItens> sql(Pg());
    TOpcoesItens nova;
    // This value is checked on MySQL alone; the PostgreSQL table has no empresa_id column.
    nova.Empresa_id = 4;
    nova.Descricao = QStringLiteral("Borda D'Ávila");
    nova.Posicao = 2;
    nova.Updated_at = TDateTime(EncodeDateTime(2024, 3, 5, 9, 7, 5, 0));

    // Opened before the editor exists, so the transaction belongs to the caller and not to the
    // editor.
    conn.StartTransaction();
    TvtParams params;
    QString texto;
    sql.MontaTable(nova, texto, params);
    auto q = rttitest::Abre(conn, texto, params);
    // No row matches the new entity, which leads InsertOrEdit to insert. The second half of the
    // test has one row and so edits.
    ASSERT_EQ(q->RecordCount(), 0);
    TvtEditorRegistro editor(*q, rtti);
    // The dataset has to be in insert or edit state before EntityToDataSet fills its fields, and
    // the fields have to be filled before ApplyUpdates sends them.
    editor.InsertOrEdit();
    rtti.EntityToDataSet(*q, nova, true);
    {
        // The apply sends the row's insert and nothing else.
        SqlTrace::Recorder gravador;
        // The recorder lives only in this block, so the statements of MontaTable and of the checks
        // below are not counted.
        editor.ApplyUpdates();
        ASSERT_EQ(gravador.Statements().size(), 1);
        EXPECT_TRUE(gravador.Statements().front().startsWith("insert into opcoesitens ("))
            << gravador.Statements().front().toStdString();
    }
    // The apply has neither committed nor rolled back, and the dataset has nothing left to send.
    EXPECT_TRUE(conn.InTransaction());
    EXPECT_FALSE(q->UpdatesPending());
    // Inside the transaction the row is there, with NULL for the foreign key 0 and the
    // date-time 0.
    EXPECT_EQ(rttitest::Escalar(conn, "select count(*) from opcoesitens where posicao = 2 and descricao = "
                                      "'Borda D''Ávila' and created_at is null and updated_at is not null" +
                                          QString(Pg() ? " and codgrupoopcoes is null" : " and grupoopcoes_id is null"
                                                                                         " and empresa_id = 4")),
              1);
    // The key the database gave comes back into the entity from the written row.
    rtti.SetPKPgNaEntidade(*q, nova);
    // The fixture emptied the table and this test wrote one row, so the largest key is the key of
    // that row.
    if (Pg()) {
        EXPECT_EQ(nova.Codopcoesitens, rttitest::Escalar(conn, "select max(codopcoesitens) from opcoesitens"));
    }

    // Editing the row it wrote, in the same transaction.
    texto.clear();
    // Text and parameters are reused for the second query, so both are emptied first.
    params.clear();
    TOpcoesItens chave;
    // The key is read from the server because the entity's own key was checked on PostgreSQL
    // alone. The column is called codopcoesitens there and id on MySQL.
    chave.Codopcoesitens = int32_t(rttitest::Escalar(conn, Pg() ? "select max(codopcoesitens) from opcoesitens"
                                                                : "select max(id) from opcoesitens"));
    sql.MontaTable(chave, texto, params);
    auto q2 = rttitest::Abre(conn, texto, params);
    ASSERT_EQ(q2->RecordCount(), 1);
    TvtEditorRegistro editor2(*q2, rtti);
    // The query returned the row just written, so this goes into edit state. Only posicao is then
    // changed, from 2 to 9.
    editor2.InsertOrEdit();
    q2->FieldByName("posicao").SetValue(9);
    editor2.ApplyUpdates();
    // No condition is needed: the table holds a single row.
    EXPECT_EQ(rttitest::Escalar(conn, "select posicao from opcoesitens"), 9);
    EXPECT_TRUE(conn.InTransaction());

    // If either apply had committed, the row would survive the rollback and the count would be 1.
    conn.Rollback();
    EXPECT_EQ(rttitest::Escalar(conn, "select count(*) from opcoesitens"), 0);
}

// A parameterised suite runs no tests until it is instantiated, so this line has to stay with the
// fixture.
FW_BOTH_SERVERS(RTTIRows);

} // namespace
