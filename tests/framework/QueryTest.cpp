// The query wrapper: dialect by provider, the private MySQL copy, statements, cached
// edits and the extra condition and ordering, on both real servers.
#include "QueryBothServers.h"
#include "vtQuery.h"

#include <gtest/gtest.h>

using namespace vt;
using plat::TDBConnection;

namespace {

TEST(Query, ProviderNameChoosesTheDialectInAnyLetterCase)
{
    // Each provider name is spelt in several letter cases, so an exact comparison of the text
    // would fail on some rows.
    const struct {
        const char* provider;
        bool mysql;
    } cases[] = {{"MySQL", true}, {"mysql", true}, {"MYSQL", true}, {"postgreSQL", false}, {"PostgreSQL", false}};
    for (const auto& c : cases) {
        TDBConnection conn;
        conn.ProviderName = c.provider;
        // Without CriaConMy nothing is connected, so no server is needed here.
        const auto q = TvtQuery::New(&conn, false);
        EXPECT_EQ(q->IsMySQL(), c.mysql) << c.provider;
        // ConexaoEfemera follows the dialect, not the presence of a copy: with false passed to New
        // it is true for MySQL although Conn() is still the caller's connection.
        EXPECT_EQ(q->ConexaoEfemera(), c.mysql) << c.provider;
        EXPECT_EQ(q->Conn(), &conn) << c.provider;
        EXPECT_EQ(q->DataSet().Connection(), &conn) << c.provider;
    }
}

TEST(Query, ExtraConditionAndOrderingGoWhereTheStatementAllowsThem)
{
    // An existing condition gets parentheses before the new one is joined. Without them, "b = 2 or
    // c = 3 and a = 1" would read as b = 2 or (c = 3 and a = 1). The rows with a subquery and with
    // ' order by x' inside a literal check that keywords within parentheses or quotes are not
    // taken for the statement's own clauses. A new ordering replaces the one already there and
    // stays ahead of limit.
    const struct {
        const char* base;
        const char* where;  // null: none
        const char* order;  // null: none
        const char* expected;
    } cases[] = {
        {"select * from t", "a = 1", nullptr, "select * from t where a = 1"},
        {"select * from t where b = 2 or c = 3", "a = 1", nullptr, "select * from t where (b = 2 or c = 3) and (a = 1)"},
        {"select * from t where b = 2 order by c", "a = 1", nullptr,
         "select * from t where (b = 2) and (a = 1) order by c"},
        {"select x, count(*) from t group by x", "a = 1", nullptr, "select x, count(*) from t where a = 1 group by x"},
        {"select * from (select * from u where z = 1 order by z) s", "a = 1", nullptr,
         "select * from (select * from u where z = 1 order by z) s where a = 1"},
        {"select * from t where n = ' order by x' limit 3", "a = 1", nullptr,
         "select * from t where (n = ' order by x') and (a = 1) limit 3"},
        {"select * from t", nullptr, "b desc", "select * from t order by b desc"},
        {"select * from t order by a limit 5", nullptr, "b desc", "select * from t order by b desc limit 5"},
        {"select * from t where b = 2 order by a", "a = 1", "c", "select * from t where (b = 2) and (a = 1) order by c"},
    };
    // The connection is never opened; these cases compare text and need no server.
    TDBConnection conn;
    conn.ProviderName = "postgreSQL";
    for (const auto& c : cases) {
        const auto q = TvtQuery::New(&conn, false);
        q->SetSQL(c.base);
        if (c.where)
            q->AddWhere(c.where);
        if (c.order)
            q->OrderBy(c.order);
        // The data set holds the combined statement, while SQL() below still returns the base
        // text.
        EXPECT_EQ(q->DataSet().SQL(), QString(c.expected)) << c.base;
        // The statement's own lines stay as they were set.
        EXPECT_EQ(q->SQL(), QString(c.base) + "\n");
        // Dropping the condition and passing an empty ordering must bring the base back whole,
        // including an ordering that had been replaced: "order by b desc limit 5" returns to
        // "order by a limit 5".
        q->DeleteWhere().OrderBy(QString());
        EXPECT_EQ(q->DataSet().SQL(), QString(c.base));
    }

    const auto q = TvtQuery::New(&conn, false);
    q->SetSQL("select * from t");
    // Two conditions added in turn each get their own parentheses, so the "or" in the second
    // cannot swallow the first. A lone condition on a statement without a where, as in the first
    // row of the table, gets none.
    q->AddWhere("a = 1").AddWhere("b = 2 or c = 3");
    EXPECT_EQ(q->DataSet().SQL(), QString("select * from t where (a = 1) and (b = 2 or c = 3)"));
}

TEST(Query, SqlLinesReadBackWithALineBreakAfterEach)
{
    // The wrapper's text ends each line with a break, but the data set receives the statement
    // without the last one. An empty statement reads back as empty, not as a single break.
    TDBConnection conn;
    conn.ProviderName = "postgreSQL";
    const auto q = TvtQuery::New(&conn, false);
    EXPECT_EQ(q->SQL(), QString());
    q->SetSQL("select 1");
    EXPECT_EQ(q->SQL(), QString("select 1\n"));
    EXPECT_EQ(q->DataSet().SQL(), QString("select 1"));
    q->SetSQL(QString());
    EXPECT_EQ(q->SQL(), QString());
}

// Gives each case an open connection and an empty t_query whose id the server generates, so a case
// can count rows without regard to what ran before it.
class QueryOnServer : public fwtest::BothServers {
protected:
    void SetUp() override
    {
        BothServers::SetUp();
        Configure(conn);
        conn.Connect();
        // A table left by an earlier case would make the create below fail.
        conn.ExecSQL("drop table if exists t_query");
        conn.ExecSQL(Pg() ? "create table t_query (id serial primary key, nome varchar(40), valor integer)"
                          : "create table t_query (id int auto_increment primary key, nome varchar(40), valor int)");
    }

    TDBConnection conn;
};

TEST_P(QueryOnServer, RunsStatementsAndFindsFieldsByName)
{
    const auto q = TvtQuery::New(&conn, false);
    q->ExecSQL("insert into t_query (nome, valor) values ('um', 1)");
    q->ExecSQL("insert into t_query (nome, valor) values ('dois', 2)");
    q->Open("select id, nome, valor from t_query order by valor");
    ASSERT_EQ(q->DataSet().RecordCount(), 2);
    // Field lookup ignores letter case, and an unknown name gives a null pointer instead of
    // raising, so callers have to test the result.
    ASSERT_NE(q->FieldByName("NOME"), nullptr);
    EXPECT_EQ(q->FieldByName("nome")->AsString(), QString("um"));
    EXPECT_EQ(q->FieldByName("inexistente"), nullptr);

    // A blank text keeps the statement and opens it again.
    q->ExecSQL("insert into t_query (nome, valor) values ('tres', 3)");
    q->SetSQL("select id, nome, valor from t_query order by valor");
    // Going from 2 rows to 3 shows that the statement was really run again and not just left open.
    q->Open("   ");
    EXPECT_EQ(q->DataSet().RecordCount(), 3);

    // The statement's own "order by valor" gives way to the descending one, so of the values 3 and
    // 2 the row "tres" comes first.
    q->AddWhere("valor >= 2").OrderBy("valor desc");
    q->Open();
    ASSERT_EQ(q->DataSet().RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("nome")->AsString(), QString("tres"));
    q->Close();
    EXPECT_FALSE(q->DataSet().Active());
}

// Both statements return one column. A lookup that remembered names and refreshed them only when
// the column count changed would still find "nome" after the second Open.
TEST_P(QueryOnServer, AnotherStatementWithAsManyColumnsHasItsOwnFieldNames)
{
    const auto q = TvtQuery::New(&conn, false);
    q->ExecSQL("insert into t_query (nome, valor) values ('um', 1)");
    q->Open("select nome from t_query");
    EXPECT_EQ(q->FieldByName("nome")->AsString(), QString("um"));
    q->Open("select count(*) as qtd from t_query");
    EXPECT_EQ(q->FieldByName("nome"), nullptr);
    ASSERT_NE(q->FieldByName("qtd"), nullptr);
    EXPECT_EQ(q->FieldByName("qtd")->AsInteger(), 1);
}

TEST_P(QueryOnServer, InsertOrEditWritesThroughCachedEdits)
{
    const auto q = TvtQuery::New(&conn, false);
    // No row matches yet, so InsertOrEdit must choose Insert. The same select further down finds
    // the row and must choose Edit.
    q->Open("select id, nome, valor from t_query where nome = 'novo'");
    q->InsertOrEdit();
    EXPECT_EQ(q->DataSet().GetState(), plat::TDBQuery::State::Insert);
    q->FieldByName("nome")->SetValue("novo");
    q->FieldByName("valor")->SetValue(10);
    q->ApplyUpdates();
    if (!Pg()) {
        q->Open("select max(id) as id from t_query");
        EXPECT_GT(q->FieldByName("id")->AsInteger(), 0);
        // Kept in a variable because the next Open replaces the result it is read from.
        const int32_t id = q->FieldByName("id")->AsInteger();
        // The key of the row inserted through the cached edits above.
        q->Open("select id, nome, valor from t_query where nome = 'x'");
        q->InsertOrEdit();
        q->FieldByName("nome")->SetValue("x");
        q->ApplyUpdates();
        // The table was created for this case and nothing else inserts into it, so the second row
        // takes the next key: if "novo" has 1, "x" has 2.
        EXPECT_EQ(q->UltimoId(), id + 1);
    }

    q->Open("select id, nome, valor from t_query where nome = 'novo'");
    q->InsertOrEdit();
    EXPECT_EQ(q->DataSet().GetState(), plat::TDBQuery::State::Edit);
    q->FieldByName("valor")->SetValue(11);
    q->ApplyUpdates();
    // Read back with a fresh select, so the value comes from the server and not from the edited
    // buffer. A single row shows that the edit changed the existing one and added no second.
    q->Open("select valor from t_query where nome = 'novo'");
    ASSERT_EQ(q->DataSet().RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("valor")->AsInteger(), 11);
}

TEST_P(QueryOnServer, PrivateCopyOnlyForMySQLWithItsOwnSessionAndOptions)
{
    // Distinctive values, set after SetUp has already connected conn, so the copy can only show 7
    // and 33 if New carried them over.
    conn.ConnectTimeoutSeconds = 7;
    conn.ReadTimeoutSeconds = 33;
    if (!Pg())
        conn.SpecificOptions.insert("MYSQL_OPT_RECONNECT", "0");
    auto q = TvtQuery::New(&conn, true);
    // On PostgreSQL, asking for a private connection changes nothing: the wrapper works on the
    // caller's own, and the rest of the case does not apply.
    if (Pg()) {
        EXPECT_EQ(q->Conn(), &conn);
        EXPECT_FALSE(q->ConexaoEfemera());
        return;
    }
    // The copy lives as long as the wrapper, so this pointer must not be used after q.reset()
    // below.
    TDBConnection* copia = q->Conn();
    ASSERT_NE(copia, &conn);
    EXPECT_TRUE(q->ConexaoEfemera());
    EXPECT_TRUE(copia->Connected());
    EXPECT_NE(copia->Id(), conn.Id());
    EXPECT_EQ(copia->ProviderName, conn.ProviderName);
    EXPECT_EQ(copia->Server, conn.Server);
    EXPECT_EQ(copia->Port, conn.Port);
    EXPECT_EQ(copia->Database, conn.Database);
    EXPECT_EQ(copia->Username, conn.Username);
    EXPECT_EQ(copia->Password, conn.Password);
    EXPECT_EQ(copia->SpecificOptions, conn.SpecificOptions);
    EXPECT_EQ(copia->ConnectTimeoutSeconds, 7);
    EXPECT_EQ(copia->ReadTimeoutSeconds, 33);

    q->Open("select connection_id() as id");
    // The server's own number for the session. Comparing it with the one seen through conn shows
    // two real sessions, not just two objects.
    const int64_t sessaoCopia = q->FieldByName("id")->AsLargeInt();
    plat::TDBQuery original(&conn);
    original.SetSQL("select connection_id() as id");
    original.Open();
    EXPECT_NE(original.FieldByName("id").AsLargeInt(), sessaoCopia);

    // Freeing the wrapper ends the copy's session on the server.
    q.reset();
    original.SetSQL("select count(*) as n from information_schema.processlist where id = :id");
    original.ParamByName("id") = qlonglong(sessaoCopia);
    // The server may still list a closing session for a moment, so the count is read up to 50
    // times and the loop stops at the first 0. Starting at 1 lets the loop begin.
    int n = 1;
    for (int i = 0; i < 50 && n != 0; ++i) {
        original.Open();
        n = original.FieldByName("n").AsInteger();
    }
    EXPECT_EQ(n, 0);
}

TEST_P(QueryOnServer, PrivateCopyThatCannotConnectRaises)
{
    TDBConnection errada;
    Configure(errada);
    // Only the password is wrong. With true passed, New connects the MySQL copy itself, so the
    // error comes out of New and not from a later Open.
    errada.Password = "senha errada";
    // PostgreSQL makes no copy, so nothing is connected here.
    if (Pg())
        EXPECT_NO_THROW(TvtQuery::New(&errada, true));
    else
        EXPECT_THROW(TvtQuery::New(&errada, true), plat::EDatabaseError);
}

// Applies to the QueryOnServer cases alone; the plain Query cases above run once and need no
// server.
FW_BOTH_SERVERS(QueryOnServer);

} // namespace
