// Statement texts as tables: each builder call against the exact text expected on
// PostgreSQL and on MySQL, for the option record of the orders and for a test order
// with joins, result aliases, a two-column MySQL key and every flag. No server here.
#include "DTO.OpcoesItens.h"
#include "QtPrinters.h"
#include "RTTIEntities.h"
#include "vtLiterais.h"
#include "vtSQL.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vt;
using rttitest::TPedidoTeste;

namespace sql_statement_test {
namespace {

// Only the key varies; the other values are fixed because the expected texts spell them out.
// Company 2 shows up in the MySQL texts alone, since PostgreSQL ignores that column for this
// record. Updated_at is left unset and must come out as null, both as a literal and as a
// parameter. Changing a value here means changing the INSERT and UPDATE texts of the option record
// and the parameter table of ParametersComeInTheOrderOfTheText.
std::unique_ptr<TOpcoesItens> Opcao(int32_t codigo)
{
    auto o = std::make_unique<TOpcoesItens>();
    o->Codopcoesitens = codigo;
    o->Empresa_id = 2;
    o->Codgrupoopcoes = 3;
    o->Descricao = QStringLiteral("Borda");
    o->Posicao = 1;
    // The 900 milliseconds show that the time is cut and not rounded: the literal ends in
    // 09:07:05, not 09:07:06.
    o->Created_at = TDateTime(EncodeDateTime(2024, 3, 5, 9, 7, 5, 900));
    return o;
}

// Cliente and Vendedor are filled although they come from joins, so a builder that wrote them
// would show Ana or Rui in an INSERT or UPDATE text. Key 5 and company 3 together form the MySQL
// key, while PostgreSQL uses the 5 alone. The quote in Apelido tells the two kinds of literal
// apart: an INSERT doubles it, a SET replaces it with a blank.
std::unique_ptr<TPedidoTeste> Pedido()
{
    auto p = std::make_unique<TPedidoTeste>();
    p->Codpedido = 5;
    p->Empresa_id = 3;
    p->Cliente = QStringLiteral("Ana");
    p->Vendedor = QStringLiteral("Rui");
    p->Apelido = QStringLiteral("x'y");
    return p; // Codcliente 0, Obs empty, Valor 0 and Ativo false all write as null
}

// One builder call with the text it must give on each side. The function in monta receives the
// builder of the side under test and an empty parameter list, and returns the finished text. Only
// the text is compared, so a case with parameters proves their names and places but not their
// values; ParametersComeInTheOrderOfTheText checks those for one update.
struct Caso {
    const char* nome;
    std::function<QString(const TvtSQLLiterais&, TvtParams&)> monta;
    QString pg;
    QString my;
};

// Runs each case against a PostgreSQL builder and then a MySQL one. The comparison is exact, so
// double blanks and trailing blanks in the expected texts count. A mismatch does not stop the
// loop, and the message names the case and the side. T must be given by the caller, as the cases
// do not mention the entity.
template <typename T>
void ConfereTextos(const std::vector<Caso>& casos)
{
    // Brazilian settings write dates day first and decimals with a comma. The literals must not
    // follow them: the dates are still expected as 2024-03-05 09:07:05.
    FormatSettings::setRegional(FormatSettings::brazilian());
    for (bool pg : {true, false}) {
        const auto sql = TvtSQLLiterais::New<T>(pg);
        for (const Caso& c : casos) {
            // A new list for each case keeps parameters of one statement out of the next; the
            // expected texts number theirs from p_0.
            TvtParams params;
            EXPECT_EQ(c.monta(*sql, params).toStdString(), (pg ? c.pg : c.my).toStdString())
                << c.nome << (pg ? " (PostgreSQL)" : " (MySQL)");
        }
    }
}

// Hands the call an empty text and returns what it wrote, so that a builder method with an output
// argument fits in a single expression. Cases that need to show what happens to text already
// present do without it and prepare their own string.
QString Texto(const std::function<void(QString&)>& f)
{
    QString t;
    f(t);
    return t;
}

TEST(SQLStatement, OptionRecordOnBothSides)
{
    const auto o = Opcao(7);
    // Two rows that differ only in the key. When the key is left to the database both rows have
    // the same values, and only the parameter numbers tell them apart.
    TObjectList<TOpcoesItens> dois;
    dois.Add(Opcao(7));
    dois.Add(Opcao(8));
    // PostgreSQL has no empresa_id here, which shifts the parameter numbers: the same INSERT with
    // its key ends at p_5 on PostgreSQL and at p_6 on MySQL. The blank at the end belongs to the
    // list the builder writes, hence the two blanks before FROM.
    const QString selPg = "codopcoesitens, codgrupoopcoes, descricao, posicao, created_at, updated_at ";
    const QString selMy = "id, empresa_id, grupoopcoes_id, descricao, posicao, created_at, updated_at ";
    // Used when the INSERT leaves the key out. In MySQL, LAST_INSERT_ID(id) makes the existing
    // row's key the last insert id, so a caller can still learn the key when the upsert updates a
    // row instead of adding one.
    const QString upsertSemId = "id = LAST_INSERT_ID(id), empresa_id = VALUES(empresa_id), "
                                "grupoopcoes_id = VALUES(grupoopcoes_id), descricao = VALUES(descricao), "
                                "posicao = VALUES(posicao), created_at = VALUES(created_at), "
                                "updated_at = VALUES(updated_at) ";
    // Used when the INSERT carries the key: the id is then taken from the values like the other
    // columns.
    const QString upsertComId = "id = VALUES(id), empresa_id = VALUES(empresa_id), "
                                "grupoopcoes_id = VALUES(grupoopcoes_id), descricao = VALUES(descricao), "
                                "posicao = VALUES(posicao), created_at = VALUES(created_at), "
                                "updated_at = VALUES(updated_at) ";
    // The names passed by callers are matched without regard to case and turned into the column of
    // each side: Codgrupoopcoes becomes grupoopcoes_id on MySQL. Select drops an unknown name,
    // while Delete writes it in lower case if it is a plain name. The 64-bit delete uses
    // 9007199254740993, which is 2 to the 53rd plus 1; a double cannot hold it, so a detour
    // through floating point would change the last digit.
    ConfereTextos<TOpcoesItens>({
        {"Select", [](auto& s, auto&) { return Texto([&](QString& t) { s.Select(t); }); },
         "SELECT " + selPg + " FROM opcoesitens oi", "SELECT " + selMy + " FROM opcoesitens oi"},
        {"Select with names, unknown ones skipped",
         [](auto& s, auto&) { return Texto([&](QString& t) { s.Select({"Descricao", "CODOPCOESITENS", "nada"}, t); }); },
         "SELECT descricao, codopcoesitens  FROM opcoesitens oi", "SELECT descricao, id  FROM opcoesitens oi"},
        {"SelectItem with literals", [&](auto& s, auto&) { return Texto([&](QString& t) { s.SelectItem(*o, t); }); },
         "SELECT " + selPg + " FROM opcoesitens oi where codopcoesitens = 7  ",
         "SELECT " + selMy + " FROM opcoesitens oi where id = 7  "},
        {"SelectItem with parameters",
         [&](auto& s, auto& p) { return Texto([&](QString& t) { s.SelectItem(*o, t, p); }); },
         "SELECT " + selPg + " FROM opcoesitens oi WHERE codopcoesitens = :p_0 ",
         "SELECT " + selMy + " FROM opcoesitens oi WHERE id = :p_0 "},
        {"SelectPaginado page 1", [](auto& s, auto&) { return Texto([&](QString& t) { s.SelectPaginado(1, t); }); },
         " SELECT " + selPg + " FROM opcoesitens oi ORDER BY codopcoesitens    LIMIT 300 OFFSET( 1 - 1) * 300   ",
         " SELECT " + selMy + " FROM opcoesitens oi ORDER BY id    LIMIT 300 OFFSET 0   "},
        {"SelectPaginado page 3 adds to the text",
         [](auto& s, auto&) {
             // The initial dashes must survive, which shows that the page is appended. PostgreSQL
             // receives the arithmetic as text and computes it itself, while for MySQL the builder
             // works out the offset: (3 - 1) * 300 = 600. With page 2147483647 that product is
             // 644245093800, far beyond 32 bits, so it has to be computed in 64.
             QString t = "--";
             s.SelectPaginado(3, t);
             return t;
         },
         "-- SELECT " + selPg + " FROM opcoesitens oi ORDER BY codopcoesitens    LIMIT 300 OFFSET( 3 - 1) * 300   ",
         "-- SELECT " + selMy + " FROM opcoesitens oi ORDER BY id    LIMIT 300 OFFSET 600   "},
        {"SelectPaginado: the MySQL offset does not wrap",
         [](auto& s, auto&) { return Texto([&](QString& t) { s.SelectPaginado(2147483647, t); }).section("LIMIT", 1); },
         " 300 OFFSET( 2147483647 - 1) * 300   ", " 300 OFFSET 644245093800   "},
        {"Count", [](auto& s, auto&) { return Texto([&](QString& t) { s.Count(t); }); },
         " SELECT count(*) as qtd from opcoesitens oi", " SELECT count(*) as qtd from opcoesitens oi"},
        {"MaxUpdate", [](auto& s, auto&) { return Texto([&](QString& t) { s.MaxUpdate(t); }); },
         " SELECT max(updated_at) as max from opcoesitens oi", " SELECT max(updated_at) as max from opcoesitens oi"},
        {"UltimoUpdate", [](auto& s, auto&) { return Texto([&](QString& t) { s.UltimoUpdate(t); }); },
         " SELECT max(updated_at) as updated_at FROM opcoesitens oi",
         " SELECT max(updated_at) as updated_at FROM opcoesitens oi"},
        {"MontaTable: insertable columns, auto-increment included, by key without alias",
         [&](auto& s, auto&) { return Texto([&](QString& t) { s.MontaTable(*o, t); }); },
         "SELECT " + selPg + " from opcoesitens WHERE codopcoesitens = 7 ",
         "SELECT " + selMy + " from opcoesitens WHERE id = 7 "},
        {"MontaTable with parameters",
         [&](auto& s, auto& p) { return Texto([&](QString& t) { s.MontaTable(*o, t, p); }); },
         "SELECT " + selPg + " from opcoesitens WHERE codopcoesitens = :p_0 ",
         "SELECT " + selMy + " from opcoesitens WHERE id = :p_0 "},
        {"MontaVerificaExiste", [&](auto& s, auto&) { return Texto([&](QString& t) { s.MontaVerificaExiste(*o, t); }); },
         "SELECT codopcoesitens  from opcoesitens oi WHERE codopcoesitens = 7 ",
         "SELECT id  from opcoesitens oi WHERE id = 7 "},
        {"InsertItem leaving the key to the database",
         [&](auto& s, auto&) { return Texto([&](QString& t) { s.InsertItem(true, *o, t); }); },
         "INSERT INTO opcoesitens (codgrupoopcoes, descricao, posicao, created_at, updated_at )  VALUES "
         "(3, 'Borda', 1, '2024-03-05 09:07:05', null)",
         "INSERT INTO opcoesitens (empresa_id, grupoopcoes_id, descricao, posicao, created_at, updated_at )  VALUES "
         "(2, 3, 'Borda', 1, '2024-03-05 09:07:05', null)  ON DUPLICATE KEY UPDATE  " + upsertSemId},
        {"InsertItem with parameters and the key",
         [&](auto& s, auto& p) { return Texto([&](QString& t) { s.InsertItem(false, *o, t, p); }); },
         "INSERT INTO opcoesitens (" + selPg + ")  VALUES (:p_0, :p_1, :p_2, :p_3, :p_4, :p_5)",
         "INSERT INTO opcoesitens (" + selMy + ")  VALUES (:p_0, :p_1, :p_2, :p_3, :p_4, :p_5, :p_6)"
         "  ON DUPLICATE KEY UPDATE  " + upsertComId},
        {"InsertList with parameters",
         [&](auto& s, auto& p) { return Texto([&](QString& t) { s.InsertList(true, dois, t, p); }); },
         "INSERT INTO opcoesitens (codgrupoopcoes, descricao, posicao, created_at, updated_at )  VALUES "
         "(:p_0, :p_1, :p_2, :p_3, :p_4), (:p_5, :p_6, :p_7, :p_8, :p_9) ",
         "INSERT INTO opcoesitens (empresa_id, grupoopcoes_id, descricao, posicao, created_at, updated_at )  VALUES "
         "(:p_0, :p_1, :p_2, :p_3, :p_4, :p_5), (:p_6, :p_7, :p_8, :p_9, :p_10, :p_11)   ON DUPLICATE KEY UPDATE  " +
             upsertSemId},
        {"InsertList with literals",
         [&](auto& s, auto&) { return Texto([&](QString& t) { s.InsertList(false, dois, t); }); },
         "INSERT INTO opcoesitens (" + selPg + ")  VALUES (7, 3, 'Borda', 1, '2024-03-05 09:07:05', null), "
         "(8, 3, 'Borda', 1, '2024-03-05 09:07:05', null) ",
         "INSERT INTO opcoesitens (" + selMy + ")  VALUES (7, 2, 3, 'Borda', 1, '2024-03-05 09:07:05', null), "
         "(8, 2, 3, 'Borda', 1, '2024-03-05 09:07:05', null)   ON DUPLICATE KEY UPDATE  " + upsertComId},
        {"Update with literals", [&](auto& s, auto&) { return Texto([&](QString& t) { s.Update(*o, t); }); },
         "UPDATE opcoesitens SET codgrupoopcoes = 3, descricao = 'Borda', posicao = 1, "
         "created_at = '2024-03-05 09:07:05', updated_at = null  WHERE codopcoesitens = 7 ",
         "UPDATE opcoesitens SET empresa_id = 2, grupoopcoes_id = 3, descricao = 'Borda', posicao = 1, "
         "created_at = '2024-03-05 09:07:05', updated_at = null  WHERE id = 7 "},
        {"Update with parameters", [&](auto& s, auto& p) { return Texto([&](QString& t) { s.Update(*o, t, p); }); },
         "UPDATE opcoesitens SET codgrupoopcoes = :p_0, descricao = :p_1, posicao = :p_2, created_at = :p_3, "
         "updated_at = :p_4  WHERE codopcoesitens = :p_5 ",
         "UPDATE opcoesitens SET empresa_id = :p_0, grupoopcoes_id = :p_1, descricao = :p_2, posicao = :p_3, "
         "created_at = :p_4, updated_at = :p_5  WHERE id = :p_6 "},
        {"Update of named columns: the key and ignored ones are skipped",
         [&](auto& s, auto&) {
             // The columns come out in the order of this list and not in that of the mapping. The
             // key is skipped on both sides because it belongs in the WHERE. The company is
             // dropped only on PostgreSQL; on MySQL it is an ordinary column of this record and is
             // set to 2.
             return Texto([&](QString& t) { s.Update(*o, {"posicao", "codopcoesitens", "empresa_id", "descricao"}, t); });
         },
         "UPDATE opcoesitens SET posicao = 1, descricao = 'Borda'  WHERE codopcoesitens = 7 ",
         "UPDATE opcoesitens SET posicao = 1, empresa_id = 2, descricao = 'Borda'  WHERE id = 7 "},
        {"Update by criteria with parameters",
         [](auto& s, auto& p) {
             // The new values take their parameters before the criteria do, so descricao is p_0
             // and the two criteria are p_1 and p_2, the same order in which they stand in the
             // text.
             const TCamposValor campos = CamposValor(CampoValor("descricao", "Nova", TCVWhere::twIgual));
             // Criteria are joined with and, and the comparison of each item picks its operator:
             // twIgual writes = and twMaior writes >.
             const TCamposValor chaves = CamposValor(CampoValor("codgrupoopcoes", 3, TCVWhere::twIgual),
                                                     CampoValor("posicao", 0, TCVWhere::twMaior));
             return Texto([&](QString& t) { s.Update(campos, chaves, t, p); });
         },
         "UPDATE opcoesitens SET descricao = :p_0  WHERE codgrupoopcoes = :p_1 and posicao > :p_2 ",
         "UPDATE opcoesitens SET descricao = :p_0  WHERE grupoopcoes_id = :p_1 and posicao > :p_2 "},
        {"Delete by field with the company on MySQL",
         [](auto& s, auto&) { return Texto([&](QString& t) { s.Delete("Codgrupoopcoes", 3, 9, t); }); },
         "DELETE FROM opcoesitens WHERE codgrupoopcoes = 3",
         "DELETE FROM opcoesitens WHERE grupoopcoes_id = 3 and empresa_id = 9"},
        {"Delete by field: company 0 adds nothing, an unmapped plain name is used as written",
         [](auto& s, auto&) { return Texto([&](QString& t) { s.Delete("Coluna_Livre", 4, 0, t); }); },
         "DELETE FROM opcoesitens WHERE coluna_livre = 4", "DELETE FROM opcoesitens WHERE coluna_livre = 4"},
        {"Delete by field: a 64-bit value in full",
         [](auto& s, auto&) { return Texto([&](QString& t) { s.Delete("posicao", 9007199254740993LL, 0, t); }); },
         "DELETE FROM opcoesitens WHERE posicao = 9007199254740993",
         "DELETE FROM opcoesitens WHERE posicao = 9007199254740993"},
        {"Delete by criteria with parameters",
         [](auto& s, auto& p) {
             // Only the criteria become parameters. The company is written into the MySQL text as
             // the number 9, so it takes no place in the list, and PostgreSQL leaves it out.
             const TCamposValor chaves = CamposValor(CampoValor("codgrupoopcoes", 3, TCVWhere::twIgual));
             return Texto([&](QString& t) { s.Delete(chaves, 9, t, p); });
         },
         "DELETE FROM opcoesitens WHERE codgrupoopcoes = :p_0 ",
         "DELETE FROM opcoesitens WHERE grupoopcoes_id = :p_0  and empresa_id = 9"},
        {"Order replaces the text",
         [](auto& s, auto&) {
             // No property maps posicao_livre; Raw makes the builder write the name as given. It
             // still has to be a plain name, as the last test of the suite shows.
             auto raw = CampoOrder("posicao_livre", TCOType::tcoCrescente, true);
             raw->Raw = true;
             // Both items ask for the table alias, but none appears: the columns of this record
             // are bare in the SELECT texts too. The raw item is moved in, so it must not be used
             // afterwards.
             const TCamposOrder ordem = CamposOrder(CampoOrder("descricao", TCOType::tcoDecrescente, true), std::move(raw));
             // This text must vanish, unlike the dashes given to SelectPaginado.
             QString t = "antes";
             s.Order(ordem, t);
             return t;
         },
         "descricao desc, posicao_livre asc ", "descricao desc, posicao_livre asc "},
    });
}

TEST(SQLStatement, OrderWithJoinsAliasesAndFlagsOnBothSides)
{
    const auto p = Pedido();
    // The list takes ownership of its records, so it gets an order of its own and p stays
    // available to the cases that capture it.
    TObjectList<TPedidoTeste> um;
    um.Add(Pedido());
    // Each side reads one joined name and ignores the other: cliente on PostgreSQL, vendedor on
    // MySQL. These two are renamed with as, because their real columns are called nome and name.
    // On MySQL empresa_id has no qualifier while its neighbours have p, and it stays bare wherever
    // the key is written.
    const QString selPg = "p.codpedido, p.codcliente, c.nome as cliente, p.obs, p.valor, p.ativo, p.apelido ";
    const QString selMy = "p.id, empresa_id, p.cliente_id, u.name as vendedor, p.observacao, p.valor, p.ativo, "
                          "p.apelido ";
    // The two blanks at each end are part of the expected text. Cases without these joins, such as
    // MontaTable and MontaVerificaExiste, read the order table alone.
    const QString joinPg = "  inner join clienteteste c on c.codcliente = p.codcliente  ";
    const QString joinMy = "  left join usuarioteste u on u.id = p.user_id  ";
    // The MySQL key has two columns, so each WHERE by key adds empresa_id = 3, and the Update
    // leaves the company out of its SET list. In the option record the company is no key and does
    // get set. Statements on the bare table, MontaTable and Update among them, write plain column
    // names, while SelectItem and MontaVerificaExiste qualify them with p. Cliente and Vendedor
    // appear in no INSERT or UPDATE.
    ConfereTextos<TPedidoTeste>({
        {"Select: the join framed by one blank on each side",
         [](auto& s, auto&) { return Texto([&](QString& t) { s.Select(t); }); },
         "SELECT " + selPg + " FROM pedidoteste p" + joinPg, "SELECT " + selMy + " FROM ws_pedidosteste p" + joinMy},
        {"SelectAgrupado: aggregates named by their alias, plain items grouped",
         [](auto& s, auto&) {
             // An item the side does not map is dropped without an error: vendedor on PostgreSQL,
             // Cliente on MySQL and nada on both. Of the five items three remain on each side. The
             // result is named after the side's own column, so codcliente comes back as cliente_id
             // on MySQL, and code reading the result must use that name.
             const TCamposAgrupado g = CamposAgrupado(
                 CampoAgrupado("codcliente", TCAType::TCATNenhum), CampoAgrupado("valor", TCAType::TCATSum),
                 CampoAgrupado("Cliente", TCAType::TCATMax), CampoAgrupado("vendedor", TCAType::TCATMin),
                 CampoAgrupado("nada", TCAType::TCATNenhum));
             return Texto([&](QString& t) { s.SelectAgrupado(g, t); });
         },
         "SELECT p.codcliente as codcliente, sum(p.valor) as valor, max(c.nome) as cliente  FROM pedidoteste p" +
             joinPg + " GROUP BY p.codcliente ",
         "SELECT p.cliente_id as cliente_id, sum(p.valor) as valor, min(u.name) as vendedor  FROM ws_pedidosteste p" +
             joinMy + " GROUP BY p.cliente_id "},
        {"SelectAgrupado with aggregates only has no GROUP BY",
         [](auto& s, auto&) {
             TCamposAgrupado g;
             // With no plain item left there is nothing to group by, and the sum covers all the
             // joined rows in a single result row.
             g.push_back(std::make_unique<TCampoAgrupado>("valor", TCAType::TCATSum));
             return Texto([&](QString& t) { s.SelectAgrupado(g, t); });
         },
         "SELECT sum(p.valor) as valor  FROM pedidoteste p" + joinPg,
         "SELECT sum(p.valor) as valor  FROM ws_pedidosteste p" + joinMy},
        {"SelectItem: the key of each side, qualified",
         [&](auto& s, auto&) { return Texto([&](QString& t) { s.SelectItem(*p, t); }); },
         "SELECT " + selPg + " FROM pedidoteste p" + joinPg + " where p.codpedido = 5  ",
         "SELECT " + selMy + " FROM ws_pedidosteste p" + joinMy + " where p.id = 5 and empresa_id = 3  "},
        {"SelectPaginado orders by the qualified key",
         [](auto& s, auto&) { return Texto([&](QString& t) { s.SelectPaginado(2, t); }); },
         " SELECT " + selPg + " FROM pedidoteste p" + joinPg + " ORDER BY p.codpedido    LIMIT 300 OFFSET( 2 - 1) * 300   ",
         " SELECT " + selMy + " FROM ws_pedidosteste p" + joinMy +
             " ORDER BY p.id, empresa_id    LIMIT 300 OFFSET 300   "},
        {"MontaTable with parameters: join columns are not written",
         [&](auto& s, auto& prm) { return Texto([&](QString& t) { s.MontaTable(*p, t, prm); }); },
         "SELECT codpedido, codcliente, obs, valor, ativo, apelido  from pedidoteste WHERE codpedido = :p_0 ",
         "SELECT id, empresa_id, cliente_id, observacao, valor, ativo, apelido  from ws_pedidosteste "
         "WHERE id = :p_0 and empresa_id = :p_1 "},
        {"MontaVerificaExiste with parameters",
         [&](auto& s, auto& prm) { return Texto([&](QString& t) { s.MontaVerificaExiste(*p, t, prm); }); },
         "SELECT p.codpedido  from pedidoteste p WHERE p.codpedido = :p_0 ",
         "SELECT p.id, empresa_id  from ws_pedidosteste p WHERE p.id = :p_0 and empresa_id = :p_1 "},
        {"InsertItem with literals: nulls by flag, texts quoted without loss",
         [&](auto& s, auto&) { return Texto([&](QString& t) { s.InsertItem(false, *p, t); }); },
         "INSERT INTO pedidoteste (codpedido, codcliente, obs, valor, ativo, apelido )  VALUES "
         "(5, null, null, null, null, 'x''y')",
         "INSERT INTO ws_pedidosteste (id, empresa_id, cliente_id, observacao, valor, ativo, apelido )  VALUES "
         "(5, 3, null, null, null, null, 'x''y')  ON DUPLICATE KEY UPDATE  id = VALUES(id), "
         "empresa_id = VALUES(empresa_id), cliente_id = VALUES(cliente_id), observacao = VALUES(observacao), "
         "valor = VALUES(valor), ativo = VALUES(ativo), apelido = VALUES(apelido) "},
        {"InsertList leaving the key to the database",
         [&](auto& s, auto&) { return Texto([&](QString& t) { s.InsertList(true, um, t); }); },
         "INSERT INTO pedidoteste (codcliente, obs, valor, ativo, apelido )  VALUES (null, null, null, null, 'x''y') ",
         "INSERT INTO ws_pedidosteste (empresa_id, cliente_id, observacao, valor, ativo, apelido )  VALUES "
         "(3, null, null, null, null, 'x''y')   ON DUPLICATE KEY UPDATE  id = LAST_INSERT_ID(id), "
         "empresa_id = VALUES(empresa_id), cliente_id = VALUES(cliente_id), observacao = VALUES(observacao), "
         "valor = VALUES(valor), ativo = VALUES(ativo), apelido = VALUES(apelido) "},
        {"Update with literals: SET literals clean quotes out",
         [&](auto& s, auto&) { return Texto([&](QString& t) { s.Update(*p, t); }); },
         "UPDATE pedidoteste SET codcliente = null, obs = null, valor = null, ativo = null, apelido = 'x y'  "
         "WHERE codpedido = 5 ",
         "UPDATE ws_pedidosteste SET cliente_id = null, observacao = null, valor = null, ativo = null, "
         "apelido = 'x y'  WHERE id = 5 and empresa_id = 3 "},
        {"Update with parameters",
         [&](auto& s, auto& prm) { return Texto([&](QString& t) { s.Update(*p, t, prm); }); },
         "UPDATE pedidoteste SET codcliente = :p_0, obs = :p_1, valor = :p_2, ativo = :p_3, apelido = :p_4  "
         "WHERE codpedido = :p_5 ",
         "UPDATE ws_pedidosteste SET cliente_id = :p_0, observacao = :p_1, valor = :p_2, ativo = :p_3, "
         "apelido = :p_4  WHERE id = :p_5 and empresa_id = :p_6 "},
        {"Delete by the name of a property",
         [](auto& s, auto&) { return Texto([&](QString& t) { s.Delete("CodCliente", 4, 2, t); }); },
         "DELETE FROM pedidoteste WHERE codcliente = 4",
         "DELETE FROM ws_pedidosteste WHERE cliente_id = 4 and empresa_id = 2"},
        {"Order: alias on request, columns the side ignores skipped",
         [](auto& s, auto&) {
             // The last argument of CampoOrder decides on the alias: true gives c.nome, false
             // gives a bare codpedido. A joined column is ordered by its real name and not by the
             // result name cliente. Dropping the item a side ignores must leave no stray comma,
             // whether it is the first one, as on MySQL, or the middle one, as on PostgreSQL.
             TCamposOrder ordem;
             ordem.push_back(CampoOrder("cliente", TCOType::tcoDecrescente, true));
             ordem.push_back(CampoOrder("vendedor", TCOType::tcoDecrescente, true));
             ordem.push_back(CampoOrder("codpedido", TCOType::tcoCrescente, false));
             return Texto([&](QString& t) { s.Order(ordem, t); });
         },
         "c.nome desc, codpedido asc ", "u.name desc, id asc "},
    });
}

// Checks the name, type and value of each parameter, which the text tables do not. The SET columns
// come first in the order of the mapping, and the key of the WHERE comes last.
TEST(SQLStatement, ParametersComeInTheOrderOfTheText)
{
    const auto o = Opcao(7);
    // PostgreSQL is the side tested, so there is no company: five SET columns and one key make six
    // parameters. On MySQL the list would have seven.
    const auto sql = TvtSQLLiterais::New<TOpcoesItens>(true);
    TvtParams params;
    QString t;
    sql->Update(*o, t, params);
    // This has to stop the test on failure, because the loop below uses the size of params to
    // index a table of six entries.
    ASSERT_EQ(params.size(), 6);
    // The date is expected with 0 milliseconds although Opcao sets 900, so a bound value is cut to
    // the second just like a literal. The unset Updated_at is null but keeps the type ftDateTime,
    // and the key 7 closes the list as p_5.
    const struct {
        const char* nome;
        TFieldType tipo;
        Variant valor;
    } esperados[] = {
        {"p_0", TFieldType::ftInteger, 3},
        {"p_1", TFieldType::ftString, "Borda"},
        {"p_2", TFieldType::ftInteger, 1},
        {"p_3", TFieldType::ftDateTime, TDateTime(EncodeDateTime(2024, 3, 5, 9, 7, 5, 0))},
        {"p_4", TFieldType::ftDateTime, Variant::null()},
        {"p_5", TFieldType::ftInteger, 7},
    };
    for (int i = 0; i < params.size(); ++i) {
        EXPECT_EQ(params[i].Nome, QString(esperados[i].nome));
        EXPECT_EQ(params[i].Tipo, esperados[i].tipo) << esperados[i].nome;
        EXPECT_EQ(params[i].Valor, esperados[i].valor) << esperados[i].nome;
    }
}

// Field names, raw order items and page numbers go into the statement as text and not as
// parameters, so the builder has to reject bad ones itself. Each bad value must raise an Exception
// on both sides.
TEST(SQLStatement, NamesFromCallersAndPagesBelowOneAreRefusedBeforeAnyText)
{
    for (bool pg : {true, false}) {
        const auto sql = TvtSQLLiterais::New<TOpcoesItens>(pg);
        // One string serves all the Delete and SelectPaginado calls of a side. Since
        // SelectPaginado appends, a check made too late would leave part of a statement behind it.
        QString t = "intacto";
        // A qualified name is refused even though oi is the table's real alias, and so are a name
        // starting with a digit and one with accented letters. Coluna_Livre, with letters and an
        // underscore, passes in the table of the option record.
        for (const char* campo : {"id; drop table opcoesitens", "oi.posicao", "1a", "", "posição"}) {
            EXPECT_THROW(sql->Delete(campo, 1, 0, t), Exception) << campo;
            EXPECT_EQ(t, QString("intacto"));
        }
        // Raw skips the mapping but not the check of the name. Blanks, parentheses and dashes are
        // refused, so a direction has to come from the TCOType argument and cannot be part of the
        // name.
        for (const char* raw : {"posicao desc nulls last", "(select 1)", "posicao--"}) {
            TCamposOrder ordem;
            auto item = CampoOrder(raw, TCOType::tcoCrescente, true);
            item->Raw = true;
            ordem.push_back(std::move(item));
            // Order replaces its text, so a separate string is used and only the exception is
            // checked.
            QString o;
            EXPECT_THROW(sql->Order(ordem, o), Exception) << raw;
        }
        // Pages count from 1. Page 0 would give the offset (0 - 1) * 300 = -300, which neither
        // server accepts.
        for (int32_t pagina : {0, -1}) {
            // The block is written out instead of using EXPECT_THROW because the message is
            // compared as well. ADD_FAILURE records a page that was accepted and lets the loop go
            // on.
            try {
                sql->SelectPaginado(pagina, t);
                ADD_FAILURE() << "page " << pagina << " accepted";
            } catch (const Exception& e) {
                // The message must carry the rejected number, so page -1 has to end in -1.
                EXPECT_EQ(e.message(), QString("Página inválida: %1").arg(pagina));
            }
            EXPECT_EQ(t, QString("intacto"));
        }
    }
}

} // namespace
}  // namespace sql_statement_test
