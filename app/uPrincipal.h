#pragma once
// The main window: it sits in the notification area and shows the program's
// session (sync/sessao/uSessaoPrograma): the pending platform orders, a status line
// for the connections and the catalogue, one for the orders, the memo of the
// last event, two countdown badges and a progress bar, all as the session
// tells them; the clicks go to the session. The timers are the session's.
#include "DBComponents.h"
#include "uLoginPlataforma.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSystemTrayIcon;
class QToolButton;
class QFrame;
class TDBGridC;
class TSessaoPrograma;
struct TContador;
struct TPainel;
namespace plat {
class TDataSource;
}

class TFPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFPrincipal(TSessaoPrograma& sessao, QWidget* parent = nullptr);
    ~TFPrincipal() override;

    TSessaoPrograma& Sessao() { return FSessao; }

    void FormCreate();
    void FormShow();

    // Clicks: the session's.
    void pnlBadgePedidosClick();
    void pnlBadgeProdutosClick();
    void btnEnviarNuvemClick();
    void miPularPedidoClick();
    // The list's current order, skipped by the session once the operator confirms.
    void PularPedidoSelecionado();
    // The settings dialog, then a login that tells its outcome.
    void ParmetrosDoSistema1Click();
    // The list of platform items without a local product.
    void miItensSemVinculoClick();
    // The period import tool, at most one at a time and only after a login.
    void ImportarPorPeriodo1Click();

    // The grid's pending orders as a job read them for `login`, which a skip
    // chosen from them carries. The current row is the order `pedidoParado`
    // (a pass's failure ended it there), else the one current before, found
    // by its platform id.
    void MostrarPedidosPendentes(const plat::TDBQuery::TLinhas& linhas, int pedidoParado,
                                 const TLoginPlataforma& login);
    // The badges and the export button as the session tells them.
    void AtualizarVisualContador(const TPainel& painel);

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

protected:
    void showEvent(QShowEvent* event) override;
    // "Sair" or the close button: the session ends, and with it the program.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CriarComponentes();
    void CriarMenus();
    void LigarSessao();
    void PintarContador(QLabel* badge, const TContador& contador, bool ativo, bool emTrabalho, bool pausa,
                        const QString& corContando, const QString& corZero);

    TSessaoPrograma& FSessao;
    plat::TDataSource* FDataSource = nullptr;
    // The login the grid's orders were listed for.
    TLoginPlataforma FLoginDaLista;
};

extern TFPrincipal* FPrincipal;
