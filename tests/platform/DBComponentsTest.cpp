// The database components on both real servers: one body per behaviour, run
// on PostgreSQL and on MariaDB.
#include "DBComponents.h"
#include "SqlTrace.h"
#include "TestDatabases.h"

#include <QDateTime>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

using namespace plat;
using testsupport::DatabaseSuite;

namespace {

// The test parameter: the server a case runs on.
enum class Side { Pg, My };

// Each TEST_P body runs once per server, with a connection of its own and a new t_comp table.
// Where the dialects differ, a test picks its SQL through Pg().
class DBComponents : public DatabaseSuite, public ::testing::WithParamInterface<Side> {
protected:
    void SetUp() override
    {
        if (GetParam() == Side::Pg)
            testsupport::ConfigurePg(conn, PgName());
        else
            testsupport::ConfigureMy(conn, MyName());
        conn.Connect();
        // The table is made again for every test, so it starts empty and its keys are numbered
        // from the beginning.
        conn.ExecSQL("drop table if exists t_comp");
        // Both tables have the same column names, and ativo and obs have defaults that Insert
        // relies on. The MariaDB one asks for utf8mb4 because the older three-byte utf8 cannot
        // hold an emoji, which takes four bytes.
        conn.ExecSQL(Pg() ? "create table t_comp (id serial primary key, nome varchar(60), valor numeric(15,4), "
                            "quando timestamp, ativo boolean default true, obs varchar(20) default 'padrao')"
                          : "create table t_comp (id int auto_increment primary key, nome varchar(60), "
                            "valor decimal(15,4), quando datetime, ativo tinyint(1) default 1, "
                            "obs varchar(20) default 'padrao') default charset=utf8mb4");
    }
    bool Pg() const { return GetParam() == Side::Pg; }

    // Goes through the fixture's connection, so a transaction open on it covers the row. The date
    // is fixed, and ativo and obs are left to the table's defaults, which the reading tests
    // expect.
    void Insert(const QString& nome, const QVariant& valor)
    {
        TDBQuery q(&conn);
        q.SetSQL("insert into t_comp (nome, valor, quando) values (:nome, :valor, :quando)");
        q.ParamByName("nome") = nome;
        q.ParamByName("valor") = valor;
        q.ParamByName("quando") = QDateTime(QDate(2026, 12, 14), QTime(13, 45, 10));
        q.ExecSQL();
    }

    // Queries keep a pointer to this connection. As a fixture member it outlives the queries
    // declared inside a test body.
    TDBConnection conn;
};

TEST_P(DBComponents, TextsAndNullsTravelUnchanged)
{
    // Each text is there for a reason: the quote and the backslash would break or change in a
    // hand-built literal, the emoji needs four bytes, the percent sign and the semicolon may be
    // taken for syntax, and the empty one must come back as empty text.
    const QStringList names{"D'Ávila", "C:\\dir\\x", "emoji 😀 日本", "%20 e ;", ""};
    for (const auto& n : names)
        Insert(n, 1.5);
    Insert("nulo", QVariant());

    TDBQuery q(&conn);
    q.SetSQL("select id, nome, valor, quando, ativo, obs from t_comp order by id");
    q.Open();
    ASSERT_EQ(q.RecordCount(), names.size() + 1);
    for (const auto& n : names) {
        // The column is nome in the table: field names are found whatever their case.
        EXPECT_EQ(q.FieldByName("NOME").AsString(), n);
        EXPECT_DOUBLE_EQ(q.FieldByName("valor").AsFloat(), 1.5);
        EXPECT_EQ(q.FieldByName("quando").AsDateTime(), QDateTime(QDate(2026, 12, 14), QTime(13, 45, 10)));
        EXPECT_TRUE(q.FieldByName("ativo").AsBoolean());
        EXPECT_EQ(q.FieldByName("obs").AsString(), "padrao");
        q.Next();
    }
    // After one Next for each text the cursor is on the row "nulo". A null number reads as 0
    // through the typed accessors, so IsNull is what tells it from a stored zero.
    EXPECT_TRUE(q.FieldByName("valor").IsNull());
    EXPECT_EQ(q.FieldByName("valor").AsFloat(), 0.0);
    EXPECT_EQ(q.FieldByName("valor").AsInteger(), 0);
    q.Next();
    EXPECT_TRUE(q.Eof());
    // Two ways to look up a field: FindField answers null for an unknown name, while FieldByName
    // throws.
    EXPECT_EQ(q.FindField("nao_existe"), nullptr);
    EXPECT_THROW(q.FieldByName("nao_existe"), EDatabaseError);
}

TEST_P(DBComponents, RepeatedParameterAndCastsBindOnce)
{
    Insert("a", 1);
    Insert("b", 2);
    TDBQuery q(&conn);
    // The name :id appears twice but is one parameter. Neither the second colon of ::int nor the
    // one inside 'x:y' starts another. MariaDB has no :: cast, hence the second text.
    q.SetSQL(Pg() ? "select count(*) as n from t_comp where id = :id or (id + 0)::int = :id or nome = 'x:y'"
                  : "select count(*) as n from t_comp where id = :id or id + 0 = :id or nome = 'x:y'");
    ASSERT_EQ(q.Params().size(), 1);
    q.ParamByName("ID") = 2;
    q.Open();
    // The rows have keys 1 and 2, so only "b" matches. The one value set, under the name in
    // capitals, serves both places where :id stands.
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
    EXPECT_THROW(q.ParamByName("outro"), EDatabaseError);
}

// One prepared statement run again and again: every run sees the values set
// for it, whether a value changed, went NULL, came back or kept its digits
// under another type.
TEST_P(DBComponents, EachRunOfAStatementSeesItsOwnValues)
{
    TDBQuery q(&conn);
    q.SetSQL(Pg() ? "select cast(:a as text) as a, cast(:b as text) as b, cast(:a as text) is null as nulo"
                  : "select cast(:a as char) as a, cast(:b as char) as b, :a is null as nulo");
    // Expected texts read as a, b and whether a is null, with "-" standing for null. An empty
    // QVariant is NULL, but a QString without content is sent as empty text, hence the two spaces
    // in "1  0". The order matters: 2.5 follows as text with the same digits, and true is followed
    // by 1, so a value kept from the previous run or bound under its old type would show.
    const struct {
        QVariant a, b;
        const char* esperado;
    } execucoes[] = {
        {1, "x", "1 x 0"},
        {1, "x", "1 x 0"},
        {QVariant(), "x", "- x 1"},
        {1, QString(), "1  0"},
        {2.5, "y", "2.5 y 0"},
        {QStringLiteral("2.5"), "y", "2.5 y 0"},
        {QVariant(), QVariant(), "- - 1"},
        {QDate(2026, 12, 15), "z", "2026-12-15 z 0"},
        {true, "z", Pg() ? "true z 0" : "1 z 0"},
        {1, "z", "1 z 0"},
    };
    // The SQL is set once, before the loop, and only the values change, so all the runs go through
    // the same query object.
    for (const auto& e : execucoes) {
        q.ParamByName("a") = e.a;
        q.ParamByName("b") = e.b;
        q.Open();
        // Null gets a mark of its own, since AsString alone would not separate it from empty text.
        auto texto = [&q](const char* c) {
            return q.FieldByName(c).IsNull() ? QStringLiteral("-") : q.FieldByName(c).AsString();
        };
        EXPECT_EQ(texto("a") + u' ' + texto("b") + u' ' + QString::number(q.FieldByName("nulo").AsBoolean() ? 1 : 0),
                  QString(e.esperado))
            << e.esperado;
        q.Close();
    }
}

TEST_P(DBComponents, QuotedColonsCommentsAndCastsAreNoParameters)
{
    // Each side in its own dialect; the names in quotes, comments and casts are not
    // asked for, and the server gets the text and the one value it expects.
    TDBQuery q(&conn);
    // PostgreSQL's text has a doubled quote, a quoted column name and casts. MariaDB's has a quote
    // escaped by a backslash, a name in backticks, a string in double quotes and its three kinds
    // of comment. A scanner that lost track of the escaped quote would take :y for a parameter.
    q.SetSQL(Pg() ? "select ':x' as a, 'it''s :y' as b, :n::int + 1 as \"c:z\", '5'::int as d"
                  : "select ':x' as a, 'it\\'s :y' as b, cast(:n as signed) + 1 as `c:z`, \"::d\" as d "
                    "/* :w */ -- :v\n# :u\n");
    ASSERT_EQ(q.Params().size(), 1);
    EXPECT_EQ(q.Params().at(0).Name, "n");
    q.ParamByName("n") = 41;
    // The server's message is caught and printed, because a wrongly split statement would
    // otherwise fail with less to go on.
    try {
        q.Open();
    } catch (const EDatabaseError& e) {
        FAIL() << e.Message().toStdString();
    }
    EXPECT_EQ(q.FieldByName("a").AsString(), ":x");
    EXPECT_EQ(q.FieldByName("b").AsString(), "it's :y");
    // The value 41 plus 1: the parameter was bound as a number, and a column name containing a
    // colon can still be looked up.
    EXPECT_EQ(q.FieldByName("c:z").AsInteger(), 42);
    EXPECT_EQ(q.FieldByName("d").AsString(), Pg() ? "5" : "::d");
}

TEST_P(DBComponents, ServerErrorsReachTheCallerWithTheirMessage)
{
    TDBQuery q(&conn);
    q.SetSQL("select coluna_inexistente from t_comp");
    try {
        q.Open();
        // Reached only if Open did not throw. FAIL also leaves the test, so the reuse of the query
        // below is tried only after a real error.
        FAIL() << "sem erro";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("coluna_inexistente")) << e.Message().toStdString();
    }
    // The query is usable again after a failure.
    q.SetSQL("select count(*) as n from t_comp");
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
}

TEST_P(DBComponents, CachedEditsWriteBackOneTable)
{
    Insert("antes", 10);
    TDBQuery q(&conn);
    q.SetSQL("select * from t_comp where nome = :nome");
    q.ParamByName("nome") = "antes";
    q.Open();
    // Changes go through Edit, SetValue and Post, which keep them in memory; only ApplyUpdates
    // sends them to the server. The edit also changes nome, the column the select filters by, and
    // the row must still be found when it is written.
    q.Edit();
    q.FieldByName("nome").SetValue("depois");
    q.FieldByName("valor").SetValue(QVariant());
    q.Post();
    EXPECT_TRUE(q.UpdatesPending());
    q.ApplyUpdates();
    EXPECT_FALSE(q.UpdatesPending());

    // A row appended takes the server's defaults and key.
    q.Append();
    q.FieldByName("nome").SetValue("novo");
    // There is no Post before this: a row still being appended is included in the write.
    q.ApplyUpdates();
    // The key generated by the server is read back into the row in memory, with no need to open
    // the query again.
    EXPECT_GT(q.FieldByName("id").AsInteger(), 0);
    if (Pg()) {
        EXPECT_EQ(q.FieldByName("obs").AsString(), "padrao");
    }

    // A second query reads the table itself, so the values below are the server's and not those
    // cached in q.
    TDBQuery check(&conn);
    check.SetSQL("select nome, valor from t_comp order by id");
    check.Open();
    ASSERT_EQ(check.RecordCount(), 2);
    EXPECT_EQ(check.FieldByName("nome").AsString(), "depois");
    EXPECT_TRUE(check.FieldByName("valor").IsNull());
    check.Next();
    EXPECT_EQ(check.FieldByName("nome").AsString(), "novo");

    // Cancelled edits never reach the server.
    q.Edit();
    // The cursor is still on the appended row. Even after Post the change is only in memory, so
    // CancelUpdates can put the earlier value back.
    q.FieldByName("nome").SetValue("descartado");
    q.Post();
    q.CancelUpdates();
    EXPECT_NE(q.FieldByName("nome").AsString(), "descartado");
    // CancelUpdates also leaves the row out of edit mode, and a field accepts a value only between
    // Edit or Append and Post.
    EXPECT_THROW(q.FieldByName("nome").SetValue("fora de edicao"), EDatabaseError);
}

// Edits made on one thread's query are written by another session: the rows
// as they were read are found by their key even when the key was edited,
// only the columns edited are written, and nothing stays pending here once
// marked written.
TEST_P(DBComponents, EditsWrittenOnAnotherSession)
{
    Insert("um", 1);
    Insert("dois", 2);
    TDBQuery q(&conn);
    q.SetSQL("select id, nome, valor from t_comp order by id");
    // Names the column that identifies a row when the edits are written. The select must bring it,
    // because the value read is what finds the row later.
    q.KeyFields = {"id"};
    q.Open();
    const int idUm = q.FieldByName("id").AsInteger();
    q.Edit();
    q.FieldByName("nome").SetValue("UM");
    // The key itself is edited. The row on the server still has idUm, so the write has to search
    // by the value read and store the new one.
    q.FieldByName("id").SetValue(idUm + 100);
    q.Post();
    q.Next();
    q.Edit();
    q.FieldByName("valor").SetValue(QVariant());  // left in edit: copying posts it
    const TDBQuery::TEdicoes edicoes = q.CopiarEdicoes();
    // Two rows were touched, in the order read: "um" with nome and id, then "dois" with valor
    // alone.
    ASSERT_EQ(edicoes.Linhas.size(), 2);
    EXPECT_EQ(edicoes.Linhas[1].Campos, QStringList({"valor"}));

    // Meanwhile someone else changes a column nobody edited here.
    conn.ExecSQL("update t_comp set valor = 7 where nome = 'um'");
    // A connection of its own means a separate session on the same database, as when another
    // thread does the writing.
    TDBConnection outra;
    if (Pg())
        testsupport::ConfigurePg(outra, PgName());
    else
        testsupport::ConfigureMy(outra, MyName());
    outra.Connect();
    // The write takes only a connection and the copied edits and never touches q, so the query and
    // its connection can stay with the thread that owns them.
    TDBQuery::GravarEdicoes(outra, edicoes);
    // The write does not inform the query, so this call does. It belongs after GravarEdicoes has
    // succeeded: once marked, the edits are no longer pending and would not be sent again.
    q.MarcarEdicoesGravadas();
    EXPECT_FALSE(q.UpdatesPending());

    TDBQuery check(&conn);
    check.SetSQL("select id, nome, valor from t_comp order by id");
    check.Open();
    ASSERT_EQ(check.RecordCount(), 2);
    // The order has turned round: "UM" now has its old key plus 100 and comes after "dois".
    EXPECT_EQ(check.FieldByName("nome").AsString(), "dois");
    EXPECT_TRUE(check.FieldByName("valor").IsNull());
    check.Next();
    EXPECT_EQ(check.FieldByName("nome").AsString(), "UM");
    EXPECT_EQ(check.FieldByName("id").AsInteger(), idUm + 100);
    // The 7 written by the other update survives, because valor was not edited in this row and was
    // left out of the statement. Writing the whole row would have put back the 1 read earlier.
    EXPECT_DOUBLE_EQ(check.FieldByName("valor").AsFloat(), 7);

    // No edits: nothing to write. An appended row is not carried.
    EXPECT_TRUE(q.CopiarEdicoes().Linhas.isEmpty());
    q.Append();
    q.FieldByName("nome").SetValue("novo");
    EXPECT_THROW(q.CopiarEdicoes(), EDatabaseError);
}

TEST_P(DBComponents, RollbackLeavesNothing)
{
    // Insert makes its own query but uses this same connection, so its row belongs to the
    // transaction and goes away with the rollback.
    conn.StartTransaction();
    Insert("na transacao", 1);
    conn.Rollback();
    TDBQuery q(&conn);
    q.SetSQL("select count(*) as n from t_comp");
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
}

TEST_P(DBComponents, PreparedStatementsSurviveAReconnection)
{
    TDBQuery q(&conn);
    q.SetSQL("select count(*) as n from t_comp where valor > :v");
    q.ParamByName("v") = 0;
    q.Open();
    // A server drops a session's prepared statements when the session ends, so the query cannot
    // reuse its old one after connecting again.
    conn.Disconnect();
    // Opening without a connection is an error; the query does not reconnect by itself.
    EXPECT_THROW(q.Open(), EDatabaseError);
    conn.Connect();
    Insert("x", 3);
    // Neither the SQL nor the value is set again: the query kept both, prepared the statement anew
    // and counts the one row whose 3 is above 0.
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
}

TEST_P(DBComponents, TraceSeesEveryStatementWithItsValues)
{
    vt::SqlTrace::Recorder rec;
    Insert("rastro", 7);
    ASSERT_EQ(rec.Entries().size(), 1);
    // The trace shows the statement as it was written, with the names of its parameters and not
    // the placeholders of either server. The values are listed beside it.
    EXPECT_EQ(rec.Entries()[0].Sql, "insert into t_comp (nome, valor, quando) values (:nome, :valor, :quando)");
    EXPECT_EQ(rec.Entries()[0].Params[0].first, "nome");
    EXPECT_EQ(rec.Entries()[0].Params[0].second.toString(), "rastro");
}

// Whole numbers are read exactly or refused with the column and the value: never cut,
// wrapped or left to a double cast that has no defined result.
TEST_P(DBComponents, WholeNumbersBeyondTheirWidthAreRefused)
{
    // One statement for each server producing the same number, and the text the error message must
    // contain.
    struct Caso {
        const char* pg;
        const char* my;
        const char* valor; // in the message
    };
    // Each value is outside the signed 64-bit range, and they arrive as different types: exact
    // numeric, text, text with a zero fraction, double and, on MariaDB, unsigned. The limits are
    // tight: 9223372036854775808 is one above the largest value, and -9223372036854775809 is one
    // below the smallest.
    const Caso largos[] = {
        {"select 1e30::numeric as n", "select cast(1e30 as decimal(31,0)) as n", "1000000000000000000000000000000"},
        {"select '12345678901234567890'::text as n", "select '12345678901234567890' as n", "12345678901234567890"},
        {"select '-9223372036854775809.00'::text as n", "select '-9223372036854775809.00' as n",
         "-9223372036854775809.00"},
        {"select 1e19::float8 as n", "select cast(1e19 as double) as n", "1e"}, // "1e+19" or "1e19"
        {"select 9223372036854775808::numeric as n", "select cast(9223372036854775808 as unsigned) as n",
         "9223372036854775808"},
    };
    // Returns the open query by pointer, so it lives as long as the caller holds it. In the
    // one-line uses below, the temporary lasts until the end of the full expression, after the
    // field has been read.
    const auto abre = [&](const char* pg, const char* my) {
        auto q = std::make_unique<TDBQuery>(&conn);
        q->SetSQL(Pg() ? pg : my);
        q->Open();
        return q;
    };
    // Passes only if the read throws and the message names both the value and the column, as [n].
    // ADD_FAILURE records the error without leaving the test, so the remaining cases still run.
    const auto recusa = [](const std::function<void()>& le, const char* valor, const char* sql) {
        try {
            le();
            ADD_FAILURE() << sql << ": read without error";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(valor) && e.Message().contains("[n]")) << sql << ": "
                                                                                    << e.Message().toStdString();
        }
    };
    for (const Caso& c : largos) {
        const auto q = abre(c.pg, c.my);
        recusa([&] { q->FieldByName("n").AsLargeInt(); }, c.valor, Pg() ? c.pg : c.my);
        // The 32-bit read must give the same message with the original value, not one already cut
        // to 64 bits.
        recusa([&] { q->FieldByName("n").AsInteger(); }, c.valor, Pg() ? c.pg : c.my);
    }
    // Within 64 bits, exact numerics are read exactly, also past a double's 53 bits.
    EXPECT_EQ(abre("select 9223372036854775807::numeric as n", "select cast(9223372036854775807 as decimal(19,0)) as n")
                  ->FieldByName("n")
                  .AsLargeInt(),
              std::numeric_limits<int64_t>::max());
    // The number is 2^53 + 1, the first whole number a double cannot hold: going through one would
    // give 9007199254740992. The column has three decimals, so a zero fraction must be accepted
    // too.
    EXPECT_EQ(abre("select 9007199254740993::numeric(20,3) as n", "select cast(9007199254740993 as decimal(20,3)) as n")
                  ->FieldByName("n")
                  .AsLargeInt(),
              9007199254740993LL);
    // A 64-bit value read as a 32-bit one is refused, not wrapped; the limits themselves fit.
    recusa([&] { abre("select 5000000000 as n", "select 5000000000 as n")->FieldByName("n").AsInteger(); },
           "5000000000", "5000000000");
    // One below the smallest 32-bit value; wrapped, it would read as 2147483647.
    recusa([&] { abre("select -2147483649 as n", "select -2147483649 as n")->FieldByName("n").AsInteger(); },
           "-2147483649", "-2147483649");
    EXPECT_EQ(abre("select -2147483648 as n", "select -2147483648 as n")->FieldByName("n").AsInteger(),
              std::numeric_limits<int32_t>::min());
    EXPECT_EQ(abre("select 2147483647 as n", "select 2147483647 as n")->FieldByName("n").AsInteger(),
              std::numeric_limits<int32_t>::max());
}

// Rows sorted in memory keep their cursor, their cached edits (a changed key
// among them) and the sort across a reopening.
TEST_P(DBComponents, IndexFieldNamesSortRowsWithTheirEdits)
{
    Insert("b", 2);
    Insert("a", 3);
    Insert("c", 1);
    TDBQuery q(&conn);
    q.SetSQL("select id, nome, valor from t_comp order by id");
    q.Open();
    q.Next();  // "a"
    q.Edit();
    // The key is changed and the edit is still open when the sort is set, so sorting has to carry
    // the row together with its unsaved values and its original key.
    q.FieldByName("id").SetValue(99);
    q.FieldByName("valor").SetValue(30);
    q.SetIndexFieldNames("nome DESC");
    // Reads column 1, nome, of each row by position, without moving the cursor that is checked
    // afterwards.
    const auto nomes = [&q] {
        QStringList l;
        for (int r = 0; r < q.RecordCount(); ++r)
            l << q.ValueAt(r, 1).toString();
        return l;
    };
    EXPECT_EQ(nomes(), (QStringList{"c", "b", "a"}));
    // Rows are counted from 0. The cursor was on "a" in second place and followed it to the third,
    // instead of staying at its old position.
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_EQ(q.FieldByName("nome").AsString(), "a");
    // Sorted by number, 1, 2 and the edited 30 give c, b, a again.
    q.SetIndexFieldNames("valor");
    EXPECT_EQ(nomes(), (QStringList{"c", "b", "a"}));
    q.ApplyUpdates();

    TDBQuery check(&conn);
    check.SetSQL("select id, valor from t_comp where nome = 'a'");
    check.Open();
    EXPECT_EQ(check.FieldByName("id").AsInteger(), 99);
    EXPECT_EQ(check.FieldByName("valor").AsInteger(), 30);
    // The server would now return b, c, a, since "a" has key 99 and the select orders by id.
    // Getting c, b, a shows that the sort was applied again to the new rows; the cursor, though,
    // starts over at the first.
    q.Open();
    EXPECT_EQ(nomes(), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(q.RecNo(), 0);
}

// A null or invalid date, time or date-time is no value: NULL on the server
// (its empty text would be refused by a date column, or taken for a zero
// date), also when the statement ran before with a real one.
TEST_P(DBComponents, NullAndInvalidDatesAndTimesAreSentAsNull)
{
    conn.ExecSQL("drop table if exists t_datas");
    conn.ExecSQL(Pg() ? "create table t_datas (n int, dia date, quando timestamp, hora time)"
                      : "create table t_datas (n int, dia date, quando datetime, hora time)");
    // Row 1 has real values. Row 2 holds dates and times built without a value, row 3 impossible
    // ones (30 February, 25 hours), which Qt makes invalid, and row 4 variants that have a type
    // but no content. The last three must be stored the same way.
    const struct {
        int N;
        QVariant Dia, Quando, Hora;
        bool Nulos;
    } linhas[] = {
        {1, QDate(2026, 12, 14), QDateTime(QDate(2026, 12, 14), QTime(13, 45, 10)), QTime(23, 59, 58), false},
        {2, QDate(), QDateTime(), QTime(), true},
        {3, QDate(2026, 2, 30), QDateTime(QDate(2026, 2, 30), QTime(10, 0)), QTime(25, 0), true},
        {4, QVariant(QMetaType::fromType<QDate>()), QVariant(QMetaType::fromType<QDateTime>()),
         QVariant(QMetaType::fromType<QTime>()), true},
    };
    // One query inserts all the rows, and the one with real values goes first, so a value left
    // bound from that run would appear in the next.
    TDBQuery ins(&conn);
    ins.SetSQL("insert into t_datas (n, dia, quando, hora) values (:n, :dia, :quando, :hora)");
    for (const auto& l : linhas) {
        // Adds the row's number to the failure messages given inside the loop.
        SCOPED_TRACE(l.N);
        ins.ParamByName("n") = l.N;
        ins.ParamByName("dia") = l.Dia;
        ins.ParamByName("quando") = l.Quando;
        ins.ParamByName("hora") = l.Hora;
        ASSERT_NO_THROW(ins.ExecSQL());
    }
    TDBQuery q(&conn);
    // The server is asked whether each column is null. Reading the dates would not do, since a
    // zero date also reads as null on the client.
    q.SetSQL("select n, dia is null as dia_nulo, quando is null as quando_nulo, hora is null as hora_nula from t_datas "
             "order by n");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 4);
    for (const auto& l : linhas) {
        SCOPED_TRACE(l.N);
        EXPECT_EQ(q.FieldByName("n").AsInteger(), l.N);
        EXPECT_EQ(q.FieldByName("dia_nulo").AsBoolean(), l.Nulos);
        EXPECT_EQ(q.FieldByName("quando_nulo").AsBoolean(), l.Nulos);
        EXPECT_EQ(q.FieldByName("hora_nula").AsBoolean(), l.Nulos);
        q.Next();
    }
}

// The second argument names the runs, so a failure shows which server it happened on.
INSTANTIATE_TEST_SUITE_P(Servers, DBComponents, ::testing::Values(Side::Pg, Side::My),
                         [](const auto& info) { return info.param == Side::Pg ? "PostgreSQL" : "MariaDB"; });

TEST(DBConnection, UnknownProviderAndUnreachableServerFailClearly)
{
    TDBConnection c;
    // The provider is just text until Connect, and that is where an unknown one is refused.
    c.ProviderName = "Oracle";
    EXPECT_THROW(c.Connect(), EDatabaseError);
    // The same object is used after the failed attempt, now with a known provider, so the next
    // error comes from the server that cannot be reached.
    c.ProviderName = "postgreSQL";
    c.Server = "127.0.0.1";
    c.Port = 1;  // nothing listens there
    // Limits the wait, so the test ends soon even where the attempt gets no answer.
    c.ConnectTimeoutSeconds = 2;
    EXPECT_THROW(c.Connect(), EDatabaseError);
    EXPECT_FALSE(c.Connected());
}

}

namespace {

class MySqlValues : public DatabaseSuite {};

// MySQL statements run through the client library: every column type comes
// back as the rest of the program reads it.
TEST_F(MySqlValues, EveryColumnKindComesBackAsTheDriverGaveIt)
{
    TDBConnection c;
    testsupport::ConfigureMy(c, MyName());
    c.Connect();
    c.ExecSQL("create table t_tipos (id int auto_increment primary key, pequeno tinyint(1), grande bigint unsigned, "
              "decimal_ decimal(15,4), real_ double, dia date, quando datetime, hora time, texto longtext, "
              "bytes blob) default charset=utf8mb4");
    // Each á takes two bytes in UTF-8 and the emoji four, which makes 600004 bytes. That is past
    // the 65535 a plain text column holds, hence longtext, and the emoji at the very end shows
    // whether the value was cut.
    const QString longo = QString(300000, u'á') + QStringLiteral("😀");
    TDBQuery ins(&c);
    ins.SetSQL("insert into t_tipos (pequeno, grande, decimal_, real_, dia, quando, hora, texto, bytes) values "
               "(:p, :g, :d, :r, :dia, :quando, :hora, :texto, :bytes)");
    ins.ParamByName("p") = true;
    // The largest unsigned 64-bit number, 2^64 - 1. It does not fit a signed one, so it is read
    // back below through Value() and not through AsLargeInt.
    ins.ParamByName("g") = QVariant(qulonglong(18446744073709551615ull));
    ins.ParamByName("d") = 1234.5678;
    ins.ParamByName("r") = 0.1;
    ins.ParamByName("dia") = QDate(2026, 12, 14);
    ins.ParamByName("quando") = QDateTime(QDate(2026, 12, 14), QTime(13, 45, 10));
    ins.ParamByName("hora") = QTime(23, 59, 58);
    ins.ParamByName("texto") = longo;
    // The length is given because the first byte is zero: without it the array would be built as a
    // C string and come out empty.
    ins.ParamByName("bytes") = QByteArray("\x00\x01\xff", 3);
    EXPECT_EQ(ins.ExecSQL(), 1);
    EXPECT_EQ(ins.LastInsertId().toLongLong(), 1);
    // Run again with the values already bound. LastInsertId must follow the latest run, and the
    // second row is used by the update below.
    ins.ExecSQL();
    EXPECT_EQ(ins.LastInsertId().toLongLong(), 2);

    TDBQuery q(&c);
    q.SetSQL("select * from t_tipos where id = :id");
    q.ParamByName("id") = 1;
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_TRUE(q.FieldByName("pequeno").AsBoolean());
    EXPECT_EQ(q.FieldByName("grande").Value().toULongLong(), 18446744073709551615ull);
    EXPECT_EQ(q.FieldByName("decimal_").AsString(), "1234.5678");  // exact, as text
    EXPECT_DOUBLE_EQ(q.FieldByName("real_").AsFloat(), 0.1);
    EXPECT_EQ(q.FieldByName("dia").Value().toDate(), QDate(2026, 12, 14));
    EXPECT_EQ(q.FieldByName("quando").AsDateTime(), QDateTime(QDate(2026, 12, 14), QTime(13, 45, 10)));
    EXPECT_EQ(q.FieldByName("hora").Value().toTime(), QTime(23, 59, 58));
    EXPECT_EQ(q.FieldByName("texto").AsString(), longo);
    EXPECT_EQ(q.FieldByName("bytes").Value().toByteArray(), QByteArray("\x00\x01\xff", 3));

    TDBQuery upd(&c);
    upd.SetSQL("update t_tipos set pequeno = null, hora = :h where id > :id");
    upd.ParamByName("h") = QVariant();
    upd.ParamByName("id") = 0;
    // The result is the number of rows changed: both keys are above 0.
    EXPECT_EQ(upd.ExecSQL(), 2);
    // The query still has its SQL and id 1, so opening it again reads the same row after the
    // update.
    q.Open();
    EXPECT_TRUE(q.FieldByName("pequeno").IsNull());
    EXPECT_TRUE(q.FieldByName("hora").IsNull());

    // Dates come in the server's binary form: fractions of a second to the
    // millisecond, a zero date as no date, a date-time from a date.
    c.ExecSQL("set session sql_mode = ''");
    c.ExecSQL("create table t_datas0 (dia date, quando datetime(6), marca timestamp null)");
    // The zero dates are accepted because the session's sql_mode was emptied just before; a strict
    // mode with the zero-date restrictions would refuse them.
    c.ExecSQL("insert into t_datas0 values ('0000-00-00', '2026-12-14 13:45:10.987654', '2026-01-02 03:04:05'), "
              "('2026-02-28', '0000-00-00 00:00:00', null)");
    TDBQuery d(&c);
    // The order puts the zero date first, although it is read as null: the server sorts by what is
    // stored. The cast gives a date-time that comes from a plain date.
    d.SetSQL("select dia, quando, marca, cast(dia as datetime) as dia_hora from t_datas0 order by dia");
    d.Open();
    ASSERT_EQ(d.RecordCount(), 2);
    EXPECT_TRUE(d.FieldByName("dia").IsNull());
    EXPECT_TRUE(d.FieldByName("dia_hora").IsNull());
    // The server holds .987654 and a QTime goes down to the millisecond, so the rest is cut: 987,
    // not 988 as rounding would give.
    EXPECT_EQ(d.FieldByName("quando").AsDateTime(), QDateTime(QDate(2026, 12, 14), QTime(13, 45, 10, 987)));
    EXPECT_EQ(d.FieldByName("marca").AsDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    d.Next();
    EXPECT_EQ(d.FieldByName("dia").Value().toDate(), QDate(2026, 2, 28));
    // A date turned into a date-time has midnight as its time, and must not be taken for an absent
    // value because that part is zero.
    EXPECT_EQ(d.FieldByName("dia_hora").AsDateTime(), QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
    EXPECT_TRUE(d.FieldByName("quando").IsNull());
    EXPECT_TRUE(d.FieldByName("marca").IsNull());
}

}
