// The joining unit of work: steps inside an enclosing unit join it instead of
// adding savepoints, a caught failed step blocks the enclosing commit, and a
// unit that must stay its own never joins.
#include "ConexaoLocalSuite.h"
#include "SqlTrace.h"
#include "vtException.h"
#include "vtUnidadeConjunta.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using vt::TUnidadeConjunta;
using Modo = vt::TUnidadeConjunta::TModo;

class UnidadeConjunta : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("create temp table t_un (v int)");
    }
    void Grava(int v) { Local(QStringLiteral("insert into t_un values (%1)").arg(v)); }
    QString Linhas() { return Valor("select coalesce(string_agg(v::text, ',' order by v), '') from t_un").toString(); }
    static qsizetype Savepoints(const vt::SqlTrace::Recorder& rec)
    {
        qsizetype n = 0;
        for (const QString& s : rec.Statements())
            n += s.startsWith(QStringLiteral("SAVEPOINT"));
        return n;
    }
};

// A step that writes and then fails, caught by its caller.
void PassoQueFalha(plat::TDBConnection& conn, int v)
{
    try {
        TUnidadeConjunta passo(Modo::Junta, QStringLiteral("o passo %1 falhou").arg(v));
        conn.ExecSQL(QStringLiteral("insert into t_un values (%1)").arg(v));
        throw vt::Exception(QStringLiteral("falha"));
    } catch (const vt::Exception&) {
    }
}

TEST_F(UnidadeConjunta, StepsJoinTheEnclosingUnitAndACaughtFailureUndoesItWhole)
{
    for (const bool chamador : {false, true}) {
        Local("delete from t_un");
        std::optional<plat::TDBTransaction> transacao;
        if (chamador)
            transacao.emplace(Conn);
        vt::SqlTrace::Recorder rec(false);
        {
            TUnidadeConjunta dona(Modo::Propria);
            EXPECT_EQ(dona.Nested(), chamador);
            Grava(1);
            {
                TUnidadeConjunta passo;
                EXPECT_TRUE(passo.Nested());
                Grava(2);
                TUnidadeConjunta dentro;
                Grava(3);
                dentro.Commit();
                passo.Commit();
            }
            PassoQueFalha(Conn, 4);
            try {
                dona.Commit();
                ADD_FAILURE() << "the commit went through";
            } catch (const vt::Exception& e) {
                EXPECT_EQ(e.message(), "o passo 4 falhou");
            }
        }
        // Only the owner opened a savepoint, and only inside the caller's transaction.
        EXPECT_EQ(Savepoints(rec), chamador ? 1 : 0) << chamador;
        EXPECT_EQ(Linhas(), "") << chamador;
        EXPECT_EQ(Conn.InTransaction(), chamador);
        if (chamador)
            transacao->Commit();
    }

    // Without a failure everything is kept, in one transaction.
    {
        TUnidadeConjunta dona(Modo::Propria);
        TUnidadeConjunta passo;
        Grava(5);
        passo.Commit();
        dona.Commit();
    }
    EXPECT_EQ(Linhas(), "5");
}

TEST_F(UnidadeConjunta, AUnitOfItsOwnNeverJoinsAndAFinishedOneTakesNoSteps)
{
    {
        // An import inside another import's unit: a refused order undoes only its own rows.
        TUnidadeConjunta fora(Modo::Propria);
        Grava(1);
        {
            vt::SqlTrace::Recorder rec(false);
            TUnidadeConjunta dentro(Modo::Propria);
            Grava(2);
            EXPECT_EQ(Savepoints(rec), 1);
        }
        fora.Commit();
    }
    EXPECT_EQ(Linhas(), "1");

    // A unit opened in between keeps its savepoint for the step inside it.
    {
        TUnidadeConjunta dona(Modo::Propria);
        {
            plat::TDBUnitOfWork meio(Conn);
            Grava(3);
            PassoQueFalha(Conn, 4);
            meio.Commit();
        }
        dona.Commit();
    }
    EXPECT_EQ(Linhas(), "1,3");

    // After its commit the owner, still in scope, takes no more steps: a step
    // under a unit opened at the same depth keeps a savepoint of its own.
    TUnidadeConjunta dona(Modo::Propria);
    Grava(5);
    dona.Commit();
    {
        plat::TDBUnitOfWork outra(Conn);
        Grava(6);
        PassoQueFalha(Conn, 7);
        outra.Commit();
    }
    EXPECT_EQ(Linhas(), "1,3,5,6");
}

} // namespace

// What a step asks to follow the commit waits for the unit it joined, and goes
// with it when that unit is undone, also when a caught failed step made the
// commit raise.
TEST_F(UnidadeConjunta, AStepsActionAfterTheCommitFollowsTheUnitItJoined)
{
    QStringList ouvidas;
    {
        TUnidadeConjunta dona(Modo::Propria);
        {
            TUnidadeConjunta passo;
            Grava(1);
            passo.AposConfirmar([&] { ouvidas << QStringLiteral("passo ") + Linhas(); });
            passo.Commit();
        }
        EXPECT_TRUE(ouvidas.isEmpty());
        dona.AposConfirmar([&] { ouvidas << QStringLiteral("dona"); });
        dona.Commit();
    }
    EXPECT_EQ(ouvidas, QStringList({"passo 1", "dona"}));

    ouvidas.clear();
    {
        TUnidadeConjunta dona(Modo::Propria);
        dona.AposConfirmar([&] { ouvidas << QStringLiteral("dona"); });
        try {
            TUnidadeConjunta passo;
            passo.AposConfirmar([&] { ouvidas << QStringLiteral("passo"); });
            throw vt::Exception(QStringLiteral("falha"));
        } catch (const vt::Exception&) {
        }
        EXPECT_THROW(dona.Commit(), vt::Exception);
    }
    EXPECT_TRUE(ouvidas.isEmpty()) << ouvidas.join(", ").toStdString();
    EXPECT_THROW(
        {
            TUnidadeConjunta feita;
            feita.Commit();
            feita.AposConfirmar([] {});
        },
        vt::Exception);
}
