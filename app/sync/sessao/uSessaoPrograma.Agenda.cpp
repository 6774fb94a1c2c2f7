// The session's scheduler: the timers, the countdowns, the error pause with
// its reconnect loop, the pause the tool windows hold, and the ticks' jobs
// (order passes, the export, the skip) on the worker. What each timer does
// and what each job is doing is uAgendador's answer to what the session
// knows; SeguirAgenda applies it, in one place.
#include "uSessaoPrograma.h"
#include "uSessaoPrograma.Relatorio.h"

#include "Clock.h"
#include "uExecutorTrabalhos.h"
#include "uExportadorCatalogo.h"
#include "uFormatos.h"
#include "uImportacaoTarune.h"
#include "uImportadorPedidos.h"
#include "uOrigemPedido.h"
#include "uPassagemPedidos.h"
#include "uRelatorioSync.h"
#include "uSessaoPlataforma.h"

#include <QTimer>
#include <utility>

namespace {

const QString kOrigemRestaurante = QStringLiteral("ImportaRestaurante");
const QString kOrigemRetaguarda = QStringLiteral("ImportaRetaguarda");
const QString kOrigemCatalogo = QStringLiteral("EnviaCadastros");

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
    return Agenda.Pausa;
}

TEstadoTick TSessaoPrograma::EstadoTick() const
{
    TEstadoTick e;
    e.EmTrabalho = FTrabalhos->Ocupado();
    e.TickPedidos = Trabalho() == TTrabalho::PassagemPedidos;
    e.TickCatalogo = Trabalho() == TTrabalho::Catalogo;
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
    e.UserId = FLogin.Atual().UserId;
    e.Conta = ContaArmazenada();
    e.ContaDoLogin = FLogin.Atual().Conta;
    e.IntervaloCatalogoMs = C1().Delivery_TempoVerificacao;
    e.IntervaloPedidosMs = C1().Delivery_TempoVerificacaoPedido;
    e.IntervaloCatalogoAtualMs = Temporizador(TTemporizador::EnviaCadastros).interval();
    e.IntervaloPedidosAtualMs = Temporizador(TTemporizador::ImportaPedidoRetaguarda).interval();
    e.TimerPedidos = Agenda.TimerPedidos;
    return e;
}

TEstadoTick TSessaoPrograma::EstadoDoTick() const
{
    TEstadoTick e = EstadoTick();
    e.EmTrabalho = false;
    return e;
}

TContaPlataforma TSessaoPrograma::ContaArmazenada() const
{
    return {C1().Delivery_NomeBanco, C1().Delivery_Usuario};
}

bool TSessaoPrograma::ModoRestaurante() const
{
    return C2().Delivery_Usar_Restaurante;
}

bool TSessaoPrograma::NaoAtualizarProdutos() const
{
    return C2().Delivery_Nao_Atualizar_Produtos;
}

// ----------------------------------------------------------- the schedule

void TSessaoPrograma::SeguirAgenda()
{
    SeguirAgenda(TDizer{});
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
    DizerEstados(a, dizer);
    AtualizarVisualContador();
}

void TSessaoPrograma::DizerEstados(const TAgenda& a, const TDizer& dizer)
{
    // After "Sair" nothing is told. The pause tells its own texts: a change
    // met during it is told as it ends. Nothing read, nothing known.
    if (Encerrando())
        return;
    QStringList linhas;
    const auto linhaDoMemo = [](const QString& texto) {
        return CarimboMemo(plat::Now()) + QStringLiteral(" - ") + texto;
    };
    if (!PausaAtiva() && a.EstadoPedidos && a.EstadoCatalogo) {
        const TEstadoPedidos pedidos = *a.EstadoPedidos;
        const std::optional<TEstadoPedidos> antes = std::exchange(Agenda.EstadoPedidos, pedidos);
        const QString linhaPedidos = LinhaEstadoPedidos(pedidos, antes.value_or(pedidos));
        // Once per change, however it was met; the first time only when the
        // job is off.
        if (antes != pedidos && (antes || !Importando(pedidos))) {
            const QString texto = TextoEstadoPedidos(pedidos, antes.value_or(pedidos));
            DizerSituacaoPedidos(linhaPedidos);
            linhas << linhaDoMemo(texto);
            const QString origem =
                !dizer.OrigemPedidos.isEmpty() ? dizer.OrigemPedidos
                                               : OrigemPedidos(a.PedidosDoModo == TTimerPedidos::Restaurante);
            FRelatorio->GravarErro(origem, texto);
            // While off, the first pass that lists again replaces the line in
            // the memo; a resume or a change of mode stays there.
            FRelatorio->MemoDePassagem = !Importando(pedidos);
        } else if (dizer.RelembrarPedidos && !Importando(pedidos) && FUltimaSituacaoPedidos != linhaPedidos) {
            // Still off: the status line comes back to saying so once
            // another message took it.
            DizerSituacaoPedidos(linhaPedidos);
        }
        const TEstadoCatalogo catalogo = *a.EstadoCatalogo;
        const std::optional<TEstadoCatalogo> antesCatalogo = std::exchange(Agenda.EstadoCatalogo, catalogo);
        const bool enviando = catalogo == TEstadoCatalogo::Enviando;
        if (antesCatalogo != catalogo && (antesCatalogo || !enviando)) {
            const QString texto = TextoEstadoCatalogo(catalogo);
            DizerSituacao(LinhaDoCatalogo(catalogo));
            linhas << linhaDoMemo(texto);
            FRelatorio->GravarErro(kOrigemCatalogo, texto);
            if (linhas.size() == 1)
                FRelatorio->MemoDePassagem = false;
        } else if (dizer.RelembrarCatalogo && !enviando && FUltimaSituacao != LinhaDoCatalogo(catalogo)) {
            DizerSituacao(LinhaDoCatalogo(catalogo));
        }
    }
    // The memo keeps one message: what the road told first, the changes,
    // then what a pass said, so a change stays on screen.
    if (!linhas.isEmpty()) {
        if (!dizer.Antes.isEmpty())
            linhas.prepend(dizer.Antes);
        if (!dizer.Depois.isEmpty())
            linhas << dizer.Depois;
        emit Memo(linhas.join(u'\n'));
    } else if (!dizer.Antes.isEmpty()) {
        emit Memo(dizer.Antes);
    }
}

QString TSessaoPrograma::LinhaDoCatalogo(TEstadoCatalogo estado) const
{
    // The connections' line keeps why the platform refused the login, which
    // says more than the export's stop it causes.
    if (estado == TEstadoCatalogo::SemLogin && !FLogin.Motivo().isEmpty())
        return QStringLiteral("Login recusado pela plataforma: ") + FLogin.Motivo();
    // A platform database the server lacks is no refused login.
    if (estado == TEstadoCatalogo::SemLogin && !FFalhaBancoDoLogin.isEmpty())
        return FFalhaBancoDoLogin;
    return LinhaEstadoCatalogo(estado);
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
    // Settings that could not be read are the pause; a row missing is not.
    // Nor do settings read end a pause a database that did not answer began
    // while it still does not (a dialog closed meanwhile reads them too):
    // only a reconnection that finds both ends it.
    const bool conectado = FLocalConectado && FNuvemConectada;
    if (!ConfiguracoesRespondidas())
        DefinirPausa(true, QStringLiteral("Configurações"),
                     ComBanco(QStringLiteral("configurações não lidas do banco local")));
    else if (!Agenda.Pausa || !FPausaDeConexao || conectado)
        DefinirPausa(false, QString(), dizer.Antes);
    SeguirAgenda(dizer);
}

void TSessaoPrograma::DefinirPausa(bool pausa, const QString& origem, const QString& causa)
{
    if (pausa == Agenda.Pausa)
        return;
    Agenda.Pausa = pausa;
    // One record as it begins, with where and why, and one as it ends: the
    // memo keeps only the last message.
    if (pausa) {
        FOrigemPausa = origem;
        FRelatorio->GravarErro(origem, QStringLiteral("Pausa iniciada: ") + causa);
        // The orders' line says it too, in either mode, rather than what a
        // pass last said of an order.
        DizerSituacaoPedidos(QStringLiteral("Importação de pedidos em pausa até a reconexão"));
    } else {
        FRelatorio->GravarErro(FOrigemPausa, causa.isEmpty() ? QStringLiteral("Pausa encerrada")
                                                             : QStringLiteral("Pausa encerrada: ") + causa);
    }
}

void TSessaoPrograma::Pausar(const QString& origem, const QString& causa)
{
    // Under an open tool the reconnect loop waits: it would reload the
    // settings the tool edits and re-arm the timers it holds. It runs once
    // the last tool closes.
    DefinirPausa(true, origem, causa);
    SeguirAgenda();
}

QString TSessaoPrograma::LinhaDaPausa(const QString& origem) const
{
    // A server that refused us (a database it lacks, a password) is said in
    // its own words for as long as the pause lasts: waiting for the network
    // would never end it.
    if (!FCausaPausa.isEmpty())
        return QStringLiteral("Pausado: ") + FCausaPausa;
    if (origem.isEmpty())
        return QStringLiteral("Aguardando rede...");
    return QStringLiteral("Aguardando rede... (") + origem + u')';
}

void TSessaoPrograma::PausarPorConexao(const QString& origem, const QString& padrao)
{
    TratarErroTimers(origem, FUltimoErroConexao.isEmpty() ? ComBanco(padrao) : FUltimoErroConexao);
}

void TSessaoPrograma::TratarErroTimers(const QString& AOrigem, const QString& AMsg)
{
    // The server's refusal the last connection met, when that is what
    // failed, is what the pause says on the status line.
    if (!PausaAtiva()) {
        FCausaPausa = !FUltimoErroConexao.isEmpty() && AMsg == FUltimoErroConexao ? AMsg : QString();
        FPausaDeConexao = !FBancoSemConexao.isEmpty();
    }
    // After "Sair" no pause begins; the memo still keeps what failed.
    if (!Encerrando())
        Pausar(AOrigem, AMsg);
    DizerSituacao(LinhaDaPausa(AOrigem));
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
    PedirTick(TTemporizador::EnviaCadastros, TTrabalho::Catalogo, [this] { TickCatalogo(); });
}

void TSessaoPrograma::TickCatalogo()
{
    switch (DecidirTickCatalogo(EstadoDoTick())) {
    case TDecisaoTick::Pausar:
        PausarPorConexao(kOrigemCatalogo, QStringLiteral("Banco local desconectado"));
        return;
    case TDecisaoTick::SoConfiguracoes:
        LeituraDoCatalogo();
        return;
    default:
        EnvioDoTick();
        return;
    }
}

void TSessaoPrograma::LeituraDoCatalogo()
{
    // Off by the settings held: they are read again on a records' session of
    // the worker's own, nothing of the platform, so a switch cleared or a row
    // put back elsewhere is followed by this tick.
    TPedidoSessao leitura = CapturarSessao(false, false, TLoginSessao::Nenhum);
    leitura.LerConfiguracoes = true;
    PassoSessao(leitura, [this](const TResultadoSessao& r) {
        // The settings live in the local database: not read, nothing is
        // known of what to do, which is the pause, as with the switch clear.
        if (!r.LocalOk) {
            PausarPorConexao(kOrigemCatalogo, QStringLiteral("Banco local desconectado"));
            return;
        }
        if (DecidirTickCatalogo(EstadoDoTick()) == TDecisaoTick::Trabalhar) {
            EnvioDoTick();
            return;
        }
        ConcluirTickCatalogo();
    });
}

void TSessaoPrograma::EnvioDoTick()
{
    Agenda.ContadorProdutos.Restante = 0;
    AtualizarVisualContador();
    EnviarCatalogo([this](const QString& erro) {
        if (!erro.isEmpty())
            TratarErroTimers(QStringLiteral("EnviarNuvem"), erro);
        ConcluirTickCatalogo();
    });
}

void TSessaoPrograma::ConcluirTickCatalogo()
{
    const QString falha = Guardar([this] {
        TDizer dizer;
        dizer.RelembrarCatalogo = true;
        SeguirAgenda(dizer);
    });
    if (!falha.isEmpty())
        AppEvents1Exception(falha);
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
    // "Sair" came or a tool opened meanwhile (its timer then comes back when
    // the tool closes).
    PassoReconexao([this, origem, modoRestaurante](bool reconectou) {
        switch (DecidirAposReconexao(EstadoTick(), reconectou)) {
        case TDecisaoTick::Pausar:
            PausarPorConexao(origem, QStringLiteral("Conexão indisponível"));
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
    // The pass reads the settings again on the worker and decides there; the
    // tick ends when it does, whatever its end met, and its timer follows
    // the schedule then.
    Passagem(modoRestaurante, [this, origem](const TFimPassagem& fim) {
        if (!fim.Erro.isEmpty())
            TratarErroTimers(origem, fim.Erro);
        else if (!fim.FalhaNoFim.isEmpty())
            // Our own code's failure, not the network's: told as the pass's,
            // and the timer comes back by the usual rule.
            DizerPedidos(origem, QStringLiteral("Falha na importação de pedidos: ") + fim.FalhaNoFim);
    });
}

void TSessaoPrograma::VerificacaoSemLogin(bool modoRestaurante)
{
    Agenda.ContadorPedidos.Restante = 0;
    AtualizarVisualContador();
    // The settings on a records' session of the worker's own: nothing of the
    // platform is opened, so a shop with no platform never pauses for it.
    TPedidoSessao leitura = CapturarSessao(false, false, TLoginSessao::Nenhum);
    leitura.LerConfiguracoes = true;
    PassoSessao(leitura, [this, modoRestaurante](const TResultadoSessao&) {
        // Found on again, with a login for the account stored and the
        // connections up: this tick imports, as the catalogue's sends.
        if (DecidirTickPedidos(EstadoDoTick()) == TDecisaoTick::Trabalhar) {
            PassagemDoTick(modoRestaurante);
            return;
        }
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
    // Imports off (a row missing or their switch) need no login: the tick
    // asks nothing of the platform then.
    if (!FConfiguracoes.Lidas() || FLinhaFaltando || C2().Delivery_Nao_Atualizar_Pedidos)
        return false;
    const TConfiguracao& c1 = C1();
    const TCredenciaisLogin armazenadas{c1.Delivery_NomeBanco, c1.Delivery_Usuario, c1.Delivery_Senha};
    // The pace is the catalogue interval this tick's read stored, not the
    // timer's until the schedule is applied.
    const int intervalo = c1.Delivery_TempoVerificacao > 0 ? c1.Delivery_TempoVerificacao
                                                            : Temporizador(TTemporizador::EnviaCadastros).interval();
    return FLogin.LogarNoTick(armazenadas, intervalo, FRelogio.elapsed());
}

void TSessaoPrograma::ConcluirTickPedidos(bool modoRestaurante)
{
    const QString origem = OrigemPedidos(modoRestaurante);
    const QString falha = Guardar([&] {
        TDizer dizer;
        dizer.OrigemPedidos = origem;
        dizer.RelembrarPedidos = true;
        SeguirAgenda(dizer);
    });
    if (!falha.isEmpty())
        DizerPedidos(origem, QStringLiteral("Falha na importação de pedidos: ") + falha);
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
    Pausar(QStringLiteral("Reconectar"), mensagem);
    const QDateTime agora = plat::Now();
    DizerSituacao(QStringLiteral("Tentando reconectar... ") + DataHoraSistema(agora));
    emit Memo(CarimboMemo(agora) + QStringLiteral(" [Reconectar] ") + mensagem);
}

void TSessaoPrograma::MostrarReconexao(bool reconectou)
{
    try {
        if (reconectou) {
            const QString agora = DataHoraSistema(plat::Now());
            // What the imports and the export are doing, changed meanwhile,
            // is told after the reconnection's own line, so it stays on
            // screen.
            DizerSituacao(QStringLiteral("Reconectado com sucesso ") + agora);
            TDizer dizer;
            dizer.Antes = QStringLiteral("Reconectado com sucesso em ") + agora;
            AplicarConfiguracaoTimers(dizer);
        } else {
            const QDateTime agora = plat::Now();
            // A server that refused us (a wrong password, a missing database)
            // is told as it is, on the status line too: waiting for the
            // network would never end it.
            FCausaPausa = FUltimoErroConexao;
            FPausaDeConexao = true;
            Pausar(QStringLiteral("Reconectar"), FUltimoErroConexao.isEmpty()
                                                     ? ComBanco(QStringLiteral("Aguardando conexão de rede..."))
                                                     : FUltimoErroConexao);
            if (FUltimoErroConexao.isEmpty()) {
                DizerSituacao(QStringLiteral("Aguardando rede... ") + DataHoraSistema(agora));
                emit Memo(CarimboMemo(agora) + QStringLiteral(" - ") +
                          ComBanco(QStringLiteral("Aguardando conexão de rede...")));
            } else {
                DizerSituacao(LinhaDaPausa(QStringLiteral("Reconectar")));
                emit Memo(CarimboMemo(agora) + QStringLiteral(" [Reconectar] ") + FUltimoErroConexao);
            }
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
    return !EnviandoProdutos() && !PausaAtiva() && Agenda.Painel.EnviarHabilitado;
}

// ------------------------------------------------------------- order passes

void TSessaoPrograma::Passagem(bool modoRestaurante, std::function<void(const TFimPassagem&)> depois)
{
    const TLoginPlataforma login = FLogin.Atual();
    const int userId = login.UserId;
    const std::optional<TContaPlataforma> conta = login.Conta;
    // Filled by the worker before the step ends, read here after.
    auto passagem = std::make_shared<TPassagemPedidos>();
    TRelatorioSessao* relatorio = FRelatorio.get();
    relatorio->MemoNaPassagem = relatorio->SituacaoNaPassagem = false;
    relatorio->MemoDaPassagem.clear();
    Passo(
        [userId, conta, modoRestaurante, passagem](TAmbienteTrabalho& A, TRelatorioSync& relatorio) {
            PassarPedidos(A.Importador(), A.Nuvem(), userId, conta, modoRestaurante, relatorio, *passagem);
        },
        [this, modoRestaurante, passagem, login, depois = std::move(depois)](const TResultadoTrabalho& r) {
            TFimPassagem fim;
            fim.Erro = r.Ok ? QString() : r.Mensagem;
            fim.Passou = passagem->Leu;
            // What this end raises is the pass's own failure: the tick still
            // ends as a tick does.
            fim.FalhaNoFim = Guardar([&] { ConcluirPassagem(modoRestaurante, login, r, *passagem); });
            depois(fim);
        });
}

void TSessaoPrograma::ConcluirPassagem(bool modoRestaurante, const TLoginPlataforma& login, const TResultadoTrabalho& r,
                                       const TPassagemPedidos& passagem)
{
    TRelatorioSessao* relatorio = FRelatorio.get();
    TomarConfiguracoes(passagem.Configuracoes);
    // A change this pass met goes first in the memo, what its orders said
    // after it; the timers follow what it read.
    TDizer dizer;
    dizer.OrigemPedidos = OrigemPedidos(modoRestaurante);
    dizer.RelembrarPedidos = true;
    if (relatorio->MemoNaPassagem)
        dizer.Depois = relatorio->MemoDaPassagem;
    SeguirAgenda(dizer);
    // The list shows the pending orders as this pass read them, on the order
    // it stopped on (the one to skip, if any).
    if (passagem.Leu)
        MostrarLista(passagem.Linhas, passagem.PedidoParado, login);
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
    // (no mode, switch or interval is made up) and the jobs say why.
    if (lidas.Configuracao)
        FConfiguracoes.Configuracao = lidas.Configuracao;
    if (lidas.Configuracao2)
        FConfiguracoes.Configuracao2 = lidas.Configuracao2;
    FLinhaFaltando = lidas.LinhaFaltando;
    // Another platform database or user stored: the login made for the old
    // one holds no more, nothing runs for its account and its list leaves
    // the grid; the next login road logs in with what is stored.
    if (FConfiguracoes.Configuracao)
        FLogin.LargarSeOutraConta(ContaArmazenada());
    SeguirLogin();
}

void TSessaoPrograma::MostrarLista(const plat::TDBQuery::TLinhas& linhas, int pedidoParado,
                                   const TLoginPlataforma& login)
{
    // After "Sair" nothing new is shown: the grid stays as it was.
    if (Encerrando())
        return;
    FLoginDaLista = login;
    emit PedidosPendentes(linhas, pedidoParado, login);
    // Read for a login that dropped meanwhile: not shown.
    SeguirLogin();
}

void TSessaoPrograma::SeguirLogin()
{
    // The grid lists no order of a login that holds no more (another account
    // stored, the login lost): a skip chosen from it would be refused anyway.
    // After "Sair" nothing new is shown.
    if (!FLoginDaLista || *FLoginDaLista == FLogin.Atual() || Encerrando())
        return;
    FLoginDaLista.reset();
    emit PedidosPendentes({}, 0, TLoginPlataforma{});
}

void TSessaoPrograma::DizerPedidos(const QString& origem, const QString& texto)
{
    // After "Sair" nothing more is told, on any line.
    if (Encerrando())
        return;
    DizerSituacaoPedidos(texto);
    emit Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - ") + texto);
    // The memo keeps one line, which the next message replaces.
    FRelatorio->GravarErro(origem, texto);
}

void TSessaoPrograma::RelerPedidosPendentes()
{
    // Once, after the job running (a pass reads them too).
    Pedir(TTrabalho::ListaPendentes, [this] {
        const TLoginPlataforma login = FLogin.Atual();
        if (!login.DaConta(ContaArmazenada()) || !FNuvemConectada)
            return;
        auto linhas = std::make_shared<plat::TDBQuery::TLinhas>();
        Passo([login, linhas](TAmbienteTrabalho& A, TRelatorioSync&) {
                  *linhas = LerPedidosPendentes(A.Nuvem(), login.UserId).Linhas;
              },
              [this, linhas, login](const TResultadoTrabalho& r) {
                  // A failed read leaves the list as it was; the next pass
                  // tells what is wrong with the connections.
                  if (r.Ok)
                      MostrarLista(*linhas, 0, login);
              });
    });
}

// -------------------------------------------------------------- the export

void TSessaoPrograma::btnEnviarNuvemClick()
{
    // Never entered twice, nor inside an order pass, a reconnection, a
    // login or the show routine (the export reconnects): refused then, and
    // the status line says what it waits for.
    const TTrabalho emAndamento = Trabalho();
    const TIdTrabalho id = Pedir(TTrabalho::Exportacao, [this] {
        EnviarCatalogo([this](const QString& erro) {
            if (!erro.isEmpty()) {
                TratarErroTimers(QStringLiteral("EnviarNuvem"), erro);
                return;
            }
            // The operator asked: a click that sent nothing is answered in a
            // box, with why and what to do (a tick only says it on the line).
            const QString onde = QStringLiteral(" em Configurações → Gerais → Parâmetros Do Sistema.");
            QString motivo;
            if (NaoAtualizarProdutos())
                motivo = QStringLiteral("o envio de produtos está desligado nas configurações (\"Não Atualizar "
                                        "Cadastros Categoria/Produto\").");
            else if (FLinhaFaltando)
                motivo = QStringLiteral("as configurações não foram encontradas no banco local.");
            else if (!FLogin.Atual().DaConta(ContaArmazenada()) && !FLogin.Motivo().isEmpty())
                motivo = QStringLiteral("a plataforma recusou o login (") + FLogin.Motivo() +
                         QStringLiteral("). Confira o usuário e a senha da plataforma") + onde;
            else if (!FLogin.Atual().DaConta(ContaArmazenada()))
                motivo = QStringLiteral("o login na plataforma não foi efetuado. Confira o banco, o usuário e a "
                                        "senha da plataforma") +
                         onde;
            else if (FCatalogoComOutraCopia)
                motivo = QStringLiteral("outra cópia do programa está enviando os produtos desta conta agora (nesta "
                                        "ou em outra máquina). Aguarde o fim desse envio e clique de novo, ou deixe "
                                        "para o próximo envio automático.");
            if (!motivo.isEmpty())
                Avisar(QStringLiteral("Os produtos não foram enviados: ") + motivo);
        });
    });
    if (id == 0 && !Encerrando())
        DizerSituacao(QStringLiteral("Envio não iniciado: aguarde ") + DescricaoTrabalho(emAndamento));
}

void TSessaoPrograma::EnviarCatalogo(std::function<void(const QString&)> depois)
{
    FCatalogoComOutraCopia = false;
    if (!FLocalConectado || !ConfiguracoesRespondidas()) {
        depois(ComBanco(QStringLiteral("Banco local desconectado")));
        return;
    }
    if (NaoAtualizarProdutos()) {
        DizerSituacao(LinhaEstadoCatalogo(TEstadoCatalogo::Desligado));
        depois(QString());
        return;
    }
    // The reconnection on the worker (it reads the settings again and logs
    // in when logged out), the export after it.
    PassoReconexao([this, depois = std::move(depois)](bool reconectou) {
        switch (DecidirAposReconexao(EstadoTick(), reconectou)) {
        case TDecisaoTick::Pausar:
            // The server's own refusal, when it refused us, says more.
            depois(FUltimoErroConexao.isEmpty() ? ComBanco(QStringLiteral("Falha ao conectar")) : FUltimoErroConexao);
            return;
        case TDecisaoTick::Trabalhar:
            // A change the reconnection met is told before what the export
            // says of its own.
            SeguirAgenda();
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
    // The switch as just read: set meanwhile, nothing is sent.
    if (NaoAtualizarProdutos()) {
        depois(QString());
        return;
    }
    // The reserve and the stamp's row come from configuracao: with a row
    // missing nothing is sent by values made up or left from before.
    if (FLinhaFaltando) {
        DizerSituacao(QStringLiteral("Produtos não enviados: configurações não encontradas no banco local"));
        depois(QString());
        return;
    }
    if (!FLogin.Atual().Logado()) {
        // Said, not silent: the operator sees why nothing went.
        DizerSituacao(FLogin.Motivo().isEmpty()
                          ? QStringLiteral("Produtos não enviados: login na plataforma não efetuado")
                          : QStringLiteral("Produtos não enviados: login recusado pela plataforma (") +
                                FLogin.Motivo() + u')');
        depois(QString());
        return;
    }
    const TParametrosCatalogo p = ParametrosCatalogoDe(C1(), FLogin.Atual().UserId);
    auto outraCopia = std::make_shared<bool>(false);
    Passo(
        [p, outraCopia](TAmbienteTrabalho& A, TRelatorioSync& relatorio) {
            A.Exportador().Exportar(p, relatorio);
            *outraCopia = A.Exportador().OutraCopiaEnviando();
        },
        [this, depois, outraCopia](const TResultadoTrabalho& r) {
            FCatalogoComOutraCopia = r.Ok && *outraCopia;
            if (r.RegistroEmUso) {
                ExportacaoComRegistroEmUso(r.Mensagem);
                depois(QString());
                return;
            }
            depois(r.Ok ? QString() : r.Mensagem);
        });
}

void TSessaoPrograma::ExportacaoComRegistroEmUso(const QString& mensagem)
{
    // Another program's row: this export's refusal, told as such and tried
    // again at the next tick; nothing of the network is wrong.
    const QString texto = QStringLiteral("Produtos não enviados: ") + mensagem;
    DizerSituacao(texto);
    if (!Encerrando())
        emit Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - ") + texto);
}

// ---------------------------------------------------------------- the skip

void TSessaoPrograma::PularPedido(const std::optional<TPedidoPlataforma>& escolhido, const TLoginPlataforma& login)
{
    if (!FLocalConectado || !FNuvemConectada) {
        Avisar(QStringLiteral("Conexão com a base local ou nuvem não está disponível."));
        return;
    }
    if (!escolhido) {
        Avisar(QStringLiteral("Nenhum pedido selecionado na lista."));
        return;
    }
    // What the operator saw when choosing, and the login it was listed with:
    // a pass may move the list while the question is open. The check runs
    // after the job running.
    const TPedidoPlataforma pedido = *escolhido;
    Pedir(TTrabalho::Pulo, [this, pedido, login] {
        if (const QString recusa = FLogin.RecusaPara(login); !recusa.isEmpty()) {
            Avisar(QStringLiteral("Erro ao pular pedido: ") + recusa + QStringLiteral("; escolha o pedido de novo na lista."));
            return;
        }
        auto conferencia = std::make_shared<TConferenciaPulo>();
        Passo(
            [pedido, login, conferencia](TAmbienteTrabalho& A, TRelatorioSync&) {
                ContaAindaArmazenada(login);
                *conferencia = ConferirPulo(A.Importador(), A.Local(), A.Nuvem(), pedido.Id, login.UserId,
                                            origempedido::BancoDaConta(login.Conta));
            },
            [this, pedido, login, conferencia](const TResultadoTrabalho& r) {
                if (!r.Ok) {
                    Avisar(QStringLiteral("Erro ao pular pedido: ") + r.Mensagem);
                    return;
                }
                PerguntarEPular(pedido, login, PerguntaPulo(pedido, *conferencia));
            });
    });
}

void TSessaoPrograma::PerguntarEPular(const TPedidoPlataforma& pedido, const TLoginPlataforma& login,
                                      const QString& pergunta)
{
    const QString codigo = pedido.CodigoPedido;
    // The question is shown once the check's job has ended: the timers' work
    // goes on while it is open, and "Sim" waits for the job running then.
    Perguntar(pergunta, QStringLiteral("Confirmação - Pular Pedido"), [this, pedido, login, codigo] {
        Pedir(TTrabalho::Pulo, [this, pedido, login, codigo] {
            // Confirmed for the login the order was listed with: another one
            // holding now (the stored account changed meanwhile, even to one
            // whose user has the same id) skips nothing.
            if (const QString recusa = FLogin.RecusaPara(login); !recusa.isEmpty()) {
                Avisar(QStringLiteral("Erro ao pular pedido: ") + recusa +
                       QStringLiteral("; escolha o pedido de novo na lista."));
                return;
            }
            auto feito = std::make_shared<std::optional<TPuloFeito>>();
            Passo(
                [pedido, login, feito](TAmbienteTrabalho& A, TRelatorioSync& relatorio) {
                    ContaAindaArmazenada(login);
                    *feito = ::PularPedido(A.Importador(), A.Nuvem(), pedido, login.UserId,
                                           origempedido::BancoDaConta(login.Conta), relatorio);
                },
                [this, codigo, login, feito](const TResultadoTrabalho& r) {
                    // A list not read again is left as it is, not emptied
                    // (after "Sair", as it is too).
                    if (feito->has_value() && (*feito)->ListaLida)
                        MostrarLista((*feito)->Linhas, 0, login);
                    // Told from what the skip found and did under the order's
                    // lock. After "Sair" the memo keeps it, as it keeps a
                    // failure of the order in progress; and since the order
                    // left the list, only its box tells the operator a
                    // delivery left standing: the program ends once it is
                    // answered (not after a signal: nobody may be there).
                    const QString resposta = !r.Ok ? QStringLiteral("Erro ao pular pedido: ") + r.Mensagem
                                                   : RespostaPulo(codigo, **feito);
                    if (Encerrando()) {
                        emit Memo(CarimboMemo(plat::Now()) + QStringLiteral(" [PularPedidoSelecionado] ") +
                                  QString(resposta).replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\n")));
                        FTrabalhos->CaixaAoEncerrar([this, resposta] { emit Aviso(resposta); });
                        return;
                    }
                    if (r.Ok)
                        DizerSituacaoPedidos(QStringLiteral("Pedido ") + codigo + QStringLiteral(" pulado em ") +
                                             DataHoraPadrao(plat::Now()));
                    Avisar(resposta);
                });
        });
    });
}
