// Product balances on the suite's local database: kinds from their texts, moves
// rounded by ABNT, refusals that write nothing, and two sessions moving the same
// balance at once.
#include "ConexaoLocalSuite.h"
#include "Controller.SaldoProduto.h"
#include "RoundABNT.h"
#include "SqlTrace.h"
#include "UnidadeEstoque.h"
#include "vtException.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace {

using SP = TController_SaldoProduto;

TEST(TipoProduto, OnlyTheExactTextsNameAKind)
{
    const struct {
        const char* texto;
        TTipoProduto tipo;
    } casos[] = {
        {"Normal", TTipoProduto::pNormal},
        {"Grade", TTipoProduto::pGrade},
        {"Produto Baixar", TTipoProduto::pBaixar},
        {"Composto", TTipoProduto::pComposto},
        {"Acréscimo", TTipoProduto::pAcrescimo},
        {"Acrescimo", TTipoProduto::pNormal},            // without its accent
        {"Acre\xcc\x81scimo", TTipoProduto::pNormal},    // the accent as a combining mark
        {"ACRÉSCIMO", TTipoProduto::pNormal},
        {"GRADE", TTipoProduto::pNormal},
        {"composto", TTipoProduto::pNormal},
        {"Produto baixar", TTipoProduto::pNormal},
        {" Composto", TTipoProduto::pNormal},
        {"Grade ", TTipoProduto::pNormal},
        {"Produto  Baixar", TTipoProduto::pNormal},
        {"", TTipoProduto::pNormal},
    };
    for (const auto& c : casos) {
        TSaldoProduto p;
        p.Tipo = QString::fromUtf8(c.texto);
        EXPECT_EQ(p.TipoProduto(), c.tipo) << c.texto;
    }
}

class SaldoProduto : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("delete from produto");
    }
    void Produto(int cod, const QString& quantidade, const QString& tipo = "'Normal'")
    {
        Local(QString("insert into produto (codproduto, descricao, tipo, permitivendernegativo, preco, quantidade) "
                      "values (%1, 'Produto %1', %2, true, 9.9, %3)")
                  .arg(cod)
                  .arg(tipo, quantidade));
    }
    QVariant Saldo(int cod) { return Valor(QString("select quantidade from produto where codproduto = %1").arg(cod)); }
    // Every column of every product but the balance, as one text.
    QString LinhasSemSaldo()
    {
        return Valor("select string_agg((to_jsonb(p) - 'quantidade')::text, ';' order by codproduto) from produto p")
            .toString();
    }
    static void ArgumentOutOfRange(const std::function<void()>& f, const char* nome)
    {
        try {
            f();
            ADD_FAILURE() << nome << ": no exception";
        } catch (const vt::Exception& e) {
            EXPECT_EQ(e.message(), "Argument out of range") << nome;
        }
    }
    // While session A (this one) holds transaction `a`, session B runs `passo` on
    // another thread with a connection of its own. B must be seen waiting for a
    // lock, unfinished, before A commits; then B must end without an error.
    void SessaoBEsperaPorA(plat::TDBTransaction& a, const std::function<void()>& passo)
    {
        std::atomic<bool> bTerminou{false};
        std::atomic<int> bPid{0};
        QString bErro;
        const plat::TConfiguracaoConexao configuracao = Conn.Configuracao();
        std::thread b([&] {
            try {
                vt::TConexaoLocal::TCopiaDaThread copia(configuracao);
                plat::TDBQuery q(&copia.Conexao());
                q.SetSQL("select pg_backend_pid()");
                q.Open();
                bPid = q.Fields()[0]->AsInteger();
                passo();
            } catch (const std::exception& e) {
                bErro = plat::ErrorMessage(e);
            }
            bTerminou = true;
        });

        QElapsedTimer relogio;
        relogio.start();
        bool esperando = false;
        while (!esperando && !bTerminou && relogio.elapsed() < 10000) {
            if (bPid != 0)
                esperando = Valor(QString("select count(*) from pg_stat_activity where pid = %1 and "
                                          "wait_event_type = 'Lock'")
                                      .arg(bPid.load()))
                                .toInt() == 1;
            if (!esperando)
                QThread::msleep(20);
        }
        EXPECT_TRUE(esperando) << "B did not wait for A's lock";
        EXPECT_FALSE(bTerminou);
        a.Commit();
        b.join();
        EXPECT_EQ(bErro, "");
    }
};

TEST_F(SaldoProduto, GetReadsTheFourColumnsAndAnEmptyRecordForAMissingProduct)
{
    Produto(1, "12.5", "'Acréscimo'");
    const auto p = SP::Get(1);
    EXPECT_EQ(p->Codproduto, 1);
    EXPECT_EQ(p->Tipo, QString("Acréscimo"));
    EXPECT_TRUE(p->Permitivendernegativo);
    EXPECT_DOUBLE_EQ(p->Quantidade, 12.5);
    EXPECT_EQ(p->TipoProduto(), TTipoProduto::pAcrescimo);
    EXPECT_EQ(SP::GetTipoProduto(1), TTipoProduto::pAcrescimo);

    const auto nenhum = SP::Get(2);
    EXPECT_EQ(nenhum->Codproduto, 0);
    EXPECT_TRUE(nenhum->Tipo.isEmpty());
    EXPECT_FALSE(nenhum->Permitivendernegativo);
    EXPECT_EQ(nenhum->Quantidade, 0.0);
    EXPECT_EQ(nenhum->TipoProduto(), TTipoProduto::pNormal);
    ArgumentOutOfRange([] { SP::GetTipoProduto(2); }, "GetTipoProduto");
}

TEST_F(SaldoProduto, MovesStoreTheRoundedBalancePlusOrMinusTheRoundedQuantity)
{
    const struct {
        const char* inicial;
        bool aumenta;
        double quantidade;
        double esperado;
    } casos[] = {
        {"5", true, 0.123456, 5.1235},
        {"1.23456", true, 0, 1.2346},      // the stored balance counts rounded
        {"5", false, 7, -2},               // below zero is allowed
        {"5", true, -1.5, 3.5},            // a negative raise lowers
        {"5", false, -1.5, 6.5},
        {"null", true, 2, 2},              // NULL counts as 0
        {"null", false, 1.25, -1.25},
        {"10", false, 0.00005, 10},        // an exact half stays on an even digit
        {"10", false, 0.00015, 9.9998},
        {"2.00005", true, 0, 2},
        {"-2.00015", true, 0, -2.0002},
    };
    for (const auto& c : casos) {
        Local("delete from produto");
        Produto(1, c.inicial);
        if (c.aumenta)
            SP::AumentaQtd(1, c.quantidade);
        else
            SP::DiminuiQtd(1, c.quantidade);
        EXPECT_DOUBLE_EQ(Saldo(1).toDouble(), c.esperado)
            << c.inicial << (c.aumenta ? " + " : " - ") << c.quantidade;
    }
    EXPECT_FALSE(Conn.InTransaction());
}

TEST_F(SaldoProduto, OnlyTheBalanceOfThatProductChanges)
{
    Produto(1, "5", "'Produto Baixar'");
    Produto(2, "5");
    const QString antes = LinhasSemSaldo();
    SP::AumentaQtd(1, 3);
    SP::DiminuiQtd(1, 1);
    EXPECT_EQ(LinhasSemSaldo(), antes);
    EXPECT_DOUBLE_EQ(Saldo(1).toDouble(), 7);
    EXPECT_DOUBLE_EQ(Saldo(2).toDouble(), 5);
}

TEST_F(SaldoProduto, AMissingProductOrAQuantityThatIsNoNumberWritesNothing)
{
    Produto(1, "5");
    const QString antes = LinhasSemSaldo();
    // Any row written, even with its own values, gets a new xmin.
    auto versoes = [&] { return Valor("select string_agg(xmin::text, ';' order by codproduto) from produto").toString(); };
    const QString versoesAntes = versoes();
    {
        ArgumentOutOfRange([] { SP::AumentaQtd(2, 1); }, "AumentaQtd");
        ArgumentOutOfRange([] { SP::DiminuiQtd(2, 1); }, "DiminuiQtd");
        EXPECT_EQ(versoes(), versoesAntes);
    }
    const double invalidas[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
    for (double q : invalidas) {
        vt::SqlTrace::Recorder rec(false);
        EXPECT_THROW(SP::AumentaQtd(1, q), vt::Exception) << q;
        EXPECT_THROW(SP::DiminuiQtd(1, q), vt::Exception) << q;
        EXPECT_EQ(rec.Statements(), QStringList{}) << q;
    }
    EXPECT_DOUBLE_EQ(Saldo(1).toDouble(), 5);
    EXPECT_EQ(LinhasSemSaldo(), antes);
    EXPECT_EQ(Valor("select count(*) from produto").toInt(), 1);
    EXPECT_FALSE(Conn.InTransaction());
}

TEST_F(SaldoProduto, InsideTheCallersTransactionAFailedMoveLeavesItOpenAndUsable)
{
    Produto(1, "5");
    {
        plat::TDBTransaction chamador(Conn);
        SP::AumentaQtd(1, 1);
        ArgumentOutOfRange([] { SP::DiminuiQtd(2, 1); }, "missing product");
        EXPECT_TRUE(Conn.InTransaction());
        SP::AumentaQtd(1, 2);
        chamador.Commit();
    }
    EXPECT_DOUBLE_EQ(Saldo(1).toDouble(), 8);
    {
        // The caller's rollback takes the moves back with the rest of its work.
        plat::TDBTransaction chamador(Conn);
        SP::DiminuiQtd(1, 8);
    }
    EXPECT_DOUBLE_EQ(Saldo(1).toDouble(), 8);
}

// Session A moves the balance inside a transaction it keeps open; session B,
// another thread with its own connection, moves the same balance meanwhile. B
// must wait for A and then build on A's result.
TEST_F(SaldoProduto, TwoSessionsMovingOneBalanceAtOnceLoseNothing)
{
    Produto(1, "5");
    plat::TDBTransaction a(Conn);
    SP::AumentaQtd(1, 1);
    SessaoBEsperaPorA(a, [] { SP::AumentaQtd(1, 2); });
    EXPECT_DOUBLE_EQ(Saldo(1).toDouble(), 8);
}

// A move stores the rounded balance plus or minus the rounded quantity, bit for
// bit, whether the server adds to a balance of at most four decimals or the
// balance is read locked first (more decimals, NULL, or a product listed twice,
// rounded again between its moves). Single moves and a list give the same.
TEST_F(SaldoProduto, AListOrSingleMovesStoreExactlyTheRoundedSums)
{
    const struct {
        const char* inicial;
        std::vector<double> quantidades;
    } casos[] = {
        {"1.2346", {0.00015}},
        {"1.2346", {0.00015, 0.00015}},
        {"1.23456", {0.00015, 0.00015}},
        {"0.1", {0.2}},                       // the sum has more than four decimals
        {"0.30000000000000004", {0.1}},
        {"null", {1.25}},
        {"-2.00015", {0, 0.5}},
        {"10", {0.00005, 0.00015, 3}},
        {"123456789.1234", {0.00005}},
        {"-0.0001", {-0.0001}},
    };
    for (bool aumenta : {true, false}) {
        const int sinal = aumenta ? 1 : -1;
        for (const auto& c : casos) {
            Local("delete from produto");
            Produto(1, c.inicial);
            Produto(2, c.inicial);
            Produto(3, "7");
            double esperado = Saldo(1).toDouble();
            std::vector<TMovimentoSaldo> lista;
            for (double q : c.quantidades) {
                esperado = plat::RoundABNT(esperado, 4) + sinal * plat::RoundABNT(q, 4);
                lista.push_back({1, q});
                lista.push_back({3, 0.5});
                if (aumenta)
                    SP::AumentaQtd(2, q);
                else
                    SP::DiminuiQtd(2, q);
            }
            if (aumenta)
                SP::AumentaQtdLista(lista);
            else
                SP::DiminuiQtdLista(lista);
            const std::string nome = QString("%1 %2").arg(c.inicial).arg(sinal).toStdString();
            EXPECT_EQ(Saldo(1).toDouble(), esperado) << nome;
            EXPECT_EQ(Saldo(2).toDouble(), esperado) << nome;
            EXPECT_EQ(Saldo(3).toDouble(), 7 + sinal * 0.5 * double(c.quantidades.size())) << nome;
        }
    }
    EXPECT_FALSE(Conn.InTransaction());
}

TEST_F(SaldoProduto, AListWithAMissingProductOrAQuantityThatIsNoNumberMovesNothing)
{
    Produto(1, "5");
    Produto(2, "5.00001");
    auto estado = [&] {
        return Valor("select string_agg(to_jsonb(p)::text || xmin::text, ';' order by codproduto) from produto p")
            .toString();
    };
    const QString antes = estado();
    {
        vt::SqlTrace::Recorder rec(false);
        EXPECT_THROW(SP::DiminuiQtdLista({{1, 1}, {2, std::nan("")}}), vt::Exception);
        EXPECT_THROW(SP::AumentaQtdLista({{1, 1}, {2, std::numeric_limits<double>::infinity()}}), vt::Exception);
        EXPECT_EQ(rec.Statements(), QStringList{});
    }
    {
        // The balances the server added to are undone with the unit.
        plat::TDBTransaction chamador(Conn);
        ArgumentOutOfRange([] { SP::DiminuiQtdLista({{1, 1}, {2, 1}, {9, 1}}); }, "missing product");
        EXPECT_TRUE(Conn.InTransaction());
        EXPECT_EQ(estado(), antes);
        SP::AumentaQtd(1, 1);
        chamador.Commit();
    }
    EXPECT_DOUBLE_EQ(Saldo(1).toDouble(), 6);
    EXPECT_EQ(Saldo(2).toDouble(), 5.00001);
}

// Session A writes a balance of more than four decimals and keeps its transaction
// open; session B moves the same balance meanwhile. B must wait for A, see that the
// server may no longer add to it, and build on A's balance rounded.
TEST_F(SaldoProduto, AMoveWaitingForAnotherSessionBuildsOnWhatItStored)
{
    Produto(1, "5");
    plat::TDBTransaction a(Conn);
    Local("update produto set quantidade = 1.23456 where codproduto = 1");
    SessaoBEsperaPorA(a, [] { SP::DiminuiQtd(1, 2); });
    EXPECT_EQ(Saldo(1).toDouble(), 1.2346 - 2);
}

// Moves inside a stock unit join it: no savepoint of their own. A joined move that
// failed cannot be committed away by catching it: the unit refuses and is undone.
// A unit opened by someone else in between keeps its own savepoint for the move.
TEST_F(SaldoProduto, AMoveThatFailedInsideAStockUnitKeepsTheUnitFromCommitting)
{
    Produto(1, "5");
    for (bool chamador : {false, true}) {
        std::optional<plat::TDBTransaction> transacao;
        if (chamador)
            transacao.emplace(Conn);
        {
            vt::SqlTrace::Recorder rec(false);
            TUnidadeEstoque unidade;
            SP::AumentaQtd(1, 1);
            ArgumentOutOfRange([] { SP::DiminuiQtd(2, 1); }, "missing product");
            EXPECT_THROW(unidade.Commit(), vt::Exception) << chamador;
            EXPECT_EQ(rec.Statements().filter("SAVEPOINT").size(), chamador ? 1 : 0) << chamador;
        }
        EXPECT_EQ(Conn.InTransaction(), chamador);
        EXPECT_DOUBLE_EQ(Saldo(1).toDouble(), 5) << chamador;
        if (chamador)
            transacao->Commit();
    }
    {
        TUnidadeEstoque unidade;
        {
            plat::TDBUnitOfWork meio(Conn);
            SP::AumentaQtd(1, 1);
            ArgumentOutOfRange([] { SP::DiminuiQtd(2, 1); }, "missing product in between");
            meio.Commit();
        }
        unidade.Commit();
    }
    EXPECT_DOUBLE_EQ(Saldo(1).toDouble(), 6);
    EXPECT_FALSE(Conn.InTransaction());
}

} // namespace
