/*
 * Lists the platform items that have no local product and opens the product picker for the chosen
 * one. Showing the window pauses the session's timers and asks the session for the items; the
 * answer fills QryItensSite, which reaches DBGrid1 through dsItensSite, and sets FLoginDosItens
 * beside the rows. Linking hands the current row and that login to the picker, and a written link
 * loads the list again. Closing goes through done(), which closes the query and restores the
 * timers.
 */
#include "uListaItensSiteSemVinculo.h"
#include "Application.h"

#include "DBGridC.h"
#include "DataSource.h"
#include "TamanhoJanela.h"
#include "uFormatos.h"
#include "uListaProdutosOrvalis.h"
#include "uSessaoFerramentas.h"
#include "uUteis.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

TFListaItensSiteSemVinculo::TFListaItensSiteSemVinculo(ISessaoPlataforma& sessao, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FSessao(sessao)
{
    setObjectName(QStringLiteral("FListaItensSiteSemVinculo"));
    setWindowTitle(QStringLiteral("Itens do Site sem Vínculo"));
    dsItensSite = new plat::TDataSource(this);
    dsItensSite->SetDataSet(&QryItensSite);
    // VincularItemSelecionado reads the current row back by these field names, so a renamed field
    // must change in both places.
    dsItensSite->SetColumns({{QStringLiteral("id"), QStringLiteral("ID Site"), 70},
                             {QStringLiteral("nome_item"), QStringLiteral("Nome do Item no Site"), 470},
                             {QStringLiteral("preco_item"), QStringLiteral("Preço Site (R$)"), 110, false, TextoPreco},
                             {QStringLiteral("codigo_orvalis"), QStringLiteral("Cód. Orvalis"), 100}});

    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Itens do Site sem Vínculo com o Orvalis"), this);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    lblTotal = new QLabel(QStringLiteral("Carregando itens..."), this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar Lista"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    auto* topo = new QHBoxLayout;
    auto* textos = new QVBoxLayout;
    textos->addWidget(titulo);
    textos->addWidget(lblTotal);
    topo->addLayout(textos, 1);
    topo->addWidget(btnAtualizar);
    raiz->addLayout(topo);

    DBGrid1 = new TDBGridC(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->SetDataSource(dsItensSite);
    // The filter gets the grid's keys before the grid does, so Enter can open the picker.
    DBGrid1->installEventFilter(this);
    raiz->addWidget(DBGrid1, 1);

    btnVincular = new QPushButton(QStringLiteral("Vincular ao Orvalis..."), this);
    btnVincular->setObjectName(QStringLiteral("btnVincular"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(btnVincular);
    rodape->addWidget(btnFechar);
    raiz->addLayout(rodape);
    // A QDialog makes its push buttons auto-default; without this, Enter could press one of them.
    for (QPushButton* b : {btnAtualizar, btnVincular, btnFechar})
        b->setAutoDefault(false);

    connect(btnAtualizar, &QPushButton::clicked, this, plat::Protegido([this] { CarregarItens(); }));
    connect(btnVincular, &QPushButton::clicked, this, plat::Protegido([this] { VincularItemSelecionado(); }));
    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, plat::Protegido([this] { VincularItemSelecionado(); }));
    AjustarTamanhoJanela(this, QSize(820, 520));
}

// Members are destroyed before the QWidget base deletes its children, so dsItensSite is still
// alive when QryItensSite goes and must let go of it first.
TFListaItensSiteSemVinculo::~TFListaItensSiteSemVinculo()
{
    // The source is a child widget's, freed after the query it listens to.
    dsItensSite->SetDataSet(nullptr);
}

void TFListaItensSiteSemVinculo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimizing. Neither
    // that nor a second show with the pause still held may pause the timers or load the list
    // again.
    if (event->spontaneous() || FEstadoTimers)
        return;
    FEstadoTimers = std::make_unique<TPausaTimers>(FSessao);
    CarregarItens();
}

// Accept, reject and the title bar's close button all end here, so the timers come back whichever
// way the window closes. Dropping FEstadoTimers lets a later show pause them again.
void TFListaItensSiteSemVinculo::done(int r)
{
    QryItensSite.Close();
    if (FEstadoTimers) {
        FEstadoTimers->Restaurar();
        FEstadoTimers.reset();
    }
    QDialog::done(r);
}

bool TFListaItensSiteSemVinculo::eventFilter(QObject* obj, QEvent* event)
{
    if (obj == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            VincularItemSelecionado();
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}

void TFListaItensSiteSemVinculo::CarregarItens()
{
    if (FSessao.UsuarioPlataforma() <= 0) {
        lblTotal->setText(QStringLiteral("Usuário não autenticado."));
        return;
    }
    // Read by the session after the job running (the reconnection the menu
    // asked for, if it still runs); this window answers meanwhile and only
    // shows the rows.
    QryItensSite.Close();
    lblTotal->setText(QStringLiteral("Carregando itens..."));
    // Off until the answer comes, so the button cannot start a second read. A double click or
    // Enter in the grid meanwhile finds the query closed and only gets the alert.
    for (QPushButton* b : {btnAtualizar, btnVincular})
        b->setEnabled(false);
    // Turns null if the window is destroyed before the session answers; the callback then returns
    // at once.
    QPointer<TFListaItensSiteSemVinculo> janela(this);
    FSessao.ItensSemVinculo([janela](const TResultadoTrabalho& r, const TItensListados& itens) {
        if (!janela)
            return;
        // Done before the result is looked at, so a failed read can be tried again.
        for (QPushButton* b : {janela->btnAtualizar, janela->btnVincular})
            b->setEnabled(true);
        if (!r.Ok) {
            // Without the platform the reconnection before this read failed.
            janela->lblTotal->setText(janela->FSessao.NuvemConectada()
                                          ? QStringLiteral("Erro ao carregar itens: ") + r.Mensagem
                                          : QStringLiteral("Sem conexão com a nuvem."));
            return;
        }
        // Rows and login are replaced together: a link made from these rows must carry the login
        // they were read for.
        janela->QryItensSite.CarregarLinhas(itens.Linhas);
        janela->FLoginDosItens = itens.Login;
        const int total = janela->QryItensSite.RecordCount();
        janela->lblTotal->setText(
            total > 0 ? QStringLiteral("Total de itens sem vínculo: %1 (Duplo clique para vincular)").arg(total)
                      : QStringLiteral("Nenhum item pendente de vínculo encontrado!"));
    });
}

void TFListaItensSiteSemVinculo::VincularItemSelecionado()
{
    // Also true while a reload runs, since CarregarItens closes the query first.
    if (!QryItensSite.Active() || QryItensSite.IsEmpty()) {
        TUteis::Alerta(QStringLiteral("Nenhum item do site selecionado."), TAPressioneESC);
        return;
    }
    const int32_t id = QryItensSite.FieldByName(QStringLiteral("id")).AsInteger();
    const QString nome = QryItensSite.FieldByName(QStringLiteral("nome_item")).AsString().trimmed();
    const double preco = QryItensSite.FieldByName(QStringLiteral("preco_item")).AsFloat();
    // Blocks until the picker closes; cancelling returns false and keeps the rows as they are.
    if (TFListaProdutosOrvalis::VincularItem(FSessao, FLoginDosItens, id, nome, preco))
        CarregarItens();
}
