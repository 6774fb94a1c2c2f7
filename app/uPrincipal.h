#pragma once
// The main window: the program's one window and its scheduler. It sits in the
// notification area, shows the pending platform orders, a status line for the
// connections and the catalogue, one for the orders, the memo of the last
// event, two countdown badges and a progress bar; five timers drive the work.
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSystemTrayIcon;
class QTableView;
class QTimer;
class QToolButton;
class QFrame;


namespace plat {
class TNamedMutex;
class TDataSource;
}

// The saved on/off state of the four timers a tool window switches off.
struct TEstadoTimers {
    bool EnviaCadastros = false;
    bool ImportaPedidoRetaguarda = false;
    bool ImportaPedidoSiteRestaurante = false;
    bool PausarAposErro = false;
};

class TFPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFPrincipal(QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // A second instance asks to end while it is being created.
    bool Terminando() const { return FTerminando; }

    // Public state used by the other routines.
    int32_t user_id = 0;
    bool FImportandoPedidosAgora = false;
    bool FEnviandoProdutosAgora = false;
    int32_t FTotalSegundosPedidos = 0;
    int32_t FSegundosRestantesPedidos = 0;
    int32_t FTotalSegundosProdutos = 0;
    int32_t FSegundosRestantesProdutos = 0;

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
    static bool Resultado(const QString& JsonString);

    // Timers, countdowns and the error pause.
    void AplicarConfiguracaoTimers();
    void DesativarTimersOperacionais();
    void TratarErroTimers(const QString& AOrigem, const QString& AMsg);
    void AppEvents1Exception(const QString& message);
    void ResetarContadorPedidos();
    void ResetarContadorProdutos();
    void AtualizarVisualContador();
    TEstadoTimers PausarTimers();
    void RestaurarTimers(const TEstadoTimers& AEstado);
    bool PausaAtiva() const;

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

    // Components, named as the operator's manual and the tests know them.
    QTableView* DBGridC1 = nullptr;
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
    bool EmTrabalho() const;
    void PintarBadge(QLabel* badge, const QString& texto, const QString& cor, int pontos);

    // The order-import work itself.
    void ImportarPedidosRestaurante();
    void ImportarPedidosRetaguarda();

    std::unique_ptr<plat::TNamedMutex> FMutex;
    plat::TDataSource* FDataSource = nullptr;
    bool FTerminando = false;
    bool FExportando = false;
    bool FMostrando = false;
};

extern TFPrincipal* FPrincipal;
