#pragma once
// The main window: the program's one window and its scheduler. It sits in the
// notification area, shows the pending platform orders, a status line for the
// connections and the catalogue, one for the orders, the memo of the last
// event, two countdown badges and a progress bar; five timers drive the work.
// The work itself is done by the services of sync/ (order imports, catalogue
// export), which report through a sink the window shows.
#include <QMainWindow>
#include <QString>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QVariant>
#include "uImportacaoTarune.h"
#include "uAgendador.h"
#include "uPausaTimers.h"
#include "uSessaoPlataforma.h"
#include <cstdint>
#include <functional>
#include <exception>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class QFrame;


namespace plat {
class TDBQuery;
class TDataSource;
}

class TDBGridC;
class TRelatorioSync;
class TTrabalhadorSync;
struct TConexoesCapturadas;
struct TResultadoTrabalho;
class TAmbienteTrabalho;

// A countdown badge's seconds: the whole interval and what is left of it.
struct TContador {
    int32_t Total = 0;
    int32_t Restante = 0;
    // From the interval in milliseconds; 2 s when there is none, at least 1 s.
    void Reiniciar(int intervaloMs);
};

class TFPrincipal : public QMainWindow, public ISessaoConfiguracao {
    Q_OBJECT
public:
    explicit TFPrincipal(QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // Public state used by the other routines.
    int32_t user_id = 0;
    // The settings as last read through their controllers (on the worker, at
    // each local reconnection, each restaurant pass and when the settings
    // dialog closes); not read until both rows could be.
    TConfiguracoesDelivery FConfiguracoes;
    // Whether the last reconnection found each server answering. The
    // window opens no session of its own: the worker's are made from the
    // settings of the data modules' connections.
    bool FLocalConectado = false;
    bool FNuvemConectada = false;
    bool FImportandoPedidosAgora = false;
    bool FEnviandoProdutosAgora = false;
    TContador FContadorPedidos;
    TContador FContadorProdutos;

    // The thread the passes, the export, the skip and the period batch run
    // on; tests reach the services' seams through it.
    TTrabalhadorSync& Trabalhador() override { return *FTrabalhador; }
    TConexoesCapturadas CapturarConexoes() const override;
    bool AguardarTrabalho(int ms = 120000) override;
    int32_t UsuarioPlataforma() const override { return user_id; }
    void ReconectarNuvem() override { reconectarnuvem(); }
    bool NuvemConectada() const override { return FNuvemConectada; }

    // Start-up.
    void FormCreate();
    void FormShow();
    void inicio();

    // Connections and login.
    bool ReconectarLocal();
    bool ReconectarNuvemSeguro();
    bool ReconectarTudo();
    void reconectarnuvem();
    bool Login(const QString& usuario, const QString& senha, bool ASilent);
    // The settings dialog's "Testar Login": asks the platform with the typed
    // texts and tells the outcome in one box; the program's session stays.
    void TestarLogin(const QString& usuario, const QString& senha, const QString& banco) override;
    void FalhaNoPrograma(const QString& mensagem) override { AppEvents1Exception(mensagem); }
    void AplicarConfiguracoes() override;
    // Reads them again on the worker, this thread answering meanwhile;
    // false when the read failed (the values held stay).
    bool RelerConfiguracoes();
    // Why the last login was refused; empty once one holds.
    const QString& LoginRecusadoMotivo() const { return FLoginRecusado; }
    void SetBaseURL();
    // Shows in the memo, and writes to the error log, each warning about how
    // the platform's secrets travel or are kept (uAvisosSeguranca) once.
    void AvisarSeguranca();
    static bool Resultado(const QString& JsonString);

    // Timers, countdowns and the error pause.
    void AplicarConfiguracaoTimers();
    void DesativarTimersOperacionais();
    void TratarErroTimers(const QString& AOrigem, const QString& AMsg);
    void AppEvents1Exception(const QString& message);
    void ResetarContadorPedidos();
    void ResetarContadorProdutos();
    void AtualizarVisualContador();
    TEstadoTimers PausarTimers() override;
    void RestaurarTimers(const TEstadoTimers& AEstado) override;
    bool PausaAtiva() const;
    // A tool window holds the timers paused.
    bool FerramentaAberta() const { return FPausasFerramentas > 0; }

    // Order imports and the catalogue: thin calls of the services.
    QString FormatarTelefone(const QString& Telefone);
    // One pass of the mode's import on the worker; `depois` gets the
    // failure's text (empty when it went through) and whether orders were
    // looked at. The restaurant pass first reads the settings again there
    // (the window then holds them) and looks at no order when they say not
    // to. False: a job is running.
    bool IniciarPassagem(bool modoRestaurante, std::function<void(const QString&, bool)> depois);
    // Asks, then skips the grid's order on the worker.
    void PularPedidoSelecionado();
    // The grid's pending orders as a job read them. The current row is the
    // order `pedidoParado` (a pass's failure ended it there), else the one
    // current before, found by its platform id.
    void MostrarPedidosPendentes(const plat::TDBQuery::TLinhas& linhas, int pedidoParado);
    // Reads the pending orders again on the worker, once running work has
    // ended (a tool window closed: it may have imported or flagged some).
    void RelerPedidosPendentes();
    // The checks and the reconnection, then the export on the worker; false
    // when it did not start (`depois` is not called then).
    bool EnviarCatalogo(std::function<void(const QString&)> depois);
    // Stock published for a product: the reserve taken off, never below 0.
    static double EstoqueParaSite(double quantidade, double reserva, const QString& tipoReserva, double qtdDelivery);
    // The text of the last failed reconnection, for the memo.
    const QString& UltimoErroConexao() const { return FUltimoErroConexao; }
    // A connection text with the name of the database that did not answer
    // at the last reconnection after it ("banco local", "banco da
    // plataforma"); as it is when both answered.
    QString ComBanco(const QString& texto) const;

    // Tick handlers and clicks.
    void tEnviaCadastrosTimer();
    void tImportaPedidoRetaguardaTimer();
    void tImportaPedidoSiteRestauranteTimer();
    void tmrPausarAposErroTimer();
    void tmrVisualPedidosTimer();
    void pnlBadgePedidosClick();
    void pnlBadgeProdutosClick();
    void btnEnviarNuvemClick();
    void miPularPedidoClick();
    // The settings dialog, then a login that tells its outcome.
    void ParmetrosDoSistema1Click();
    // The list of platform items without a local product.
    void miItensSemVinculoClick();
    // The period import tool, at most one at a time and only after a login.
    void ImportarPorPeriodo1Click();

    // Components, named as the operator's manual and the tests know them.
    TDBGridC* DBGridC1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QFrame* Panel1 = nullptr;
    QToolButton* btnEnviarNuvem = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblDescPedidos = nullptr;
    QLabel* pnlBadgePedidos = nullptr;
    QLabel* lblDescProdutos = nullptr;
    QLabel* pnlBadgeProdutos = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QMenu* pmGridPedidos = nullptr;
    QAction* miPularPedido = nullptr;
    QAction* miFerramentasPularPedido = nullptr;
    QAction* ParmetrosDoSistema1 = nullptr;
    QAction* ImportarPorPeriodo1 = nullptr;
    QAction* miItensSemVinculo = nullptr;
    QAction* Sobre1 = nullptr;
    QAction* Sair1 = nullptr;
    QSystemTrayIcon* RxTrayIcon1 = nullptr;
    QTimer* tEnviaCadastros = nullptr;
    QTimer* tImportaPedidoRetaguarda = nullptr;
    QTimer* tImportaPedidoSiteRestaurante = nullptr;
    QTimer* tmrPausarAposErro = nullptr;
    QTimer* tmrVisualPedidos = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // "Sair" during a job: the order in progress commits, then the window closes.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CriarComponentes();
    void CriarMenus();
    // The frame shared by the two order ticks.
    void TickPedidos(QTimer* timer, const QString& origem, bool modoRestaurante);
    bool ModoRestaurante() const;
    bool NaoAtualizarProdutos() const;
    // Work that holds the connections: an order pass, the catalogue tick or
    // export, a reconnection, a login, the show routine. Nothing that
    // reconnects or logs in starts inside it.
    bool EmTrabalho() const;
    // The same without the catalogue tick's own mark, which is set before
    // the tick clicks the export.
    bool ConexoesEmUso() const;
    void PintarBadge(QLabel* badge, const QString& texto, const QString& cor, int pontos);

    void PintarContador(QLabel* badge, const TContador& contador, bool ativo, bool emTrabalho,
                        const QString& corContando, const QString& corZero);
    // The settings rows of the held value; initial values (switches off,
    // intervals 0) until both were read.
    const TConfiguracao& C1() const;
    const TConfiguracao2& C2() const;
    // The platform session's work (sync/uSessaoPlataforma): what it starts
    // from, read here; its outcome applied to what the window holds (the
    // servers found, the settings, the account) and the status line, and its
    // boxes told.
    TPedidoSessao CapturarSessao(bool local, bool nuvem, TLoginSessao login);
    void AplicarSessao(const TPedidoSessao& pedido, const TResultadoSessao& r);
    // Starts it on the worker; `fim` runs here once the outcome is applied.
    // False when a job is running or the window is closing.
    bool IniciarSessao(const TPedidoSessao& pedido, std::function<void(const TResultadoSessao&)> fim);
    // The same after any running job, this thread processing its events
    // until the outcome is applied.
    TResultadoSessao ExecutarSessao(const TPedidoSessao& pedido);
    // Both databases answered and the settings were read.
    bool Reconectado(const TResultadoSessao& r) const;
    // Reconnects both databases on the worker (logging in when nobody is);
    // `fim` gets whether it held. False when it did not start.
    bool IniciarReconexao(std::function<void(bool)> fim);
    // The rest of an order tick once the connections hold.
    void PassagemDoTick(QTimer* timer, const QString& origem, bool modoRestaurante);
    // The reconnect loop's outcome in the status line and the memo.
    void MostrarReconexao(bool reconectou);
    // The operational timers off and the pause kept on (or noted, under an
    // open tool).
    void ManterPausa();
    // A reconnection attempt that raised: the pause goes on, and the status
    // line and the memo say so.
    void FalhaAoReconectar(const QString& mensagem);
    void LoginRecusado(const QString& motivo);
    QString FLoginRecusado;
    // Starts `tarefa` on the worker; `fim` runs here afterwards, then a close
    // asked meanwhile. False when a job is running or the window is closing.
    bool IniciarTrabalho(std::function<void(TAmbienteTrabalho&, TRelatorioSync&)> tarefa,
                         std::function<void(const TResultadoTrabalho&)> fim);
    // The order tick's end: the busy flag off, the countdown again, the timer
    // back on unless the pause began or the mode changed.
    void FimTickPedidos(QTimer* timer, bool modoRestaurante);
    // The settings' order interval, when above 0, becomes the timer's.
    void AplicarIntervaloPedidos(QTimer* timer);
    // The catalogue export; `depois` runs once it has ended, however.
    void IniciarExportacao(std::function<void()> depois);
    // Runs at once the order tick that waited for the export, if one did.
    void TickPedidosAposExportacao();
    void FimTickProdutos();
    // The export on the worker once the connections hold; false when it did
    // not start (no login: the status line says why).
    bool ExportarCatalogo(const std::function<void(const QString&)>& depois);
    // What the ticks' decisions look at, as things stand now.
    TEstadoTick EstadoTick() const;
    void PerguntarEPular(const TPedidoPlataforma& pedido, int userId, bool valido, const QString& motivo,
                         int codentrega);

    class TRelatorioJanela;
    std::unique_ptr<TRelatorioSync> FRelatorio;  // shows what the services report
    std::unique_ptr<TTrabalhadorSync> FTrabalhador;  // goes first: its job may still report
    QString FUltimoErroConexao;
    QString FBancoSemConexao;
    QSet<QString> FAvisados;
    plat::TDataSource* FDataSource = nullptr;
    bool FExportando = false;
    bool FMostrando = false;
    bool FReconectando = false;      // a reconnection or a login is running
    int FAplicandoSessao = 0;        // the session's outcome is being applied and told
    bool FMostraPendente = false;    // a show waits for running work to end
    bool FRelerPendente = false;     // a reading of the pending orders waits for running work to end
    // Runs `acao` a moment later, when it found work running: once, however
    // many calls came meanwhile (`pendente` marks it scheduled).
    void DepoisDoTrabalho(bool& pendente, std::function<void()> acao);
    // The order tick that found the export running: it runs as soon as the
    // export ends, not an interval later.
    QTimer* FPedidosAposExportacao = nullptr;
    bool FFecharAoTerminar = false;  // "Sair" came during a job
    // Tool windows holding the timers paused: while any is open the error
    // pause is only noted, and begins when the last one closes.
    int FPausasFerramentas = 0;
    bool FPausaPendente = false;
    // Timers whose tick ended while a tool held them: on again when it closes.
    QSet<QTimer*> FRearmar;
    void LigarAoFim(QTimer* timer);
};

extern TFPrincipal* FPrincipal;
