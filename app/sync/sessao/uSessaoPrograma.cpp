// The session: its timers and the schedule applied to them, the login's
// roads and the end of the program, and the units it composes wired to its
// signals. One job runs at a time, the others wait their turn, and none is
// waited for.
#include "uSessaoPrograma.h"

#include "uEnvioCatalogo.h"
#include "uEstadosDosTrabalhos.h"
#include "uExecutorTrabalhos.h"
#include "uPassagensDePedidos.h"
#include "uPausaPorErro.h"
#include "uPuloDePedido.h"
#include "uRelatorioSync.h"
#include "uTicksComuns.h"

#include <utility>

using namespace sessaoprograma;

// The session's sink: what the services report on the worker, told by the
// session's signals; the order passes note what their pass said.
class TSessaoPrograma::TRelatorioSessao : public TRelatorioSync {
public:
    explicit TRelatorioSessao(TSessaoPrograma& sessao) : FSessao(sessao) {}
    void Memo(const QString& texto) override
    {
        emit FSessao.Memo(texto);
        FSessao.FPedidos->NotarMemo(texto);
    }
    void Situacao(const QString& texto) override { FSessao.FEstados->DizerSituacao(texto); }
    void SituacaoPedidos(const QString& texto) override
    {
        FSessao.FEstados->DizerSituacaoPedidos(texto);
        FSessao.FPedidos->NotarSituacao();
    }
    void Progresso(int valor, int maximo) override { emit FSessao.Progresso(valor, maximo); }
    void GravarErro(const QString& Funcao, const QString& MSGErro) override { Registrar(Funcao, MSGErro); }

private:
    TSessaoPrograma& FSessao;
};

TSessaoPrograma::TSessaoPrograma(QObject* parent) : QObject(parent)
{
    FRelogio.start();
    FRelatorio = std::make_unique<TRelatorioSessao>(*this);
    // What a job's code raises here is the error pause, as a tick's failure;
    // work for an account is checked against the login held here.
    FTrabalhos = std::make_unique<TExecutorTrabalhos>(
        *FRelatorio, FLogin, [this](const QString& mensagem) { AppEvents1Exception(mensagem); });
    connect(FTrabalhos.get(), &TExecutorTrabalhos::Mudou, this, &TSessaoPrograma::AoMudarTrabalho);
    connect(FTrabalhos.get(), &TExecutorTrabalhos::Encerrado, this, &TSessaoPrograma::Fechar);
    Compor();
    // The timers at their designed intervals; which run is the schedule's
    // (before the settings are read, the catalogue's), but the countdown's,
    // which always runs.
    const struct {
        TTemporizador timer;
        const char* nome;
        int intervalo;
        void (TSessaoPrograma::*tick)();
    } timers[] = {
        {TTemporizador::EnviaCadastros, "tEnviaCadastros", 2000, &TSessaoPrograma::tEnviaCadastrosTimer},
        {TTemporizador::ImportaPedidoRetaguarda, "tImportaPedidoRetaguarda", 1000,
         &TSessaoPrograma::tImportaPedidoRetaguardaTimer},
        {TTemporizador::ImportaPedidoSiteRestaurante, "tImportaPedidoSiteRestaurante", 1000,
         &TSessaoPrograma::tImportaPedidoSiteRestauranteTimer},
        {TTemporizador::PausarAposErro, "tmrPausarAposErro", 10000, &TSessaoPrograma::tmrPausarAposErroTimer},
        {TTemporizador::VisualPedidos, "tmrVisualPedidos", 1000, &TSessaoPrograma::tmrVisualPedidosTimer},
    };
    for (const auto& t : timers) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QLatin1String(t.nome));
        timer->setInterval(t.intervalo);
        // A tick that fails is the error pause, never an exception in Qt's loop.
        connect(timer, &QTimer::timeout, this, [this, tick = t.tick] {
            try {
                (this->*tick)();
            } catch (const std::exception& e) {
                AppEvents1Exception(plat::ErrorMessage(e));
            }
        });
        FTimers[size_t(t.timer)] = timer;
    }
    FTimers[size_t(TTemporizador::VisualPedidos)]->start();
    ResetarContadorPedidos();
    ResetarContadorProdutos();
    SeguirAgenda();
}

TSessaoPrograma::~TSessaoPrograma()
{
    // The job in progress ends (a pass after its current order) before the
    // session and the units it reports to go.
    FTrabalhos.reset();
}

void TSessaoPrograma::Compor()
{
    // Each unit reads of the session only what it is given.
    auto& trabalhos = *FTrabalhos;
    const auto estado = [this] { return EstadoTick(); };
    FConexoes = std::make_unique<TConexoesDaSessao>(trabalhos, FLogin, FRelogio);
    FPausa = std::make_unique<TPausaPorErro>(trabalhos, *FConexoes, estado);
    FEstados = std::make_unique<TEstadosDosTrabalhos>(trabalhos, *FConexoes, FLogin, [this] { return PausaAtiva(); });
    FPedidos = std::make_unique<TPassagensDePedidos>(trabalhos, *FConexoes, FLogin, FRelogio, estado);
    FCatalogo = std::make_unique<TEnvioCatalogo>(trabalhos, *FConexoes, FLogin, estado);
    TConexoesDaSessao* conexoes = FConexoes.get();
    const auto capturar = [conexoes] { return conexoes->Capturar(); };
    FFerramentas = std::make_unique<TTrabalhosDasFerramentas>(trabalhos, capturar,
                                                              [conexoes] { return conexoes->NuvemConectada(); });
    FPulo = std::make_unique<TPuloDePedido>(trabalhos, capturar, [conexoes] {
        return conexoes->LocalConectado() && conexoes->NuvemConectada();
    });

    // What the operator is told of the jobs, said by the session's signals;
    // the order passes hear whether the memo shows a pass's word.
    TEstadosDosTrabalhos* estados = FEstados.get();
    connect(estados, &TEstadosDosTrabalhos::Situacao, this, &TSessaoPrograma::Situacao);
    connect(estados, &TEstadosDosTrabalhos::SituacaoPedidos, this, &TSessaoPrograma::SituacaoPedidos);
    connect(estados, &TEstadosDosTrabalhos::Memo, this, &TSessaoPrograma::Memo);
    connect(estados, &TEstadosDosTrabalhos::MemoDePassagem, FPedidos.get(), &TPassagensDePedidos::MemoDePassagem);

    // The connections: a login's outcome on the connections' line, a change
    // of login on the grid, a failure the pause's.
    connect(conexoes, &TConexoesDaSessao::Falha, this, &TSessaoPrograma::AppEvents1Exception);
    connect(conexoes, &TConexoesDaSessao::LoginRecusado, this, &TSessaoPrograma::LoginRecusado);
    connect(conexoes, &TConexoesDaSessao::BancoDoLoginFalhou, this, &TSessaoPrograma::BancoDoLoginFalhou);
    connect(conexoes, &TConexoesDaSessao::LoginAceito, estados, &TEstadosDosTrabalhos::LoginAceito);
    connect(conexoes, &TConexoesDaSessao::LoginMudou, FPedidos.get(), &TPassagensDePedidos::SeguirLogin);
    connect(conexoes, &TConexoesDaSessao::ConexoesAplicadas, this, &TSessaoPrograma::ConexoesAplicadas);
    connect(conexoes, &TConexoesDaSessao::ErroLogin, this,
            [this](const QString& erro) { TratarErroTimers(QStringLiteral("Login"), erro); });
    connect(conexoes, &TConexoesDaSessao::Aplicar, this,
            [this](const TDizer& dizer) { AplicarConfiguracaoTimers(dizer); });
    connect(conexoes, &TConexoesDaSessao::Seguir, this, [this] { SeguirAgenda(); });
    connect(conexoes, &TConexoesDaSessao::Memo, this, &TSessaoPrograma::Memo);
    connect(conexoes, &TConexoesDaSessao::Aviso, this, &TSessaoPrograma::Aviso);

    // The pause: the timers follow it; its reconnection applies the settings.
    TPausaPorErro* pausa = FPausa.get();
    connect(pausa, &TPausaPorErro::Mudou, this, [this] { SeguirAgenda(); });
    connect(pausa, &TPausaPorErro::PainelMudou, this, &TSessaoPrograma::AtualizarVisualContador);
    // A listener reports what it meets as part of the outcome, never
    // through the emission (Qt leaves an exception there undefined).
    connect(pausa, &TPausaPorErro::Reconectado, this, [this, pausa](const TDizer& dizer) {
        if (const QString falha = Guardar([&] { AplicarConfiguracaoTimers(dizer); }); !falha.isEmpty())
            pausa->FalhaAoReconectar(falha);
    });
    connect(pausa, &TPausaPorErro::Situacao, estados, &TEstadosDosTrabalhos::DizerSituacao);
    connect(pausa, &TPausaPorErro::SituacaoPedidos, estados, [estados](const QString& t) { estados->DizerSituacaoPedidos(t); });
    connect(pausa, &TPausaPorErro::Memo, this, &TSessaoPrograma::Memo);
    connect(conexoes, &TConexoesDaSessao::SemConexao, pausa, &TPausaPorErro::PorConexao);

    // The order passes and the export: their badges, their failures the
    // pause's, their ends the schedule's.
    TPassagensDePedidos* pedidos = FPedidos.get();
    connect(pedidos, &TPassagensDePedidos::Iniciada, this, [this] {
        Agenda.ContadorPedidos.Restante = 0;
        AtualizarVisualContador();
    });
    connect(pedidos, &TPassagensDePedidos::Falhou, this, &TSessaoPrograma::TratarErroTimers);
    connect(pedidos, &TPassagensDePedidos::SemConexao, pausa, &TPausaPorErro::PorConexao);
    connect(pedidos, &TPassagensDePedidos::Seguir, this, [this, pedidos](const TDizer& dizer) {
        if (const QString falha = Guardar([&] { SeguirAgenda(dizer); }); !falha.isEmpty())
            pedidos->FalhaAoSeguir(dizer, falha);
    });
    connect(pedidos, &TPassagensDePedidos::SituacaoPedidos, estados,
            [estados](const QString& t) { estados->DizerSituacaoPedidos(t); });
    connect(pedidos, &TPassagensDePedidos::Memo, this, &TSessaoPrograma::Memo);
    connect(pedidos, &TPassagensDePedidos::PedidosPendentes, this, &TSessaoPrograma::PedidosPendentes);
    TEnvioCatalogo* catalogo = FCatalogo.get();
    connect(catalogo, &TEnvioCatalogo::Iniciado, this, [this] {
        Agenda.ContadorProdutos.Restante = 0;
        AtualizarVisualContador();
    });
    connect(catalogo, &TEnvioCatalogo::Falhou, this, &TSessaoPrograma::TratarErroTimers);
    connect(catalogo, &TEnvioCatalogo::SemConexao, pausa, &TPausaPorErro::PorConexao);
    connect(catalogo, &TEnvioCatalogo::Seguir, this, [this, catalogo](const TDizer& dizer) {
        if (const QString falha = Guardar([&] { SeguirAgenda(dizer); }); !falha.isEmpty())
            catalogo->FalhaAoSeguir(falha);
    });
    connect(catalogo, &TEnvioCatalogo::Situacao, estados, &TEstadosDosTrabalhos::DizerSituacao);
    connect(catalogo, &TEnvioCatalogo::Memo, this, &TSessaoPrograma::Memo);
    connect(catalogo, &TEnvioCatalogo::Aviso, this, &TSessaoPrograma::Aviso);

    // The skip's boxes, lines and list are the session's; its outcome is
    // what befell the order in progress, shown after "Sair" too.
    connect(FPulo.get(), &TPuloDePedido::Aviso, this, &TSessaoPrograma::Aviso);
    connect(FPulo.get(), &TPuloDePedido::Pergunta, this, &TSessaoPrograma::Pergunta);
    connect(FPulo.get(), &TPuloDePedido::Memo, this, &TSessaoPrograma::Memo);
    connect(FPulo.get(), &TPuloDePedido::SituacaoPedidos, this,
            [estados](const QString& texto) { estados->DizerSituacaoPedidos(texto, true); });
    connect(FPulo.get(), &TPuloDePedido::ListaLida, pedidos, &TPassagensDePedidos::MostrarListaDoPulo);
}

// ------------------------------------------------------------------ the jobs

TTrabalho TSessaoPrograma::Trabalho() const
{
    return FTrabalhos->Trabalho();
}

int TSessaoPrograma::TrabalhosNaFila() const
{
    return FTrabalhos->NaFila();
}

bool TSessaoPrograma::Encerrando() const
{
    return FTrabalhos->Encerrando();
}

void TSessaoPrograma::PedirTick(TTemporizador timer, TTrabalho tipo, std::function<void()> iniciar)
{
    TExecutorTrabalhos::TPedido p;
    p.Tipo = tipo;
    p.Iniciar = std::move(iniciar);
    p.Temporizador = int(timer);
    p.Ligado = [this, timer] { return Ligado(timer); };
    FTrabalhos->Pedir(std::move(p));
}

void TSessaoPrograma::AoMudarTrabalho(TTrabalho trabalho)
{
    // A tick's timer waits for its job, and comes back by the schedule when
    // it ends (under a tool, when the tool closes); a job's end is where
    // what it read and logged in with is applied.
    SeguirAgenda();
    emit EmAndamento(trabalho);
}

bool TSessaoPrograma::AguardandoOperador() const
{
    return FTrabalhos->AguardandoOperador();
}

bool TSessaoPrograma::PodeFechar(TPedidoFim quem)
{
    // One way out for "Sair", the main window's close and a signal: the job
    // in progress ends (a pass after its current order), nothing new starts
    // (not even its own next step), then Fechar() tells the program it may
    // end. A signal says nobody may be there to answer a box.
    if (quem == TPedidoFim::Sinal)
        FTrabalhos->SemNinguemNaTela();
    const bool primeira = !Encerrando();
    const bool livre = FTrabalhos->Encerrar();
    if (primeira) {
        for (QTimer* t : FTimers)
            t->stop();
        SeguirAgenda();
    }
    if (primeira && !livre) {
        // The operator's last status line.
        FEstados->DizerAoEncerrar(QStringLiteral("Encerrando após o pedido em andamento..."));
    }
    if (livre)
        emit Fechar();
    return livre;
}

// ------------------------------------------------------ the login's roads

void TSessaoPrograma::reconectarnuvem()
{
    // After the job running, which holds the connections as they are; what
    // is asked after this (a tool's list) runs after it.
    ReconectarTudo([this](bool reconectou) {
        if (!reconectou)
            FPausa->PorConexao(QStringLiteral("Reconectar"), QStringLiteral("Falha na conexão"));
    });
}

void TSessaoPrograma::LoginRecusado(const QString& motivo)
{
    // The pause keeps its line for as long as it lasts: a dialog's login
    // that ends in it is told in the dialog's box.
    if (!FPausa->TomarLogin(QString()))
        FEstados->DizerSituacao(QStringLiteral("Login recusado pela plataforma: ") + motivo);
}

void TSessaoPrograma::BancoDoLoginFalhou()
{
    // During the pause its line says so, now with these words when the
    // server gave them; the badges stay as they are.
    if (!FPausa->TomarLogin(FConexoes->UltimoErroConexao()))
        FEstados->DizerSituacao(FConexoes->FalhaBancoDoLogin());
}

// -------------------------------------------------------------- the schedule

void TSessaoPrograma::Ligar(TTemporizador timer, bool on)
{
    QTimer* t = FTimers[size_t(timer)];
    // After "Sair" no timer comes back on.
    if (on == t->isActive() || (on && Encerrando()))
        return;
    if (on) {
        t->start();
        // The badge counts what its timer will do.
        ReiniciarContador(timer);
    } else {
        t->stop();
        FTrabalhos->TemporizadorDesligado(int(timer));
    }
}

void TSessaoPrograma::DefinirIntervalo(TTemporizador timer, int ms)
{
    QTimer* t = FTimers[size_t(timer)];
    if (ms <= 0 || t->interval() == ms)
        return;
    // A running timer starts over at the new interval, and so does its badge.
    t->setInterval(ms);
    if (t->isActive())
        ReiniciarContador(timer);
}

void TSessaoPrograma::ReiniciarContador(TTemporizador timer)
{
    if (timer == TTemporizador::EnviaCadastros)
        Agenda.ContadorProdutos.Reiniciar(Temporizador(timer).interval());
    else if (timer == TTemporizador::ImportaPedidoRetaguarda || timer == TTemporizador::ImportaPedidoSiteRestaurante)
        Agenda.ContadorPedidos.Reiniciar(Temporizador(timer).interval());
}

bool TSessaoPrograma::PausaAtiva() const
{
    return FPausa->Ativa();
}

TEstadoTick TSessaoPrograma::EstadoTick() const
{
    const TConexoesDaSessao& c = *FConexoes;
    TEstadoTick e;
    e.EmTrabalho = FTrabalhos->Ocupado();
    e.TickPedidos = Trabalho() == TTrabalho::PassagemPedidos;
    e.TickCatalogo = Trabalho() == TTrabalho::Catalogo;
    e.FerramentaAberta = FerramentaAberta();
    e.Fechando = Encerrando();
    e.PausaAtiva = PausaAtiva();
    e.LocalConectado = c.LocalConectado();
    e.NuvemConectada = c.NuvemConectada();
    e.ConfiguracoesLidas = c.Configuracoes().Lidas();
    e.LinhaFaltando = c.LinhaFaltando();
    e.NaoAtualizarPedidos = c.C2().Delivery_Nao_Atualizar_Pedidos;
    e.NaoAtualizarProdutos = c.C2().Delivery_Nao_Atualizar_Produtos;
    e.ModoRestaurante = c.C2().Delivery_Usar_Restaurante;
    e.UserId = FLogin.Atual().UserId;
    e.Conta = c.ContaArmazenada();
    e.ContaDoLogin = FLogin.Atual().Conta;
    e.IntervaloCatalogoMs = c.C1().Delivery_TempoVerificacao;
    e.IntervaloPedidosMs = c.C1().Delivery_TempoVerificacaoPedido;
    e.IntervaloCatalogoAtualMs = Temporizador(TTemporizador::EnviaCadastros).interval();
    e.IntervaloPedidosAtualMs = Temporizador(TTemporizador::ImportaPedidoRetaguarda).interval();
    e.TimerPedidos = Agenda.TimerPedidos;
    return e;
}

void TSessaoPrograma::SeguirAgenda(const TDizer& dizer)
{
    const TAgenda a = Agendar(EstadoTick());
    DefinirIntervalo(TTemporizador::EnviaCadastros, a.IntervaloCatalogoMs);
    DefinirIntervalo(TTemporizador::ImportaPedidoRetaguarda, a.IntervaloPedidosMs);
    DefinirIntervalo(TTemporizador::ImportaPedidoSiteRestaurante, a.IntervaloPedidosMs);
    Ligar(TTemporizador::EnviaCadastros, a.Catalogo);
    Ligar(TTemporizador::ImportaPedidoRetaguarda, a.Pedidos == TTimerPedidos::Retaguarda);
    Ligar(TTemporizador::ImportaPedidoSiteRestaurante, a.Pedidos == TTimerPedidos::Restaurante);
    Ligar(TTemporizador::PausarAposErro, a.Reconexao);
    if (a.PedidosDoModo != TTimerPedidos::Nenhum)
        Agenda.TimerPedidos = a.PedidosDoModo;
    Agenda.Painel = a;
    FEstados->DizerEstados(a, dizer);
    AtualizarVisualContador();
}

// -------------------------------------------------------------------- timers

void TSessaoPrograma::AplicarConfiguracaoTimers()
{
    AplicarConfiguracaoTimers(TDizer{});
}

void TSessaoPrograma::AplicarConfiguracaoTimers(const TDizer& dizer)
{
    // A tool window holds the timers: they and the pause are its to give
    // back. After "Sair" nothing comes back on, and nothing is told.
    if (FerramentaAberta() || Encerrando()) {
        if (!Encerrando() && !dizer.Antes.isEmpty())
            emit Memo(dizer.Antes);
        return;
    }
    FPausa->AoAplicarConfiguracoes(dizer.FimDaPausa.isEmpty() ? dizer.Antes : dizer.FimDaPausa);
    SeguirAgenda(dizer);
}

void TSessaoPrograma::TratarErroTimers(const QString& AOrigem, const QString& AMsg)
{
    FPausa->Falha(AOrigem, AMsg);
}

void TSessaoPrograma::AppEvents1Exception(const QString& message)
{
    TratarErroTimers(QStringLiteral("Sistema"), message);
}

void TSessaoPrograma::ResetarContadorPedidos()
{
    ReiniciarContador(TTemporizador::ImportaPedidoRetaguarda);
    AtualizarVisualContador();
}

void TSessaoPrograma::ResetarContadorProdutos()
{
    ReiniciarContador(TTemporizador::EnviaCadastros);
    AtualizarVisualContador();
}

void TSessaoPrograma::AtualizarVisualContador()
{
    const TAgenda& a = Agenda.Painel;
    TPainel p;
    p.Pedidos = Agenda.ContadorPedidos;
    p.Produtos = Agenda.ContadorProdutos;
    p.PedidosAtivos = a.PedidosAtivos;
    p.ProdutosAtivos = a.ProdutosAtivos;
    p.ImportandoPedidos = ImportandoPedidos();
    p.EnviandoProdutos = EnviandoProdutos();
    p.Pausa = a.Pausa;
    p.ProdutosVisiveis = a.ProdutosVisiveis;
    p.EnviarHabilitado = a.EnviarHabilitado;
    emit Painel(p);
}

TEstadoTimers TSessaoPrograma::PausarTimers()
{
    TEstadoTimers e;
    e.EnviaCadastros = Ligado(TTemporizador::EnviaCadastros);
    e.ImportaPedidoRetaguarda = Ligado(TTemporizador::ImportaPedidoRetaguarda);
    e.ImportaPedidoSiteRestaurante = Ligado(TTemporizador::ImportaPedidoSiteRestaurante);
    e.PausarAposErro = Ligado(TTemporizador::PausarAposErro);
    ++Agenda.PausasFerramentas;
    SeguirAgenda();
    return e;
}

void TSessaoPrograma::RestaurarTimers(const TEstadoTimers&)
{
    // What the timers were when the tool opened is not given back as it
    // was: they follow what is stored now, as after any change (a timer off
    // then by a switch runs; a pause begun meanwhile begins now).
    if (Agenda.PausasFerramentas > 0)
        --Agenda.PausasFerramentas;
    // Another tool still holds them: it gives them back when it closes.
    if (Agenda.PausasFerramentas > 0)
        return;
    // The tool may have imported or flagged orders the list still shows.
    RelerPedidosPendentes();
    SeguirAgenda();
}

void TSessaoPrograma::RestaurarTimersDepois(const TEstadoTimers& AEstado)
{
    // Asked from a window's destructor: only posted, so nothing of the
    // session runs there. Run from the event loop like a tick, a failure
    // being the error pause; after "Sair" the timers stay off.
    QMetaObject::invokeMethod(
        this,
        [this, AEstado] {
            if (Encerrando())
                return;
            try {
                RestaurarTimers(AEstado);
            } catch (const std::exception& e) {
                AppEvents1Exception(plat::ErrorMessage(e));
            }
        },
        Qt::QueuedConnection);
}

// --------------------------------------------------------------------- ticks

void TSessaoPrograma::tEnviaCadastrosTimer()
{
    // A tick inside running work would reconnect under it: it runs once
    // that work has ended.
    PedirTick(TTemporizador::EnviaCadastros, TTrabalho::Catalogo, [this] { FCatalogo->Tick(); });
}

void TSessaoPrograma::tImportaPedidoRetaguardaTimer()
{
    // One pass at a time: a tick while other work runs comes once it ends.
    PedirTick(TTemporizador::ImportaPedidoRetaguarda, TTrabalho::PassagemPedidos, [this] { FPedidos->Tick(false); });
}

void TSessaoPrograma::tImportaPedidoSiteRestauranteTimer()
{
    PedirTick(TTemporizador::ImportaPedidoSiteRestaurante, TTrabalho::PassagemPedidos,
              [this] { FPedidos->Tick(true); });
}

void TSessaoPrograma::tmrPausarAposErroTimer()
{
    // Running work holds the connections: the attempt comes once it has
    // ended. An open tool holds the settings it edits: nothing is reloaded
    // under it. The pause timer stays on meanwhile.
    PedirTick(TTemporizador::PausarAposErro, TTrabalho::ReconexaoPausa, [this] { FPausa->Tentar(); });
}

void TSessaoPrograma::tmrVisualPedidosTimer()
{
    if (!PausaAtiva()) {
        if ((Ligado(TTemporizador::ImportaPedidoRetaguarda) || Ligado(TTemporizador::ImportaPedidoSiteRestaurante)) &&
            !ImportandoPedidos() && Agenda.ContadorPedidos.Restante > 0)
            --Agenda.ContadorPedidos.Restante;
        if (Ligado(TTemporizador::EnviaCadastros) && !EnviandoProdutos() && Agenda.ContadorProdutos.Restante > 0)
            --Agenda.ContadorProdutos.Restante;
    }
    AtualizarVisualContador();
}

void TSessaoPrograma::pnlBadgePedidosClick()
{
    if (ImportandoPedidos() || PausaAtiva())
        return;
    if (Ligado(TTemporizador::ImportaPedidoRetaguarda))
        tImportaPedidoRetaguardaTimer();
    else if (Ligado(TTemporizador::ImportaPedidoSiteRestaurante))
        tImportaPedidoSiteRestauranteTimer();
}

bool TSessaoPrograma::ProdutosAoClique() const
{
    return !EnviandoProdutos() && !PausaAtiva() && Agenda.Painel.EnviarHabilitado;
}

void TSessaoPrograma::btnEnviarNuvemClick()
{
    FCatalogo->Clique();
}

void TSessaoPrograma::PularPedido(const std::optional<TPedidoPlataforma>& escolhido, const TLoginPlataforma& login)
{
    FPulo->Pular(escolhido, login);
}

void TSessaoPrograma::RelerPedidosPendentes()
{
    FPedidos->Reler();
}

void TSessaoPrograma::PararTrabalho(TIdTrabalho id)
{
    FTrabalhos->Parar(id);
}
