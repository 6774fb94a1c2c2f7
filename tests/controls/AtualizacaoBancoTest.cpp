// The schema scripts the main data module carries: the stored list by
// position, the texts it gives, copies that stay apart, and the scripts whose
// text the program carries run cleanly on a bare PostgreSQL database.
#include "DBComponents.h"
#include "TestDatabases.h"
#include "uSQLBanco.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

TEST(AtualizacaoBanco, TheStoredListHoldsEveryPositionWithTheKnownTexts)
{
    TAtualizacaoBanco banco;
    banco.CarregarListaGuardada();
    // A fatal check, because the positions below are used as indexes; 983 is the last one.
    ASSERT_EQ(banco.ListaAtualizacoes().Count(), 984);
    EXPECT_EQ(banco.ListaAtualizacoes().Owner(), &banco);
    const auto textos = banco.TotasAtualizacoes();
    ASSERT_EQ(textos->size(), 984);
    // Positions without text stay in the list as empty strings. Dropping one would move each later
    // script to another position.
    for (int vazia : {224, 390, 391, 424, 543, 787, 982})
        EXPECT_EQ(textos->at(vazia), "") << vazia;
    EXPECT_EQ(textos->at(983), "alter table configuracao2 add naoimprimirimportacaodelivery boolean default false;\r\n");
    // Looks at the start, the middle and the end of a script with several lines: the CR LF endings
    // and the accented letters must both survive.
    const QString acento = textos->at(284);
    EXPECT_TRUE(acento.startsWith("CREATE OR REPLACE FUNCTION remove_acento(text)\r\n")) << acento.toStdString();
    EXPECT_TRUE(acento.contains("IMMUTABLE STRICT"));
    EXPECT_TRUE(acento.contains("'Remove letras com acentuação'"));
    EXPECT_TRUE(acento.endsWith(";\r\n"));
    for (int i = 0; i < 984; ++i)
        EXPECT_EQ(banco.ListaAtualizacoes().SQLBanco(i).VarsaoBanco, 0) << i;
}

TEST(AtualizacaoBanco, TextsAreTheLinesEachWithCrLfAndAssigningCopies)
{
    TSqlS dada;
    // Filled through the reference before the next Add, and not used after it.
    TSql& a = dada.Add();
    a.SQL = {"select 1;", "select 2;"};
    a.Observacoes = {"VIEW"};
    dada.Add();  // an empty script

    TAtualizacaoBanco banco;
    banco.SetListaAtualizacoes(dada);
    // CR LF follows the last line too, so it ends each line and does not merely separate them. A
    // script without lines gives an empty text and keeps its place.
    EXPECT_EQ(*banco.TotasAtualizacoes(), QStringList({"select 1;\r\nselect 2;\r\n", ""}));
    EXPECT_EQ(banco.ListaAtualizacoes().Owner(), &banco);

    // The component's copy and the caller's list go their own ways.
    dada.SQLBanco(0).SQL = {"drop table x;"};
    // The caller's list now has three entries and a changed first one; the component must still
    // show two and the old text.
    dada.Add();
    EXPECT_EQ(banco.ListaAtualizacoes().Count(), 2);
    EXPECT_EQ(banco.ListaAtualizacoes().SQLBanco(0).SQL, QStringList({"select 1;", "select 2;"}));
    EXPECT_EQ(banco.ListaAtualizacoes().SQLBanco(0).Observacoes, QStringList({"VIEW"}));
    // Two entries end at index 1, so 2 is the first position out of range, and it raises.
    EXPECT_THROW(banco.ListaAtualizacoes().SQLBanco(2), plat::Exception);
}

// The scripts upgrade an existing schema: the bare database holds only what
// they alter.
TEST(AtualizacaoBanco, TheCarriedScriptsRunOnABarePostgreSqlDatabase)
{
    // A separate connection to "postgres" creates and drops the test's database, since PostgreSQL
    // does not drop the database a session is connected to.
    plat::TDBConnection admin;
    testsupport::ConfigurePg(admin, "postgres");
    admin.Connect();
    // The process id keeps runs at the same time apart; the drop below clears what an earlier
    // process with the same id may have left.
    const QString nome = QStringLiteral("t_scripts_%1").arg(QCoreApplication::applicationPid());
    admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(nome));
    // template0 lets the encoding be chosen freely and brings none of the local additions
    // template1 may have.
    admin.ExecSQL(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(nome));
    // Drops the database however the test ends, including the return inside FAIL and an exception.
    // It is declared after admin, so it is destroyed while that connection still exists.
    struct Apaga {
        plat::TDBConnection& admin;
        QString nome;
        // FORCE ends sessions still connected to the database, which would otherwise block the
        // drop.
        ~Apaga() { admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome)); }
    } apaga{admin, nome};
    {
        plat::TDBConnection bare;
        testsupport::ConfigurePg(bare, nome);
        bare.Connect();
        // The one table the carried scripts alter; the script at position 983 adds its column to
        // it.
        bare.ExecSQL("create table configuracao2 (codconfiguracao serial primary key)");

        TAtualizacaoBanco banco;
        banco.CarregarListaGuardada();
        int rodados = 0;
        const auto scripts = banco.TotasAtualizacoes();
        for (const QString& script : *scripts) {
            if (script.isEmpty())
                continue;
            try {
                bare.ExecSQL(script);
            } catch (const std::exception& e) {
                // FAIL returns from the test at the first script that breaks and shows its text
                // with the error; the guard above then drops the database.
                FAIL() << plat::ErrorMessage(e).toStdString() << "\n" << script.toStdString();
            }
            ++rodados;
        }
        // Just two of the 984 positions have text, 284 and 983; the others were skipped. The count
        // keeps the loop from passing without running anything.
        EXPECT_EQ(rodados, 2);
        plat::TDBQuery q(&bare);
        // Running without an error is not enough: the function is called on accented text, and the
        // new column is looked up in the catalogue.
        q.SetSQL("select remove_acento('Ação Ímpar ü') as t, "
                 "(select count(*) from information_schema.columns where table_name = 'configuracao2' "
                 "and column_name = 'naoimprimirimportacaodelivery') as c");
        q.Open();
        EXPECT_EQ(q.FieldByName("t").AsString(), "Acao Impar u");
        EXPECT_EQ(q.FieldByName("c").AsInteger(), 1);
    }
}

} // namespace
