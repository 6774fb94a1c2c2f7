// The engine with its two workers, driven as the program drives it: a payload
// handed to EnfileirarMovimentoDashboard is stored and posted, woken by the
// signal; a disabled engine still stores; a database out of reach keeps the
// movement queued; a stop stores everything queued and refuses what comes
// after; the brackets keep the state of their start.
#include "DashboardSuite.h"

#include "vtConexaoLocal.h"

#include <atomic>
#include <limits>
#include <thread>

namespace {

using testsupport::CnpjA;

class Motor : public testsupport::DashboardSuite {
protected:
    void Enfileirar(const QString& chave, const QString& contexto = QStringLiteral("Teste"))
    {
        auto p = Movimento(chave, CnpjA);
        EnfileirarMovimentoDashboard(p, ObterEmpresaId(), contexto);
        EXPECT_TRUE(p == nullptr) << "the engine took the payload over";
    }
    int IdDe(const QString& chave)
    {
        return Valor(QStringLiteral("select id from dashboard_movimento where chave_integracao = '%1'").arg(chave))
            .toInt();
    }
};

TEST_F(Motor, AQueuedMovementIsStoredAndPostedWithinSecondsWokenByTheSignal)
{
    QElapsedTimer relogio;
    relogio.start();
    Enfileirar(QStringLiteral("M1"));
    ASSERT_TRUE(Aguardar([&] { return IdDe(QStringLiteral("M1")) > 0 && Status(IdDe(QStringLiteral("M1"))) == "ENVIADO"; },
                         10000));
    EXPECT_LT(relogio.elapsed(), 12000) << "woken by the signal, not by the workers' 15 s wait";
    EXPECT_EQ(Servico->ChavesAceitas(), QStringList{"M1"});

    // A second movement: the same road, on workers already running.
    relogio.restart();
    Enfileirar(QStringLiteral("M2"));
    ASSERT_TRUE(Aguardar([&] { return Contar(QStringLiteral("status_fila = 'ENVIADO'")) == 2; }, 10000));
    EXPECT_LT(relogio.elapsed(), 12000);
}

TEST_F(Motor, ADisabledEngineStoresAndTheFirstStartWhileEnabledSendsWhatWaits)
{
    Local(QStringLiteral("update configuracao2 set apikeydashboard = ''"));
    EXPECT_FALSE(DashboardSyncHabilitadoAtual());
    Enfileirar(QStringLiteral("D1"));
    ASSERT_TRUE(Aguardar([&] { return Contar() == 1; }, 10000));
    // Nothing posted is told only once nothing can post any more: the workers
    // have ended (a post under way lands before that), and a send cycle, the
    // only road to the service, has run to its end without the key.
    TDashboardSync::Finalizar();
    ProcessarFilaDashboard();
    EXPECT_EQ(Status(IdDe(QStringLiteral("D1"))), "PENDENTE");
    EXPECT_TRUE(Servico->Recebidos().isEmpty()) << "nothing posted without a key";

    TDashboardSync::Reabrir();
    Local(QStringLiteral("update configuracao2 set apikeydashboard = 'outra'"));
    Enfileirar(QStringLiteral("D2"));
    ASSERT_TRUE(Aguardar([&] { return Contar(QStringLiteral("status_fila = 'ENVIADO'")) == 2; }, 10000));
    QStringList aceitas = Servico->ChavesAceitas();
    aceitas.sort();
    EXPECT_EQ(aceitas, (QStringList{"D1", "D2"}));
}

TEST_F(Motor, ADatabaseOutOfReachKeepsTheMovementQueuedUntilItCanBeStored)
{
    // The thread's connection points at a port nobody listens on.
    plat::TDBConnection fora;
    {
        plat::TConfiguracaoConexao c = Conn.Configuracao();
        c.Port = 1;
        c.ConnectTimeoutSeconds = 2;
        fora.AplicarConfiguracao(c);
    }
    {
        const vt::TConexaoLocal::TRegistro registro(fora);
        EXPECT_FALSE(DashboardSyncHabilitadoAtual());
        Enfileirar(QStringLiteral("Q1"));
    }
    ASSERT_TRUE(Aguardar([&] { return Log().contains(QStringLiteral("mantidos na fila")); }, 10000)) << Log().toStdString();
    EXPECT_TRUE(PossuiEnfileiramentoPendente());
    EXPECT_EQ(Contar(), 0);

    // Queued again from a thread whose connection is up: both are stored, in
    // their order, and sent.
    Enfileirar(QStringLiteral("Q2"));
    ASSERT_TRUE(Aguardar([&] { return Contar(QStringLiteral("status_fila = 'ENVIADO'")) == 2; }, 15000));
    EXPECT_LT(IdDe(QStringLiteral("Q1")), IdDe(QStringLiteral("Q2")));
    EXPECT_FALSE(PossuiEnfileiramentoPendente());
}

TEST_F(Motor, AStopStoresEveryQueuedMovementAndRefusesLaterOnes)
{
    constexpr int kMovimentos = 100;
    TDashboardSync::DefinirEndereco(QString());  // stored, not sent: the count is the point
    for (int i = 0; i < kMovimentos; ++i)
        Enfileirar(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')));
    TDashboardSync::Finalizar();
    EXPECT_FALSE(PossuiEnfileiramentoPendente());
    EXPECT_EQ(Contar(), kMovimentos);

    auto depois = Movimento(QStringLiteral("S-depois"), CnpjA);
    EnfileirarMovimentoDashboard(depois, 0, QStringLiteral("EnfileirarEntrega 7 FINALIZACAO"));
    EXPECT_TRUE(depois != nullptr) << "refused: the payload stays with the caller";
    EXPECT_TRUE(Log().contains(QStringLiteral("DashboardSync[EnfileirarEntrega 7 FINALIZACAO]")));
    EXPECT_TRUE(Log().contains(QStringLiteral("Dashboard encerrado: movimento recusado")));
    // A second stop finds nothing to do; had the refused movement been queued
    // after all, it would be stored (or logged) before this returns.
    TDashboardSync::Finalizar();
    EXPECT_FALSE(PossuiEnfileiramentoPendente());
    EXPECT_EQ(Contar(), kMovimentos);
    EXPECT_FALSE(Log().contains(QStringLiteral("Movimento não gravado no encerramento")));
}

// A signal while the program ends gives up on the service: the stop still
// stores every movement queued, but no longer waits for the answer to the
// post in progress; the worker left with it starts no other batch once it
// is answered.
TEST_F(Motor, GivingUpOnTheServiceStillStoresEverythingQueued)
{
    // The post waits for the service as long as it takes here.
    TDashboardSync::DefinirPrazos(300000, 300000);
    std::atomic<bool> chegou{false}, soltar{false};
    Servico->AoReceber([&](const tools::DashboardStandIn::Recebido&) {
        chegou = true;
        for (int i = 0; i < 30000 && !soltar; ++i)
            QThread::msleep(10);
    });
    Enfileirar(QStringLiteral("P1"));
    ASSERT_TRUE(Aguardar([&] { return chegou.load(); }, 10000)) << "the post is under way";
    constexpr int kMovimentos = 30;
    for (int i = 0; i < kMovimentos; ++i)
        Enfileirar(QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')));

    std::thread sinal([] { TDashboardSync::DesistirDoEnvio(); });
    TDashboardSync::Finalizar();
    sinal.join();
    EXPECT_TRUE(Servico->Recebidos().isEmpty()) << "the stop waited for the service's answer";
    EXPECT_FALSE(PossuiEnfileiramentoPendente());
    EXPECT_EQ(Contar(), kMovimentos + 1);

    soltar = true;
    TDashboardSync::Reabrir();
    ASSERT_EQ(Servico->Recebidos().size(), 1);
    EXPECT_EQ(Servico->Recebidos().first().Chaves, QStringList{"P1"}) << "no other batch after the stop";
}

TEST_F(Motor, AnInputErrorDropsTheMovementWithALineAndANullPayloadDoesNothing)
{
    std::unique_ptr<TDashboardMovimentoPayload> nulo;
    EnfileirarMovimentoDashboard(nulo, 0, QStringLiteral("Nulo"));
    EXPECT_FALSE(PossuiEnfileiramentoPendente());

    auto semChave = Movimento(QString(), CnpjA);
    EnfileirarMovimentoDashboard(semChave, 0, QStringLiteral("EnfileirarMesa 3 9 FINALIZACAO"));
    Enfileirar(QStringLiteral("I2"));
    ASSERT_TRUE(Aguardar([&] { return Contar() == 1 && !PossuiEnfileiramentoPendente(); }, 10000));
    const QString log = Log();
    EXPECT_EQ(log.count(QStringLiteral("DashboardSync[EnfileirarMesa 3 9 FINALIZACAO]")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Chave de integracao do dashboard nao informada")));
    EXPECT_FALSE(log.contains(QStringLiteral("DashboardSync[Nulo]")));

    RegistrarFalhaDashboard(QStringLiteral("Worker"), QStringLiteral("  com brancos\r\n "));
    EXPECT_TRUE(Log().contains(QStringLiteral("com brancos")));
    EXPECT_FALSE(Log().contains(QStringLiteral("  com brancos")));
}

TEST_F(Motor, APayloadThatCannotBeWrittenIsDroppedAtOnceWithOneLine)
{
    TDashboardSync::DefinirIntervalo(50);
    auto p = Movimento(QStringLiteral("NF1"), CnpjA);
    p->Movimento()->Total_geral = std::numeric_limits<double>::quiet_NaN();
    EnfileirarMovimentoDashboard(p, 0, QStringLiteral("EnfileirarEntrega 8 FINALIZACAO"));
    Enfileirar(QStringLiteral("NF2"));
    ASSERT_TRUE(Aguardar([&] { return Contar() == 1 && !PossuiEnfileiramentoPendente(); }, 10000));
    EXPECT_GT(IdDe(QStringLiteral("NF2")), 0);
    // Later passes find nothing of it.
    Enfileirar(QStringLiteral("NF3"));
    ASSERT_TRUE(Aguardar([&] { return Contar() == 2 && !PossuiEnfileiramentoPendente(); }, 10000));
    const QString log = Log();
    EXPECT_EQ(log.count(QStringLiteral("DashboardSync[EnfileirarEntrega 8 FINALIZACAO]")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Valor numerico nao finito no payload do dashboard")));
}

TEST_F(Motor, AStoreRefusedForItsDataIsDroppedAfterItsTriesAndALockTimeoutKeepsItQueued)
{
    TDashboardSync::DefinirIntervalo(50);
    // Stored, not sent: the sender stays off the rows the test locks.
    TDashboardSync::DefinirEndereco(QString());
    Local(QStringLiteral("alter table dashboard_movimento add constraint teste_recusa check (observacoes is "
                         "distinct from 'recusar')"));
    struct TDesfaz {
        std::function<void()> desfazer;
        ~TDesfaz() { desfazer(); }
    } desfaz{[this] { Local(QStringLiteral("alter table dashboard_movimento drop constraint teste_recusa")); }};

    // A check constraint: the same refusal every time.
    auto recusado = Movimento(QStringLiteral("CK1"), CnpjA, QStringLiteral("recusar"));
    EnfileirarMovimentoDashboard(recusado, 0, QStringLiteral("EnfileirarEntrega 9 FINALIZACAO"));
    ASSERT_TRUE(Aguardar([&] { return Log().contains(QStringLiteral("descartado")) && !PossuiEnfileiramentoPendente(); },
                         10000))
        << Log().toStdString();
    QString log = Log();
    EXPECT_EQ(log.count(QStringLiteral("DashboardSync[EnfileirarEntrega 9 FINALIZACAO]")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Movimento descartado apos %1 tentativas (chave CK1)")
                                 .arg(DashboardTentativasRecusa)));
    EXPECT_TRUE(log.contains(QStringLiteral("teste_recusa"))) << "the server's reason";
    EXPECT_EQ(Contar(), 0);

    // A row another session holds: past a lock timeout as many times as a
    // refusal is tried, and still queued, then stored once it is free.
    Guardar(QStringLiteral("LT1"), CnpjA, QStringLiteral("versão antiga"));
    plat::TDBConnection trava;
    trava.AplicarConfiguracao(Conn.Configuracao());
    trava.Connect();
    trava.StartTransaction();
    trava.ExecSQL(QStringLiteral("select id from dashboard_movimento where chave_integracao = 'LT1' for update"));
    {
        plat::TConfiguracaoConexao curta = Conn.Configuracao();
        curta.LockTimeoutSeconds = 1;
        plat::TDBConnection daThread;
        daThread.AplicarConfiguracao(curta);
        daThread.Connect();
        const vt::TConexaoLocal::TRegistro registro(daThread);
        auto nova = Movimento(QStringLiteral("LT1"), CnpjA, QStringLiteral("versão nova"));
        EnfileirarMovimentoDashboard(nova, 0, QStringLiteral("EnfileirarEntrega 10 FINALIZACAO"));
    }
    // Pending all along, also while a pass holds it (waiting on the lock, or
    // between its line and its return to the queue).
    const QString mantido = QStringLiteral("DashboardSync[EnfileirarEntrega 10 FINALIZACAO]");
    bool semPendencia = false;
    ASSERT_TRUE(Aguardar(
        [&] {
            semPendencia = semPendencia || !PossuiEnfileiramentoPendente();
            return Log().count(mantido) > DashboardTentativasRecusa;
        },
        30000))
        << Log().toStdString();
    EXPECT_FALSE(semPendencia);
    EXPECT_TRUE(PossuiEnfileiramentoPendente());
    EXPECT_TRUE(Log().contains(QStringLiteral("Mantido na fila: Outro programa está com o registro em uso")));
    trava.Rollback();
    ASSERT_TRUE(Aguardar([&] { return Contar(QStringLiteral("observacoes = 'versão nova'")) == 1; }, 10000));
    EXPECT_EQ(Contar(), 1);
    EXPECT_EQ(Log().count(QStringLiteral("descartado")), 1);
}

TEST_F(Motor, WithoutAnAddressOneLineARunSaysThatMovementsWaitAndHowToSetIt)
{
    const QString aviso = QStringLiteral("Endereço do dashboard não configurado");
    TDashboardSync::DefinirEndereco(QString());
    TDashboardSync::DefinirIntervalo(50);
    Enfileirar(QStringLiteral("E1"));
    Enfileirar(QStringLiteral("E2"));
    ASSERT_TRUE(Aguardar([&] { return Contar() == 2 && Log().contains(aviso); }, 10000)) << Log().toStdString();
    // More cycles, the engine's and the test's own: nothing more is said.
    for (int i = 0; i < 3; ++i)
        ProcessarFilaDashboard();
    const QString log = Log();
    EXPECT_EQ(log.count(aviso), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[dashboard]")) && log.contains(QStringLiteral("url=")));
    EXPECT_EQ(Contar(QStringLiteral("status_fila = 'PENDENTE'")), 2) << "the movements wait";

    // Once the address is set they leave.
    TDashboardSync::DefinirEndereco(Servico->BaseUrl());
    TDashboardSync::Sinalizar();
    ASSERT_TRUE(Aguardar([&] { return Contar(QStringLiteral("status_fila = 'ENVIADO'")) == 2; }, 10000));
}

TEST_F(Motor, ABracketKeepsTheEnabledStateOfItsStart)
{
    EXPECT_TRUE(DashboardSyncHabilitadoOperacao());
    TDashboardSync::IniciarLote();
    TDashboardSync::IniciarLote();
    Local(QStringLiteral("update configuracao2 set apikeydashboard = null"));
    EXPECT_FALSE(DashboardSyncHabilitadoAtual());
    EXPECT_TRUE(DashboardSyncHabilitadoOperacao()) << "the outer start's state";
    TDashboardSync::FinalizarLote();
    EXPECT_TRUE(DashboardSyncHabilitadoOperacao()) << "still inside the outer bracket";
    TDashboardSync::FinalizarLote();
    EXPECT_FALSE(DashboardSyncHabilitadoOperacao());
    TDashboardSync::FinalizarLote();  // without a bracket: ignored
    TDashboardSync::IniciarLote();
    EXPECT_FALSE(DashboardSyncHabilitadoOperacao()) << "a new bracket takes the state of its own start";
    TDashboardSync::FinalizarLote();
}

}  // namespace
