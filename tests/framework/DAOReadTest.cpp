// The data-access object's reads on both real servers: criteria, order and limits as
// the server receives them, column choices and grouping, counts and pages, copies of
// the results, the pool's limit on parameters, and a server error reaching the caller.
#include "DAOServers.h"
#include "RTTIEntities.h"
#include "vtFuncoesSQL.h"
#include "vtPoolQuery.h"
#include "vtSQL.h"

#include <gtest/gtest.h>

using namespace vt;
using daotest::Opcao;
using daotest::Vistos;

namespace {

// An entity whose table exists on neither server.
class TSemTabela : public TvtEntidade {
    VT_ENTITY(TSemTabela)
public:
    int32_t Codigo = 0;
};

// The static is built on the first call and shared by later ones. The table name given here has to
// match the one a later test creates, drops and looks for in the error text.
const ClassInfo& TSemTabela::StaticClassInfo()
{
    static const ClassInfo info = ClassBuilder<TSemTabela>("DTO.SemTabela.TSemTabela")
                                      .attr(Tabela{"semtabela", "semtabela", "s"})
                                      .prop("Codigo", &TSemTabela::Codigo, Campo("codigo", "codigo"), PKPg | PKMy)
                                      .build();
    return info;
}

// Tests run once per server, and the helpers hide the two differences that matter here: the names
// of the columns and the presence of a company column on MySQL.
class DAOLeitura : public daotest::DAONosDoisServidores {
protected:
    // The column of the option's group on the case's side.
    QString Grupo() const { return Pg() ? "codgrupoopcoes" : "grupoopcoes_id"; }
    // The tests compare whole statements with this text, so its double space before FROM and the
    // line break at its end count. Criteria, order and limit are appended straight after that
    // break.
    QString Base() const
    {
        return Pg() ? "SELECT codopcoesitens, codgrupoopcoes, descricao, posicao, created_at, updated_at  FROM "
                      "opcoesitens oi\n"
                    : "SELECT id, empresa_id, grupoopcoes_id, descricao, posicao, created_at, updated_at  FROM "
                      "opcoesitens oi\n";
    }
    // Keys come back in the list's own order, so comparing them with an expected list checks the
    // filter and the sorting at once.
    static QList<int32_t> Codigos(const TItens<TOpcoesItens>& lista)
    {
        QList<int32_t> codigos;
        for (const TOpcoesItens& o : lista)
            codigos << o.Codopcoesitens;
        return codigos;
    }
};

TEST_P(DAOLeitura, CriteriaOrderAndLimitAreTheStatementTheServerRuns)
{
    Semeia(9);
    // Created after the seeding, so the batch insert is not among the entries and the read below
    // is entry 0.
    SqlTrace::Recorder rec;
    auto dao = Dao<TOpcoesItens>();
    TCamposValor ou;
    ou.push_back(CampoValor("posicao", 2, TCVWhere::twMenorIgual));
    ou.push_back(CampoValor("posicao", 8, TCVWhere::twMaiorIgual));
    // A column the entity does not map is dropped without a word.
    const auto itens = dao->AddWhere("codgrupoopcoes", 3, TCVWhere::twIgual)
                      .AddWhere("naoexiste", 1, TCVWhere::twIgual)
                      .AddWhereOr(std::move(ou))
                      .Order(CampoOrder("posicao", TCOType::tcoDecrescente, true))
                      .Find(5)
                      .Itens();
    // Group 3 holds 2, 5 and 8; of those, 2 and 8 are at the ends.
    EXPECT_EQ(Codigos(itens), (QList<int32_t>{8, 2}));
    // Stops the test here if nothing was recorded, as the next lines index the first entry.
    ASSERT_EQ(rec.Entries().size(), 1) << Vistos(rec);
    EXPECT_EQ(rec.Entries()[0].Sql, Base() + " where (" + Grupo() + " = :p_0) and ((posicao <= :p_1 or posicao >= :p_2))" +
                                        " order by posicao desc  limit 5 ");
    // The dropped column binds nothing and takes no number, so the three remaining values are p_0
    // to p_2 without a gap.
    EXPECT_EQ(rec.Entries()[0].Params.size(), 3);

    // The criteria went with the read: the next one reads every row, unlimited.
    rec.Clear();
    EXPECT_EQ(dao->Find(0).Itens().Count(), 9);
    EXPECT_EQ(rec.Entries()[0].Sql, Base());
    // With its only criterion dropped, the statement has no where clause at all rather than an
    // empty one. Entry 0 is the unlimited read just before, so this one is entry 1.
    dao->AddWhere("naoexiste", 1, TCVWhere::twIgual).Find(1);
    EXPECT_EQ(rec.Entries()[1].Sql, Base() + " limit 1 ");
}

TEST_P(DAOLeitura, CriteriaInOneExpressionWithWideNullableAndQtValues)
{
    Semeia(9);
    SqlTrace::Recorder rec;
    // Group 2 holds 1, 4 and 7; of those, position 1 or changed from 09:07 on.
    const Nullable<int32_t> grupo = 2;
    // Each value kind takes its own path: a filled Nullable binds like a plain value, while an
    // empty one compared with twDiferente becomes "is not null" and binds no parameter.
    const auto itens = Dao<TOpcoesItens>()
                           ->AddWhere("codgrupoopcoes", grupo, TCVWhere::twIgual)
                           .AddWhereOr(CamposValor(CampoValor("posicao", int64_t(1), TCVWhere::twIgual),
                                                   CampoValor("updated_at", QDateTime(QDate(2024, 3, 1), QTime(9, 7)),
                                                              TCVWhere::twMaiorIgual)))
                           .AddWhere("descricao", Nullable<QString>(), TCVWhere::twDiferente)
                           .Order(CamposOrder(CampoOrder("posicao", TCOType::tcoDecrescente, true)))
                           .Find(0)
                           .Itens();
    // Option 7 changed at exactly 09:07, so it passes through >=, and option 1 passes by position.
    // Option 4 has position 4 and changed at 09:04, so it meets neither side.
    EXPECT_EQ(Codigos(itens), (QList<int32_t>{7, 1})) << Vistos(rec);
    ASSERT_EQ(rec.Entries().size(), 1);
    EXPECT_EQ(rec.Entries()[0].Sql, Base() + " where (" + Grupo() +
                                        " = :p_0) and ((posicao = :p_1 or updated_at >= :p_2)) and (descricao is not null)" +
                                        " order by posicao desc ");
}

TEST_P(DAOLeitura, RowsOfAChainOnATemporaryObjectOutliveIt)
{
    Semeia(3);
    const int32_t vivos = TvtContadorDAO::Vivos();
    QList<int32_t> codigos;
    // Before C++23, a temporary inside a range-for initialiser dies before the first pass, except
    // for the one the range itself is bound to. What Itens() returns must therefore keep the rows
    // alive without the object that read them.
    for (const TOpcoesItens& o : TvtDAO<TOpcoesItens>::New(&conn, false)->Order("codopcoesitens").Find(0).Itens()) {
        EXPECT_EQ(TvtContadorDAO::Vivos(), vivos);  // the object is gone, its rows are not
        codigos << o.Codopcoesitens;
    }
    // Also proves that the loop ran: over an empty list the check inside it would never be made.
    EXPECT_EQ(codigos, (QList<int32_t>{1, 2, 3}));

    const auto itens = Dao<TOpcoesItens>()->Order("codopcoesitens").Find(0).Itens();
    EXPECT_EQ(TvtContadorDAO::Vivos(), vivos);
    ASSERT_EQ(itens.Count(), 3);
    EXPECT_EQ(itens.Last().Descricao, QString("Opção 3"));
    EXPECT_EQ(itens->IndexOf(itens[1]), 1);
}

TEST_P(DAOLeitura, ColumnChoiceComesFirstAndGroupingTakesItsCondition)
{
    Semeia(9);
    auto dao = Dao<TOpcoesItens>();
    // Campos replaces the statement and forgets what came before it.
    const auto& so = dao->AddWhere("codopcoesitens", 1, TCVWhere::twIgual)
                         .Campos({"descricao"})
                         .AddWhere("codopcoesitens", 4, TCVWhere::twMaiorIgual)
                         .Order("codopcoesitens")
                         .Find(0)
                         .Itens();
    // Keys 4 to 9 match. Had the criterion given before Campos survived, "= 1" and ">= 4" together
    // would have matched nothing.
    ASSERT_EQ(so.Count(), 6);
    EXPECT_EQ(so[0].Descricao, QString("Opção 4"));
    EXPECT_EQ(so[0].Codopcoesitens, 0); // not read
    EXPECT_EQ(so[0].Posicao, 0);

    // Sums per group of the options from 4 on: the condition goes before GROUP BY.
    SqlTrace::Recorder rec;
    // The list owns its columns through unique_ptr, which cannot be copied out of an initialiser
    // list, so they are pushed one by one. TCATNenhum marks the column to group by, TCATSum the
    // one to add up.
    TCamposAgrupado grupos;
    grupos.push_back(std::make_unique<TCampoAgrupado>("codgrupoopcoes", TCAType::TCATNenhum));
    grupos.push_back(std::make_unique<TCampoAgrupado>("posicao", TCAType::TCATSum));
    const auto& somas = dao->CamposAgrupado(std::move(grupos))
                            .AddWhere("posicao", 4, TCVWhere::twMaiorIgual)
                            .Order("codgrupoopcoes")
                            .Find(0)
                            .Itens();
    ASSERT_EQ(somas.Count(), 3) << Vistos(rec);
    EXPECT_EQ(somas[0].Codgrupoopcoes, 1); // 6 and 9
    EXPECT_EQ(somas[0].Posicao, 15);
    // Positions 1 and 2 fall to the condition before the sums are made: 11 instead of 12 for group
    // 2, and 13 instead of 15 for group 3.
    EXPECT_EQ(somas[1].Posicao, 4 + 7);
    EXPECT_EQ(somas[2].Posicao, 5 + 8);
    EXPECT_TRUE(rec.Entries()[0].Sql.contains(" where (posicao >= :p_0)  GROUP BY " + Grupo() + " \n order by "))
        << Vistos(rec);
}

TEST_P(DAOLeitura, CountKeepsCriteriaAndOrderForTheNextRead)
{
    Semeia(9);
    SqlTrace::Recorder rec;
    auto dao = Dao<TOpcoesItens>();
    dao->AddWhere("posicao", 6, TCVWhere::twMaior).Order(CampoOrder("posicao", TCOType::tcoDecrescente, true));
    EXPECT_EQ(dao->Count(), 3);
    // Count wraps the read in a subquery and leaves the order out of it, yet the order is still
    // held: the Find that follows returns 9, 8, 7 without being given anything again.
    EXPECT_EQ(rec.Entries()[0].Sql,
              "select count(*) as qtd from (" + Base() + " where (posicao > :p_0)) as qcount");
    EXPECT_EQ(Codigos(dao->Find(0).Itens()), (QList<int32_t>{9, 8, 7}));
}

TEST_P(DAOLeitura, PagesClampTheirArgumentsAndTellWhetherMoreFollow)
{
    Semeia(31);
    struct Caso {
        int32_t limite, deslocamento, ate; // rows with a key up to `ate` match
        int32_t limiteVisto, deslocamentoVisto, itens, total;
        bool haMais;
    } casos[] = {
        {0, -5, 31, 1, 0, 1, 31, true},
        {10, 20, 30, 10, 20, 10, 30, false},
        {10, 20, 31, 10, 20, 10, 31, true},
        {10, 0, 0, 10, 0, 0, 0, false},
    };
    // A limit of 0 is raised to 1 and an offset of -5 to 0. The second and third cases sit on
    // either side of the edge for HasNextPage: 20 + 10 reaches a total of 30, but leaves one row
    // of 31.
    for (const Caso& c : casos) {
        auto pagina = Dao<TOpcoesItens>()
                          ->AddWhere("codopcoesitens", c.ate, TCVWhere::twMenorIgual)
                          .Order("codopcoesitens")
                          .FindPage(c.limite, c.deslocamento);
        SCOPED_TRACE(QString("limit %1 offset %2 up to %3").arg(c.limite).arg(c.deslocamento).arg(c.ate).toStdString());
        EXPECT_EQ(pagina->Limit, c.limiteVisto);
        EXPECT_EQ(pagina->Offset, c.deslocamentoVisto);
        EXPECT_EQ(pagina->TotalItems, c.total);
        EXPECT_EQ(pagina->Items.Count(), c.itens);
        EXPECT_EQ(pagina->HasNextPage, c.haMais);
        // An empty page has no first item to look at. Elsewhere the keys run from 1 without gaps,
        // so offset 20 must start at key 21.
        if (c.itens > 0) {
            EXPECT_EQ(pagina->Items[0].Codopcoesitens, c.deslocamentoVisto + 1);
        }
    }
}

TEST_P(DAOLeitura, ResultsAreHandedOutAsCopies)
{
    Semeia(2);
    auto dao = Dao<TOpcoesItens>();
    // No rows: First is a new option, never nothing.
    dao->AddWhere("codopcoesitens", 99, TCVWhere::twIgual).Find(0);
    const auto nenhum = dao->First();
    ASSERT_TRUE(nenhum);
    EXPECT_EQ(nenhum->Codopcoesitens, 0);
    EXPECT_EQ(dao->ItensCopia()->Count(), 0);
    EXPECT_EQ(dao->ItensJson(), QString("[]"));

    dao->Order("codopcoesitens").Find(0);
    auto copia = dao->ItensCopia();
    ASSERT_EQ(copia->Count(), 2);
    // Different addresses show that the rows themselves were copied, not just the list that holds
    // them.
    EXPECT_NE(&(*copia)[0], &dao->Itens()[0]);
    EXPECT_EQ((*copia)[1].Descricao, QString("Opção 2"));
    EXPECT_EQ(dao->First()->Descricao, QString("Opção 1"));
    EXPECT_EQ(dao->FirstJson(), dao->Itens()[0].ToJSON());
    // Compared after unpacking, so the check rests on the text and not on the exact compressed
    // bytes.
    EXPECT_EQ(TvtFuncoesSQL::FromGZIP(dao->FirstGzip()), dao->FirstJson());
    EXPECT_EQ(TvtFuncoesSQL::FromGZIP(dao->ItensGzip()), dao->ItensJson());
    EXPECT_TRUE(dao->ItensJson().startsWith("[" + dao->Itens()[0].ToJSON() + ", "));

    // The next read refills the object's own list; the copies stay the caller's.
    dao->AddWhere("codopcoesitens", 2, TCVWhere::twIgual).Find(0);
    // The object now holds option 2 alone. If the copy shared that list, its first row would have
    // become option 2 as well.
    EXPECT_EQ(dao->Itens().Count(), 1);
    EXPECT_EQ((*copia)[0].Descricao, QString("Opção 1"));
}

TEST_P(DAOLeitura, EveryRowOfABigReadIsWhatTheRowByRowCopyGives)
{
    // Values of every kind, their zeroes, and a row of nulls.
    auto cheio = std::make_unique<rttitest::TTodosTeste>();
    cheio->Codigo = 1;
    cheio->Chave = 7;
    // This is 2^53 + 1, which a double cannot hold, so if just one of the two read paths went
    // through double the values would differ.
    cheio->Grande = 9007199254740993LL;
    cheio->Valor = 1234.5678;
    cheio->Solto = -1.25e-7;
    cheio->Preco = Currency::fromDouble(-12.34);
    cheio->Dia = TDate(EncodeDate(2024, 3, 5));
    cheio->Hora = TTime(EncodeTime(13, 45, 10, 0));
    cheio->Momento = TDateTime(EncodeDateTime(2024, 3, 5, 9, 7, 5, 0));
    cheio->Texto = "D'Á\\x";
    cheio->NInt = 5;
    cheio->NTexto = QString("n");
    auto zeros = std::make_unique<rttitest::TTodosTeste>();
    zeros->Codigo = 2;
    zeros->Chave = 0;
    zeros->Grande = 0;
    zeros->Logico = false;
    zeros->Falso = false;
    zeros->Valor = 0;
    zeros->Solto = 0;
    zeros->Zero = 0;
    zeros->Preco = Currency();
    zeros->Dia = TDate();
    zeros->Hora = TTime();
    zeros->Momento = TDateTime();
    zeros->Texto = "";
    zeros->Vazio = "";
    TObjectList<rttitest::TTodosTeste> lote;
    lote.Add(std::move(cheio));
    lote.Add(std::move(zeros));
    auto dao = Dao<rttitest::TTodosTeste>();
    dao->Insert(false, lote, 0);
    // Written by hand with its key alone, because sending an entity would also send values for its
    // plain fields.
    dao->ExecuteQuery("insert into todos (codigo) values (3)");

    const auto& lidos = dao->Order("codigo").Find(0).Itens();
    ASSERT_EQ(lidos.Count(), 3);
    // The reference side runs the entity's own select with the same order, so row n of the query
    // pairs with row n of the list.
    QString sql;
    TvtSQL<rttitest::TTodosTeste>(Pg()).Select(sql);
    auto q = rttitest::Abre(conn, sql + " order by codigo");
    const TvtRTTI<rttitest::TTodosTeste> rtti(Pg());
    for (const rttitest::TTodosTeste& lido : lidos) {
        // A new entity for each row, so a value the copy failed to set cannot be hidden by one
        // left from the row before.
        rttitest::TTodosTeste umAUm;
        rtti.DataSetToEntity(*q, umAUm);
        // Walks the mapped properties instead of naming fields, so a property added to the entity
        // is compared without touching this test.
        for (const PropInfo& p : umAUm.classInfo().properties())
            EXPECT_EQ(p.getValue(lido), p.getValue(umAUm)) << "row " << lido.Codigo << ": " << p.name().toStdString();
        // DataSetToEntity reads the row the query stands on. Without this step every entity would
        // be compared with the first row.
        q->Next();
    }
}

TEST_P(DAOLeitura, ServerErrorsReachTheCallerAndTakeTheCriteriaWithThem)
{
    auto dao = Dao<TSemTabela>();
    try {
        dao->AddWhere("codigo", 1, TCVWhere::twIgual).Find(0);
        FAIL() << "read of a missing table succeeded";
    } catch (const plat::EConexaoPerdida& e) {
        // Callers answer a lost connection by reconnecting, which cannot cure a missing table, so
        // the two kinds of failure must stay apart.
        FAIL() << "a refused statement taken for a lost connection: " << e.what();
    } catch (const plat::EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("semtabela")) << e.message().toStdString();
    }
    EXPECT_THROW(dao->AddWhere("codigo", 1, TCVWhere::twIgual).FindOffset(10, 0), plat::EDatabaseError);
    // Once the table is there, the same object reads it without the failed criteria.
    dao->ExecuteQuery("create table semtabela (codigo int)");
    // Key 7 is chosen against the failed criterion: had "codigo = 1" stayed behind, no row would
    // match and First would give a new entity with Codigo 0.
    dao->ExecuteQuery("insert into semtabela (codigo) values (7)");
    SqlTrace::Recorder rec(false);
    EXPECT_EQ(dao->Find(0).First()->Codigo, 7);
    // Other runs count on this table being absent. The check before it is an EXPECT, so a wrong
    // value does not skip the drop.
    dao->ExecuteQuery("drop table semtabela");
    EXPECT_FALSE(rec.Entries()[0].Sql.contains(" where ")) << Vistos(rec);
}

TEST_P(DAOLeitura, ReadsWithMoreThanTwoHundredParametersStayOutOfThePool)
{
    Semeia(3);
    for (int n : {200, 201}) {
        QList<int32_t> codigos;
        for (int i = 1; i <= n; ++i)
            codigos << i;
        SqlTrace::Recorder rec(false);
        EXPECT_EQ(Dao<TOpcoesItens>()->AddWhereIn("codopcoesitens", codigos).Find(0).Itens().Count(), 3);
        bool noPool = false;
        // The pool is shared between connections, so an entry counts only if both the connection
        // and the statement text are this read's.
        for (const auto& e : TvtPoolQuery::Entradas())
            noPool = noPool || (e.Conexao == conn.Id() && e.SQL == rec.Entries().last().Sql);
        // MySQL statements are never pooled.
        EXPECT_EQ(noPool, Pg() && n == 200) << n;
    }
}

TEST_P(DAOLeitura, FindFieldLeavesTheBaseStatementForTheNextRead)
{
    Semeia(3);
    auto dao = Dao<TOpcoesItens>();
    plat::TDBField* campo = dao->AddWhere("codopcoesitens", 2, TCVWhere::twIgual).FindField("descricao");
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(campo->AsString(), QString("Opção 2"));
    // An unmapped column gives null instead of an error, so callers have to test the pointer
    // before using it.
    EXPECT_EQ(dao->FindField("naoexiste"), nullptr);
    SqlTrace::Recorder rec(false);
    // Three rows and the plain base statement show that neither the single column nor the
    // criterion on key 2 was carried over.
    EXPECT_EQ(dao->Find(0).Itens().Count(), 3);
    EXPECT_EQ(rec.Entries()[0].Sql, Base());
}

TEST_P(DAOLeitura, CompanyCriterionOnlyOnMySqlAndOnlyWhereTheColumnExists)
{
    Semeia(2);
    SqlTrace::Recorder rec(false);
    // The seeded rows belong to company 4, so on MySQL this finds none; the statement text is what
    // is tested.
    Dao<TOpcoesItens>()->AddEmpresaID(5).Find(0);
    Dao<rttitest::TTodosTeste>()->AddEmpresaID(5).Find(0);
    ASSERT_EQ(rec.Entries().size(), 2);
    EXPECT_EQ(rec.Entries()[0].Sql.contains(" where (empresa_id = :p_0)"), !Pg()) << Vistos(rec);
    EXPECT_FALSE(rec.Entries()[1].Sql.contains(" where ")) << Vistos(rec);
}

TEST_P(DAOLeitura, PrivateMySqlConnectionAndTheLiveCount)
{
    Semeia(2);
    const int32_t antes = TvtContadorDAO::Vivos();
    {
        auto dao = Dao<TOpcoesItens>(true);
        EXPECT_EQ(TvtContadorDAO::Vivos(), antes + 1);
        EXPECT_EQ(dao->IsPg(), Pg());
        // Only a MySQL connection is copied.
        EXPECT_EQ(dao->Conn() == &conn, Pg());
        // On MySQL this read goes over the copied connection, so finding both rows shows that the
        // copy reaches the same database.
        EXPECT_EQ(dao->Find(0).Itens().Count(), 2);
    }
    EXPECT_EQ(TvtContadorDAO::Vivos(), antes);
}

TEST_P(DAOLeitura, DiagnosticHookHearsOfEachRead)
{
    Semeia(3);
    QStringList ouvidos;
    vtLogDiagnostico = [&](const QString& texto) { ouvidos << texto; };
    Dao<TOpcoesItens>()->Find(0);
    // The hook is global and holds a reference to the local list. It is cleared before the ASSERT,
    // because a failed ASSERT returns at once and would leave the hook pointing at a destroyed
    // list.
    vtLogDiagnostico = nullptr;
    ASSERT_EQ(ouvidos.size(), 1);
    // The times vary from run to run, so only the fixed text around them is compared.
    EXPECT_TRUE(ouvidos[0].startsWith("DAO TOpcoesItens: 3 reg | monta SQL ")) << ouvidos[0].toStdString();
    EXPECT_TRUE(ouvidos[0].contains(" ms, banco ") && ouvidos[0].endsWith(" ms")) << ouvidos[0].toStdString();
}

FW_BOTH_SERVERS(DAOLeitura);

} // namespace
