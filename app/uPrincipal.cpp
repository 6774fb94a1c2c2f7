#include "uPrincipal.h"
#include "uPrincipal.Relatorio.h"
#include "Application.h"
#include "Clock.h"
#include "DBGridC.h"
#include "DataSource.h"
#include "Prompt.h"
#include "TamanhoJanela.h"
#include "UDM1.h"
#include "uExportadorCatalogo.h"
#include "uFormatos.h"
#include "uImportadorPedidos.h"
#include "uLinhaStatus.h"
#include "uRelatorioSync.h"
#include "uTrabalhadorSync.h"
#include "uUteis.h"
#include "dbDMConexao.h"
#include "DBComponents.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TFPrincipal* FPrincipal = nullptr;

namespace {

const QString kOrigemRestaurante = QStringLiteral("ImportaRestaurante");
const QString kOrigemRetaguarda = QStringLiteral("ImportaRetaguarda");
// How soon a show (or a reading of the order list) that found work running
// tries again.
constexpr int kEsperaMostraMs = 500;

QFont Tahoma(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Delphi-style Enabled: switching on a running timer does not restart it.
void Ligar(QTimer* t, bool on)
{
    if (on && !t->isActive())
        t->start();
    else if (!on && t->isActive())
        t->stop();
}

QTimer* NovoTimer(QObject* owner, const char* name, int interval)
{
    auto* t = new QTimer(owner);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    return t;
}

// A label that reacts to a click, for the badges and their captions.
class TLabelClicavel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        if (OnClick)
            OnClick();
    }
};

}  // namespace

void TContador::Reiniciar(int intervaloMs)
{
    Total = intervaloMs > 0 ? intervaloMs / 1000 : 2;
    if (Total <= 0)
        Total = 1;
    Restante = Total;
}

TFPrincipal::TFPrincipal(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FPrincipal"));
    FRelatorio = std::make_unique<TRelatorioJanela>(*this);
    FTrabalhador = std::make_unique<TTrabalhadorSync>(*FRelatorio);
    CriarComponentes();
    CriarMenus();
    FormCreate();
}

TFPrincipal::~TFPrincipal()
{
    plat::TApplication::SetExceptionHandler(nullptr);
    // The job in progress ends (a pass after its current order) before the
    // window that shows it goes.
    FTrabalhador.reset();
}

TConexoesCapturadas TFPrincipal::CapturarConexoes() const
{
    TConexoesCapturadas c;
    c.Local = DM1->ZConnection1.Configuracao();
    c.Controladores = DMConexao ? DMConexao->DBPostgres.Configuracao() : DM1->ZConnection1.Configuracao();
    c.Nuvem = DM1->DMConexaoNuvem.Configuracao();
    return c;
}

bool TFPrincipal::AguardarTrabalho(int ms)
{
    // The worker's job, then the window's showing of a session's outcome.
    QElapsedTimer relogio;
    relogio.start();
    while ((FTrabalhador->Ocupado() || FAplicandoSessao > 0) && relogio.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !FTrabalhador->Ocupado() && FAplicandoSessao == 0;
}

bool TFPrincipal::IniciarTrabalho(std::function<void(TAmbienteTrabalho&, TRelatorioSync&)> tarefa,
                                  std::function<void(const TResultadoTrabalho&)> fim)
{
    if (FFecharAoTerminar)
        return false;
    return FTrabalhador->Iniciar(CapturarConexoes(), std::move(tarefa),
                                 [this, fim = std::move(fim)](const TResultadoTrabalho& r) {
                                     if (fim)
                                         fim(r);
                                     if (FFecharAoTerminar && !FTrabalhador->Ocupado())
                                         close();
                                 });
}

void TFPrincipal::closeEvent(QCloseEvent* event)
{
    if (FTrabalhador->Ocupado()) {
        FFecharAoTerminar = true;
        FTrabalhador->PedirParada();
        DesativarTimersOperacionais();
        Label1->setText(QStringLiteral("Encerrando após o pedido em andamento..."));
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TFPrincipal::CriarComponentes()
{
    setWindowTitle(QStringLiteral("Liraveno Vantrel Delivery V.42"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(Tahoma(11));

    auto* central = new QWidget(this);
    auto* coluna = new QVBoxLayout(central);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);

    auto* topo = new QHBoxLayout();
    topo->setSpacing(0);
    DBGridC1 = new TDBGridC(central);
    DBGridC1->setObjectName(QStringLiteral("DBGridC1"));
    DBGridC1->setFixedWidth(401);
    DBGridC1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridC1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridC1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridC1->setSortingEnabled(false);
    DBGridC1->verticalHeader()->setDefaultSectionSize(18);
    DBGridC1->setContextMenuPolicy(Qt::CustomContextMenu);
    Memo1 = new QPlainTextEdit(central);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedWidth(358);
    topo->addWidget(DBGridC1);
    topo->addStretch(1);
    topo->addWidget(Memo1);
    coluna->addLayout(topo, 1);

    Panel1 = new QFrame(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(87);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* painel = new QHBoxLayout(Panel1);
    painel->setContentsMargins(2, 2, 2, 2);
    btnEnviarNuvem = new QToolButton(Panel1);
    btnEnviarNuvem->setObjectName(QStringLiteral("btnEnviarNuvem"));
    btnEnviarNuvem->setText(QStringLiteral("Enviar Produtos Para Site"));
    btnEnviarNuvem->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    btnEnviarNuvem->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnEnviarNuvem->setFixedWidth(168);
    btnEnviarNuvem->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    painel->addWidget(btnEnviarNuvem);

    auto* status = new QVBoxLayout();
    // Long texts (a refused order's reasons) are cut at a word, whole in the tooltip.
    Label1 = new TLinhaStatus(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(Tahoma(13));
    Label2 = new TLinhaStatus(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(Tahoma(13));
    status->addWidget(Label1);
    status->addWidget(Label2);
    status->addStretch(1);
    painel->addLayout(status, 1);

    auto novoBadge = [this](const char* nome, int largura, const QString& dica) {
        auto* b = new TLabelClicavel(Panel1);
        b->setObjectName(QLatin1String(nome));
        b->setFixedSize(largura, 18);
        b->setFrameShape(QFrame::Box);
        b->setLineWidth(1);
        b->setAlignment(Qt::AlignCenter);
        b->setAutoFillBackground(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(dica);
        b->setFont(Tahoma(11, true));
        return b;
    };
    auto novoRotulo = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* l = new TLabelClicavel(texto, Panel1);
        l->setObjectName(QLatin1String(nome));
        l->setCursor(Qt::PointingHandCursor);
        l->setToolTip(dica);
        return l;
    };
    auto* descPedidos = novoRotulo("lblDescPedidos", QStringLiteral("Receber Pedidos"),
                                   QStringLiteral("Clique para verificar novos pedidos agora"));
    auto* badgePedidos = novoBadge("pnlBadgePedidos", 82,
                                   QStringLiteral("Tempo para próxima verificação de pedidos (clique para verificar agora)"));
    auto* descProdutos = novoRotulo("lblDescProdutos", QStringLiteral("Enviar Produtos"),
                                    QStringLiteral("Clique para enviar produtos para o site agora"));
    auto* badgeProdutos = novoBadge("pnlBadgeProdutos", 91,
                                    QStringLiteral("Tempo para próximo envio de produtos/cadastros (clique para enviar agora)"));
    descPedidos->OnClick = badgePedidos->OnClick = [this] { pnlBadgePedidosClick(); };
    descProdutos->OnClick = badgeProdutos->OnClick = [this] { pnlBadgeProdutosClick(); };
    lblDescPedidos = descPedidos;
    pnlBadgePedidos = badgePedidos;
    lblDescProdutos = descProdutos;
    pnlBadgeProdutos = badgeProdutos;
    auto* badges = new QGridLayout();
    badges->addWidget(lblDescPedidos, 0, 0);
    badges->addWidget(pnlBadgePedidos, 1, 0);
    badges->addWidget(lblDescProdutos, 0, 1);
    badges->addWidget(pnlBadgeProdutos, 1, 1);
    badges->setRowStretch(2, 1);
    painel->addLayout(badges);
    coluna->addWidget(Panel1);

    // Status lines carry platform text (customer names, error messages):
    // shown as written, never as markup or links.
    for (QLabel* l : Panel1->findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);

    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedHeight(5);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    coluna->addWidget(ProgressBar1);
    setCentralWidget(central);

    QObject::connect(btnEnviarNuvem, &QToolButton::clicked, this, plat::Protegido([this] { btnEnviarNuvemClick(); }));

    tEnviaCadastros = NovoTimer(this, "tEnviaCadastros", 2000);
    tImportaPedidoRetaguarda = NovoTimer(this, "tImportaPedidoRetaguarda", 1000);
    tImportaPedidoSiteRestaurante = NovoTimer(this, "tImportaPedidoSiteRestaurante", 1000);
    tmrPausarAposErro = NovoTimer(this, "tmrPausarAposErro", 10000);
    tmrVisualPedidos = NovoTimer(this, "tmrVisualPedidos", 1000);
    QObject::connect(tEnviaCadastros, &QTimer::timeout, this, [this] { tEnviaCadastrosTimer(); });
    QObject::connect(tImportaPedidoRetaguarda, &QTimer::timeout, this, [this] { tImportaPedidoRetaguardaTimer(); });
    QObject::connect(tImportaPedidoSiteRestaurante, &QTimer::timeout, this,
                     [this] { tImportaPedidoSiteRestauranteTimer(); });
    QObject::connect(tmrPausarAposErro, &QTimer::timeout, this, [this] { tmrPausarAposErroTimer(); });
    QObject::connect(tmrVisualPedidos, &QTimer::timeout, this, [this] { tmrVisualPedidosTimer(); });
    tEnviaCadastros->start();
    tmrPausarAposErro->start();
    tmrVisualPedidos->start();

    // The order list shows the pending platform orders as the last pass read them.
    FDataSource = new plat::TDataSource(this);
    FDataSource->setObjectName(QStringLiteral("DSVerificar_ws_pedidos"));
    if (DM1) {
        FDataSource->SetDataSet(&DM1->QVerificar_ws_pedidos);
        // The date column as wide as a whole date and time in the grid's font.
        const int larguraData =
            DBGridC1->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) +
            2 * (DBGridC1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DBGridC1) + 1) + 8;
        // Names come from the platform with "%20" for blanks: shown as the
        // period tool shows them.
        FDataSource->SetColumns({{QStringLiteral("nome"), QStringLiteral("Nome"), 220, false,
                                  [](const QVariant& v) { return NomeDoPedido(v.toString()); }},
                                 {QStringLiteral("data"), QStringLiteral("DATA"), larguraData},
                                 {QStringLiteral("enviado"), QStringLiteral("Enviado"), -1}});
    }
    DBGridC1->SetDataSource(FDataSource);

    RxTrayIcon1 = new QSystemTrayIcon(this);
    RxTrayIcon1->setObjectName(QStringLiteral("RxTrayIcon1"));
    RxTrayIcon1->setToolTip(QStringLiteral("Importador Exportador Delivery"));
    RxTrayIcon1->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    QObject::connect(RxTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick) {
            showNormal();
            activateWindow();
        }
    });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        RxTrayIcon1->show();

    FixarTamanhoJanela(this, QSize(765, 304 + menuBar()->sizeHint().height()));
}

void TFPrincipal::CriarMenus()
{
    QMenu* configuracoes = menuBar()->addMenu(QStringLiteral("Configurações"));
    QMenu* gerais = configuracoes->addMenu(QStringLiteral("Gerais"));
    ParmetrosDoSistema1 = gerais->addAction(QStringLiteral("Parâmetros Do Sistema"));
    ParmetrosDoSistema1->setObjectName(QStringLiteral("ParmetrosDoSistema1"));

    QMenu* ferramentas = menuBar()->addMenu(QStringLiteral("Ferramentas"));
    ImportarPorPeriodo1 = ferramentas->addAction(QStringLiteral("Importar pedidos por período"));
    ImportarPorPeriodo1->setObjectName(QStringLiteral("ImportarPorPeriodo1"));
    miFerramentasPularPedido = ferramentas->addAction(QStringLiteral("Pular Pedido Selecionado"));
    miFerramentasPularPedido->setObjectName(QStringLiteral("miFerramentasPularPedido"));
    miFerramentasPularPedido->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    miItensSemVinculo = ferramentas->addAction(QStringLiteral("Itens do Site sem Vínculo..."));
    miItensSemVinculo->setObjectName(QStringLiteral("miItensSemVinculo"));

    Sobre1 = menuBar()->addAction(QStringLiteral("Sobre"));
    Sobre1->setObjectName(QStringLiteral("Sobre1"));
    Sair1 = menuBar()->addAction(QStringLiteral("Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));

    pmGridPedidos = new QMenu(this);
    pmGridPedidos->setObjectName(QStringLiteral("pmGridPedidos"));
    miPularPedido = pmGridPedidos->addAction(QStringLiteral("Pular este Pedido (Marcar como Enviado)"));
    miPularPedido->setObjectName(QStringLiteral("miPularPedido"));
    // Ctrl+Del belongs to the menu item alone: two actions on one key would
    // make Qt run neither.
    QObject::connect(DBGridC1, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& p) { pmGridPedidos->popup(DBGridC1->viewport()->mapToGlobal(p)); });

    QObject::connect(miPularPedido, &QAction::triggered, this, plat::Protegido([this] { miPularPedidoClick(); }));
    QObject::connect(miFerramentasPularPedido, &QAction::triggered, this,
                              plat::Protegido([this] { miPularPedidoClick(); }));
    QObject::connect(ParmetrosDoSistema1, &QAction::triggered, this,
                              plat::Protegido([this] { ParmetrosDoSistema1Click(); }));
    QObject::connect(miItensSemVinculo, &QAction::triggered, this,
                              plat::Protegido([this] { miItensSemVinculoClick(); }));
    QObject::connect(ImportarPorPeriodo1, &QAction::triggered, this,
                              plat::Protegido([this] { ImportarPorPeriodo1Click(); }));
    QObject::connect(Sobre1, &QAction::triggered, this,
                     [] { plat::Prompt().ShowMessage(QStringLiteral("Importar Exportar Dados Orvalis Para Delivery")); });
    QObject::connect(Sair1, &QAction::triggered, this, [this] { close(); });
}

// ------------------------------------------------------------------ start-up

void TFPrincipal::FormCreate()
{
    plat::TApplication::SetExceptionHandler([this](const QString& m) { AppEvents1Exception(m); });
    Memo1->clear();
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setReadOnly(true);
    // The single-instance lock is the program body's: it is settled before
    // this window, its timers and connections exist.
    tmrPausarAposErro->stop();
    ResetarContadorPedidos();
    ResetarContadorProdutos();
}

void TFPrincipal::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // Connect after the window has painted, so it never looks frozen.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TFPrincipal::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, [this] { hide(); });
}

void TFPrincipal::DepoisDoTrabalho(bool& pendente, std::function<void()> acao)
{
    if (pendente)
        return;
    pendente = true;
    QTimer::singleShot(kEsperaMostraMs, this, [&pendente, acao = std::move(acao)] {
        pendente = false;
        acao();
    });
}

void TFPrincipal::FormShow()
{
    if (FMostrando)
        return;
    if (EmTrabalho()) {
        // Reconnecting and logging in under running work would pull its
        // connections away and could change its account: show once it ends.
        DepoisDoTrabalho(FMostraPendente, [this] { FormShow(); });
        return;
    }
    FMostrando = true;
    Memo1->clear();
    AvisarSeguranca();
    for (QWidget* w : {static_cast<QWidget*>(pnlBadgePedidos), static_cast<QWidget*>(lblDescPedidos),
                       static_cast<QWidget*>(pnlBadgeProdutos), static_cast<QWidget*>(lblDescProdutos)})
        w->raise();
    // The reconnection and the show's one login run on the worker; the
    // window shows the outcome.
    bool iniciou = false;
    try {
        iniciou = IniciarSessao(CapturarSessao(true, true, TLoginSessao::NaMostra), [this](const TResultadoSessao& r) {
            FMostrando = false;
            if (Reconectado(r)) {
                // The work logged in already: the preset's server and
                // address are in place.
                AvisarSeguranca();
                AplicarConfiguracaoTimers();
            } else
                TratarErroTimers(QStringLiteral("Inicialização"), ComBanco(QStringLiteral("Aguardando rede inicial")));
        });
    } catch (...) {
        FMostrando = false;
        throw;
    }
    if (!iniciou)
        FMostrando = false;
}

void TFPrincipal::inicio()
{
    if (FConfiguracoes.Lidas() && !C1().Delivery_NomeBanco.isEmpty())
        Login(C1().Delivery_Usuario, C1().Delivery_Senha, true);
    // The login put the preset's server and address in place.
    AvisarSeguranca();
    AplicarConfiguracaoTimers();
}

// -------------------------------------------------------------------- timers

bool TFPrincipal::PausaAtiva() const
{
    return tmrPausarAposErro->isActive() || FPausaPendente;
}

TEstadoTick TFPrincipal::EstadoTick() const
{
    TEstadoTick e;
    e.EmTrabalho = EmTrabalho();
    e.FerramentaAberta = FerramentaAberta();
    e.Fechando = FFecharAoTerminar;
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

void TFPrincipal::LigarAoFim(QTimer* timer)
{
    if (FerramentaAberta())
        FRearmar.insert(timer);
    else
        Ligar(timer, true);
}

bool TFPrincipal::ModoRestaurante() const
{
    return C2().Delivery_Usar_Restaurante;
}

bool TFPrincipal::NaoAtualizarProdutos() const
{
    return C2().Delivery_Nao_Atualizar_Produtos;
}

bool TFPrincipal::ConexoesEmUso() const
{
    return FImportandoPedidosAgora || FExportando || FReconectando || FAplicandoSessao > 0 || FMostrando ||
           FTrabalhador->Ocupado();
}

bool TFPrincipal::EmTrabalho() const
{
    return FEnviandoProdutosAgora || ConexoesEmUso();
}

void TFPrincipal::AplicarConfiguracaoTimers()
{
    // A tool window holds the timers: they are its to give back.
    if (FerramentaAberta())
        return;
    FPausaPendente = false;
    if (!FConfiguracoes.Lidas()) {
        DesativarTimersOperacionais();
        Ligar(tmrPausarAposErro, true);
        return;
    }
    const TConfiguracao& c1 = C1();
    const TConfiguracao2& c2 = C2();
    if (c1.Delivery_TempoVerificacao > 0)
        tEnviaCadastros->setInterval(c1.Delivery_TempoVerificacao);
    if (c1.Delivery_TempoVerificacaoPedido > 0) {
        tImportaPedidoRetaguarda->setInterval(c1.Delivery_TempoVerificacaoPedido);
        tImportaPedidoSiteRestaurante->setInterval(c1.Delivery_TempoVerificacaoPedido);
    }
    const bool semProdutos = c2.Delivery_Nao_Atualizar_Produtos;
    btnEnviarNuvem->setEnabled(!semProdutos);
    Ligar(tEnviaCadastros, !semProdutos);
    pnlBadgeProdutos->setVisible(!semProdutos);
    lblDescProdutos->setVisible(!semProdutos);

    if (c2.Delivery_Nao_Atualizar_Pedidos) {
        Ligar(tImportaPedidoRetaguarda, false);
        Ligar(tImportaPedidoSiteRestaurante, false);
    } else if (c2.Delivery_Usar_Restaurante) {
        Ligar(tImportaPedidoRetaguarda, false);
        Ligar(tImportaPedidoSiteRestaurante, user_id > 0);
    } else {
        Ligar(tImportaPedidoRetaguarda, user_id > 0);
        Ligar(tImportaPedidoSiteRestaurante, false);
    }
    Ligar(tmrPausarAposErro, false);
    ResetarContadorPedidos();
    ResetarContadorProdutos();
}

void TFPrincipal::DesativarTimersOperacionais()
{
    Ligar(tEnviaCadastros, false);
    Ligar(tImportaPedidoRetaguarda, false);
    Ligar(tImportaPedidoSiteRestaurante, false);
    FImportandoPedidosAgora = false;
    FEnviandoProdutosAgora = false;
    AtualizarVisualContador();
}

void TFPrincipal::TratarErroTimers(const QString& AOrigem, const QString& AMsg)
{
    DesativarTimersOperacionais();
    // Under an open tool the reconnect loop would reload the settings it
    // edits and re-arm the timers it holds: the pause begins when it closes.
    if (FerramentaAberta()) {
        FPausaPendente = true;
        FRearmar.clear();
    } else {
        Ligar(tmrPausarAposErro, true);
    }
    Label1->setText(QStringLiteral("Aguardando rede... (") + AOrigem + u')');
    if (!AMsg.isEmpty())
        Memo1->setPlainText(CarimboMemo(plat::Now()) + QStringLiteral(" [") + AOrigem + QStringLiteral("] ") + AMsg);
    AtualizarVisualContador();
}

void TFPrincipal::AppEvents1Exception(const QString& message)
{
    TratarErroTimers(QStringLiteral("Sistema"), message);
}

void TFPrincipal::ResetarContadorPedidos()
{
    FContadorPedidos.Reiniciar(C1().Delivery_TempoVerificacaoPedido);
    AtualizarVisualContador();
}

void TFPrincipal::ResetarContadorProdutos()
{
    FContadorProdutos.Reiniciar(C1().Delivery_TempoVerificacao);
    AtualizarVisualContador();
}

void TFPrincipal::PintarBadge(QLabel* badge, const QString& texto, const QString& cor, int pontos)
{
    badge->setText(texto);
    QPalette p = badge->palette();
    p.setColor(QPalette::Window, cor.isEmpty() ? QApplication::palette().color(QPalette::Button) : QColor(cor));
    p.setColor(QPalette::WindowText, Qt::black);
    badge->setPalette(p);
    QFont f = badge->font();
    f.setPointSize(pontos);
    badge->setFont(f);
}

void TFPrincipal::PintarContador(QLabel* badge, const TContador& contador, bool ativo, bool emTrabalho,
                                 const QString& corContando, const QString& corZero)
{
    if (PausaAtiva())
        PintarBadge(badge, QStringLiteral("!"), QStringLiteral("#FFB845"), 8);
    else if (!ativo)
        PintarBadge(badge, QStringLiteral("-"), QString(), 8);
    else if (emTrabalho || contador.Restante == 0)
        PintarBadge(badge, QStringLiteral("0"), corZero, 8);
    else
        PintarBadge(badge, QString::number(contador.Restante), corContando, contador.Restante > 9 ? 7 : 8);
}

void TFPrincipal::AtualizarVisualContador()
{
    PintarContador(pnlBadgePedidos, FContadorPedidos,
                   tImportaPedidoRetaguarda->isActive() || tImportaPedidoSiteRestaurante->isActive(),
                   FImportandoPedidosAgora, QStringLiteral("#E87D7D"), QStringLiteral("#E8E87D"));
    pnlBadgePedidos->setToolTip(QStringLiteral("Próxima verificação de pedidos em: ") + pnlBadgePedidos->text() +
                                QStringLiteral("s (clique para verificar agora)"));

    const bool produtosVisiveis = !NaoAtualizarProdutos();
    pnlBadgeProdutos->setVisible(produtosVisiveis);
    lblDescProdutos->setVisible(produtosVisiveis);
    if (!produtosVisiveis)
        return;
    PintarContador(pnlBadgeProdutos, FContadorProdutos, tEnviaCadastros->isActive(), FEnviandoProdutosAgora,
                   QStringLiteral("#E8E87D"), QStringLiteral("#E87D7D"));
    pnlBadgeProdutos->setToolTip(QStringLiteral("Próximo envio de produtos em: ") + pnlBadgeProdutos->text() +
                                 QStringLiteral("s (clique para enviar agora)"));
}

TEstadoTimers TFPrincipal::PausarTimers()
{
    ++FPausasFerramentas;
    TEstadoTimers e;
    e.EnviaCadastros = tEnviaCadastros->isActive();
    e.ImportaPedidoRetaguarda = tImportaPedidoRetaguarda->isActive();
    e.ImportaPedidoSiteRestaurante = tImportaPedidoSiteRestaurante->isActive();
    e.PausarAposErro = tmrPausarAposErro->isActive();
    for (QTimer* t : {tEnviaCadastros, tImportaPedidoRetaguarda, tImportaPedidoSiteRestaurante, tmrPausarAposErro})
        Ligar(t, false);
    AtualizarVisualContador();
    return e;
}

void TFPrincipal::RestaurarTimers(const TEstadoTimers& AEstado)
{
    if (FPausasFerramentas > 0)
        --FPausasFerramentas;
    if (FPausasFerramentas > 0) {
        // Another tool still holds them: it gives them back when it closes.
        ResetarContadorPedidos();
        ResetarContadorProdutos();
        return;
    }
    // The tool may have imported or flagged orders the list still shows.
    RelerPedidosPendentes();
    if (FPausaPendente) {
        // A failure came while the tool was open: the pause begins now.
        FPausaPendente = false;
        FRearmar.clear();
        DesativarTimersOperacionais();
        Ligar(tmrPausarAposErro, true);
        ResetarContadorPedidos();
        ResetarContadorProdutos();
        return;
    }
    Ligar(tEnviaCadastros, AEstado.EnviaCadastros || FRearmar.contains(tEnviaCadastros));
    Ligar(tImportaPedidoRetaguarda, AEstado.ImportaPedidoRetaguarda || FRearmar.contains(tImportaPedidoRetaguarda));
    Ligar(tImportaPedidoSiteRestaurante,
          AEstado.ImportaPedidoSiteRestaurante || FRearmar.contains(tImportaPedidoSiteRestaurante));
    Ligar(tmrPausarAposErro, AEstado.PausarAposErro);
    FRearmar.clear();
    ResetarContadorPedidos();
    ResetarContadorProdutos();
}

// --------------------------------------------------------------------- ticks

void TFPrincipal::tEnviaCadastrosTimer()
{
    const TDecisaoTick decisao = DecidirTickCatalogo(EstadoTick());
    if (decisao == TDecisaoTick::Esperar) {
        // A tick inside running work would reconnect under it: come back later.
        LigarAoFim(tEnviaCadastros);
        return;
    }
    if (decisao == TDecisaoTick::Pausar) {
        TratarErroTimers(QStringLiteral("EnviaCadastros"), QStringLiteral("Banco local desconectado"));
        return;
    }
    FEnviandoProdutosAgora = true;
    FContadorProdutos.Restante = 0;
    AtualizarVisualContador();
    Ligar(tEnviaCadastros, false);
    if (decisao == TDecisaoTick::Nada) {
        FimTickProdutos();
        return;
    }
    try {
        IniciarExportacao([this] { FimTickProdutos(); });
    } catch (const std::exception& e) {
        TratarErroTimers(QStringLiteral("EnviaCadastros"), plat::ErrorMessage(e));
        FimTickProdutos();
    }
}

void TFPrincipal::FimTickProdutos()
{
    FEnviandoProdutosAgora = false;
    ResetarContadorProdutos();
    if (ReligarCatalogoAoFim(EstadoTick()))
        LigarAoFim(tEnviaCadastros);
}

void TFPrincipal::tImportaPedidoRetaguardaTimer()
{
    TickPedidos(tImportaPedidoRetaguarda, kOrigemRetaguarda, false);
}

void TFPrincipal::tImportaPedidoSiteRestauranteTimer()
{
    TickPedidos(tImportaPedidoSiteRestaurante, kOrigemRestaurante, true);
}

void TFPrincipal::TickPedidos(QTimer* timer, const QString& origem, bool modoRestaurante)
{
    // One pass at a time: a tick while one runs comes back later.
    const TDecisaoTick decisao = DecidirTickPedidos(EstadoTick());
    if (decisao == TDecisaoTick::Esperar) {
        if (FExportando)
            FPedidosAposExportacao = timer;
        LigarAoFim(timer);
        return;
    }
    if (decisao == TDecisaoTick::Reconectar) {
        // The reconnection runs on the worker; the pass follows it unless
        // the pause began, "Sair" came or a tool opened meanwhile.
        const bool iniciou = IniciarReconexao([this, timer, origem, modoRestaurante](bool reconectou) {
            switch (DecidirAposReconexao(EstadoTick(), reconectou)) {
            case TDecisaoTick::Pausar:
                TratarErroTimers(origem, ComBanco(QStringLiteral("Conexão indisponível")));
                return;
            case TDecisaoTick::Esperar:
                LigarAoFim(timer);
                return;
            case TDecisaoTick::Trabalhar:
                PassagemDoTick(timer, origem, modoRestaurante);
                return;
            default:
                return;
            }
        });
        if (!iniciou)
            LigarAoFim(timer);
        return;
    }
    PassagemDoTick(timer, origem, modoRestaurante);
}

void TFPrincipal::PassagemDoTick(QTimer* timer, const QString& origem, bool modoRestaurante)
{
    FImportandoPedidosAgora = true;
    FContadorPedidos.Restante = 0;
    AtualizarVisualContador();
    Ligar(timer, false);
    try {
        // The restaurant pass reads the settings again on the worker and
        // decides there; the back-office pass is decided here.
        if (modoRestaurante || ImportarNaPassagem(EstadoTick(), false)) {
            if (!modoRestaurante)
                AplicarIntervaloPedidos(timer);
            // The pass runs on the worker; the tick ends when it does.
            if (IniciarPassagem(modoRestaurante,
                                [this, timer, origem, modoRestaurante](const QString& erro, bool passou) {
                                    if (modoRestaurante && passou)
                                        AplicarIntervaloPedidos(timer);
                                    if (!erro.isEmpty())
                                        TratarErroTimers(origem, erro);
                                    FimTickPedidos(timer, modoRestaurante);
                                }))
                return;
        }
    } catch (const std::exception& e) {
        TratarErroTimers(origem, plat::ErrorMessage(e));
    }
    FimTickPedidos(timer, modoRestaurante);
}

void TFPrincipal::AplicarIntervaloPedidos(QTimer* timer)
{
    const int intervalo = C1().Delivery_TempoVerificacaoPedido;
    if (intervalo > 0)
        timer->setInterval(intervalo);
}

void TFPrincipal::FimTickPedidos(QTimer* timer, bool modoRestaurante)
{
    FImportandoPedidosAgora = false;
    ResetarContadorPedidos();
    if (ReligarPedidosAoFim(EstadoTick(), modoRestaurante))
        LigarAoFim(timer);
}

void TFPrincipal::tmrPausarAposErroTimer()
{
    // Running work holds the connections (a message box's event loop can
    // bring this tick inside it); the pause timer stays on and tries again.
    // An open tool holds the settings it edits: nothing is reloaded under it.
    if (DecidirTickPausa(EstadoTick()) == TDecisaoTick::Esperar)
        return;
    // The attempt runs on the worker; the pause timer stays on meanwhile and
    // its ticks find the worker busy.
    try {
        if (IniciarReconexao([this](bool reconectou) { MostrarReconexao(reconectou); }))
            return;
    } catch (const std::exception& e) {
        FalhaAoReconectar(plat::ErrorMessage(e));
    }
}

void TFPrincipal::FalhaAoReconectar(const QString& mensagem)
{
    ManterPausa();
    const QDateTime agora = plat::Now();
    Label1->setText(QStringLiteral("Tentando reconectar... ") + DataHoraSistema(agora));
    Memo1->setPlainText(CarimboMemo(agora) + QStringLiteral(" [Reconectar] ") + mensagem);
}

void TFPrincipal::ManterPausa()
{
    DesativarTimersOperacionais();
    // A tool opened while the attempt ran: the pause goes on when it closes.
    if (FerramentaAberta()) {
        FPausaPendente = true;
        FRearmar.clear();
    } else {
        Ligar(tmrPausarAposErro, true);
    }
}

void TFPrincipal::MostrarReconexao(bool reconectou)
{
    try {
        if (reconectou) {
            AplicarConfiguracaoTimers();
            const QString agora = DataHoraSistema(plat::Now());
            Label1->setText(QStringLiteral("Reconectado com sucesso ") + agora);
            Memo1->setPlainText(QStringLiteral("Reconectado com sucesso em ") + agora);
        } else {
            ManterPausa();
            const QDateTime agora = plat::Now();
            Label1->setText(QStringLiteral("Aguardando rede... ") + DataHoraSistema(agora));
            // A server that refused us (a wrong password, a missing database)
            // is told as it is: waiting for the network would never end it.
            if (FUltimoErroConexao.isEmpty())
                Memo1->setPlainText(CarimboMemo(agora) + QStringLiteral(" - ") +
                                    ComBanco(QStringLiteral("Aguardando conexão de rede...")));
            else
                Memo1->setPlainText(CarimboMemo(agora) + QStringLiteral(" [Reconectar] ") +
                                    ComBanco(FUltimoErroConexao));
        }
    } catch (const std::exception& e) {
        FalhaAoReconectar(plat::ErrorMessage(e));
    }
}

void TFPrincipal::tmrVisualPedidosTimer()
{
    if (!PausaAtiva()) {
        if ((tImportaPedidoRetaguarda->isActive() || tImportaPedidoSiteRestaurante->isActive()) &&
            !FImportandoPedidosAgora && FContadorPedidos.Restante > 0)
            --FContadorPedidos.Restante;
        if (tEnviaCadastros->isActive() && !FEnviandoProdutosAgora && FContadorProdutos.Restante > 0)
            --FContadorProdutos.Restante;
    }
    AtualizarVisualContador();
}

void TFPrincipal::pnlBadgePedidosClick()
{
    if (FImportandoPedidosAgora || PausaAtiva())
        return;
    if (tImportaPedidoRetaguarda->isActive())
        tImportaPedidoRetaguardaTimer();
    else if (tImportaPedidoSiteRestaurante->isActive())
        tImportaPedidoSiteRestauranteTimer();
}

void TFPrincipal::pnlBadgeProdutosClick()
{
    if (FEnviandoProdutosAgora || PausaAtiva() || NaoAtualizarProdutos() || !btnEnviarNuvem->isEnabled())
        return;
    if (btnEnviarNuvem->isVisibleTo(this))
        btnEnviarNuvem->click();
}

void TFPrincipal::miPularPedidoClick()
{
    PularPedidoSelecionado();
}
