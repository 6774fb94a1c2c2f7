#pragma once
// The program's session: what the program holds between two ticks, apart
// from any window. It keeps the five timers and applies the schedule to
// them (the decisions are uAgendador's), holds the platform login and the
// end of the program, and composes units of one job each, made with the job
// runner (which owns the worker thread) and what they read of it, each
// reporting by its signals:
// - the connections, the settings held and the platform session's steps
//   (uConexoesDaSessao);
// - the order passes and the pending list (uPassagensDePedidos);
// - the catalogue export (uEnvioCatalogo);
// - the error pause and its reconnect loop (uPausaPorErro);
// - the status lines and what each job is doing, told once per change
//   (uEstadosDosTrabalhos);
// - the tool windows' jobs (uTrabalhosDasFerramentas) and the skip
//   (uPuloDePedido); work for a platform account is checked by the runner
//   (uTrabalhoDaConta).
// It runs the same with a window or without one, and reaches no widget: it
// reports by signals (status lines, memo, grid rows, badges, boxes and
// questions), which the main window, the tool windows and the display-less
// mode connect to.
#include "uAgendaDaSessao.h"
#include "uConexoesDaSessao.h"
#include "uLoginDaSessao.h"
#include "uPedidoPlataforma.h"
#include "uSessaoFerramentas.h"
#include "uTrabalho.h"
#include "uTrabalhosDasFerramentas.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class TExecutorTrabalhos;
class TPuloDePedido;
class TPassagensDePedidos;
class TEnvioCatalogo;
class TPausaPorErro;
class TEstadosDosTrabalhos;

namespace testsupport {
class TSondaSessao;
}

class TSessaoPrograma : public QObject, public ISessaoConfiguracao {
    Q_OBJECT
    friend class testsupport::TSondaSessao;

public:
    explicit TSessaoPrograma(QObject* parent = nullptr);
    ~TSessaoPrograma() override;

    // What it holds, as it stands: the settings as last read, what the last
    // reconnection found (the connections' unit).
    const TConfiguracoesDelivery& Configuracoes() const { return FConexoes->Configuracoes(); }
    bool LocalConectado() const { return FConexoes->LocalConectado(); }
    const TConexoesSessao& Conexoes() const { return FConexoes->Conexoes(); }
    const QString& UltimoErroConexao() const { return FConexoes->UltimoErroConexao(); }
    // Why the last login was refused; empty once one holds.
    const QString& LoginRecusadoMotivo() const { return FLogin.Motivo(); }
    const TContador& ContadorPedidos() const { return Agenda.ContadorPedidos; }
    const TContador& ContadorProdutos() const { return Agenda.ContadorProdutos; }
    // "Sair" came and the session is ending.
    bool Encerrando() const;

    // What the tool windows ask of it; their jobs are the tools unit's.
    int32_t UsuarioPlataforma() const override { return FLogin.Atual().UserId; }
    TLoginPlataforma LoginPlataforma() const override { return FLogin.Atual(); }
    void ReconectarNuvem() override { reconectarnuvem(); }
    bool NuvemConectada() const override { return FConexoes->NuvemConectada(); }
    void FalhaNoPrograma(const QString& mensagem) override { AppEvents1Exception(mensagem); }
    void PararTrabalho(TIdTrabalho id) override;
    void ListarPeriodo(const TFiltroPeriodo& filtro, std::shared_ptr<TAvisosPeriodo> avisos,
                       TConclusao<TListagemPeriodo> fim) override
    {
        FFerramentas->ListarPeriodo(filtro, std::move(avisos), std::move(fim));
    }
    TIdTrabalho ImportarPeriodo(const TLoginPlataforma& login, const QList<int32_t>& ids, const TFiltroPeriodo& filtro,
                                std::shared_ptr<TAvisosPeriodo> avisos,
                                TConclusao<TResumoImportacaoPeriodo> fim) override
    {
        return FFerramentas->ImportarPeriodo(login, ids, filtro, std::move(avisos), std::move(fim));
    }
    void MarcarPeriodoEnviados(const TLoginPlataforma& login, const QList<int32_t>& ids, const TFiltroPeriodo& filtro,
                               TConclusao<int> fim) override
    {
        FFerramentas->MarcarPeriodoEnviados(login, ids, filtro, std::move(fim));
    }
    void ItensSemVinculo(TConclusao<TItensListados> fim) override { FFerramentas->ItensSemVinculo(std::move(fim)); }
    void ProdutosAtivos(TConclusao<TLinhas> fim) override { FFerramentas->ProdutosAtivos(std::move(fim)); }
    void VincularItem(const TLoginPlataforma& login, int32_t codProduto, int32_t idItem,
                      TConclusao<bool> fim) override
    {
        FFerramentas->VincularItem(login, codProduto, idItem, std::move(fim));
    }
    void LerConfiguracoesDoDialogo(TConclusao<TLinhasConfiguracoes> fim) override
    {
        FFerramentas->LerConfiguracoesDoDialogo(std::move(fim));
    }
    void GravarConfiguracoesDoDialogo(const TEdicoesConfiguracoes& edicoes,
                                      std::function<void(const QString&)> aoEsperar,
                                      TConclusao<TGravacaoConfiguracoes> fim) override
    {
        FFerramentas->GravarConfiguracoesDoDialogo(edicoes, std::move(aoEsperar), std::move(fim));
    }
    void PassarEnviado(const TLoginPlataforma& login, TConclusao<int> fim) override
    {
        FFerramentas->PassarEnviado(login, std::move(fim));
    }
    // The settings dialog's "Testar Login": the login service only.
    void TestarLogin(const QString& usuario, const QString& senha, const QString& banco,
                     std::function<void()> fim = {}) override
    {
        FConexoes->TestarLogin(usuario, senha, banco, std::move(fim));
    }
    void AplicarConfiguracoes() override { FConexoes->AplicarConfiguracoes(); }
    TEstadoTimers PausarTimers() override;
    void RestaurarTimers(const TEstadoTimers& AEstado) override;
    void RestaurarTimersDepois(const TEstadoTimers& AEstado) override;

    // What runs now, and the jobs waiting their turn (noted ticks not
    // counted).
    TTrabalho Trabalho() const;
    int TrabalhosNaFila() const;
    bool ImportandoPedidos() const { return Trabalho() == TTrabalho::PassagemPedidos; }
    bool EnviandoProdutos() const { return Trabalho() == TTrabalho::Catalogo; }

    // Start-up, connections and login: each a job of the connections' unit,
    // after the one running; `fim` hears whether it went through.
    void Mostrar() { FConexoes->Mostrar(); }
    void inicio() { FConexoes->Iniciar(); }
    void ReconectarLocal(std::function<void(bool)> fim = {}) { FConexoes->ReconectarLocal(std::move(fim)); }
    void ReconectarNuvemSeguro(std::function<void(bool)> fim = {}) { FConexoes->ReconectarNuvemSeguro(std::move(fim)); }
    void ReconectarTudo(std::function<void(bool)> fim = {}) { FConexoes->ReconectarTudo(std::move(fim)); }
    void reconectarnuvem();
    void Login(const QString& usuario, const QString& senha, bool ASilent, std::function<void(bool)> fim = {})
    {
        FConexoes->Login(usuario, senha, ASilent, std::move(fim));
    }
    // Reads the settings again; false when the read failed (the values held
    // stay).
    void RelerConfiguracoes(std::function<void(bool)> fim = {}) { FConexoes->RelerConfiguracoes(std::move(fim)); }

    // Timers, countdowns and the error pause. Applying the settings ends the
    // pause (begins it when they were never read) and lets the timers follow
    // the schedule, telling what each job is doing when it changed.
    void AplicarConfiguracaoTimers();
    void TratarErroTimers(const QString& AOrigem, const QString& AMsg);
    void AppEvents1Exception(const QString& message);
    void ResetarContadorPedidos();
    void ResetarContadorProdutos();
    // Tells the badges as things stand.
    void AtualizarVisualContador();
    bool PausaAtiva() const;
    bool FerramentaAberta() const { return Agenda.PausasFerramentas > 0; }
    const QTimer& Temporizador(TTemporizador timer) const { return *FTimers[size_t(timer)]; }
    bool Ligado(TTemporizador timer) const { return Temporizador(timer).isActive(); }

    // The ticks and the clicks the window forwards.
    void tEnviaCadastrosTimer();
    void tImportaPedidoRetaguardaTimer();
    void tImportaPedidoSiteRestauranteTimer();
    void tmrPausarAposErroTimer();
    void tmrVisualPedidosTimer();
    void pnlBadgePedidosClick();
    // The catalogue badge's click: whether the export button may be clicked.
    bool ProdutosAoClique() const;
    void btnEnviarNuvemClick();
    // Skips `pedido` (the list's current order; none when the list has
    // none), listed while `login` held: the skip's unit (uPuloDePedido).
    void PularPedido(const std::optional<TPedidoPlataforma>& pedido, const TLoginPlataforma& login);
    // Once the settings dialog has closed: the login with the stored user,
    // then the export button and badges as the settings say.
    void AposConfiguracao() { FConexoes->AposConfiguracao(); }
    // "Sair", the main window closed or a signal: nothing new starts, and
    // Fechar() is told at once when nothing runs (true), else once the job
    // in progress has ended after its current order. Asked by the operator,
    // what that job leaves them to act on (a skip's answer) is shown in its
    // box first, and the program ends once it is answered; asked by a
    // signal, at any time, nobody may be at the screen: the memo and the
    // error log keep it, and no box holds the end.
    enum class TPedidoFim { Operador, Sinal };
    bool PodeFechar(TPedidoFim quem = TPedidoFim::Operador);
    // A box of the end is open: the program ends once it is answered.
    bool AguardandoOperador() const;

    // Reads the pending orders again, after the job running.
    void RelerPedidosPendentes();

signals:
    void Situacao(const QString& texto);         // the connections' and catalogue's status line
    void SituacaoPedidos(const QString& texto);  // the orders' status line
    void Memo(const QString& texto);             // the memo's whole text
    void Progresso(int valor, int maximo);
    // The pending orders as a job read them for `login`, with the order a
    // pass's failure stopped on (0: none); none, and no login, once the
    // login they were listed with holds no more.
    void PedidosPendentes(const plat::TDBQuery::TLinhas& linhas, int pedidoParado, const TLoginPlataforma& login);
    void Painel(const TPainel& painel);
    // A message box.
    void Aviso(const QString& texto);
    // A Yes/No question; `sim` runs when the answer is Yes.
    void Pergunta(const QString& texto, const QString& titulo, const std::function<void()>& sim);
    // "Sair" came and nothing runs any more: the program may end.
    void Fechar();
    // What runs changed (TTrabalho::Nenhum: nothing runs, nothing waits).
    void EmAndamento(TTrabalho trabalho);
    // The connection settings after a reconnection or a login changed them:
    // the main thread's own connections (the data modules') follow them.
    void ConexoesAplicadas(const TConexoesSessao& conexoes);

private:
    class TRelatorioSessao;
    // The units' reports, wired to the session's signals and schedule.
    void Compor();
    // The one place the schedule is applied: the timers, their intervals and
    // badges, and each job's state told when it changed.
    void SeguirAgenda(const TDizer& dizer = {});
    void AplicarConfiguracaoTimers(const TDizer& dizer);
    void DefinirIntervalo(TTemporizador timer, int ms);
    void ReiniciarContador(TTemporizador timer);
    TEstadoTick EstadoTick() const;
    // Switches a timer (on: left running when it is; never after "Sair").
    void Ligar(TTemporizador timer, bool on);
    // A timer's tick: run now, or noted while other work runs and run once
    // the queue is empty, if its timer is still on then.
    void PedirTick(TTemporizador timer, TTrabalho tipo, std::function<void()> iniciar);
    void AoMudarTrabalho(TTrabalho trabalho);
    // A login's outcome on the connections' line.
    void LoginRecusado(const QString& motivo);
    void BancoDoLoginFalhou();

    // The platform login holding, what it last refused and its pace, on the
    // session's monotonic clock.
    TLoginDaSessao FLogin;
    QElapsedTimer FRelogio;
    TEstadoAgenda Agenda;
    std::array<QTimer*, 5> FTimers{};
    std::unique_ptr<TRelatorioSessao> FRelatorio;
    // Goes first: its step may still report.
    std::unique_ptr<TExecutorTrabalhos> FTrabalhos;
    // The units the session composes, each given the runner and what it
    // reads of the session as it was made.
    std::unique_ptr<TConexoesDaSessao> FConexoes;
    std::unique_ptr<TPausaPorErro> FPausa;
    std::unique_ptr<TEstadosDosTrabalhos> FEstados;
    std::unique_ptr<TPassagensDePedidos> FPedidos;
    std::unique_ptr<TEnvioCatalogo> FCatalogo;
    std::unique_ptr<TTrabalhosDasFerramentas> FFerramentas;
    std::unique_ptr<TPuloDePedido> FPulo;
};
