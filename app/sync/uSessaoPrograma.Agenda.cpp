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
#include "uSessaoPlataforma.h"

#include <QTimer>
#include <utility>

namespace {

const QString kOrigemRestaurante = QStringLiteral("ImportaRestaurante");
const QString kOrigemRetaguarda = QStringLiteral("ImportaRetaguarda");

TTemporizador TimerPedidos(bool modoRestaurante)
{
    return modoRestaurante ? TTemporizador::ImportaPedidoSiteRestaurante : TTemporizador::ImportaPedidoRetaguarda;
}

const QString& OrigemPedidos(bool modoRestaurante)
{
    return modoRestaurante ? kOrigemRestaurante : kOrigemRetaguarda;
}

// Runs `f`; what it raised, as text (empty when nothing).
QString Guardar(const std::function<void()>& f)
{
    try {
        f();
        return QString();
    } catch (const std::exception& e) {
        return plat::ErrorMessage(e);
    } catch (...) {
        return QStringLiteral("Falha desconhecida");
    }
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
    e.LinhaFaltando = FLinhaFaltando;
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
    // Settings that could not be read are the pause; a row missing is not.
    if (!ConfiguracoesRespondidas()) {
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
    // One order timer, the stored mode's, with the switch set or no login
    // too: its ticks read the settings again, so a switch cleared or a mode
    // changed elsewhere is seen at the next one.
    const TTimerPedidos ligado = Ligado(TTemporizador::ImportaPedidoSiteRestaurante) ? TTimerPedidos::Restaurante
                                 : Ligado(TTemporizador::ImportaPedidoRetaguarda)    ? TTimerPedidos::Retaguarda
                                                                                     : TTimerPedidos::Nenhum;
    const TTimerPedidos timer = TimerPedidosAoAplicar(EstadoTick(), ligado);
    Ligar(TTemporizador::ImportaPedidoRetaguarda, timer == TTimerPedidos::Retaguarda);
    Ligar(TTemporizador::ImportaPedidoSiteRestaurante, timer == TTimerPedidos::Restaurante);
    Ligar(TTemporizador::PausarAposErro, false);
    ResetarContadorPedidos();
    ResetarContadorProdutos();
    SeguirEstadoPedidos(OrigemPedidos(timer == TTimerPedidos::Restaurante));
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
    // While the imports are off the badge says so, whatever its timer does.
    p.PedidosAtivos = (Ligado(TTemporizador::ImportaPedidoRetaguarda) ||
                       Ligado(TTemporizador::ImportaPedidoSiteRestaurante)) &&
                      (!Agenda.EstadoPedidos || Importando(*Agenda.EstadoPedidos));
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
    const QString origem = OrigemPedidos(modoRestaurante);
    switch (DecidirTickPedidos(EstadoDoTick())) {
    case TDecisaoTick::SoConfiguracoes:
        VerificacaoSemLogin(modoRestaurante);
        return;
    case TDecisaoTick::Reconectar:
        break;
    default:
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
    const QString origem = OrigemPedidos(modoRestaurante);
    Agenda.ContadorPedidos.Restante = 0;
    AtualizarVisualContador();
    Ligar(TimerPedidos(modoRestaurante), false);
    // The pass reads the settings again on the worker and decides there; the
    // tick ends when it does, whatever its end met.
    Passagem(modoRestaurante, [this, origem, modoRestaurante](const TFimPassagem& fim) {
        QString falha = fim.FalhaNoFim;
        if (fim.Passou && falha.isEmpty())
            falha = Guardar([&] { AplicarIntervaloPedidos(modoRestaurante); });
        if (!fim.Erro.isEmpty())
            TratarErroTimers(origem, fim.Erro);
        else if (!falha.isEmpty())
            // Our own code's failure, not the network's: told as the pass's,
            // and the timer comes back by the usual rule.
            DizerPedidos(origem, QStringLiteral("Falha na importação de pedidos: ") + falha);
        FimTickPedidos(modoRestaurante);
    });
}

void TSessaoPrograma::VerificacaoSemLogin(bool modoRestaurante)
{
    Agenda.ContadorPedidos.Restante = 0;
    AtualizarVisualContador();
    Ligar(TimerPedidos(modoRestaurante), false);
    // The settings on a records' session of the worker's own: nothing of the
    // platform is opened, so a shop with no platform never pauses for it.
    TPedidoSessao leitura = CapturarSessao(false, false, TLoginSessao::Nenhum);
    leitura.LerConfiguracoes = true;
    PassoSessao(leitura, [this, modoRestaurante](const TResultadoSessao&) {
        if (!LoginNoTickPedidos()) {
            ConcluirTickPedidos(modoRestaurante);
            return;
        }
        TPedidoSessao login = CapturarSessao(false, false, TLoginSessao::Sempre);
        login.Usuario = C1().Delivery_Usuario;
        login.Senha = C1().Delivery_Senha;
        login.Silencioso = true;
        PassoSessao(login, [this, modoRestaurante](const TResultadoSessao&) { ConcluirTickPedidos(modoRestaurante); });
    });
}

bool TSessaoPrograma::LoginNoTickPedidos() const
{
    if (user_id > 0 || !FConfiguracoes.Lidas() || FLinhaFaltando)
        return false;
    const TConfiguracao& c1 = C1();
    TLoginNoTick l;
    l.Configurado =
        !c1.Delivery_NomeBanco.isEmpty() && !c1.Delivery_Usuario.isEmpty() && !c1.Delivery_Senha.isEmpty();
    l.Recusado = FLoginRecusadoCom &&
                 *FLoginRecusadoCom == TCredenciaisLogin{c1.Delivery_NomeBanco, c1.Delivery_Usuario, c1.Delivery_Senha};
    l.DesdeUltimaTentativaMs = FUltimoLogin.isValid() ? FUltimoLogin.elapsed() : -1;
    l.IntervaloCatalogoMs = Temporizador(TTemporizador::EnviaCadastros).interval();
    return LogarNoTickPedidos(l);
}

void TSessaoPrograma::ConcluirTickPedidos(bool modoRestaurante)
{
    const QString origem = OrigemPedidos(modoRestaurante);
    const QString falha = Guardar([&] { SeguirEstadoPedidos(origem); });
    if (!falha.isEmpty())
        DizerPedidos(origem, QStringLiteral("Falha na importação de pedidos: ") + falha);
    FimTickPedidos(modoRestaurante);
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
    const TTimerPedidos religar = ReligarPedidosAoFim(EstadoTick(), modoRestaurante);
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

void TSessaoPrograma::Passagem(bool modoRestaurante, std::function<void(const TFimPassagem&)> depois)
{
    const int userId = user_id;
    // Filled by the worker before the step ends, read here after.
    auto passagem = std::make_shared<TPassagemPedidos>();
    TRelatorioSessao* relatorio = FRelatorio.get();
    relatorio->MemoNaPassagem = relatorio->SituacaoNaPassagem = false;
    relatorio->MemoDaPassagem.clear();
    Passo(
        [userId, modoRestaurante, passagem](TAmbienteTrabalho& A, TRelatorioSync& relatorio) {
            PassarPedidos(A.Importador(), A.Nuvem(), userId, modoRestaurante, relatorio, *passagem);
        },
        [this, modoRestaurante, passagem, depois = std::move(depois)](const TResultadoTrabalho& r) {
            TFimPassagem fim;
            fim.Erro = r.Ok ? QString() : r.Mensagem;
            fim.Passou = passagem->Leu;
            // What this end raises is the pass's own failure: the tick still
            // ends as a tick does.
            fim.FalhaNoFim = Guardar([&] { ConcluirPassagem(modoRestaurante, r, *passagem); });
            depois(fim);
        });
}

void TSessaoPrograma::ConcluirPassagem(bool modoRestaurante, const TResultadoTrabalho& r,
                                       const TPassagemPedidos& passagem)
{
    TRelatorioSessao* relatorio = FRelatorio.get();
    const bool leuConfiguracoes = passagem.Configuracoes.Respondidas();
    TomarConfiguracoes(passagem.Configuracoes);
    // A change this pass met goes first in the memo, what its orders said
    // after it.
    if (leuConfiguracoes)
        SeguirEstadoPedidos(OrigemPedidos(modoRestaurante),
                            relatorio->MemoNaPassagem ? relatorio->MemoDaPassagem : QString());
    // The list shows the pending orders as this pass read them, on the order
    // it stopped on (the one to skip, if any).
    if (passagem.Leu)
        emit PedidosPendentes(passagem.Linhas, passagem.PedidoParado);
    // The status line and the memo tell this pass, never an order an earlier
    // pass complained of and which has since gone through; a pass that
    // listed nothing verified nothing. After "Sair" nothing more is told.
    if (!r.Ok || !passagem.Leu || Encerrando())
        return;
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

void TSessaoPrograma::TomarConfiguracoes(const TConfiguracoesDelivery& lidas)
{
    if (!lidas.Respondidas())
        return;
    // A row read replaces the one held; a row missing leaves it as last read
    // (no mode, switch or interval is made up) and the imports say why.
    if (lidas.Configuracao)
        FConfiguracoes.Configuracao = lidas.Configuracao;
    if (lidas.Configuracao2)
        FConfiguracoes.Configuracao2 = lidas.Configuracao2;
    FLinhaFaltando = lidas.LinhaFaltando;
}

void TSessaoPrograma::SeguirEstadoPedidos(const QString& origem, const QString& memoDepois)
{
    // The pause tells its own texts; after "Sair" nothing is told. Nothing
    // read, nothing known.
    if (Encerrando() || PausaAtiva() || !ConfiguracoesRespondidas())
        return;
    const TEstadoPedidos novo = ::EstadoPedidos(EstadoTick());
    const std::optional<TEstadoPedidos> anterior = std::exchange(Agenda.EstadoPedidos, novo);
    AtualizarVisualContador();
    const QString texto = TextoEstadoPedidos(novo, anterior.value_or(novo));
    // Once per change, however it was met; the first time only when the
    // imports are off.
    if (anterior != novo && (anterior || !Importando(novo))) {
        DizerPedidos(origem, texto, memoDepois);
        // While off, the first pass that lists again replaces the line in
        // the memo; a resume or a change of mode stays there.
        FRelatorio->MemoDePassagem = !Importando(novo);
        return;
    }
    // Still off: the status line comes back to saying so once another
    // message took it.
    if (!Importando(novo) && FUltimaSituacaoPedidos != texto)
        DizerSituacaoPedidos(texto);
}

void TSessaoPrograma::SeguirEstadoPedidos()
{
    SeguirEstadoPedidos(OrigemPedidos(Ligado(TTemporizador::ImportaPedidoSiteRestaurante)));
}

void TSessaoPrograma::DizerPedidos(const QString& origem, const QString& texto, const QString& memoDepois)
{
    // After "Sair" nothing more is told, on any line.
    if (Encerrando())
        return;
    DizerSituacaoPedidos(texto);
    emit Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - ") + texto +
              (memoDepois.isEmpty() ? QString() : u'\n' + memoDepois));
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
    if (!FLocalConectado || !ConfiguracoesRespondidas()) {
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
    // The reserve and the stamp's row come from configuracao: with a row
    // missing nothing is sent by values made up or left from before.
    if (FLinhaFaltando) {
        DizerSituacao(QStringLiteral("Produtos não enviados: configurações não encontradas no banco local"));
        depois(QString());
        return;
    }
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
                [pedido, userId, feito](TAmbienteTrabalho& A, TRelatorioSync& relatorio) {
                    *feito = ::PularPedido(A.Importador(), A.Nuvem(), pedido, userId, relatorio);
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
