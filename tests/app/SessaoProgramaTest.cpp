// The program's session without a window: sequences of ticks, failures,
// tool windows and "Sair" drive it, and each step is checked on its state,
// on what it told by its signals and on the jobs it started on the worker.
#include "AppFixture.h"
#include "SondaSessao.h"
#include "EsperaSessao.h"
#include "uSessaoPrograma.h"

#include <QElapsedTimer>
#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

using testsupport::AppFixture;

namespace {

// What the session told since the last look.
struct TOuvido {
    QStringList Situacoes, Memos;
    int Listas = 0;      // pending-order lists handed over
    int Fechamentos = 0;
    TPainel Painel;
};

// Where a step leaves the session.
struct TEsperado {
    bool Pausa = false;        // the error pause is on or noted
    bool PausaLigada = false;  // its timer runs
    bool Restaurante = false;  // the restaurant order timer runs
    bool Catalogo = false;     // the catalogue timer runs
    int Trabalhos = 0;         // jobs started on the worker by the step
    QString Situacao;          // the last status line told starts with it (empty: none told)
    int Listas = 0;
    int Fechamentos = 0;
};

struct TPasso {
    const char* Nome;
    std::function<void(TSessaoPrograma&)> Acao;
    TEsperado Esperado;
};

class SessaoProgramaTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        WriteAmbientesIni(DefaultAmbientes());
        WriteArquivoIni(QStringLiteral("[bd]\nnome=%1\n").arg(PgName()));
        Local("update configuracao set delivery_tempoverificacao = 45000, delivery_tempoverificacaopedido = 15000");
        Local("update configuracao2 set delivery_usar_restaurante = true");
        tools::HttpStandIn::Response aceito;
        aceito.Body = "{\"user_id\": 5}";
        Http->SetResponse("/api/autenticar.php", aceito);
    }

    // A session logged in, its timers on, as the show leaves it.
    void Comecar()
    {
        Sessao = std::make_unique<TSessaoPrograma>();
        testsupport::TSondaSessao::Conexoes(*Sessao).Rest.BaseURL = Http->BaseUrl() + "/api";
        testsupport::TSondaSessao::Conexoes(*Sessao).Nuvem.ConnectTimeoutSeconds = 3;
        TSessaoPrograma* s = Sessao.get();
        QObject::connect(s, &TSessaoPrograma::Situacao, [this](const QString& t) { Ouvido.Situacoes << t; });
        QObject::connect(s, &TSessaoPrograma::Memo, [this](const QString& t) { Ouvido.Memos << t; });
        QObject::connect(s, &TSessaoPrograma::PedidosPendentes, [this] { ++Ouvido.Listas; });
        QObject::connect(s, &TSessaoPrograma::Fechar, [this] { ++Ouvido.Fechamentos; });
        QObject::connect(s, &TSessaoPrograma::Painel, [this](const TPainel& p) { Ouvido.Painel = p; });
        s->Mostrar();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*s));
        ASSERT_EQ(s->UsuarioPlataforma(), 5);
        ASSERT_FALSE(s->PausaAtiva()) << Ouvido.Memos.join('\n').toStdString();
        Ouvido.Situacoes.clear();
        Ouvido.Memos.clear();
        Ouvido.Listas = Ouvido.Fechamentos = 0;
    }

    void Conferir(const TPasso& passo)
    {
        SCOPED_TRACE(passo.Nome);
        TSessaoPrograma& s = *Sessao;
        const int antes = testsupport::TSondaSessao::Trabalhador(s).Iniciados();
        passo.Acao(s);
        ASSERT_TRUE(testsupport::AguardarTrabalho(s));
        // A session's outcome and a pass's end may queue one more moment.
        QCoreApplication::processEvents();
        const TEsperado& e = passo.Esperado;
        EXPECT_EQ(s.PausaAtiva(), e.Pausa);
        EXPECT_EQ(s.Ligado(TTemporizador::PausarAposErro), e.PausaLigada);
        EXPECT_EQ(s.Ligado(TTemporizador::ImportaPedidoSiteRestaurante), e.Restaurante);
        EXPECT_EQ(s.Ligado(TTemporizador::EnviaCadastros), e.Catalogo);
        EXPECT_FALSE(s.Ligado(TTemporizador::ImportaPedidoRetaguarda));
        EXPECT_EQ(testsupport::TSondaSessao::Trabalhador(s).Iniciados() - antes, e.Trabalhos);
        // What the window draws is what the session holds.
        EXPECT_EQ(Ouvido.Painel.Pausa, e.Pausa);
        EXPECT_EQ(Ouvido.Painel.ProdutosAtivos, e.Catalogo);
        EXPECT_EQ(Ouvido.Painel.PedidosAtivos, e.Restaurante);
        if (e.Situacao.isEmpty())
            EXPECT_TRUE(Ouvido.Situacoes.isEmpty()) << Ouvido.Situacoes.join('\n').toStdString();
        else
            EXPECT_TRUE(!Ouvido.Situacoes.isEmpty() && Ouvido.Situacoes.last().startsWith(e.Situacao))
                << Ouvido.Situacoes.join('\n').toStdString();
        EXPECT_EQ(Ouvido.Listas, e.Listas);
        EXPECT_EQ(Ouvido.Fechamentos, e.Fechamentos);
        // Each step's signals are looked at alone; the badges drawn stay.
        const TPainel painel = Ouvido.Painel;
        Ouvido = {};
        Ouvido.Painel = painel;
    }

    // The platform stops answering: the worker's next session and the
    // reconnection fail.
    static void PlataformaFora(TSessaoPrograma& s)
    {
        testsupport::TSondaSessao::Conexoes(s).Nuvem.Port = 1;
        testsupport::TSondaSessao::DefinirNuvemConectada(s, false);
        // The presets would put the answering server back at the next login.
        testsupport::TSondaSessao::DefinirUsuario(s, 5);
    }

    TOuvido Ouvido;
};

TEST_F(SessaoProgramaTest, TickSequences)
{
    const TEsperado ligado{false, false, true, true, 0, {}, 0, 0};
    const auto tick = [](TSessaoPrograma& s) { s.tImportaPedidoSiteRestauranteTimer(); };
    const auto falha = [](TSessaoPrograma& s) {
        PlataformaFora(s);
        s.tImportaPedidoSiteRestauranteTimer();
    };
    const TEsperado pausado{true, true, false, false, 1, "Aguardando rede... (ImportaRestaurante)", 0, 0};
    const int porta = testsupport::Servers().MyPort;
    const auto volta = [porta](TSessaoPrograma& s) {
        testsupport::TSondaSessao::Conexoes(s).Nuvem.Port = porta;
        s.tmrPausarAposErroTimer();
    };
    const TEsperado reconectado{false, false, true, true, 1, "Reconectado com sucesso ", 0, 0};

    const struct {
        const char* nome;
        QList<TPasso> passos;
    } sequencias[] = {
        {"uma passagem",
         {{"tick", tick, {false, false, true, true, 1, "", 1, 0}}, {"outro tick", tick, {false, false, true, true, 1, "", 1, 0}}}},
        {"falha, pausa e reconexão",
         {{"tick sem plataforma", falha, pausado},
          {"tick da pausa sem plataforma", [](TSessaoPrograma& s) { s.tmrPausarAposErroTimer(); },
           {true, true, false, false, 1, "Aguardando rede... ", 0, 0}},
          {"a plataforma volta", volta, reconectado},
          {"tick depois", tick, {false, false, true, true, 1, "", 1, 0}}}},
        {"ferramenta aberta durante a pausa",
         {{"tick sem plataforma", falha, pausado},
          {"a ferramenta abre", [](TSessaoPrograma& s) { s.PausarTimers(); }, {false, false, false, false, 0, "", 0, 0}},
          // The reconnect loop waits for the tool: nothing is reloaded under it.
          {"tick da pausa", [](TSessaoPrograma& s) { s.tmrPausarAposErroTimer(); }, {false, false, false, false, 0, "", 0, 0}},
          {"a ferramenta fecha",
           [](TSessaoPrograma& s) {
               TEstadoTimers antes;
               antes.PausarAposErro = true;
               s.RestaurarTimers(antes);
           },
           {true, true, false, false, 0, "", 0, 0}},
          {"a plataforma volta", volta, reconectado}}},
        {"falha com duas ferramentas abertas; a pausa começa quando a última fecha",
         {{"duas ferramentas", [](TSessaoPrograma& s) { s.PausarTimers(); s.PausarTimers(); },
           {false, false, false, false, 0, "", 0, 0}},
          {"uma falha", [](TSessaoPrograma& s) { s.FalhaNoPrograma("gravação recusada"); },
           {true, false, false, false, 0, "Aguardando rede... (Sistema)", 0, 0}},
          {"a primeira fecha", [](TSessaoPrograma& s) { s.RestaurarTimers({true, false, true, false}); },
           {true, false, false, false, 0, "", 0, 0}},
          {"a última fecha", [](TSessaoPrograma& s) { s.RestaurarTimers({true, false, true, false}); },
           {true, true, false, false, 1, "", 1, 0}}}},
        {"\"Sair\" durante uma passagem",
         {{"tick e \"Sair\"",
           [](TSessaoPrograma& s) {
               s.tImportaPedidoSiteRestauranteTimer();
               ASSERT_TRUE(testsupport::TSondaSessao::Trabalhador(s).Ocupado());
               EXPECT_FALSE(s.PodeFechar());
               // Nothing more starts meanwhile.
               s.tmrPausarAposErroTimer();
               s.pnlBadgePedidosClick();
           },
           {false, false, false, false, 1, "Encerrando após o pedido em andamento...", 1, 1}},
          {"fecha", [](TSessaoPrograma& s) { EXPECT_TRUE(s.PodeFechar()); }, {false, false, false, false, 0, "", 0, 0}}}},
    };
    for (const auto& sequencia : sequencias) {
        SCOPED_TRACE(sequencia.nome);
        Comecar();
        ASSERT_EQ(Sessao->Ligado(TTemporizador::ImportaPedidoSiteRestaurante), ligado.Restaurante);
        for (const TPasso& passo : sequencia.passos)
            Conferir(passo);
        Sessao.reset();
    }
}

// The countdowns count down only while their timer runs and nothing works,
// and stand still during the pause; the badges hear each change.
TEST_F(SessaoProgramaTest, CountdownsAndBadges)
{
    Comecar();
    TSessaoPrograma& s = *Sessao;
    EXPECT_EQ(s.ContadorPedidos().Total, 15);
    EXPECT_EQ(s.ContadorProdutos().Total, 45);
    for (int i = 0; i < 5; ++i)
        s.tmrVisualPedidosTimer();
    EXPECT_EQ(Ouvido.Painel.Pedidos.Restante, 10);
    EXPECT_EQ(Ouvido.Painel.Produtos.Restante, 40);
    EXPECT_TRUE(Ouvido.Painel.PedidosAtivos);
    s.TratarErroTimers("Sistema", "x");
    s.tmrVisualPedidosTimer();
    EXPECT_TRUE(Ouvido.Painel.Pausa);
    EXPECT_FALSE(Ouvido.Painel.PedidosAtivos);
    EXPECT_EQ(Ouvido.Painel.Produtos.Restante, 40);
    EXPECT_TRUE(Ouvido.Memos.last().endsWith("[Sistema] x"));
}

}  // namespace
