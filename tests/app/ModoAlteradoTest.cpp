// The mode and the switch "Não atualizar pedidos" as another machine stores
// them (its settings dialog, or anything that writes configuracao2): the
// session's order passes follow what is stored, tell a change once (memo, the
// orders' status line, one error-log record) and never stop importing unseen.
// Two copies of the built program, as two machines, import every order once
// across the change.
#include "EsperaSessao.h"
#include "LogErros.h"
#include "PrivateMariaDb.h"
#include "RestauranteFixture.h"
#include "Sinais.h"
#include "SondaSessao.h"
#include "uSessaoPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

using testsupport::PedidoPlataforma;

namespace modo_alterado_test {
namespace {

constexpr bool R = true, B = false;
// The session lock a test holds to stop a pass at an order's customer.
constexpr int kPausa = 424244;

const QString kModoRetaguarda =
    QStringLiteral("Modo de importação alterado nas configurações: pedidos seguem como retaguarda");
const QString kModoRestaurante =
    QStringLiteral("Modo de importação alterado nas configurações: pedidos seguem como restaurante");
const QString kDesligada = QStringLiteral("Importação de pedidos desligada nas configurações");

TTemporizador TimerDe(bool restaurante)
{
    return restaurante ? TTemporizador::ImportaPedidoSiteRestaurante : TTemporizador::ImportaPedidoRetaguarda;
}

QString Lido(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Until `feito` holds, looked at every 20 ms, at most `ms`.
bool Aguardar(const std::function<bool()>& feito, int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!feito() && relogio.elapsed() < ms)
        QThread::msleep(20);
    return feito();
}

class ModoBase : public testsupport::RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        Local("set client_min_messages = warning");
    }
    void TearDown() override
    {
        if (LocalConn.InTransaction())
            LocalConn.Rollback();
        Local("select pg_advisory_unlock_all()");
        Local("drop trigger if exists teste_pausa on cliente");
        RestauranteFixture::TearDown();
    }

    void Modo(bool restaurante)
    {
        Config2(restaurante ? "delivery_usar_restaurante = true" : "delivery_usar_restaurante = false");
    }
    // An order of its own customer, with one item.
    void Pedido(int id)
    {
        PedidoPlataforma p;
        p.Id = id;
        p.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
        InserirPedido(p);
    }
    int Entregas(int id)
    {
        return Contar(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1").arg(id));
    }
    int PedidosVenda(int id)
    {
        return Contar(QStringLiteral("select count(*) from pedidovenda where codigopedidotarunedelivery = %1").arg(id));
    }
    // Order `id` stands once, as one document of the mode given holding its
    // one item, and is flagged taken.
    void UmaVez(int id, bool restaurante)
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(Entregas(id), restaurante ? 1 : 0);
        EXPECT_EQ(PedidosVenda(id), restaurante ? 0 : 1);
        const QString itens =
            restaurante ? QStringLiteral("select count(*) from produtoentrega i join entrega e on e.codentrega = "
                                         "i.codentrega where e.codigopedidotarunedelivery = %1")
                        : QStringLiteral("select count(*) from produtopedidovenda i join pedidovenda p on "
                                         "p.codpedidovenda = i.codpedidovenda where p.codigopedidotarunedelivery = %1");
        EXPECT_EQ(Contar(itens.arg(id)), 1);
        EXPECT_TRUE(Enviado(id));
    }
    void Pendente(int id)
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(Entregas(id) + PedidosVenda(id), 0);
        EXPECT_FALSE(Enviado(id));
    }
    // Sessions of this suite's database waiting for a lock (other suites run
    // beside it on the same server).
    bool AlguemEspera()
    {
        return LocalValue("select count(*) from pg_locks l join pg_database d on d.oid = l.database where not "
                          "l.granted and d.datname = current_database()")
                   .toInt() > 0;
    }
    // Every customer insert waits while kPausa is held.
    void PausarNoCliente()
    {
        Local(QStringLiteral("create or replace function teste_pausa() returns trigger language plpgsql as $$ begin "
                             "perform pg_advisory_lock(%1); perform pg_advisory_unlock(%1); return new; end $$")
                  .arg(kPausa));
        Local("create trigger teste_pausa before insert on cliente for each row execute function teste_pausa()");
    }
};

// One session of the program, without a window, as the program runs it
// without a display.
class ModoAlteradoTest : public ModoBase {
protected:
    // A session logged in to account 1, its timers as the settings say.
    void Comecar(bool restaurante)
    {
        Modo(restaurante);
        // No timer fires by itself while a test runs: the test ticks them.
        Config1("delivery_tempoverificacao = 600000, delivery_tempoverificacaopedido = 600000");
        QFile::remove(plat::ArquivoLog());
        Sessao = std::make_unique<TSessaoPrograma>();
        QObject::connect(Sessao.get(), &TSessaoPrograma::SituacaoPedidos,
                         [this](const QString& t) { SituacoesPedidos << t; });
        QObject::connect(Sessao.get(), &TSessaoPrograma::Memo, [this](const QString& t) { Memo = t; });
        QObject::connect(Sessao.get(), &TSessaoPrograma::Fechar, [this] { ++Fechamentos; });
        testsupport::TSondaSessao::DefinirUsuario(*Sessao, 1);
        ASSERT_TRUE(testsupport::ReconectarTudo(*Sessao));
        Sessao->AplicarConfiguracaoTimers();
        ASSERT_TRUE(Sessao->Ligado(TimerDe(restaurante)));
        ASSERT_FALSE(Sessao->Ligado(TimerDe(!restaurante)));
        SituacoesPedidos.clear();
        Memo.clear();
        Fechamentos = 0;
    }
    // The tick of a mode's timer, and its work ended.
    void Tick(bool restaurante)
    {
        SituacoesPedidos.clear();
        if (restaurante)
            Sessao->tImportaPedidoSiteRestauranteTimer();
        else
            Sessao->tImportaPedidoRetaguardaTimer();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        QCoreApplication::processEvents();
        ASSERT_FALSE(Sessao->PausaAtiva()) << Memo.toStdString();
    }
    // The error log's records that tell `texto`.
    int Registros(const QString& texto) { return int(Lido(plat::ArquivoLog()).count(texto)); }
    // Only the timer of `restaurante`'s mode runs among the order timers.
    void SoOTimer(bool restaurante)
    {
        EXPECT_TRUE(Sessao->Ligado(TimerDe(restaurante)));
        EXPECT_FALSE(Sessao->Ligado(TimerDe(!restaurante)));
    }

    QStringList SituacoesPedidos;
    QString Memo;
    int Fechamentos = 0;
};

// A tick of the mode left behind meets the change (after its own reconnection
// too, which reads the settings first): it lists nothing, tells the change
// once and hands over to the other timer, whose passes import the next orders
// in the new mode. An order the old mode wrote and whose flag was lost is met
// by the new mode and written nothing more.
TEST_F(ModoAlteradoTest, AChangeMadeElsewhereIsFollowedAndToldOnce)
{
    const struct {
        const char* nome;
        bool de;
        bool reconecta;  // the tick finds the platform session gone and reconnects first
    } casos[] = {
        {"restaurante para retaguarda", R, false},
        {"retaguarda para restaurante", B, false},
        {"retaguarda para restaurante, após a reconexão do tick", B, true},
        {"restaurante para retaguarda, após a reconexão do tick", R, true},
    };
    int base = 100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        base += 100;
        const bool para = !c.de;
        const QString aviso = para ? kModoRestaurante : kModoRetaguarda;
        ASSERT_NO_FATAL_FAILURE(Comecar(c.de));
        Pedido(base);
        Pedido(base + 1);
        ASSERT_NO_FATAL_FAILURE(Tick(c.de));
        UmaVez(base, c.de);
        UmaVez(base + 1, c.de);

        Modo(para);
        Pedido(base + 2);
        Pedido(base + 3);
        // As if its flag had not been written: the new mode meets it.
        Platform(QStringLiteral("update ws_pedidos set enviado = 0 where id = %1").arg(base + 1));
        if (c.reconecta)
            testsupport::TSondaSessao::DefinirNuvemConectada(*Sessao, false);
        ASSERT_NO_FATAL_FAILURE(Tick(c.de));
        Pendente(base + 2);
        Pendente(base + 3);
        EXPECT_FALSE(Enviado(base + 1));
        SoOTimer(para);
        EXPECT_EQ(Sessao->Temporizador(TimerDe(para)).interval(), 600000);
        EXPECT_EQ(SituacoesPedidos, QStringList{aviso});
        EXPECT_TRUE(Memo.endsWith(" - " + aviso)) << Memo.toStdString();
        EXPECT_EQ(Registros(aviso), 1);

        // Asked again of the mode left behind: nothing more is told.
        ASSERT_NO_FATAL_FAILURE(Tick(c.de));
        EXPECT_TRUE(SituacoesPedidos.isEmpty()) << SituacoesPedidos.join('\n').toStdString();
        SoOTimer(para);

        ASSERT_NO_FATAL_FAILURE(Tick(para));
        EXPECT_FALSE(SituacoesPedidos.isEmpty());
        EXPECT_FALSE(SituacoesPedidos.contains(aviso)) << SituacoesPedidos.join('\n').toStdString();
        SoOTimer(para);
        UmaVez(base, c.de);
        UmaVez(base + 1, c.de);
        UmaVez(base + 2, para);
        UmaVez(base + 3, para);
        EXPECT_EQ(Registros(aviso), 1);
        Sessao.reset();
    }
}

// The pass that meets the change ends while a tool window holds the timers:
// the other mode's timer comes on when the window closes, not before. Or it
// ends after "Sair": no timer comes on.
TEST_F(ModoAlteradoTest, AToolWindowOpenAtTheChangeGetsTheNewModesTimerOnClosingAndSairNone)
{
    enum class Durante { Ferramenta, Sair };
    for (const Durante durante : {Durante::Ferramenta, Durante::Sair}) {
        SCOPED_TRACE(durante == Durante::Ferramenta ? "ferramenta aberta" : "\"Sair\"");
        const int id = durante == Durante::Ferramenta ? 300 : 310;
        ASSERT_NO_FATAL_FAILURE(Comecar(R));
        Pedido(id);
        Modo(B);
        const bool catalogo = Sessao->Ligado(TTemporizador::EnviaCadastros);
        // The pass waits at its settings read until the test lets it go.
        LocalConn.StartTransaction();
        Local("lock table configuracao2 in access exclusive mode");
        Sessao->tImportaPedidoSiteRestauranteTimer();
        ASSERT_TRUE(Aguardar([this] { return AlguemEspera(); }, 30000)) << "a passagem não chegou às configurações";
        TEstadoTimers estado;
        if (durante == Durante::Ferramenta)
            estado = Sessao->PausarTimers();
        else
            EXPECT_FALSE(Sessao->PodeFechar());
        LocalConn.Commit();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        QCoreApplication::processEvents();
        // After "Sair" no status line follows its own; the memo and the
        // error log still tell it.
        EXPECT_EQ(SituacoesPedidos,
                  durante == Durante::Sair ? QStringList() : QStringList{kModoRetaguarda});
        EXPECT_TRUE(Memo.endsWith(" - " + kModoRetaguarda)) << Memo.toStdString();
        EXPECT_EQ(Registros(kModoRetaguarda), 1);
        for (TTemporizador t : {TTemporizador::ImportaPedidoSiteRestaurante, TTemporizador::ImportaPedidoRetaguarda,
                                TTemporizador::EnviaCadastros, TTemporizador::PausarAposErro})
            EXPECT_FALSE(Sessao->Ligado(t)) << int(t);
        Pendente(id);
        if (durante == Durante::Sair) {
            EXPECT_EQ(Fechamentos, 1);
            Sessao.reset();
            continue;
        }
        Sessao->RestaurarTimers(estado);
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        SoOTimer(B);
        EXPECT_EQ(Sessao->Ligado(TTemporizador::EnviaCadastros), catalogo);
        EXPECT_FALSE(Sessao->PausaAtiva());
        ASSERT_NO_FATAL_FAILURE(Tick(B));
        UmaVez(id, B);
        Sessao.reset();
    }
}

// The switch set elsewhere: each pass of either mode lists nothing and keeps
// its timer, told once while it stays set; cleared, the next tick imports.
TEST_F(ModoAlteradoTest, TheSwitchSetElsewhereKeepsTheTimerAndIsToldOnce)
{
    for (const bool modo : {R, B}) {
        SCOPED_TRACE(modo ? "restaurante" : "retaguarda");
        const int base = modo ? 400 : 500;
        ASSERT_NO_FATAL_FAILURE(Comecar(modo));
        Pedido(base);
        Config2("delivery_nao_atualizar_pedidos = true");
        ASSERT_NO_FATAL_FAILURE(Tick(modo));
        Pendente(base);
        SoOTimer(modo);
        EXPECT_EQ(SituacoesPedidos, QStringList{kDesligada});
        EXPECT_TRUE(Memo.endsWith(" - " + kDesligada)) << Memo.toStdString();
        EXPECT_EQ(Registros(kDesligada), 1);

        ASSERT_NO_FATAL_FAILURE(Tick(modo));
        Pendente(base);
        SoOTimer(modo);
        EXPECT_TRUE(SituacoesPedidos.isEmpty()) << SituacoesPedidos.join('\n').toStdString();
        EXPECT_EQ(Registros(kDesligada), 1);

        Config2("delivery_nao_atualizar_pedidos = false");
        ASSERT_NO_FATAL_FAILURE(Tick(modo));
        UmaVez(base, modo);
        SoOTimer(modo);
        EXPECT_FALSE(SituacoesPedidos.isEmpty());
        EXPECT_FALSE(SituacoesPedidos.contains(kDesligada)) << SituacoesPedidos.join('\n').toStdString();
        EXPECT_FALSE(Memo.endsWith(kDesligada)) << "the memo still says the imports are off";

        // Set once more: told again.
        Config2("delivery_nao_atualizar_pedidos = true");
        Pedido(base + 1);
        ASSERT_NO_FATAL_FAILURE(Tick(modo));
        Pendente(base + 1);
        EXPECT_EQ(Registros(kDesligada), 2);
        Config2("delivery_nao_atualizar_pedidos = false");
        Sessao.reset();
    }
}

// The mode changes while a pass is inside an order: that pass reads the
// settings once, so the order in progress and the rest of its list end in
// its mode, whole; the next tick of that mode hands over.
TEST_F(ModoAlteradoTest, AnOrderInProgressAtTheChangeEndsInItsMode)
{
    ASSERT_NO_FATAL_FAILURE(Comecar(R));
    for (int id : {600, 601, 602})
        Pedido(id);
    PausarNoCliente();
    Local(QStringLiteral("select pg_advisory_lock(%1)").arg(kPausa));
    Sessao->tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(Aguardar([this] { return AlguemEspera(); }, 30000)) << "a passagem não chegou ao cliente";
    Modo(B);
    Local(QStringLiteral("select pg_advisory_unlock(%1)").arg(kPausa));
    ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
    QCoreApplication::processEvents();
    for (int id : {600, 601, 602})
        UmaVez(id, R);
    SoOTimer(R);

    Pedido(603);
    ASSERT_NO_FATAL_FAILURE(Tick(R));
    EXPECT_EQ(SituacoesPedidos, QStringList{kModoRetaguarda});
    Pendente(603);
    SoOTimer(B);
    ASSERT_NO_FATAL_FAILURE(Tick(B));
    UmaVez(603, B);
}

// Two copies of the built program, each in a folder of its own as on two
// machines, both in restaurant mode, the mode changed in the database between
// their passes: every order, before, at and after the change, stands once;
// each copy tells the change once.
class DuasCopiasTest : public ModoBase {
protected:
    struct Copia {
        QString Pasta;
        QProcess Processo;
        QString Saida() const { return Lido(Pasta + "/saida.txt"); }
        QString Log() const { return Lido(Pasta + "/entregaponte.log"); }
    };

    void SetUp() override
    {
        ModoBase::SetUp();
        Servidor = std::make_unique<testsupport::PrivateMariaDb>();
        ProgramaComContaPropria(*Servidor);
        // A pass a second; no catalogue export between them.
        Config1("delivery_tempoverificacaopedido = 1000");
        Config2("delivery_nao_atualizar_produtos = true");
        for (int k = 0; k < 2; ++k) {
            auto& copia = Copias[k];
            copia = std::make_unique<Copia>();
            copia->Pasta = Folder->path() + QStringLiteral("/maquina%1").arg(k + 1);
            ASSERT_TRUE(QDir().mkpath(copia->Pasta));
            // The runtime folder's own rule, and the passwords kept from others.
            QFile::setPermissions(copia->Pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            for (const char* arquivo : {"entregaponte", "arquivo.ini", "ambientes.ini"})
                ASSERT_TRUE(QFile::copy(Folder->path() + u'/' + QLatin1String(arquivo),
                                        copia->Pasta + u'/' + QLatin1String(arquivo)))
                    << arquivo;
            QFile::setPermissions(copia->Pasta + "/ambientes.ini", QFile::ReadOwner | QFile::WriteOwner);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.remove("DISPLAY");
            env.remove("EP_AMBIENTES_INI");
            // One copy per machine: each its own runtime folder.
            env.insert("XDG_RUNTIME_DIR", copia->Pasta);
            copia->Processo.setProcessEnvironment(env);
            copia->Processo.setProcessChannelMode(QProcess::MergedChannels);
            copia->Processo.setStandardOutputFile(copia->Pasta + "/saida.txt");
            copia->Processo.setProgram(copia->Pasta + "/entregaponte");
        }
    }
    void TearDown() override
    {
        for (auto& copia : Copias)
            if (copia && copia->Processo.state() != QProcess::NotRunning) {
                copia->Processo.kill();
                copia->Processo.waitForFinished();
            }
        ModoBase::TearDown();
        Servidor.reset();
    }

    bool TodosEnviados(int de, int ate)
    {
        return PlatformValue(QStringLiteral("select count(*) from ws_pedidos where id between %1 and %2 and enviado = 0")
                                 .arg(de)
                                 .arg(ate))
                   .toInt() == 0;
    }
    QString Saidas() const
    {
        return Copias[0]->Saida() + "\n----\n" + Copias[1]->Saida();
    }

    std::unique_ptr<testsupport::PrivateMariaDb> Servidor;
    std::unique_ptr<Copia> Copias[2];
};

TEST_F(DuasCopiasTest, BothFollowTheModeChangedInTheDatabaseAndEveryOrderStandsOnce)
{
    for (int id = 700; id < 706; ++id)
        Pedido(id);
    for (auto& copia : Copias) {
        copia->Processo.start();
        ASSERT_TRUE(copia->Processo.waitForStarted());
    }
    ASSERT_TRUE(Aguardar([this] { return TodosEnviados(700, 705); }, 90000)) << Saidas().toStdString();

    // Orders arriving at the change, taken by whichever pass meets them.
    for (int id = 710; id < 716; ++id)
        Pedido(id);
    Modo(B);
    // Each copy's pass of the old mode met the change: from now on both run
    // back-office passes only.
    ASSERT_TRUE(Aguardar(
        [this] {
            return Copias[0]->Log().contains(kModoRetaguarda) && Copias[1]->Log().contains(kModoRetaguarda);
        },
        90000))
        << Saidas().toStdString();
    for (int id = 720; id < 726; ++id)
        Pedido(id);
    ASSERT_TRUE(Aguardar([this] { return TodosEnviados(710, 725); }, 90000)) << Saidas().toStdString();

    for (int id = 700; id < 706; ++id)
        UmaVez(id, R);
    for (int id = 710; id < 716; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Entregas(id) + PedidosVenda(id), 1);
        EXPECT_TRUE(Enviado(id));
    }
    for (int id = 720; id < 726; ++id)
        UmaVez(id, B);

    for (auto& copia : Copias) {
        EXPECT_EQ(copia->Log().count(kModoRetaguarda), 1) << copia->Log().toStdString();
        ASSERT_TRUE(testsupport::Sinalizar(copia->Processo, SIGTERM));
    }
    for (auto& copia : Copias) {
        ASSERT_TRUE(copia->Processo.waitForFinished(60000)) << copia->Saida().toStdString();
        EXPECT_EQ(copia->Processo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copia->Processo.exitCode(), 0) << copia->Saida().toStdString();
    }
}

}  // namespace
}  // namespace modo_alterado_test
