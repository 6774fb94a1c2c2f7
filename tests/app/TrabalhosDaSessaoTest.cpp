// The program's session running its jobs for real: ends and listeners that
// raise are the error pause and the work goes on; "Sair" during a step lets
// nothing start after it, and the session closes whatever its listeners do;
// a tick that lands on running work runs right after it, once, and not under
// the error pause.
#include "EsperaSessao.h"
#include "RestauranteFixture.h"
#include "SondaSessao.h"
#include "uExecutorTrabalhos.h"
#include "uModulos.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"
#include "uTrabalhadorSync.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>

using testsupport::AppFixture;
using testsupport::RestauranteFixture;

namespace {

// The session alone, as the program runs without a display.
class SessaoSozinhaTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        WriteAmbientesIni(DefaultAmbientes());
        WriteArquivoIni(QStringLiteral("[bd]\nnome=%1\n").arg(PgName()));
        tools::HttpStandIn::Response aceito;
        aceito.Body = "{\"user_id\": 5}";
        Http->SetResponse("/api/autenticar.php", aceito);
    }
    void TearDown() override
    {
        if (LocalConn.InTransaction())
            LocalConn.Rollback();
        Modulos.reset();
        AppFixture::TearDown();
    }
    void Recriar()
    {
        Modulos.reset();
        Modulos = std::make_unique<TModulos>(false);
        Situacoes.clear();
        Memo.clear();
        QObject::connect(&S(), &TSessaoPrograma::Situacao, [this](const QString& t) { Situacoes << t; });
        QObject::connect(&S(), &TSessaoPrograma::Memo, [this](const QString& t) { Memo = t; });
        testsupport::TSondaSessao::Conexoes(S()).Rest.BaseURL = Http->BaseUrl() + "/api";
        ASSERT_TRUE(testsupport::ReconectarLocal(S()));
    }
    TSessaoPrograma& S() { return Modulos->Sessao(); }

    QStringList Situacoes;
    QString Memo;
};

// A tool's completion and a box that raise: each is the error pause with
// origin "Sistema", the jobs after them run, and "Sair" still ends the
// program (a raise leaving a completion once aborted the process).
TEST_F(SessaoSozinhaTest, CompletionsAndBoxesThatRaiseAreTheErrorPause)
{
    Recriar();
    bool primeira = true;
    QObject::connect(&S(), &TSessaoPrograma::Aviso, [&primeira](const QString&) {
        if (std::exchange(primeira, false))
            throw std::runtime_error("a caixa falhou");
    });
    std::optional<bool> relidas;
    S().ItensSemVinculo([](const TResultadoTrabalho&, const TItensListados&) {
        throw std::runtime_error("a conclusão falhou");
    });
    S().RelerConfiguracoes([&](bool ok) { relidas = ok; });
    ASSERT_TRUE(testsupport::AguardarTrabalho(S()));
    EXPECT_EQ(relidas, std::optional<bool>(true));
    EXPECT_TRUE(S().PausaAtiva());
    ASSERT_FALSE(Situacoes.isEmpty());
    EXPECT_EQ(Situacoes.last(), "Aguardando rede... (Sistema)");
    EXPECT_TRUE(Memo.endsWith("[Sistema] a conclusão falhou")) << Memo.toStdString();

    // A box outside any job: the next box is shown, the failure told.
    S().PularPedido(std::nullopt, S().LoginPlataforma());
    int avisos = 0;
    QObject::connect(&S(), &TSessaoPrograma::Aviso, [&avisos](const QString&) { ++avisos; });
    S().PularPedido(std::nullopt, S().LoginPlataforma());
    EXPECT_EQ(avisos, 1);
    EXPECT_TRUE(Memo.endsWith("[Sistema] a caixa falhou")) << Memo.toStdString();

    QSignalSpy fechar(&S(), &TSessaoPrograma::Fechar);
    EXPECT_TRUE(S().PodeFechar());
    EXPECT_EQ(fechar.count(), 1);
}

// "Sair" while the start-up reconnection, or a settings re-read, waits on
// the settings table another session holds: the step ends once it is let
// go, then the program may end; no login and no later step start, no timer
// runs, and "Sair"'s own line stays the last one.
TEST_F(SessaoSozinhaTest, SairDuringAStepLetsNothingStartAfterIt)
{
    const struct {
        const char* Nome;
        std::function<void(TSessaoPrograma&)> Passo;
    } casos[] = {
        {"start-up reconnection", [](TSessaoPrograma& s) { s.Mostrar(); }},
        {"settings re-read before the login", [](TSessaoPrograma& s) { s.AplicarConfiguracoes(); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Recriar();
        testsupport::TSondaSessao::DefinirUsuario(S(), 0);
        Http->ClearRequests();
        LocalConn.StartTransaction();
        Local("lock table configuracao in access exclusive mode");
        const int antes = testsupport::TSondaSessao::Trabalhador(S()).Iniciados();
        caso.Passo(S());
        ASSERT_TRUE(AguardarEsperaPorTrava());

        QSignalSpy fechar(&S(), &TSessaoPrograma::Fechar);
        EXPECT_FALSE(S().PodeFechar());
        EXPECT_EQ(Situacoes.last(), "Encerrando após o pedido em andamento...");
        LocalConn.Rollback();
        ASSERT_TRUE(fechar.wait(30000));
        QCoreApplication::processEvents();

        EXPECT_EQ(fechar.count(), 1);
        EXPECT_EQ(testsupport::TSondaSessao::Trabalhador(S()).Iniciados(), antes + 1);
        EXPECT_TRUE(Http->Requests().isEmpty());
        EXPECT_EQ(Situacoes.last(), "Encerrando após o pedido em andamento...") << Situacoes.join('\n').toStdString();
        for (TTemporizador t : {TTemporizador::EnviaCadastros, TTemporizador::ImportaPedidoRetaguarda,
                                TTemporizador::ImportaPedidoSiteRestaurante, TTemporizador::PausarAposErro,
                                TTemporizador::VisualPedidos})
            EXPECT_FALSE(S().Ligado(t)) << int(t);
        EXPECT_EQ(S().Trabalho(), TTrabalho::Nenhum);
        // Asked for now, nothing is let in.
        S().btnEnviarNuvemClick();
        S().tEnviaCadastrosTimer();
        EXPECT_EQ(S().Trabalho(), TTrabalho::Nenhum);
        EXPECT_EQ(testsupport::TSondaSessao::Trabalhador(S()).Iniciados(), antes + 1);
    }
}

// A listener of what runs that raises as a tool's job starts: the failure is
// the error pause, the job still runs and its completion is heard (a window
// leaves its busy state), and the next job runs.
TEST_F(SessaoSozinhaTest, AJobStillRunsWhenAListenerOfItsStartRaises)
{
    Recriar();
    bool primeira = true;
    QObject::connect(&S(), &TSessaoPrograma::EmAndamento, [&primeira](TTrabalho t) {
        if (t == TTrabalho::Ferramenta && std::exchange(primeira, false))
            throw std::runtime_error("o ouvinte falhou");
    });
    std::optional<bool> concluida, relidas;
    S().ItensSemVinculo([&](const TResultadoTrabalho& r, const TItensListados&) { concluida = r.Ok; });
    S().RelerConfiguracoes([&](bool ok) { relidas = ok; });
    ASSERT_TRUE(testsupport::AguardarTrabalho(S()));
    EXPECT_TRUE(concluida.has_value()) << "a ferramenta não ouviu o fim do seu trabalho";
    EXPECT_EQ(relidas, std::optional<bool>(true));
    EXPECT_TRUE(S().PausaAtiva());
    EXPECT_TRUE(Memo.endsWith("[Sistema] o ouvinte falhou")) << Memo.toStdString();
}

// "Sair" during a step, with a listener that raises as the runner tells the
// end (nothing runs any more, or the end itself): the session's own Fechar,
// connected first, still hears it once and the program may end; the failure
// is told in the memo.
TEST_F(SessaoSozinhaTest, AListenerThatRaisesAfterSairStillLetsTheSessionClose)
{
    const struct {
        const char* Nome;
        bool NoFechar;  // else as nothing runs any more
    } casos[] = {{"nothing runs any more", false}, {"the end", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Recriar();
        QSignalSpy fechar(&S(), &TSessaoPrograma::Fechar);
        if (caso.NoFechar)
            QObject::connect(&S(), &TSessaoPrograma::Fechar, [] { throw std::runtime_error("o ouvinte falhou"); });
        else
            QObject::connect(&S(), &TSessaoPrograma::EmAndamento, [](TTrabalho t) {
                if (t == TTrabalho::Nenhum)
                    throw std::runtime_error("o ouvinte falhou");
            });
        LocalConn.StartTransaction();
        Local("lock table configuracao in access exclusive mode");
        S().AplicarConfiguracoes();
        ASSERT_TRUE(AguardarEsperaPorTrava());
        EXPECT_FALSE(S().PodeFechar());
        LocalConn.Rollback();

        ASSERT_TRUE(fechar.wait(30000)) << "a sessão não fechou; memo: " << Memo.toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(fechar.count(), 1);
        EXPECT_TRUE(Memo.endsWith("[Sistema] o ouvinte falhou")) << Memo.toStdString();
        EXPECT_EQ(S().Trabalho(), TTrabalho::Nenhum);
    }
}

// A refused login corrected: the next login that holds clears the refusal
// from the status line at once, and writes nothing in its place.
TEST_F(SessaoSozinhaTest, ALoginThatHoldsClearsTheRefusal)
{
    Recriar();
    tools::HttpStandIn::Response recusado;
    recusado.Body = "{\"erro\": \"Usuário ou senha inválidos\"}";
    Http->SetResponse("/api/autenticar.php", recusado);
    EXPECT_FALSE(testsupport::Login(S(), "loja", "errada", true));
    ASSERT_FALSE(Situacoes.isEmpty());
    EXPECT_EQ(Situacoes.last(), "Login recusado pela plataforma: Usuário ou senha inválidos");

    tools::HttpStandIn::Response aceito;
    aceito.Body = "{\"user_id\": 5}";
    Http->SetResponse("/api/autenticar.php", aceito);
    Situacoes.clear();
    EXPECT_TRUE(testsupport::Login(S(), "loja", "certa", true));
    // The export, stopped for want of a login, resumes, and says so.
    const QStringList depois{QString(), QStringLiteral("Envio de produtos retomado")};
    EXPECT_EQ(Situacoes, depois);
    // Another login that holds has nothing to clear, nor anything to tell.
    EXPECT_TRUE(testsupport::Login(S(), "loja", "certa", true));
    EXPECT_EQ(Situacoes, depois);
}

// With the window's session: a pass held on its first order by a latch.
class TicksDaSessaoTest : public RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        CriarJanela();
    }
    void TearDown() override
    {
        *Liberar = true;
        RestauranteFixture::TearDown();
    }
    TSessaoPrograma& S() { return FPrincipal->Sessao(); }
    // A restaurant pass of three orders, on its first order until Liberar.
    void PassagemPresa()
    {
        TresPedidos(400);
        testsupport::TSondaSessao::Trabalhador(S()).InjetarFalhaImportador = PresoNoPasso("cliente", Chegou, Liberar);
        S().tImportaPedidoSiteRestauranteTimer();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Chegou->load(); }, 20000));
        ASSERT_EQ(S().Trabalho(), TTrabalho::PassagemPedidos);
    }

    std::shared_ptr<std::atomic<bool>> Chegou = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> Liberar = std::make_shared<std::atomic<bool>>(false);
};

// The catalogue's ticks that land on a pass are noted once and the export
// starts as the pass ends, not an interval later.
TEST_F(TicksDaSessaoTest, ACatalogueTickOnAPassRunsRightAfterIt)
{
    Config1("delivery_tempoverificacao = 600000");
    ASSERT_TRUE(testsupport::RelerConfiguracoes(S()));
    S().AplicarConfiguracaoTimers();
    PassagemPresa();
    S().tEnviaCadastrosTimer();
    S().tEnviaCadastrosTimer();
    EXPECT_EQ(testsupport::TSondaSessao::Trabalhos(S()).Notados(), 1);

    QElapsedTimer relogio;
    relogio.start();
    qint64 fimPassagem = -1, inicioCatalogo = -1;
    int catalogos = 0;
    QObject::connect(&S(), &TSessaoPrograma::PedidosPendentes, &S(), [&] {
        if (fimPassagem < 0)
            fimPassagem = relogio.elapsed();
    });
    QObject::connect(&S(), &TSessaoPrograma::EmAndamento, &S(), [&](TTrabalho t) {
        if (t == TTrabalho::Catalogo && catalogos++ == 0)
            inicioCatalogo = relogio.elapsed();
    });
    *Liberar = true;
    ASSERT_TRUE(testsupport::AguardarTrabalho(S()));
    EXPECT_EQ(Contar("select count(*) from entrega"), 3);
    EXPECT_EQ(catalogos, 1);
    ASSERT_GE(fimPassagem, 0);
    ASSERT_GE(inicioCatalogo, fimPassagem);
    EXPECT_LT(inicioCatalogo - fimPassagem, 1000);
    EXPECT_TRUE(S().Ligado(TTemporizador::EnviaCadastros));
}

// The error pause switches the timers off: a tick noted before it is
// dropped, not run once the pass ends.
TEST_F(TicksDaSessaoTest, UnderTheErrorPauseNotedTicksDoNotRun)
{
    S().AplicarConfiguracaoTimers();
    PassagemPresa();
    S().tEnviaCadastrosTimer();
    ASSERT_EQ(testsupport::TSondaSessao::Trabalhos(S()).Notados(), 1);
    S().TratarErroTimers("Teste", "falha de teste");
    EXPECT_EQ(testsupport::TSondaSessao::Trabalhos(S()).Notados(), 0);
    int catalogos = 0;
    QObject::connect(&S(), &TSessaoPrograma::EmAndamento, &S(), [&](TTrabalho t) {
        catalogos += t == TTrabalho::Catalogo;
    });
    *Liberar = true;
    ASSERT_TRUE(testsupport::AguardarTrabalho(S()));
    EXPECT_EQ(catalogos, 0);
    EXPECT_TRUE(S().PausaAtiva());
    EXPECT_FALSE(S().Ligado(TTemporizador::EnviaCadastros));
}

}  // namespace
