#include "uPassagensDePedidos.h"

#include "Clock.h"
#include "uConexoesDaSessao.h"
#include "uExecutorTrabalhos.h"
#include "uFormatos.h"
#include "uImportadorPedidos.h"
#include "uPassagemPedidos.h"
#include "uSessaoPlataforma.h"
#include "uTicksComuns.h"

#include <memory>

using namespace sessaoprograma;

TPassagensDePedidos::TPassagensDePedidos(TExecutorTrabalhos& trabalhos, TConexoesDaSessao& conexoes,
                                         const TLoginDaSessao& login, const QElapsedTimer& relogio,
                                         std::function<TEstadoTick()> estado, QObject* parent)
    : QObject(parent),
      FTrabalhos(trabalhos),
      FConexoes(conexoes),
      FLogin(login),
      FRelogio(relogio),
      FEstado(std::move(estado))
{
}

// --------------------------------------------------------------- the tick

void TPassagensDePedidos::Tick(bool modoRestaurante)
{
    const QString origem = OrigemPedidos(modoRestaurante);
    switch (DecidirTickPedidos(DoTick(FEstado()))) {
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
    FConexoes.PassoReconexao(
        [this, origem, modoRestaurante](bool reconectou) {
            switch (DecidirAposReconexao(FEstado(), reconectou)) {
            case TDecisaoTick::Pausar:
                emit SemConexao(origem, QStringLiteral("Conexão indisponível"));
                return;
            case TDecisaoTick::Trabalhar:
                PassagemDoTick(modoRestaurante);
                return;
            default:
                return;
            }
        },
        [this, origem](const TResultadoSessao& r) { RegistroEmUso(origem, r.ConfiguracoesEmUso, r.DetalheEmUso); });
}

void TPassagensDePedidos::PassagemDoTick(bool modoRestaurante)
{
    const QString origem = OrigemPedidos(modoRestaurante);
    emit Iniciada();
    // The pass reads the settings again on the worker and decides there; the
    // tick ends when it does, whatever its end met, and its timer follows
    // the schedule then.
    Passagem(modoRestaurante, [this, origem, modoRestaurante](const TFimPassagem& fim) {
        if (!fim.Erro.isEmpty())
            emit Falhou(origem, fim.Erro);
        else if (!fim.EmUso.isEmpty())
            RegistroEmUso(origem, fim.EmUso, fim.DetalheEmUso);
        else if (!fim.FalhaNoFim.isEmpty())
            // Our own code's failure, not the network's: told as the pass's,
            // and the timer comes back by the usual rule.
            DizerPedidos(origem, QStringLiteral("Falha na importação de pedidos: ") + fim.FalhaNoFim);
        else if (fim.Logar)
            LogarNoTick(modoRestaurante);
    });
}

void TPassagensDePedidos::VerificacaoSemLogin(bool modoRestaurante)
{
    emit Iniciada();
    // The settings on a records' session of the worker's own: nothing of the
    // platform is opened, so a shop with no platform never pauses for it.
    FConexoes.PassoLeitura([this, modoRestaurante](const TResultadoSessao& r) {
        // Held by another program, they are read at the next tick.
        if (!r.ConfiguracoesEmUso.isEmpty()) {
            RegistroEmUso(OrigemPedidos(modoRestaurante), r.ConfiguracoesEmUso, r.DetalheEmUso);
            return;
        }
        // Found on again, with a login for the account stored and the
        // connections up: this tick imports, as the catalogue's sends.
        if (DecidirTickPedidos(DoTick(FEstado())) == TDecisaoTick::Trabalhar) {
            PassagemDoTick(modoRestaurante);
            return;
        }
        if (!LoginNoTick()) {
            ConcluirTick(modoRestaurante);
            return;
        }
        LogarNoTick(modoRestaurante);
    });
}

void TPassagensDePedidos::LogarNoTick(bool modoRestaurante)
{
    FConexoes.PassoLoginArmazenado(true,
                                   [this, modoRestaurante](const TResultadoSessao&) { ConcluirTick(modoRestaurante); });
}

bool TPassagensDePedidos::LoginNoTick() const
{
    // Imports off (a row missing or their switch) need no login: the tick
    // asks nothing of the platform then.
    if (!FConexoes.Configuracoes().Lidas() || FConexoes.LinhaFaltando() ||
        FConexoes.C2().Delivery_Nao_Atualizar_Pedidos)
        return false;
    const TConfiguracao& c1 = FConexoes.C1();
    const TCredenciaisLogin armazenadas{c1.Delivery_NomeBanco, c1.Delivery_Usuario, c1.Delivery_Senha};
    // The pace is the catalogue interval this tick's read stored, not the
    // timer's until the schedule is applied.
    const int intervalo =
        c1.Delivery_TempoVerificacao > 0 ? c1.Delivery_TempoVerificacao : FEstado().IntervaloCatalogoAtualMs;
    return FLogin.LogarNoTick(armazenadas, intervalo, FRelogio.elapsed());
}

void TPassagensDePedidos::ConcluirTick(bool modoRestaurante)
{
    TDizer dizer;
    dizer.OrigemPedidos = OrigemPedidos(modoRestaurante);
    dizer.RelembrarPedidos = true;
    emit Seguir(dizer);
}

void TPassagensDePedidos::FalhaAoSeguir(const TDizer& dizer, const QString& falha)
{
    DizerPedidos(dizer.OrigemPedidos, QStringLiteral("Falha na importação de pedidos: ") + falha);
}

// --------------------------------------------------------------- the pass

void TPassagensDePedidos::Passagem(bool modoRestaurante, std::function<void(const TFimPassagem&)> depois)
{
    const TLoginPlataforma login = FLogin.Atual();
    const int userId = login.UserId;
    const std::optional<TContaPlataforma> conta = login.Conta;
    // Filled by the worker before the step ends, read here after.
    auto passagem = std::make_shared<TPassagemPedidos>();
    FMemoNaPassagem = FSituacaoNaPassagem = false;
    FMemoDaPassagem.clear();
    FTrabalhos.Passo(
        FConexoes.Capturar(),
        [userId, conta, modoRestaurante, passagem](TAmbienteTrabalho& A, TRelatorioSync& relatorio) {
            PassarPedidos(A.Importador(), A.Nuvem(), userId, conta, modoRestaurante, relatorio, *passagem);
        },
        [this, modoRestaurante, passagem, login, depois = std::move(depois)](const TResultadoTrabalho& r) {
            TFimPassagem fim;
            // A row or table another program held past the wait (the
            // listing's, the settings'): this tick's refusal, not the pause.
            fim.Erro = r.Ok || r.RegistroEmUso ? QString() : r.Mensagem;
            if (r.RegistroEmUso) {
                fim.EmUso = r.Mensagem;
                fim.DetalheEmUso = r.Detalhe;
            }
            fim.Passou = passagem->Leu;
            // What this end raises is the pass's own failure: the tick still
            // ends as a tick does.
            fim.FalhaNoFim = Guardar([&] { fim.Logar = !ConcluirPassagem(modoRestaurante, login, r, *passagem); });
            depois(fim);
        });
}

bool TPassagensDePedidos::ConcluirPassagem(bool modoRestaurante, const TLoginPlataforma& login,
                                           const TResultadoTrabalho& r, const TPassagemPedidos& passagem)
{
    FConexoes.TomarConfiguracoes(passagem.Configuracoes);
    // Another account stored (changed on another machine): the pass listed
    // nothing, and the login with it is this tick's, so what the imports then
    // do (a database the server lacks, a refusal) is told first, never a
    // login not made. After "Sair" no login starts.
    if (r.Ok && login.Logado() && !FLogin.Atual().DaConta(FConexoes.ContaArmazenada()) &&
        !FTrabalhos.Encerrando() && LoginNoTick())
        return false;
    // A change this pass met goes first in the memo, what its orders said
    // after it, all of it when they said several things; the timers follow
    // what it read.
    TDizer dizer;
    dizer.OrigemPedidos = OrigemPedidos(modoRestaurante);
    dizer.RelembrarPedidos = true;
    if (FMemoNaPassagem) {
        dizer.Depois = FMemoDaPassagem;
        dizer.RepetirDepois = FMemosNaPassagem > 1;
    }
    emit Seguir(dizer);
    // The list shows the pending orders as this pass read them, on the order
    // it stopped on (the one to skip, if any).
    if (passagem.Leu)
        MostrarLista(passagem.Linhas, passagem.PedidoParado, login);
    // The status line and the memo tell this pass, never an order an earlier
    // pass complained of and which has since gone through; a pass that
    // listed nothing verified nothing. After "Sair" nothing more is told.
    if (!r.Ok || !passagem.Leu || FTrabalhos.Encerrando())
        return true;
    const QDateTime agora = plat::Now();
    if (!FSituacaoNaPassagem)
        emit SituacaoPedidos(QStringLiteral("Pedidos verificados em ") + DataHoraPadrao(agora));
    if (FMemoNaPassagem)
        FMemoDePassagem = true;
    else if (FMemoDePassagem) {
        emit Memo(CarimboMemo(agora) + QStringLiteral(" - Pedidos verificados: nenhum pendente com problema"));
        FMemoDePassagem = false;
    }
    return true;
}

void TPassagensDePedidos::NotarMemo(const QString& texto)
{
    // An order pass's messages are kept together, so its end shows every
    // order it left pending, not only the last one told.
    const bool juntar = FMemoNaPassagem && FTrabalhos.Trabalho() == TTrabalho::PassagemPedidos;
    FMemoDaPassagem = juntar ? FMemoDaPassagem + u'\n' + texto : texto;
    FMemosNaPassagem = juntar ? FMemosNaPassagem + 1 : 1;
    FMemoNaPassagem = true;
}

void TPassagensDePedidos::NotarSituacao()
{
    FSituacaoNaPassagem = true;
}

void TPassagensDePedidos::RegistroEmUso(const QString& origem, const QString& mensagem, const QString& detalhe)
{
    // Another program's row or table: this job's refusal, told as such and
    // tried again at the next tick; nothing of the network is wrong. After
    // "Sair" nothing is told.
    if (FTrabalhos.Encerrando())
        return;
    const QString texto = QStringLiteral("Pedidos não verificados: ") + mensagem;
    emit SituacaoPedidos(texto);
    emit Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - ") + texto);
    // The next pass that goes through says so in the memo, as after an
    // order's refusal.
    FMemoDePassagem = true;
    RegistrarComDetalhe(origem, texto, detalhe);
}

void TPassagensDePedidos::DizerPedidos(const QString& origem, const QString& texto)
{
    // After "Sair" nothing more is told, on any line.
    if (FTrabalhos.Encerrando())
        return;
    emit SituacaoPedidos(texto);
    emit Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - ") + texto);
    // The memo keeps one line, which the next message replaces.
    Registrar(origem, texto);
}

// ------------------------------------------------------- the pending list

void TPassagensDePedidos::MostrarLista(const plat::TDBQuery::TLinhas& linhas, int pedidoParado,
                                       const TLoginPlataforma& login, bool doPedidoEmAndamento)
{
    // After "Sair" nothing new is shown but what befell the order in
    // progress: else the grid stays as it was.
    if (FTrabalhos.Encerrando() && !doPedidoEmAndamento)
        return;
    FLoginDaLista = login;
    emit PedidosPendentes(linhas, pedidoParado, login);
    // Read for a login that dropped meanwhile: not shown.
    SeguirLogin();
}

void TPassagensDePedidos::MostrarListaDoPulo(const plat::TDBQuery::TLinhas& linhas, const TLoginPlataforma& login)
{
    MostrarLista(linhas, 0, login, true);
}

void TPassagensDePedidos::SeguirLogin()
{
    // The grid lists no order of a login that holds no more (another account
    // stored, the login lost): a skip chosen from it would be refused anyway.
    // After "Sair" nothing new is shown.
    if (!FLoginDaLista || *FLoginDaLista == FLogin.Atual() || FTrabalhos.Encerrando())
        return;
    FLoginDaLista.reset();
    emit PedidosPendentes({}, 0, TLoginPlataforma{});
}

void TPassagensDePedidos::Reler()
{
    // Once, after the job running.
    TExecutorTrabalhos::TPedido pedido;
    pedido.Tipo = TTrabalho::ListaPendentes;
    pedido.Iniciar = [this] {
        const TLoginPlataforma login = FLogin.Atual();
        if (!login.DaConta(FConexoes.ContaArmazenada()) || !FConexoes.NuvemConectada())
            return;
        auto linhas = std::make_shared<plat::TDBQuery::TLinhas>();
        FTrabalhos.Passo(
            FConexoes.Capturar(),
            [login, linhas](TAmbienteTrabalho& A, TRelatorioSync&) {
                *linhas = LerPedidosPendentes(A.Nuvem(), login.UserId).Linhas;
            },
            [this, linhas, login](const TResultadoTrabalho& r) {
                // A failed read leaves the list as it was; the next pass
                // tells what is wrong with the connections.
                if (r.Ok)
                    MostrarLista(*linhas, 0, login);
            });
    };
    FTrabalhos.Pedir(std::move(pedido));
}
