// The job runner alone, without servers: its steps run on the worker's thread
// without sessions, held open by a latch for as long as a case needs. Each
// kind's rule while a job runs, the order things run in afterwards, ends,
// listeners and timers' states that raise, failures inside a step, a stop
// that reaches only its own job and is heard in turn, a step with no job, and
// "Sair"; work for an account started only while its login holds.
#include "uExecutorTrabalhos.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

class ExecutorTrabalhosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Executor = std::make_unique<TExecutorTrabalhos>(Relatorio, [this](const QString& m) { Falhas << m; });
    }
    void TearDown() override
    {
        Trava->release(100);
        Executor.reset();
    }

    // A job whose one step waits for the latch; `nome` is written down when
    // the job starts.
    TExecutorTrabalhos::TPedido Preso(TTrabalho tipo, const QString& nome)
    {
        TExecutorTrabalhos::TPedido p;
        p.Tipo = tipo;
        p.Iniciar = [this, nome] {
            Ordem << nome;
            Executor->PassoAvulso([trava = Trava] { trava->acquire(); }, false, {});
        };
        return p;
    }
    // A job that is all done here.
    TExecutorTrabalhos::TPedido Rapido(TTrabalho tipo, const QString& nome, int temporizador = -1)
    {
        TExecutorTrabalhos::TPedido p;
        p.Tipo = tipo;
        p.Iniciar = [this, nome] { Ordem << nome; };
        p.Temporizador = temporizador;
        if (temporizador >= 0)
            p.Ligado = [this, temporizador] { return Ligados[temporizador]; };
        return p;
    }
    // Until nothing runs; false after `ms`.
    bool AguardarLivre(int ms = 20000)
    {
        QTimer limite;
        limite.setSingleShot(true);
        limite.start(ms);
        while (Executor->Ocupado() && limite.isActive()) {
            QEventLoop laco;
            QObject::connect(Executor.get(), &TExecutorTrabalhos::Mudou, &laco, [&] {
                if (!Executor->Ocupado())
                    laco.quit();
            });
            QObject::connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
            laco.exec();
        }
        QCoreApplication::processEvents();
        return !Executor->Ocupado();
    }

    TRelatorioSync Relatorio;
    std::unique_ptr<TExecutorTrabalhos> Executor;
    std::shared_ptr<QSemaphore> Trava = std::make_shared<QSemaphore>(0);
    QStringList Ordem, Falhas;
    std::map<int, bool> Ligados{{0, true}, {1, true}, {2, true}, {3, false}};
};

// While a job runs, each kind is let in by its rule; afterwards the queue
// runs in order, then the noted ticks whose timers are still on, once each.
TEST_F(ExecutorTrabalhosTest, EachKindWaitsByItsRule)
{
    ASSERT_NE(Executor->Pedir(Preso(TTrabalho::PassagemPedidos, "passagem")), 0u);
    ASSERT_EQ(Executor->Trabalho(), TTrabalho::PassagemPedidos);

    const struct {
        TTrabalho Tipo;
        const char* Nome;
        int Temporizador;
        bool TemId;  // queued (an id to stop it by), not refused nor noted
    } pedidos[] = {
        {TTrabalho::Catalogo, "catalogo", 0, false},          // noted
        {TTrabalho::Reconexao, "reconexao", -1, true},        // queued
        {TTrabalho::Catalogo, "catalogo de novo", 0, false},  // its timer noted already
        {TTrabalho::Mostra, "mostra", -1, true},
        {TTrabalho::Mostra, "mostra de novo", -1, false},     // one waits already
        {TTrabalho::Exportacao, "exportacao", -1, false},     // refused
        {TTrabalho::Ferramenta, "ferramenta", -1, true},
        {TTrabalho::ReconexaoPausa, "pausa", 1, false},       // noted, its timer switched off below
        {TTrabalho::PassagemPedidos, "passagem do tick", 2, false},
        {TTrabalho::Catalogo, "timer desligado", 3, false},   // its timer off: not even noted
        {TTrabalho::ListaPendentes, "lista", -1, true},
        {TTrabalho::ListaPendentes, "lista de novo", -1, false},
        {TTrabalho::Pulo, "pulo", -1, true},
        {TTrabalho::Sessao, "sessao", -1, true},
    };
    for (const auto& p : pedidos) {
        SCOPED_TRACE(p.Nome);
        EXPECT_EQ(Executor->Pedir(Rapido(p.Tipo, p.Nome, p.Temporizador)) != 0, p.TemId);
    }
    EXPECT_EQ(Executor->NaFila(), 6);
    EXPECT_EQ(Executor->Notados(), 3);
    Ligados[1] = false;  // off when the queue empties
    Executor->TemporizadorDesligado(2);  // off meanwhile, on again by then
    EXPECT_EQ(Executor->Notados(), 2);
    EXPECT_EQ(Ordem, QStringList({"passagem"}));

    Trava->release();
    ASSERT_TRUE(AguardarLivre());
    EXPECT_EQ(Ordem, QStringList({"passagem", "reconexao", "mostra", "ferramenta", "lista", "pulo", "sessao",
                                  "catalogo"}));
    EXPECT_EQ(Executor->NaFila(), 0);
    EXPECT_EQ(Executor->Notados(), 0);
    EXPECT_TRUE(Falhas.isEmpty());

    // Nothing running: every kind runs at once, the export too.
    Ordem.clear();
    EXPECT_NE(Executor->Pedir(Rapido(TTrabalho::Exportacao, "exportacao")), 0u);
    EXPECT_NE(Executor->Pedir(Rapido(TTrabalho::Catalogo, "catalogo", 0)), 0u);
    EXPECT_EQ(Ordem, QStringList({"exportacao", "catalogo"}));
}

// Whatever a job's code raises here, at its start, at a step's end, in a box
// or in a completion, is told once as a failure; the other boxes still show
// and the next job starts. A failure inside a step comes back as its result.
TEST_F(ExecutorTrabalhosTest, EndsThatRaiseAreToldAndTheWorkGoesOn)
{
    std::optional<TResultadoTrabalho> doPasso;
    QStringList caixas;
    TExecutorTrabalhos::TPedido primeiro;
    primeiro.Tipo = TTrabalho::Ferramenta;
    primeiro.Iniciar = [&] {
        Executor->PassoAvulso(
            [trava = Trava] {
                trava->acquire();
                throw std::runtime_error("falhou no passo");
            },
            false,
            [&](const TResultadoTrabalho& r) {
                doPasso = r;
                Executor->Caixa([&] {
                    caixas << "primeira";
                    throw std::runtime_error("falhou na caixa");
                });
                Executor->Caixa([&] { caixas << "segunda"; });
                throw std::runtime_error("falhou no fim do passo");
            });
    };
    Executor->Pedir(primeiro);
    TExecutorTrabalhos::TPedido quebrado;
    quebrado.Tipo = TTrabalho::Ferramenta;
    quebrado.Iniciar = [] { throw std::runtime_error("falhou ao começar"); };
    Executor->Pedir(quebrado);
    Executor->Pedir(Rapido(TTrabalho::Ferramenta, "depois"));

    Trava->release();
    ASSERT_TRUE(AguardarLivre());
    ASSERT_TRUE(doPasso.has_value());
    EXPECT_FALSE(doPasso->Ok);
    EXPECT_EQ(doPasso->Mensagem, "falhou no passo");
    EXPECT_EQ(caixas, QStringList({"primeira", "segunda"}));
    EXPECT_EQ(Falhas, QStringList({"falhou no fim do passo", "falhou ao começar", "falhou na caixa"}));
    EXPECT_EQ(Ordem, QStringList({"depois"}));
}

// A stop reaches only the job it names: a queued one is taken out (its end
// says so after the caller returns) and never starts; a running one is asked
// to end; the stop never carries to the next job.
TEST_F(ExecutorTrabalhosTest, AStopReachesOnlyItsOwnJob)
{
    const TIdTrabalho passagem = Executor->Pedir(Preso(TTrabalho::PassagemPedidos, "passagem"));
    int paradas = 0;
    TExecutorTrabalhos::TPedido lote = Preso(TTrabalho::Ferramenta, "lote");
    lote.Parado = [&] { ++paradas; };
    const TIdTrabalho idLote = Executor->Pedir(lote);
    const TIdTrabalho outro = Executor->Pedir(Preso(TTrabalho::Ferramenta, "outro lote"));
    ASSERT_NE(idLote, 0u);

    Executor->Parar(idLote);
    EXPECT_EQ(paradas, 0);  // not inside the caller's own click
    EXPECT_FALSE(Executor->Trabalhador().ParadaPedida());
    EXPECT_EQ(Executor->NaFila(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(paradas, 1);

    Trava->release();  // the pass
    // The other batch runs and is stopped while it runs; the pass was not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Executor->Trabalho() == TTrabalho::Ferramenta; }));
    EXPECT_FALSE(Executor->Trabalhador().ParadaPedida());
    Executor->Parar(passagem);  // ended already: nothing
    EXPECT_FALSE(Executor->Trabalhador().ParadaPedida());
    Executor->Parar(outro);
    EXPECT_TRUE(Executor->Trabalhador().ParadaPedida());
    Executor->Pedir(Preso(TTrabalho::Ferramenta, "seguinte"));
    Trava->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ordem.size() == 3; }));
    EXPECT_FALSE(Executor->Trabalhador().ParadaPedida());
    Trava->release();
    ASSERT_TRUE(AguardarLivre());
    EXPECT_EQ(Ordem, QStringList({"passagem", "outro lote", "seguinte"}));
    EXPECT_EQ(paradas, 1);
}

// "Sair": what waits is dropped, the running job's next step and its boxes
// never come, nothing is let in any more, and the end is told once the step
// in progress has ended.
TEST_F(ExecutorTrabalhosTest, AfterSairNothingStarts)
{
    bool proximoPasso = false, caixa = false;
    TExecutorTrabalhos::TPedido job;
    job.Tipo = TTrabalho::Sessao;
    job.Iniciar = [&] {
        Executor->PassoAvulso([trava = Trava] { trava->acquire(); }, false, [&](const TResultadoTrabalho&) {
            Executor->Caixa([&] { caixa = true; });
            Executor->PassoAvulso([&] { proximoPasso = true; }, false, {});
        });
    };
    Executor->Pedir(job);
    Executor->Pedir(Rapido(TTrabalho::Ferramenta, "na fila"));
    Executor->Pedir(Rapido(TTrabalho::Catalogo, "tick", 0));
    int encerrado = 0;
    QObject::connect(Executor.get(), &TExecutorTrabalhos::Encerrado, [&] { ++encerrado; });

    EXPECT_FALSE(Executor->Encerrar());
    EXPECT_TRUE(Executor->Trabalhador().ParadaPedida());
    EXPECT_EQ(Executor->NaFila(), 0);
    EXPECT_EQ(Executor->Notados(), 0);
    EXPECT_EQ(Executor->Pedir(Rapido(TTrabalho::Ferramenta, "depois de sair")), 0u);
    EXPECT_EQ(encerrado, 0);

    Trava->release();
    ASSERT_TRUE(AguardarLivre());
    EXPECT_EQ(encerrado, 1);
    EXPECT_FALSE(proximoPasso);
    EXPECT_FALSE(caixa);
    EXPECT_TRUE(Ordem.isEmpty());
    EXPECT_EQ(Executor->Trabalhador().Iniciados(), 1);
    EXPECT_TRUE(Executor->Encerrar());  // nothing runs: the program may end
}

// What the runner tells of a job (Mudou) is guarded apart from its start: a
// listener that raises when a job starts is told once and the start still
// runs, so the job's owner hears its step end; the next job starts, nothing
// is left running, and "Sair" ends at once. One that raises when nothing runs
// any more is told too.
TEST_F(ExecutorTrabalhosTest, AListenerThatRaisesAtAJobsStartIsToldAndTheJobStillRuns)
{
    int nenhum = 0;
    QObject::connect(Executor.get(), &TExecutorTrabalhos::Mudou, Executor.get(), [&](TTrabalho t) {
        if (t == TTrabalho::Pulo)
            throw std::runtime_error("o ouvinte falhou no começo");
        if (t == TTrabalho::Nenhum && ++nenhum == 1)
            throw std::runtime_error("o ouvinte falhou no fim");
    });
    std::optional<TResultadoTrabalho> fimDoPulo;
    TExecutorTrabalhos::TPedido pulo;
    pulo.Tipo = TTrabalho::Pulo;
    pulo.Iniciar = [&] {
        Ordem << "pulo";
        Executor->PassoAvulso([trava = Trava] { trava->acquire(); }, false,
                              [&](const TResultadoTrabalho& r) { fimDoPulo = r; });
    };
    ASSERT_NE(Executor->Pedir(Preso(TTrabalho::PassagemPedidos, "passagem")), 0u);
    Executor->Pedir(pulo);
    Executor->Pedir(Rapido(TTrabalho::Ferramenta, "depois"));

    Trava->release(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Executor->Ocupado(); }, 10000))
        << "trabalho preso: " << int(Executor->Trabalho()) << ", na fila " << Executor->NaFila();
    EXPECT_EQ(Ordem, QStringList({"passagem", "pulo", "depois"}));
    ASSERT_TRUE(fimDoPulo.has_value()) << "o dono do trabalho não ouviu o fim do passo";
    EXPECT_TRUE(fimDoPulo->Ok);
    EXPECT_EQ(Falhas, QStringList({"o ouvinte falhou no começo", "o ouvinte falhou no fim"}));
    EXPECT_EQ(Executor->NaFila(), 0);
    EXPECT_EQ(Executor->Trabalhador().Iniciados(), 2);

    // Nothing held up: the next job runs at once, and "Sair" ends at once.
    Executor->Pedir(Rapido(TTrabalho::Ferramenta, "seguinte"));
    EXPECT_EQ(Ordem.last(), "seguinte");
    EXPECT_TRUE(Executor->Encerrar());
}

// A timer's state that raises when the runner asks it, as its tick is noted
// or as it would run, is told once; the tick counts as on and runs, and the
// ticks and jobs after it run as ever.
TEST_F(ExecutorTrabalhosTest, ATimersStateThatRaisesIsToldAndTheTicksAfterItRun)
{
    // The tick whose timer's state raises on its `pergunta`-th question.
    auto tick = [this](TTrabalho tipo, const QString& nome, int temporizador, int pergunta) {
        TExecutorTrabalhos::TPedido p = Rapido(tipo, nome, temporizador);
        p.Ligado = [this, nome, temporizador, pergunta, vezes = std::make_shared<int>(0)] {
            if (++*vezes == pergunta)
                throw std::runtime_error((nome + " falhou").toStdString());
            return Ligados[temporizador];
        };
        return p;
    };
    ASSERT_NE(Executor->Pedir(Preso(TTrabalho::PassagemPedidos, "passagem")), 0u);
    Executor->Pedir(tick(TTrabalho::Catalogo, "catalogo", 0, 1));      // as it is noted
    Executor->Pedir(tick(TTrabalho::ReconexaoPausa, "pausa", 1, 2));   // as it would run
    Executor->Pedir(tick(TTrabalho::PassagemPedidos, "passagem do tick", 2, 0));
    EXPECT_EQ(Executor->Notados(), 3);
    EXPECT_EQ(Falhas, QStringList({"catalogo falhou"}));

    Trava->release();
    ASSERT_TRUE(AguardarLivre());
    EXPECT_EQ(Ordem, QStringList({"passagem", "catalogo", "pausa", "passagem do tick"}));
    EXPECT_EQ(Falhas, QStringList({"catalogo falhou", "pausa falhou"}));
    EXPECT_EQ(Executor->Notados(), 0);
    Executor->Pedir(Rapido(TTrabalho::Ferramenta, "seguinte"));
    EXPECT_EQ(Ordem.last(), "seguinte");
}

// After "Sair", what the runner tells as the running job ends (nothing runs,
// then Encerrado) is guarded each on its own: a listener that raises is told
// once, and a receiver connected before it hears Encerrado once (receivers
// run in connection order; a raise ends that emission).
TEST_F(ExecutorTrabalhosTest, AListenerThatRaisesAfterSairIsToldAndTheEndIsStillHeard)
{
    const struct {
        const char* Nome;
        bool NoEncerrado;  // else when nothing runs any more
    } casos[] = {{"Mudou(Nenhum)", false}, {"Encerrado", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Executor = std::make_unique<TExecutorTrabalhos>(Relatorio, [this](const QString& m) { Falhas << m; });
        Falhas.clear();
        QSignalSpy encerrado(Executor.get(), &TExecutorTrabalhos::Encerrado);
        if (caso.NoEncerrado)
            QObject::connect(Executor.get(), &TExecutorTrabalhos::Encerrado, Executor.get(),
                             [] { throw std::runtime_error("o ouvinte falhou"); });
        else
            QObject::connect(Executor.get(), &TExecutorTrabalhos::Mudou, Executor.get(), [](TTrabalho t) {
                if (t == TTrabalho::Nenhum)
                    throw std::runtime_error("o ouvinte falhou");
            });
        Executor->Pedir(Preso(TTrabalho::Sessao, "sessao"));
        ASSERT_FALSE(Executor->Encerrar());

        Trava->release();
        ASSERT_TRUE(encerrado.wait(20000)) << Falhas.join(" | ").toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(encerrado.count(), 1);
        EXPECT_EQ(Falhas, QStringList({"o ouvinte falhou"}));
        EXPECT_FALSE(Executor->Ocupado());
        EXPECT_TRUE(Executor->Encerrar());
    }
}

// A queued job that is stopped hears it as one of the runner's boxes: never
// while another box is open (a box stopping it from its own event loop hears
// it once it has closed), and after "Sair", never.
TEST_F(ExecutorTrabalhosTest, AStoppedQueuedJobIsHeardInTurnAndNeverAfterSair)
{
    auto lote = [&](const QString& nome) {
        TExecutorTrabalhos::TPedido p = Rapido(TTrabalho::Ferramenta, nome);
        p.Parado = [this, nome] { Ordem << nome + " parado"; };
        return p;
    };
    // The first job's box opens while the second runs and the batch waits.
    TIdTrabalho idLote = 0;
    TExecutorTrabalhos::TPedido primeiro;
    primeiro.Tipo = TTrabalho::Sessao;
    primeiro.Iniciar = [&] {
        Ordem << "primeiro";
        Executor->PassoAvulso([] {}, false, [&](const TResultadoTrabalho&) {
            Executor->Caixa([&] {
                Executor->Parar(idLote);
                QCoreApplication::processEvents();  // as a box's own loop
                Ordem << "caixa fechada";
            });
        });
    };
    Executor->Pedir(primeiro);
    Executor->Pedir(Preso(TTrabalho::Reconexao, "segundo"));
    idLote = Executor->Pedir(lote("lote"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ordem.size() == 4; }, 10000)) << Ordem.join(", ").toStdString();
    EXPECT_EQ(Ordem, QStringList({"primeiro", "segundo", "caixa fechada", "lote parado"}));
    Trava->release();
    ASSERT_TRUE(AguardarLivre());

    // Stopped, then "Sair" while the pass still runs.
    Ordem.clear();
    Executor->Pedir(Preso(TTrabalho::PassagemPedidos, "passagem"));
    Executor->Parar(Executor->Pedir(lote("lote")));
    EXPECT_FALSE(Executor->Encerrar());
    Trava->release();
    ASSERT_TRUE(AguardarLivre());
    QCoreApplication::processEvents();
    EXPECT_EQ(Ordem, QStringList({"passagem"}));
    EXPECT_TRUE(Falhas.isEmpty());
}

// Every step belongs to a job: one asked while no job runs (before any, after
// one has ended, after "Sair") is refused with an exception that says so, and
// the worker is not touched.
TEST_F(ExecutorTrabalhosTest, AStepWithNoJobIsRefused)
{
    bool rodou = false;
    auto semTrabalho = [&](const char* quando) {
        SCOPED_TRACE(quando);
        try {
            Executor->PassoAvulso([&] { rodou = true; }, false, {});
            ADD_FAILURE() << "o passo sem trabalho foi aceito";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("sem trabalho em andamento")) << e.what();
        }
        EXPECT_FALSE(Executor->Trabalhador().Ocupado());
    };
    semTrabalho("antes de qualquer trabalho");
    // The next job's own step runs as ever.
    Executor->Pedir(Preso(TTrabalho::Ferramenta, "ferramenta"));
    Trava->release();
    ASSERT_TRUE(AguardarLivre());
    semTrabalho("depois de um trabalho");
    EXPECT_TRUE(Executor->Encerrar());
    semTrabalho("depois de sair");
    QCoreApplication::processEvents();
    EXPECT_FALSE(rodou);
    EXPECT_EQ(Executor->Trabalhador().Iniciados(), 1);
    EXPECT_EQ(Ordem, QStringList({"ferramenta"}));
    EXPECT_TRUE(Falhas.isEmpty()) << Falhas.join(" | ").toStdString();
}

// Work for an account, as the runner takes it: when its turn comes (none
// holds when it is asked) it starts only while the login it was chosen with
// holds, whole; a listing, for the login holding then, refused while none
// does unless it lists for none. Refused, its Recusado hears why, no step
// starts and the next job runs. Started, its steps need the worker's
// sessions, on which the stored account is read: one without them raises.
TEST_F(ExecutorTrabalhosTest, WorkForAnAccountStartsOnlyWhileItsLoginHolds)
{
    TLoginDaSessao login;
    Executor = std::make_unique<TExecutorTrabalhos>(Relatorio, login, [this](const QString& m) { Falhas << m; });
    const QString mudou = QStringLiteral("a conta da plataforma mudou nas configurações");
    const QString semLogin = QStringLiteral("login na plataforma não efetuado");
    const TLoginPlataforma a{7, TContaPlataforma{"a", "loja"}};
    const TLoginPlataforma outroBanco{7, TContaPlataforma{"b", "loja"}};
    const TLoginPlataforma outroUsuario{7, TContaPlataforma{"a", "caixa"}};
    const TLoginPlataforma outroId{8, TContaPlataforma{"a", "loja"}};
    const struct {
        const char* caso;
        TLoginPlataforma vale;  // the login holding when its turn comes
        std::optional<TLoginPlataforma> escolhido;
        bool recusaSemLogin;
        QString recusa;  // empty: it starts, for the login `vale`
    } casos[] = {
        {"o login escolhido", a, a, true, {}},
        {"outro banco, o mesmo id", outroBanco, a, true, mudou},
        {"outro usuário do mesmo banco, o mesmo id", outroUsuario, a, true, mudou},
        {"a mesma conta, outro id", outroId, a, true, mudou},
        {"escolhido, nenhum login", {}, a, true, semLogin},
        {"escolhido, nenhum login, mesmo listando para nenhum", {}, a, false, semLogin},
        {"listagem, com login", a, std::nullopt, true, {}},
        {"listagem, nenhum login", {}, std::nullopt, true, semLogin},
        {"listagem para nenhum, nenhum login", {}, std::nullopt, false, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Ordem.clear();
        login.Definir({});
        const int iniciados = Executor->Trabalhador().Iniciados();
        ASSERT_NE(Executor->Pedir(Preso(TTrabalho::Ferramenta, "antes")), 0u);
        std::optional<QString> recusada;
        std::optional<TLoginPlataforma> iniciado;
        QString avulso;
        TTrabalhoDaConta trabalho;
        trabalho.Tipo = TTrabalho::Pulo;
        trabalho.Escolhido = c.escolhido;
        trabalho.RecusaSemLogin = c.recusaSemLogin;
        trabalho.Recusado = [&](const QString& recusa) { recusada = recusa; };
        trabalho.Iniciar = [&](const TLoginPlataforma& conta) {
            iniciado = conta;
            try {
                Executor->PassoAvulso([] {}, false, {});
            } catch (const std::exception& e) {
                avulso = QString::fromUtf8(e.what());
            }
        };
        ASSERT_NE(Executor->PedirDaConta(trabalho), 0u);
        ASSERT_NE(Executor->Pedir(Rapido(TTrabalho::Ferramenta, "depois")), 0u);
        login.Definir(c.vale);
        Trava->release();
        ASSERT_TRUE(AguardarLivre());
        EXPECT_EQ(Ordem, QStringList({"antes", "depois"}));
        EXPECT_EQ(Executor->Trabalhador().Iniciados() - iniciados, 1) << "a step of the account's job ran";
        if (c.recusa.isEmpty()) {
            EXPECT_FALSE(recusada) << recusada.value_or(QString()).toStdString();
            EXPECT_EQ(iniciado, std::optional<TLoginPlataforma>(c.vale));
            EXPECT_TRUE(avulso.contains("conta da plataforma")) << avulso.toStdString();
        } else {
            EXPECT_EQ(recusada, std::optional<QString>(c.recusa));
            EXPECT_FALSE(iniciado);
        }
    }
    EXPECT_TRUE(Falhas.isEmpty()) << Falhas.join(" | ").toStdString();
}

}  // namespace
