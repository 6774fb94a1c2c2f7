#pragma once
// The main window: the program's one window and its scheduler. It sits in the
// notification area, shows the pending platform orders, a status line for the
// connections and the catalogue, one for the orders, the memo of the last
// event, two countdown badges and a progress bar; five timers drive the work.
#include <QMainWindow>
#include <QString>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QVariant>
#include <cstdint>
#include <functional>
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
class TDBQuery;
class TDBTransaction;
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
    // Working values of the order being imported.
    int32_t codcliente = 0;
    int32_t codentrega = 0;
    QString telefone2;
    QString tamanho;
    int32_t sequenciaunificada = 0;
    // Test seam: called at each write step of an order import ("cliente",
    // "entrega", "pagamento", "item:<n>", "contagem", "flag"); a test makes
    // a step fail by throwing.
    std::function<void(const QString&)> FInjetarFalha;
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

    // Order imports.
    struct TConfigPedidos {
        bool ImportarAberto = false, ImportarEmAndamento = false, ImportarFinalizado = false;
        bool SalvarComoFechada = false, SequenciaDoSite = false, NaoImprimir = false;
        bool SequenciaUnificada = false, ZerarEntrega = false, ZerarBalcao = false;
        QString IdentificacaoAcrescimo;
    };
    struct TSequencias {
        QVariant Entrega, Balcao;  // null where no number is assigned
        bool LimpouEntrega = false, LimpouBalcao = false;
    };
    QString FormatarTelefone(const QString& Telefone);
    void importaentregabalacaocabecalhorodape(TConfigPedidos& cfg);
    void AjustaPagamentoEntrega(int CodEntrega, int CodPagamentoOrvalis);
    // True when the item count diverged and the order's rows were undone.
    bool importaitensentregabalacao(TConfigPedidos& cfg);
    void SequenciaDiariaEntrega(int CodEntrega);
    void PularPedidoSelecionado();
    // Stock published for a product: the reserve taken off, never below 0.
    static double EstoqueParaSite(double quantidade, double reserva, const QString& tipoReserva, double qtdDelivery);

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
    void ImportarPedidoRetaguarda();
    void EnviarCatalogo();
    void AvancarProgresso();
    TConfigPedidos LerConfigPedidos();
    void PontoDeFalha(const QString& passo);
    void MarcarEnviado(int id, bool enviado);
    void MostrarItensInvalidos(const QString& codigoPedido, const QString& motivo);
    void GravarCliente();
    // The pass over the pending orders shared by both modes: `tratar` gets
    // each order once, in list order, and answers false to end the pass.
    void PercorrerPedidosPendentes(const std::function<bool(int)>& tratar);
    bool ItensValidos(int id);
    int CodigoOrvalisDoItem(int idProduto);
    // The platform items of an order that are linked to a local product, in
    // the order returned; `gravar` writes each one.
    void PercorrerItensLigados(int pedidoId, const std::function<void(plat::TDBQuery&, int)>& gravar);
    // quantidade, valorunitario and valortotal of a platform item row.
    void QuantidadeEValores(plat::TDBQuery& item, plat::TDBQuery& destino);
    bool BuscarClientePorTelefone(const QString& telefone, const QString& alternativo);
    int InserirClienteDoPedido(const QString& numero);
    QString CepDoPedido();
    int UltimaSequencia(const TConfigPedidos& cfg, const QString& tipo);
    void ZerarSequencia(plat::TDBQuery& q);
    TSequencias CalcularSequencias(TConfigPedidos& cfg, const QString& tipo);
    void AplicarSequenciasConfirmadas(TConfigPedidos& cfg);

    std::unique_ptr<plat::TDBTransaction> FTransacao;
    TSequencias FSequenciasPendentes;

    // Lookups that nothing in a pass changes are read once per pass.
    struct TCachePassagem {
        QHash<QString, QVariant> Cidades;  // "nome|uf" -> codcidade or null
        QHash<int, QPair<QVariant, QString>> Formas;  // code -> (codformapagamento, descricao)
        QSet<int> Produtos;  // local product codes found
    };
    TCachePassagem FCache;
    QVariant FCodCidade;  // city of the order being imported
    QVariant BuscarCidade(const QString& nome, const QString& uf);

    std::unique_ptr<plat::TNamedMutex> FMutex;
    plat::TDataSource* FDataSource = nullptr;
    bool FTerminando = false;
    bool FExportando = false;
    bool FMostrando = false;
};

extern TFPrincipal* FPrincipal;
