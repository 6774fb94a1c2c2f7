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
#include "uPausaTimers.h"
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
class TExportadorCatalogo;
class TImportadorPedidos;
class TRelatorioSync;

// A countdown badge's seconds: the whole interval and what is left of it.
struct TContador {
    int32_t Total = 0;
    int32_t Restante = 0;
    // From the interval in milliseconds; 2 s when there is none, at least 1 s.
    void Reiniciar(int intervaloMs);
};

class TFPrincipal : public QMainWindow, public IPausaTimers {
    Q_OBJECT
public:
    explicit TFPrincipal(QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // Public state used by the other routines.
    int32_t user_id = 0;
    bool FImportandoPedidosAgora = false;
    bool FEnviandoProdutosAgora = false;
    TContador FContadorPedidos;
    TContador FContadorProdutos;

    // The services the timers drive; tests reach their seams through these.
    TImportadorPedidos& Importador() { return *FImportador; }
    TExportadorCatalogo& Exportador() { return *FExportador; }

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

    // Order imports and the catalogue: thin calls of the services.
    QString FormatarTelefone(const QString& Telefone);
    void ImportarPedidosRestaurante();
    void ImportarPedidosRetaguarda();
    void AjustaPagamentoEntrega(int CodEntrega, int CodPagamentoOrvalis);
    void SequenciaDiariaEntrega(int CodEntrega);
    void PularPedidoSelecionado();
    void EnviarCatalogo();
    // Stock published for a product: the reserve taken off, never below 0.
    static double EstoqueParaSite(double quantidade, double reserva, const QString& tipoReserva, double qtdDelivery);
    // The text of the last failed reconnection, for the memo.
    const QString& UltimoErroConexao() const { return FUltimoErroConexao; }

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
    TConfigPedidos ConfigPedidos();
    void GuardarErroConexao(const std::exception& e);

    class TRelatorioJanela;
    std::unique_ptr<TRelatorioSync> FRelatorio;  // shows what the services report
    std::unique_ptr<TImportadorPedidos> FImportador;
    std::unique_ptr<TExportadorCatalogo> FExportador;
    QString FUltimoErroConexao;
    QSet<QString> FAvisados;
    plat::TDataSource* FDataSource = nullptr;
    bool FExportando = false;
    bool FMostrando = false;
    bool FReconectando = false;      // a reconnection or a login is running
    bool FLogouNaMostra = false;     // the show routine's reconnection logged in
    bool FMostraPendente = false;    // a show waits for running work to end
};

extern TFPrincipal* FPrincipal;
