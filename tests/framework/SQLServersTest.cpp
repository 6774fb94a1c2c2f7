// Every statement the builder writes runs on the real server of its side, and what it
// writes is what the reads find: joined columns by their alias, the MySQL upsert, the
// paged select, the counts, updates and deletes.
#include "DTO.OpcoesItens.h"
#include "RTTIEntities.h"
#include "RTTIServers.h"
#include "vtLiterais.h"
#include "vtRTTI.h"
#include "vtSQL.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace vt;
using rttitest::Abre;
using rttitest::Escalar;
using rttitest::Executa;
using rttitest::TPedidoTeste;
using rttitest::TTodosTeste;

namespace sql_servers_test {
namespace {

// The fixture adds nothing to its base and only names the suite. Each test therefore starts with
// conn connected and the tables empty, and can count rows from zero. The tests pass Pg() to the
// builder, run the text with Executa or Abre, and check rows or counts. They reuse one text and
// one parameter list, clearing them before a new call because calls such as SelectPaginado append.
class SQLServers : public rttitest::TabelasNosDoisServidores {};

// The group number drives the other values: group 3 gives position 30 and an update time of 3
// March 2024 at 09:00. It is also the day of the month, so it must stay between 1 and 31. The key
// is left unset, and company 4 is the one the deletes pass later.
std::unique_ptr<TOpcoesItens> Opcao(int32_t grupo, const QString& descricao)
{
    auto o = std::make_unique<TOpcoesItens>();
    o->Empresa_id = 4;
    o->Codgrupoopcoes = grupo;
    o->Descricao = descricao;
    o->Posicao = grupo * 10;
    o->Updated_at = TDateTime(EncodeDateTime(2024, 3, grupo, 9, 0, 0, 0));
    return o;
}

TEST_P(SQLServers, OptionRecordStatementsRun)
{
    const auto sql = TvtSQL<TOpcoesItens>::New(Pg());
    const TvtRTTI<TOpcoesItens> rtti(Pg());
    TObjectList<TOpcoesItens> lote;
    for (int i = 1; i <= 3; ++i)
        lote.Add(Opcao(i, QString("Opção %1").arg(i)));
    QString t;
    TvtParams p;
    // With true the key is left to the database, so the ids are unknown until the page is read
    // back below.
    sql->InsertList(true, lote, t, p);
    ASSERT_EQ(Executa(conn, t, p), 3) << (t).toStdString();

    t.clear();
    sql->Count(t);
    EXPECT_EQ(Escalar(conn, t), 3);
    t.clear();
    sql->MaxUpdate(t);
    EXPECT_EQ(Abre(conn, t)->FieldByName("max").AsString(), QString("2024-03-03 09:00:00"));
    t.clear();
    sql->UltimoUpdate(t);
    EXPECT_EQ(Abre(conn, t)->FieldByName("updated_at").AsString(), QString("2024-03-03 09:00:00"));

    t.clear();
    sql->SelectPaginado(1, t);
    auto q = Abre(conn, t);
    // Reading the page into entities gives the records their generated keys, which the update,
    // select and delete by key need.
    TObjectList<TOpcoesItens> pagina;
    rtti.DataSetToEntityList(*q, pagina);
    ASSERT_EQ(pagina.Count(), 3);
    EXPECT_EQ(pagina[2].Descricao, QString("Opção 3"));
    EXPECT_LT(pagina[0].Codopcoesitens, pagina[1].Codopcoesitens);
    t.clear();
    // Page 2 skips the first 300 rows and only three exist, so the result is empty and not an
    // error.
    sql->SelectPaginado(2, t);
    EXPECT_EQ(Abre(conn, t)->RecordCount(), 0);

    // Update of one row by its key, then of named columns, then by criteria.
    TOpcoesItens& primeira = pagina[0];
    primeira.Descricao = "Alterada";
    t.clear();
    p.clear();
    sql->Update(primeira, t, p);
    EXPECT_EQ(Executa(conn, t, p), 1) << (t).toStdString();
    primeira.Posicao = 77;
    t.clear();
    p.clear();
    sql->Update(primeira, QStringList{"posicao"}, t, p);
    EXPECT_EQ(Executa(conn, t, p), 1) << (t).toStdString();
    TCamposValor set, chaves;
    set.push_back(CampoValor("posicao", 5, TCVWhere::twIgual));
    // Groups 2 and 3 match, so their positions 20 and 30 both become 5, while the first row keeps
    // its 77.
    chaves.push_back(CampoValor("codgrupoopcoes", 2, TCVWhere::twMaiorIgual));
    t.clear();
    p.clear();
    sql->Update(set, chaves, t, p);
    EXPECT_EQ(Executa(conn, t, p), 2) << (t).toStdString();

    t.clear();
    p.clear();
    sql->SelectItem(primeira, t, p);
    q = Abre(conn, t, p);
    TOpcoesItens relida;
    rtti.DataSetToEntity(*q, relida);
    EXPECT_EQ(relida.Descricao, QString("Alterada"));
    EXPECT_EQ(relida.Posicao, 77);
    t.clear();
    p.clear();
    sql->MontaVerificaExiste(primeira, t, p);
    EXPECT_EQ(Abre(conn, t, p)->RecordCount(), 1);

    TCamposValor apaga;
    apaga.push_back(CampoValor("posicao", 5, TCVWhere::twIgual));
    t.clear();
    p.clear();
    // On MySQL the 4 also restricts the delete to that company, which must equal the Empresa_id
    // set by Opcao or no row would match.
    sql->Delete(apaga, 4, t, p);
    EXPECT_EQ(Executa(conn, t, p), 2) << (t).toStdString();
    t.clear();
    sql->Delete("codopcoesitens", primeira.Codopcoesitens, 4, t);
    EXPECT_EQ(Executa(conn, t), 1) << (t).toStdString();
    t.clear();
    sql->Count(t);
    EXPECT_EQ(Escalar(conn, t), 0);
}

TEST_P(SQLServers, MySqlInsertsAreUpsertsAndPostgreSqlInsertsAreNot)
{
    const auto sql = TvtSQL<TOpcoesItens>::New(Pg());
    auto o = Opcao(1, "Primeira");
    // The fixed key is written because InsertItem gets false, so the second insert collides with
    // the first.
    o->Codopcoesitens = 50;
    QString t;
    TvtParams p;
    sql->InsertItem(false, *o, t, p);
    ASSERT_EQ(Executa(conn, t, p), 1) << (t).toStdString();
    o->Descricao = "Segunda";
    QString outro;
    TvtParams p2;
    sql->InsertItem(false, *o, outro, p2);
    if (Pg()) {
        EXPECT_ANY_THROW(Executa(conn, outro, p2));
    } else {
        EXPECT_NO_THROW(Executa(conn, outro, p2)) << (outro).toStdString();
        // The row is looked up by its new text, as the affected count would mislead: MySQL reports
        // 2 when an upsert changes an existing row.
        EXPECT_EQ(Escalar(conn, "select count(*) from opcoesitens where descricao = 'Segunda' and id = 50"), 1);
    }
}

TEST_P(SQLServers, JoinedColumnsAreReadByTheirAliasAndNeverWritten)
{
    const auto sql = TvtSQL<TPedidoTeste>::New(Pg());
    const TvtRTTI<TPedidoTeste> rtti(Pg());
    // Each side joins a different table. PostgreSQL uses an inner join, so without this client the
    // order would not be read at all.
    if (Pg())
        Executa(conn, "insert into clienteteste (codcliente, nome) values (1, 'Ana')");
    else
        Executa(conn, "insert into usuarioteste (id, name) values (1, 'Rui')");
    TPedidoTeste pedido;
    pedido.Codpedido = 10;
    pedido.Empresa_id = 3;
    pedido.Codcliente = 1;
    // Neither name may reach the database; the reads below must return Ana or Rui from the joined
    // table.
    pedido.Cliente = "não gravado";
    pedido.Vendedor = "não gravado";
    pedido.Obs = "O'k\\";
    pedido.Valor = 1.2375;
    pedido.Ativo = true;
    pedido.Apelido = "ç";
    QString t;
    TvtParams p;
    sql->InsertItem(false, pedido, t, p);
    ASSERT_EQ(Executa(conn, t, p), 1) << (t).toStdString();
    // The insert does not write user_id, yet the MySQL join depends on it, so it is set by hand to
    // find Rui.
    if (!Pg())
        Executa(conn, "update ws_pedidosteste set user_id = 1");

    TCamposAgrupado grupo;
    grupo.push_back(std::make_unique<TCampoAgrupado>("codcliente", TCAType::TCATNenhum));
    grupo.push_back(std::make_unique<TCampoAgrupado>("valor", TCAType::TCATSum));
    t.clear();
    sql->SelectAgrupado(grupo, t);
    EXPECT_EQ(Abre(conn, t)->RecordCount(), 1) << (t).toStdString();

    t.clear();
    p.clear();
    sql->SelectItem(pedido, t, p);
    auto q = Abre(conn, t, p);
    ASSERT_EQ(q->RecordCount(), 1) << (t).toStdString();
    TPedidoTeste lido;
    rtti.DataSetToEntity(*q, lido);
    EXPECT_EQ(lido.Codpedido, 10);
    EXPECT_EQ(lido.Codcliente, 1);
    EXPECT_EQ(lido.Cliente, QString(Pg() ? "Ana" : ""));
    EXPECT_EQ(lido.Vendedor, QString(Pg() ? "" : "Rui"));
    EXPECT_EQ(lido.Obs, QString("O'k\\"));
    EXPECT_EQ(lido.Valor, 1.24); // two decimals, as the column keeps them
    EXPECT_TRUE(lido.Ativo);
    EXPECT_EQ(lido.Apelido, QString("ç"));
    // PostgreSQL does not map the company, so the fresh record keeps its 0.
    EXPECT_EQ(lido.Empresa_id, Pg() ? 0 : 3);

    t.clear();
    sql->Delete("codpedido", 10, 3, t);
    EXPECT_EQ(Executa(conn, t), 1) << (t).toStdString();
}

// A batch written as literals cuts each text to its size before quoting it: a cut that
// falls inside an escape or a surrogate pair still gives a statement that runs, stores
// exactly the cut text and leaves the next value of the row alone.
TEST_P(SQLServers, TextsCutInsideAnEscapeStoreExactlyTheCut)
{
    // The limit counts UTF-16 units, and the emoji takes two. After "abcd" only one unit is left,
    // so the whole pair is dropped; after "ab" it fits and leaves room for the "c".
    const struct {
        const char* texto; // UTF-8; the column and the property take 5 UTF-16 units
        const char* cortado;
    } casos[] = {
        {"abcd\\ef", "abcd\\"},
        {"abc\\\\ef", "abc\\\\"},
        {"abcd'ef", "abcd'"},
        {"abc''ef", "abc''"},
        {"abcd\xF0\x9F\x98\x80", "abcd"},
        {"ab\xF0\x9F\x98\x80" "cd", "ab\xF0\x9F\x98\x80" "c"},
    };
    TObjectList<TTodosTeste> lote;
    for (int32_t i = 0; i < int32_t(std::size(casos)); ++i) {
        auto e = std::make_unique<TTodosTeste>();
        // The codes follow the order of the table, so the select ordered by codigo returns row i
        // for case i.
        e->Codigo = i + 1;
        e->Texto = QString::fromUtf8(casos[i].texto);
        e->Vazio = QStringLiteral("depois");
        lote.Add(std::move(e));
    }
    QString t;
    TvtSQLLiterais::New<TTodosTeste>(Pg())->InsertList(false, lote, t);
    // The batch is a single statement, so one badly closed literal would make all six rows fail.
    ASSERT_NO_THROW(Executa(conn, t)) << t.toStdString();
    const auto q = Abre(conn, "select codigo, texto, vazio from todos order by codigo");
    ASSERT_EQ(q->RecordCount(), int(std::size(casos)));
    for (const auto& c : casos) {
        EXPECT_EQ(q->FieldByName("texto").AsString(), QString::fromUtf8(c.cortado)) << c.texto;
        EXPECT_EQ(q->FieldByName("vazio").AsString(), QStringLiteral("depois")) << c.texto;
        q->Next();
    }
}

FW_BOTH_SERVERS(SQLServers);

} // namespace
}  // namespace sql_servers_test
