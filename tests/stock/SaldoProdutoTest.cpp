// Product balances on the suite's local database: kinds from their texts, moves
// rounded by ABNT, refusals that write nothing, and two sessions moving the same
// balance at once.
#include "ConexaoLocalSuite.h"
#include "Controller.SaldoProduto.h"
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
    {
        vt::SqlTrace::Recorder rec(false);
        ArgumentOutOfRange([] { SP::AumentaQtd(2, 1); }, "AumentaQtd");
        ArgumentOutOfRange([] { SP::DiminuiQtd(2, 1); }, "DiminuiQtd");
        for (const QString& s : rec.Statements())
            EXPECT_FALSE(s.trimmed().startsWith("update", Qt::CaseInsensitive)) << s.toStdString();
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

    std::atomic<bool> bTerminou{false};
    std::atomic<int> bPid{0};
    QString bErro;
    std::thread b([&] {
        try {
            vt::TConexaoLocal::TCopiaDaThread copia(Conn);
            plat::TDBQuery q(&copia.Conexao());
            q.SetSQL("select pg_backend_pid()");
            q.Open();
            bPid = q.Fields()[0]->AsInteger();
            SP::AumentaQtd(1, 2);
        } catch (const std::exception& e) {
            bErro = plat::ErrorMessage(e);
        }
        bTerminou = true;
    });

    // A sees B wait on the row it holds.
    QElapsedTimer relogio;
    relogio.start();
    bool esperando = false;
    while (!esperando && !bTerminou && relogio.elapsed() < 10000) {
        if (bPid != 0)
            esperando = Valor(QString("select count(*) from pg_stat_activity where pid = %1 and wait_event_type = "
                                      "'Lock'")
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
    EXPECT_DOUBLE_EQ(Saldo(1).toDouble(), 8);
}

// A list moves each balance exactly as its single moves would, one after the
// other: with no balance read, with the stored one, and with one that no longer
// holds (the row is then read locked and the move still builds on what is stored).
TEST_F(SaldoProduto, AListMovesEachBalanceAsItsSingleMovesWould)
{
    enum Leitura { Nenhuma, Atual, Antiga };
    const struct {
        const char* inicial;
        std::vector<double> quantidades;
        Leitura leitura;
    } casos[] = {
        {"1.23456", {0.00015, 0.00015}, Nenhuma},  // rounded again at each step
        {"1.23456", {0.00015, 0.00015}, Atual},
        {"1.23456", {0.00015, 0.00015}, Antiga},
        {"null", {1.25}, Atual},                  // NULL counts as 0 however it was read
        {"-2.00015", {0, 0.5}, Atual},
        {"10", {0.00005, 0.00015, 3}, Antiga},
        {"0.1", {0.2, -0.3}, Atual},
    };
    for (bool aumenta : {true, false}) {
        for (const auto& c : casos) {
            Local("delete from produto");
            Produto(1, c.inicial);
            Produto(2, c.inicial);
            Produto(3, "7");
            const QString nome = QString("%1 %2 %3").arg(c.inicial).arg(aumenta ? "+" : "-").arg(int(c.leitura));
            std::optional<double> lido;
            if (c.leitura != Nenhuma)
                lido = Saldo(1).toDouble() + (c.leitura == Antiga ? 1 : 0);
            std::vector<TMovimentoSaldo> lista;
            for (double q : c.quantidades) {
                lista.push_back({1, q, lido});
                lista.push_back({3, 1, std::nullopt});
                if (aumenta)
                    SP::AumentaQtd(2, q);
                else
                    SP::DiminuiQtd(2, q);
            }
            if (aumenta)
                SP::AumentaQtdLista(lista);
            else
                SP::DiminuiQtdLista(lista);
            EXPECT_EQ(Saldo(1).toDouble(), Saldo(2).toDouble()) << nome.toStdString();
            EXPECT_EQ(Saldo(3).toDouble(), 7 + (aumenta ? 1 : -1) * double(c.quantidades.size()))
                << nome.toStdString();
        }
    }
    EXPECT_FALSE(Conn.InTransaction());
}

TEST_F(SaldoProduto, AListWithAMissingProductOrAQuantityThatIsNoNumberMovesNothing)
{
    Produto(1, "5");
    Produto(2, "5");
    auto estado = [&] {
        return Valor("select string_agg(to_jsonb(p)::text, ';' order by codproduto) from produto p").toString();
    };
    const QString antes = estado();
    {
        vt::SqlTrace::Recorder rec(false);
        EXPECT_THROW(SP::DiminuiQtdLista({{1, 1, 5.0}, {2, std::nan(""), std::nullopt}}), vt::Exception);
        EXPECT_THROW(SP::AumentaQtdLista({{1, 1, std::nullopt}, {2, std::numeric_limits<double>::infinity(),
                                                                 5.0}}),
                     vt::Exception);
        EXPECT_EQ(rec.Statements(), QStringList{});
    }
    {
        // The balances read are written at once; the missing product undoes them.
        plat::TDBTransaction chamador(Conn);
        ArgumentOutOfRange([] { SP::DiminuiQtdLista({{1, 1, 5.0}, {2, 1, 5.0}, {9, 1, 0.0}}); }, "read");
        ArgumentOutOfRange([] { SP::AumentaQtdLista({{1, 1, std::nullopt}, {9, 1, std::nullopt}}); }, "locked");
        EXPECT_TRUE(Conn.InTransaction());
        EXPECT_EQ(estado(), antes);
        SP::AumentaQtd(1, 1);
        chamador.Commit();
    }
    EXPECT_DOUBLE_EQ(Saldo(1).toDouble(), 6);
    EXPECT_DOUBLE_EQ(Saldo(2).toDouble(), 5);
}

// Session A moves the balance and keeps its transaction open; session B read the
// balance before and moves it as read. B's write must wait for A, see that the
// balance it read is gone, and build on A's result.
TEST_F(SaldoProduto, AMoveOfABalanceReadBeforeWaitsForTheOtherSessionAndBuildsOnItsResult)
{
    Produto(1, "5");
    plat::TDBTransaction a(Conn);
    SP::AumentaQtd(1, 1);

    std::atomic<bool> bTerminou{false};
    std::atomic<int> bPid{0};
    QString bErro;
    std::thread b([&] {
        try {
            vt::TConexaoLocal::TCopiaDaThread copia(Conn);
            plat::TDBQuery q(&copia.Conexao());
            q.SetSQL("select pg_backend_pid()");
            q.Open();
            bPid = q.Fields()[0]->AsInteger();
            const double lido = SP::Get(1)->Quantidade;  // A's move is not committed: 5
            SP::DiminuiQtdLista({{1, 2, lido}});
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
            esperando = Valor(QString("select count(*) from pg_stat_activity where pid = %1 and wait_event_type = "
                                      "'Lock'")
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
    EXPECT_DOUBLE_EQ(Saldo(1).toDouble(), 4);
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
