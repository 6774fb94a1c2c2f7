// The session's scheduler: the timers, the countdowns, the error pause with
// its reconnect loop, the pause the tool windows hold, and the ticks' jobs
// (order passes, the export, the skip) on the worker.
#include "uSessaoPrograma.h"
#include "uSessaoPrograma.Relatorio.h"

#include "Clock.h"
#include "uExecutorTrabalhos.h"
#include "uExportadorCatalogo.h"
#include "uFormatos.h"
#include "uImportacaoTarune.h"
#include "uImportadorPedidos.h"
#include "uPassagemPedidos.h"
#include "uRelatorioSync.h"

#include <QTimer>

namespace {

const QString kOrigemRestaurante = QStringLiteral("ImportaRestaurante");
const QString kOrigemRetaguarda = QStringLiteral("ImportaRetaguarda");

TTemporizador TimerPedidos(bool modoRestaurante)
{
    return modoRestaurante ? TTemporizador::ImportaPedidoSiteRestaurante : TTemporizador::ImportaPedidoRetaguarda;
}

}  // namespace

// ----------------------------------------------------------------- the state

void TSessaoPrograma::Ligar(TTemporizador timer, bool on)
{
    QTimer* t = FTimers[size_t(timer)];
    // After "Sair" no timer comes back on.
    if (on == t->isActive() || (on && Encerrando()))
        return;
    if (on) {
        t->start();
    } else {
        t->stop();
        FTrabalhos->TemporizadorDesligado(int(timer));
    }
    // The badges show whether their timers run.
    AtualizarVisualContador();
}

bool TSessaoPrograma::PausaAtiva() const
{
    return Ligado(TTemporizador::PausarAposErro) || Agenda.PausaPendente;
}

TEstadoTick TSessaoPrograma::EstadoTick() const
{
    TEstadoTick e;
    e.EmTrabalho = FTrabalhos->Ocupado();
    e.FerramentaAberta = FerramentaAberta();
    e.Fechando = Encerrando();
    e.PausaAtiva = PausaAtiva();
    e.LocalConectado = FLocalConectado;
    e.NuvemConectada = FNuvemConectada;
    e.ConfiguracoesLidas = FConfiguracoes.Lidas();
    e.NaoAtualizarPedidos = C2().Delivery_Nao_Atualizar_Pedidos;
    e.NaoAtualizarProdutos = NaoAtualizarProdutos();
    e.ModoRestaurante = ModoRestaurante();
    e.UserId = user_id;
    return e;
}

TEstadoTick TSessaoPrograma::EstadoDoTick() const
{
    TEstadoTick e = EstadoTick();
    e.EmTrabalho = false;
    return e;
}

void TSessaoPrograma::LigarAoFim(bool catalogo, bool modoRestaurante)
{
    if (FerramentaAberta()) {
        (catalogo ? Agenda.RearmarCatalogo : modoRestaurante ? Agenda.RearmarRestaurante : Agenda.RearmarRetaguarda) =
            true;
        return;
    }
    Ligar(catalogo ? TTemporizador::EnviaCadastros : TimerPedidos(modoRestaurante), true);
}

bool TSessaoPrograma::ModoRestaurante() const
{
    return C2().Delivery_Usar_Restaurante;
}

bool TSessaoPrograma::NaoAtualizarProdutos() const
{
    return C2().Delivery_Nao_Atualizar_Produtos;
}

// -------------------------------------------------------------------- timers

void TSessaoPrograma::AplicarConfiguracaoTimers()
{
    // A tool window holds the timers: they are its to give back. After
    // "Sair" none comes back on.
    if (FerramentaAberta() || Encerrando())
        return;
    Agenda.PausaPendente = false;
    if (!FConfiguracoes.Lidas()) {
        DesativarTimersOperacionais();
        Ligar(TTemporizador::PausarAposErro, true);
        return;
    }
    const TConfiguracao& c1 = C1();
    const TConfiguracao2& c2 = C2();
    // Setting an interval restarts a running timer.
    if (c1.Delivery_TempoVerificacao > 0)
        FTimers[size_t(TTemporizador::EnviaCadastros)]->setInterval(c1.Delivery_TempoVerificacao);
    if (c1.Delivery_TempoVerificacaoPedido > 0) {
        FTimers[size_t(TTemporizador::ImportaPedidoRetaguarda)]->setInterval(c1.Delivery_TempoVerificacaoPedido);
        FTimers[size_t(TTemporizador::ImportaPedidoSiteRestaurante)]->setInterval(c1.Delivery_TempoVerificacaoPedido);
    }
    const bool semProdutos = c2.Delivery_Nao_Atualizar_Produtos;
    Agenda.EnviarHabilitado = !semProdutos;
    Ligar(TTemporizador::EnviaCadastros, !semProdutos);
    const bool pedidos = !c2.Delivery_Nao_Atualizar_Pedidos && user_id > 0;
    Ligar(TTemporizador::ImportaPedidoRetaguarda, pedidos && !c2.Delivery_Usar_Restaurante);
    Ligar(TTemporizador::ImportaPedidoSiteRestaurante, pedidos && c2.Delivery_Usar_Restaurante);
    Ligar(TTemporizador::PausarAposErro, false);
    ResetarContadorPedidos();
    ResetarContadorProdutos();
}

void TSessaoPrograma::DesativarTimersOperacionais()
{
    for (TTemporizador t : {TTemporizador::EnviaCadastros, TTemporizador::ImportaPedidoRetaguarda,
                            TTemporizador::ImportaPedidoSiteRestaurante})
        Ligar(t, false);
    AtualizarVisualContador();
}

void TSessaoPrograma::Pausar()
{
    DesativarTimersOperacionais();
    // Under an open tool the reconnect loop would reload the settings it
    // edits and re-arm the timers it holds: the pause begins when it closes.
    if (FerramentaAberta()) {
        Agenda.PausaPendente = true;
        Agenda.RearmarCatalogo = Agenda.RearmarRetaguarda = Agenda.RearmarRestaurante = false;
    } else {
        Ligar(TTemporizador::PausarAposErro, true);
    }
}

void TSessaoPrograma::TratarErroTimers(const QString& AOrigem, const QString& AMsg)
{
    // After "Sair" no pause begins; the memo still keeps what failed.
    if (!Encerrando())
        Pausar();
    DizerSituacao(QStringLiteral("Aguardando rede... (") + AOrigem + u')');
    if (!AMsg.isEmpty())
        emit Memo(CarimboMemo(plat::Now()) + QStringLiteral(" [") + AOrigem + QStringLiteral("] ") + AMsg);
    AtualizarVisualContador();
}

void TSessaoPrograma::AppEvents1Exception(const QString& message)
{
    TratarErroTimers(QStringLiteral("Sistema"), message);
}

void TSessaoPrograma::ResetarContadorPedidos()
{
    Agenda.ContadorPedidos.Reiniciar(C1().Delivery_TempoVerificacaoPedido);
    AtualizarVisualContador();
}

void TSessaoPrograma::ResetarContadorProdutos()
{
    Agenda.ContadorProdutos.Reiniciar(C1().Delivery_TempoVerificacao);
    AtualizarVisualContador();
}

void TSessaoPrograma::AtualizarVisualContador()
{
    TPainel p;
    p.Pedidos = Agenda.ContadorPedidos;
    p.Produtos = Agenda.ContadorProdutos;
    p.PedidosAtivos = Ligado(TTemporizador::ImportaPedidoRetaguarda) || Ligado(TTemporizador::ImportaPedidoSiteRestaurante);
    p.ProdutosAtivos = Ligado(TTemporizador::EnviaCadastros);
    p.ImportandoPedidos = ImportandoPedidos();
    p.EnviandoProdutos = EnviandoProdutos();
    p.Pausa = PausaAtiva();
    p.ProdutosVisiveis = !NaoAtualizarProdutos();
    p.EnviarHabilitado = Agenda.EnviarHabilitado;
    emit Painel(p);
}

TEstadoTimers TSessaoPrograma::PausarTimers()
{
    ++Agenda.PausasFerramentas;
    TEstadoTimers e;
    e.EnviaCadastros = Ligado(TTemporizador::EnviaCadastros);
    e.ImportaPedidoRetaguarda = Ligado(TTemporizador::ImportaPedidoRetaguarda);
    e.ImportaPedidoSiteRestaurante = Ligado(TTemporizador::ImportaPedidoSiteRestaurante);
    e.PausarAposErro = Ligado(TTemporizador::PausarAposErro);
    for (TTemporizador t : {TTemporizador::EnviaCadastros, TTemporizador::ImportaPedidoRetaguarda,
                            TTemporizador::ImportaPedidoSiteRestaurante, TTemporizador::PausarAposErro})
        Ligar(t, false);
    AtualizarVisualContador();
    return e;
}

void TSessaoPrograma::RestaurarTimers(const TEstadoTimers& AEstado)
{
    if (Agenda.PausasFerramentas > 0)
        --Agenda.PausasFerramentas;
    if (Agenda.PausasFerramentas > 0) {
        // Another tool still holds them: it gives them back when it closes.
        ResetarContadorPedidos();
        ResetarContadorProdutos();
        return;
    }
    // The tool may have imported or flagged orders the list still shows.
    RelerPedidosPendentes();
    if (Agenda.PausaPendente) {
        // A failure came while the tool was open: the pause begins now.
        Agenda.PausaPendente = false;
        Pausar();
    } else {
        Ligar(TTemporizador::EnviaCadastros, AEstado.EnviaCadastros || Agenda.RearmarCatalogo);
        Ligar(TTemporizador::ImportaPedidoRetaguarda, AEstado.ImportaPedidoRetaguarda || Agenda.RearmarRetaguarda);
        Ligar(TTemporizador::ImportaPedidoSiteRestaurante,
              AEstado.ImportaPedidoSiteRestaurante || Agenda.RearmarRestaurante);
        Ligar(TTemporizador::PausarAposErro, AEstado.PausarAposErro);
        Agenda.RearmarCatalogo = Agenda.RearmarRetaguarda = Agenda.RearmarRestaurante = false;
    }
    ResetarContadorPedidos();
    ResetarContadorProdutos();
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
    PedirTick(TTemporizador::EnviaCadastros, TTrabalho::Catalogo, [this] { TickCatalogo(); });
}

void TSessaoPrograma::TickCatalogo()
{
    const TDecisaoTick decisao = DecidirTickCatalogo(EstadoDoTick());
    if (decisao == TDecisaoTick::Pausar) {
        TratarErroTimers(QStringLiteral("EnviaCadastros"), ComBanco(QStringLiteral("Banco local desconectado")));
        return;
    }
    Agenda.ContadorProdutos.Restante = 0;
    AtualizarVisualContador();
    Ligar(TTemporizador::EnviaCadastros, false);
    if (decisao != TDecisaoTick::Trabalhar) {
        FimTickProdutos();
        return;
    }
    EnviarCatalogo([this](const QString& erro) {
        if (!erro.isEmpty())
            TratarErroTimers(QStringLiteral("EnviarNuvem"), erro);
        FimTickProdutos();
    });
}

void TSessaoPrograma::FimTickProdutos()
{
    ResetarContadorProdutos();
    if (ReligarCatalogoAoFim(EstadoTick()))
        LigarAoFim(true, false);
}

void TSessaoPrograma::tImportaPedidoRetaguardaTimer()
{
    TickPedidos(false);
}

void TSessaoPrograma::tImportaPedidoSiteRestauranteTimer()
{
    TickPedidos(true);
}

void TSessaoPrograma::TickPedidos(bool modoRestaurante)
{
    // One pass at a time: a tick while other work runs comes once it ends.
    PedirTick(TimerPedidos(modoRestaurante), TTrabalho::PassagemPedidos,
              [this, modoRestaurante] { TickPedidosAgora(modoRestaurante); });
}

void TSessaoPrograma::TickPedidosAgora(bool modoRestaurante)
{
    const QString origem = modoRestaurante ? kOrigemRestaurante : kOrigemRetaguarda;
    if (DecidirTickPedidos(EstadoDoTick()) != TDecisaoTick::Reconectar) {
        PassagemDoTick(modoRestaurante);
        return;
    }
    // The reconnection first; the pass follows it unless the pause began,
    // "Sair" came or a tool opened meanwhile.
    PassoReconexao([this, origem, modoRestaurante](bool reconectou) {
        switch (DecidirAposReconexao(EstadoTick(), reconectou)) {
        case TDecisaoTick::Pausar:
            TratarErroTimers(origem, ComBanco(QStringLiteral("Conexão indisponível")));
            return;
        case TDecisaoTick::Esperar:
            LigarAoFim(false, modoRestaurante);
            return;
        case TDecisaoTick::Trabalhar:
            PassagemDoTick(modoRestaurante);
            return;
        default:
            return;
        }
    });
}

void TSessaoPrograma::PassagemDoTick(bool modoRestaurante)
{
    const QString origem = modoRestaurante ? kOrigemRestaurante : kOrigemRetaguarda;
    Agenda.ContadorPedidos.Restante = 0;
    AtualizarVisualContador();
    Ligar(TimerPedidos(modoRestaurante), false);
    // The pass reads the settings again on the worker and decides there; the
    // tick ends when it does.
    Passagem(modoRestaurante, [this, origem, modoRestaurante](const QString& erro, bool passou) {
        if (passou)
            AplicarIntervaloPedidos(modoRestaurante);
        if (!erro.isEmpty())
            TratarErroTimers(origem, erro);
        FimTickPedidos(modoRestaurante);
    });
}

void TSessaoPrograma::AplicarIntervaloPedidos(bool modoRestaurante)
{
    const int intervalo = C1().Delivery_TempoVerificacaoPedido;
    if (intervalo > 0)
        FTimers[size_t(TimerPedidos(modoRestaurante))]->setInterval(intervalo);
}

void TSessaoPrograma::FimTickPedidos(bool modoRestaurante)
{
    ResetarContadorPedidos();
    const TTimerPedidos religar = ReligarPedidosAoFim(EstadoTick());
    if (religar == TTimerPedidos::Nenhum)
        return;
    const bool modo = religar == TTimerPedidos::Restaurante;
    // The mode changed elsewhere: the tick's own timer stays off and the
    // other takes over at the configured interval.
    if (modo != modoRestaurante)
        AplicarIntervaloPedidos(modo);
    LigarAoFim(false, modo);
}

void TSessaoPrograma::tmrPausarAposErroTimer()
{
    // Running work holds the connections: the attempt comes once it has
    // ended. An open tool holds the settings it edits: nothing is reloaded
    // under it. The pause timer stays on meanwhile.
    PedirTick(TTemporizador::PausarAposErro, TTrabalho::ReconexaoPausa, [this] {
        if (DecidirTickPausa(EstadoDoTick()) == TDecisaoTick::Esperar)
            return;
        PassoReconexao([this](bool reconectou) { MostrarReconexao(reconectou); });
    });
}

void TSessaoPrograma::FalhaAoReconectar(const QString& mensagem)
{
    Pausar();
    const QDateTime agora = plat::Now();
    DizerSituacao(QStringLiteral("Tentando reconectar... ") + DataHoraSistema(agora));
    emit Memo(CarimboMemo(agora) + QStringLiteral(" [Reconectar] ") + mensagem);
}

void TSessaoPrograma::MostrarReconexao(bool reconectou)
{
    try {
        if (reconectou) {
            AplicarConfiguracaoTimers();
            const QString agora = DataHoraSistema(plat::Now());
            DizerSituacao(QStringLiteral("Reconectado com sucesso ") + agora);
            emit Memo(QStringLiteral("Reconectado com sucesso em ") + agora);
        } else {
            Pausar();
            const QDateTime agora = plat::Now();
            DizerSituacao(QStringLiteral("Aguardando rede... ") + DataHoraSistema(agora));
            // A server that refused us (a wrong password, a missing database)
            // is told as it is: waiting for the network would never end it.
            if (FUltimoErroConexao.isEmpty())
                emit Memo(CarimboMemo(agora) + QStringLiteral(" - ") +
                          ComBanco(QStringLiteral("Aguardando conexão de rede...")));
            else
                emit Memo(CarimboMemo(agora) + QStringLiteral(" [Reconectar] ") + ComBanco(FUltimoErroConexao));
        }
    } catch (const std::exception& e) {
        FalhaAoReconectar(plat::ErrorMessage(e));
    }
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
    return !EnviandoProdutos() && !PausaAtiva() && !NaoAtualizarProdutos() && Agenda.EnviarHabilitado;
}

// ------------------------------------------------------------- order passes

void TSessaoPrograma::Passagem(bool modoRestaurante, std::function<void(const QString&, bool)> depois)
{
    const int userId = user_id;
    // Filled by the worker before the step ends, read here after.
    auto passagem = std::make_shared<TPassagemPedidos>();
    TRelatorioSessao* relatorio = FRelatorio.get();
    relatorio->MemoNaPassagem = relatorio->SituacaoNaPassagem = false;
    Passo(
        [userId, modoRestaurante, passagem](TAmbienteTrabalho& A, TRelatorioSync& relatorio) {
            PassarPedidos(A.Importador(), A.Nuvem(), userId, modoRestaurante, relatorio, *passagem);
        },
        [this, modoRestaurante, relatorio, passagem, depois = std::move(depois)](const TResultadoTrabalho& r) {
            if (passagem->Configuracoes.Lidas()) {
                FConfiguracoes = passagem->Configuracoes;
                DizerConfiguracoesDaPassagem(modoRestaurante);
            }
            // The list shows the pending orders as this pass read them, on
            // the order it stopped on (the one to skip, if any).
            if (passagem->Leu)
                emit PedidosPendentes(passagem->Linhas, passagem->PedidoParado);
            // The status line and the memo tell this pass, never an order an
            // earlier pass complained of and which has since gone through;
            // a pass that listed nothing verified nothing.
            if (r.Ok && passagem->Leu) {
                const QDateTime agora = plat::Now();
                if (!relatorio->SituacaoNaPassagem)
                    DizerSituacaoPedidos(QStringLiteral("Pedidos verificados em ") + DataHoraPadrao(agora));
                if (relatorio->MemoNaPassagem)
                    relatorio->MemoDePassagem = true;
                else if (relatorio->MemoDePassagem) {
                    emit Memo(CarimboMemo(agora) + QStringLiteral(" - Pedidos verificados: nenhum pendente com problema"));
                    relatorio->MemoDePassagem = false;
                }
            }
            depois(r.Ok ? QString() : r.Mensagem, passagem->Leu);
        });
}

void TSessaoPrograma::DizerConfiguracoesDaPassagem(bool modoRestauranteDoTick)
{
    const QString origem = modoRestauranteDoTick ? kOrigemRestaurante : kOrigemRetaguarda;
    // Once per change: a pass of the mode left behind asked again (a badge's
    // click, a noted tick) finds it told already.
    const bool modo = ModoRestaurante();
    if (modo != modoRestauranteDoTick && Agenda.ModoDasPassagens != modo)
        DizerPedidos(origem, QStringLiteral("Modo de importação alterado nas configurações: pedidos seguem como ") +
                                 (modo ? QStringLiteral("restaurante") : QStringLiteral("retaguarda")));
    Agenda.ModoDasPassagens = modo;
    // Each pass meets the switch while it stays set: told the first time.
    const bool desligado = C2().Delivery_Nao_Atualizar_Pedidos;
    if (desligado && !Agenda.PedidosDesligadosDito) {
        DizerPedidos(origem, QStringLiteral("Importação de pedidos desligada nas configurações"));
        // The first pass that lists again replaces it in the memo.
        FRelatorio->MemoDePassagem = true;
    }
    Agenda.PedidosDesligadosDito = desligado;
}

void TSessaoPrograma::DizerPedidos(const QString& origem, const QString& texto)
{
    DizerSituacaoPedidos(texto);
    emit Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - ") + texto);
    // The memo keeps one line, which the next message replaces.
    FRelatorio->GravarErro(origem, texto);
}

void TSessaoPrograma::RelerPedidosPendentes()
{
    // Once, after the job running (a pass reads them too).
    Pedir(TTrabalho::ListaPendentes, [this] {
        if (user_id <= 0 || !FNuvemConectada)
            return;
        const int userId = user_id;
        auto linhas = std::make_shared<plat::TDBQuery::TLinhas>();
        Passo([userId, linhas](TAmbienteTrabalho& A,
                               TRelatorioSync&) { *linhas = LerPedidosPendentes(A.Nuvem(), userId).Linhas; },
              [this, linhas](const TResultadoTrabalho& r) {
                  // A failed read leaves the list as it was; the next pass
                  // tells what is wrong with the connections.
                  if (r.Ok)
                      emit PedidosPendentes(*linhas, 0);
              });
    });
}

// -------------------------------------------------------------- the export

void TSessaoPrograma::btnEnviarNuvemClick()
{
    // Never entered twice, nor inside an order pass, a reconnection, a
    // login or the show routine (the export reconnects): refused then.
    Pedir(TTrabalho::Exportacao, [this] {
        EnviarCatalogo([this](const QString& erro) {
            if (!erro.isEmpty())
                TratarErroTimers(QStringLiteral("EnviarNuvem"), erro);
        });
    });
}

void TSessaoPrograma::EnviarCatalogo(std::function<void(const QString&)> depois)
{
    if (!FLocalConectado || !FConfiguracoes.Lidas()) {
        depois(ComBanco(QStringLiteral("Banco local desconectado")));
        return;
    }
    if (C2().Delivery_Nao_Atualizar_Produtos) {
        DizerSituacao(QStringLiteral("Envio de produtos desligado nas configurações"));
        depois(QString());
        return;
    }
    // The reconnection on the worker, the export after it.
    PassoReconexao([this, depois = std::move(depois)](bool reconectou) {
        switch (DecidirAposReconexao(EstadoTick(), reconectou)) {
        case TDecisaoTick::Pausar:
            depois(ComBanco(QStringLiteral("Falha ao conectar")));
            return;
        case TDecisaoTick::Trabalhar:
            ExportarCatalogo(depois);
            return;
        default:
            depois(QString());
            return;
        }
    });
}

void TSessaoPrograma::ExportarCatalogo(const std::function<void(const QString&)>& depois)
{
    if (user_id <= 0) {
        // Said, not silent: the operator sees why nothing went.
        DizerSituacao(FLoginRecusado.isEmpty()
                          ? QStringLiteral("Produtos não enviados: login na plataforma não efetuado")
                          : QStringLiteral("Produtos não enviados: login recusado pela plataforma (") +
                                FLoginRecusado + u')');
        depois(QString());
        return;
    }
    const TParametrosCatalogo p = ParametrosCatalogoDe(C1(), user_id);
    Passo([p](TAmbienteTrabalho& A, TRelatorioSync& relatorio) { A.Exportador().Exportar(p, relatorio); },
          [depois](const TResultadoTrabalho& r) { depois(r.Ok ? QString() : r.Mensagem); });
}

// ---------------------------------------------------------------- the skip

void TSessaoPrograma::PularPedido(const std::optional<TPedidoPlataforma>& escolhido)
{
    if (!FLocalConectado || !FNuvemConectada) {
        Avisar(QStringLiteral("Conexão com a base local ou nuvem não está disponível."));
        return;
    }
    if (!escolhido) {
        Avisar(QStringLiteral("Nenhum pedido selecionado na lista."));
        return;
    }
    // What the operator saw when choosing: a pass may move the list while
    // the question is open. The check runs after the job running.
    const TPedidoPlataforma pedido = *escolhido;
    const int userId = user_id;
    Pedir(TTrabalho::Pulo, [this, pedido, userId] {
        auto conferencia = std::make_shared<TConferenciaPulo>();
        Passo(
            [pedido, userId, conferencia](TAmbienteTrabalho& A, TRelatorioSync&) {
                *conferencia = ConferirPulo(A.Importador(), A.Local(), A.Nuvem(), pedido.Id, userId);
            },
            [this, pedido, userId, conferencia](const TResultadoTrabalho& r) {
                if (!r.Ok) {
                    Avisar(QStringLiteral("Erro ao pular pedido: ") + r.Mensagem);
                    return;
                }
                PerguntarEPular(pedido, userId, PerguntaPulo(pedido, *conferencia));
            });
    });
}

void TSessaoPrograma::PerguntarEPular(const TPedidoPlataforma& pedido, int userId, const QString& pergunta)
{
    const QString codigo = pedido.CodigoPedido;
    // The question is shown once the check's job has ended: the timers' work
    // goes on while it is open, and "Sim" waits for the job running then.
    Perguntar(pergunta, QStringLiteral("Confirmação - Pular Pedido"), [this, pedido, userId, codigo] {
        Pedir(TTrabalho::Pulo, [this, pedido, userId, codigo] {
            auto feito = std::make_shared<std::optional<TPuloFeito>>();
            Passo(
                [pedido, userId, feito](TAmbienteTrabalho& A, TRelatorioSync&) {
                    *feito = ::PularPedido(A.Importador(), A.Nuvem(), pedido.Id, userId);
                },
                [this, codigo, feito](const TResultadoTrabalho& r) {
                    if (feito->has_value())
                        emit PedidosPendentes((*feito)->Linhas, 0);
                    if (!r.Ok) {
                        Avisar(QStringLiteral("Erro ao pular pedido: ") + r.Mensagem);
                        return;
                    }
                    DizerSituacaoPedidos(QStringLiteral("Pedido ") + codigo + QStringLiteral(" pulado em ") +
                                         DataHoraPadrao(plat::Now()));
                    // Told from what the skip found and did under the order's lock.
                    Avisar(ResultadoPulo(codigo, (*feito)->Local));
                });
        });
    });
}
