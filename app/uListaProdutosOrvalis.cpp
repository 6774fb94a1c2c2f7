/*
 * Offers the local products in a grid and links the chosen one to a single platform item.
 * VincularItem fills in the item and runs the picker modally; showing it calls FormShow, which
 * writes the heading and has the session read the products into QryProdutos. The search box and
 * its arrow keys move that query's current record, and ConfirmarVinculo takes whatever record is
 * current. Only a link reported as written accepts the dialog, which is what makes VincularItem
 * return true.
 */
#include "uListaProdutosOrvalis.h"
#include "Application.h"

#include "ControlesDesligados.h"
#include "DBGridC.h"
#include "DataSource.h"
#include "TamanhoJanela.h"
#include "uSessaoFerramentas.h"
#include "uFormatos.h"
#include "uUteis.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace {

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter.
bool Enter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}

TFListaProdutosOrvalis::TFListaProdutosOrvalis(ISessaoPlataforma& sessao, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FSessao(sessao)
{
    setObjectName(QStringLiteral("FListaProdutosOrvalis"));
    setWindowTitle(QStringLiteral("Vincular Produto Orvalis"));
    dsProdutos = new plat::TDataSource(this);
    dsProdutos->SetDataSet(&QryProdutos);
    dsProdutos->SetColumns({{QStringLiteral("codproduto"), QStringLiteral("Código"), 70},
                            {QStringLiteral("descricao"), QStringLiteral("Descrição do Produto"), 470},
                            {QStringLiteral("preco"), QStringLiteral("Preço R$"), 90, false, TextoPreco}});

    auto* raiz = new QVBoxLayout(this);
    lblItemSite = new QLabel(QStringLiteral("Item do Site:"), this);
    lblItemSite->setObjectName(QStringLiteral("lblItemSite"));
    QFont f = lblItemSite->font();
    f.setBold(true);
    lblItemSite->setFont(f);
    raiz->addWidget(lblItemSite);
    raiz->addWidget(new QLabel(QStringLiteral("Pesquisar produto por descrição:"), this));
    edtpesquisa = new QLineEdit(this);
    edtpesquisa->setObjectName(QStringLiteral("edtpesquisa"));
    // Lets eventFilter turn Enter into a confirmation and Up and Down into moves among the
    // products while the focus stays in the search.
    edtpesquisa->installEventFilter(this);
    raiz->addWidget(edtpesquisa);

    DBGrid1 = new TDBGridC(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->SetDataSource(dsProdutos);
    DBGrid1->installEventFilter(this);
    raiz->addWidget(DBGrid1, 1);

    btnConfirmar = new QPushButton(QStringLiteral("Confirmar Vínculo"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(btnConfirmar);
    rodape->addWidget(btnCancelar);
    raiz->addLayout(rodape);
    // Enter belongs to eventFilter; an auto-default button could take it as a click, even the
    // cancel button.
    for (QPushButton* b : {btnConfirmar, btnCancelar})
        b->setAutoDefault(false);

    connect(edtpesquisa, &QLineEdit::textChanged, this, [this](const QString& t) { PesquisarProduto(t); });
    connect(btnConfirmar, &QPushButton::clicked, this, plat::Protegido([this] { ConfirmarVinculo(); }));
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, plat::Protegido([this] { ConfirmarVinculo(); }));
    AjustarTamanhoJanela(this, QSize(780, 520));
}

TFListaProdutosOrvalis::~TFListaProdutosOrvalis()
{
    // The source is a child widget's, freed after the query it listens to.
    dsProdutos->SetDataSet(nullptr);
}

bool TFListaProdutosOrvalis::VincularItem(ISessaoPlataforma& sessao, const TLoginPlataforma& login, int32_t AIdItem,
                                          const QString& ANomeItem, double APrecoItem)
{
    // The item must be set before exec(), since the show reads it for the heading. The picker
    // lives on this stack: once this returns, a late answer finds its QPointer null.
    TFListaProdutosOrvalis picker(sessao);
    picker.FIdItem = AIdItem;
    picker.FLogin = login;
    picker.FNomeItem = ANomeItem;
    picker.FPrecoItem = APrecoItem;
    return picker.exec() == QDialog::Accepted;
}

void TFListaProdutosOrvalis::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A restore by the window system is spontaneous and must not clear the search or read the
    // products again.
    if (!event->spontaneous())
        FormShow();
}

void TFListaProdutosOrvalis::FormShow()
{
    // One substitution, so a name holding "%1" stays as it is.
    const QString id = QString::number(FIdItem);
    // A price of zero or less is left out: item 15 named "Suco" then reads "Item do Site: [ID 15]
    // Suco".
    lblItemSite->setText(FPrecoItem > 0 ? QStringLiteral("Item do Site: [ID %1] %2 - R$ %3")
                                              .arg(id, FNomeItem, FormatarValor(FPrecoItem))
                                        : QStringLiteral("Item do Site: [ID %1] %2").arg(id, FNomeItem));
    edtpesquisa->clear();
    // The search takes the focus, given back once the products are in.
    edtpesquisa->setFocus();
    CarregarProdutos();
}

void TFListaProdutosOrvalis::CarregarProdutos()
{
    // Read by the session after the job running; the picker takes no
    // typing meanwhile and only shows the rows.
    QryProdutos.Close();
    // The callback's copy keeps this holder alive after the method returns, so the controls stay
    // off until the session lets go of the callback.
    auto desligados = std::make_shared<TControlesDesligados>(*this);
    QPointer<TFListaProdutosOrvalis> janela(this);
    FSessao.ProdutosAtivos([janela, desligados](const TResultadoTrabalho& r, const plat::TDBQuery::TLinhas& linhas) {
        if (!janela)
            return;
        // The query stays closed after a failure, so ConfirmarVinculo finds no product to link.
        if (!r.Ok) {
            TUteis::Alerta(QStringLiteral("Erro ao carregar produtos: ") + r.Mensagem, TAPressioneESC);
            return;
        }
        janela->QryProdutos.CarregarLinhas(linhas);
        // What was typed while they were read finds its product now.
        janela->PesquisarProduto(janela->edtpesquisa->text());
    });
}

// Moves to the first row whose description starts with the typed text, ignoring case but not
// accents. With "Arroz", "Coca Lata" and "Coca Zero", typing "coca" gives record 1, as records
// count from 0. No match leaves the current record where it was.
void TFListaProdutosOrvalis::PesquisarProduto(const QString& texto)
{
    const QString procurado = texto.trimmed();
    // Blank text would match the first row and jump to it, and a closed query has no rows to scan.
    if (procurado.isEmpty() || !QryProdutos.Active() || QryProdutos.IsEmpty())
        return;
    const int coluna = QryProdutos.FieldByName(QStringLiteral("descricao")).Index();
    for (int r = 0; r < QryProdutos.RecordCount(); ++r)
        if (QryProdutos.ValueAt(r, coluna).toString().startsWith(procurado, Qt::CaseInsensitive)) {
            QryProdutos.SetRecNo(r);
            return;
        }
}

bool TFListaProdutosOrvalis::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (obj != edtpesquisa && obj != DBGrid1))
        return QDialog::eventFilter(obj, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (Enter(key)) {
        ConfirmarVinculo();
        return true;
    }
    // The arrows walk the products without leaving the search box; pressed in the grid, they are
    // left to the grid.
    if (obj == edtpesquisa && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        if (QryProdutos.Active() && !QryProdutos.IsEmpty()) {
            // Moves past either end are dropped: with 3 rows, Down on record 2 gives 3 and Up on
            // record 0 gives -1, and both stay put.
            const int destino = QryProdutos.RecNo() + (key == Qt::Key_Down ? 1 : -1);
            if (destino >= 0 && destino < QryProdutos.RecordCount())
                QryProdutos.SetRecNo(destino);
        }
        return true;
    }
    return QDialog::eventFilter(obj, event);
}

void TFListaProdutosOrvalis::ConfirmarVinculo()
{
    if (!QryProdutos.Active() || QryProdutos.IsEmpty()) {
        TUteis::Alerta(QStringLiteral("Nenhum produto selecionado no Orvalis."), TAPressioneESC);
        return;
    }
    const int32_t codProduto = QryProdutos.FieldByName(QStringLiteral("codproduto")).AsInteger();
    const QString descricao = QryProdutos.FieldByName(QStringLiteral("descricao")).AsString().trimmed();
    // A code of zero or less is refused before the question is asked, so it never reaches the
    // session.
    if (codProduto <= 0) {
        TUteis::Alerta(QStringLiteral("Código do produto inválido."), TAPressioneESC);
        return;
    }
    // All four values go in by one arg() call, so a "%3" inside the item's name is not replaced by
    // the product code.
    const QString pergunta = QStringLiteral("Confirma o vínculo do item do site:\r\n\"[ID %1] %2\"\r\n\r\nAo produto "
                                            "do Orvalis:\r\n\"[%3] %4\"?")
                                 .arg(QString::number(FIdItem), FNomeItem, QString::number(codProduto), descricao);
    if (!TUteis::Alerta(pergunta, TASimNao))
        return;
    // Written by the session after the job running; the picker takes no
    // clicks meanwhile.
    auto desligados = std::make_shared<TControlesDesligados>(*this);
    QPointer<TFListaProdutosOrvalis> janela(this);
    FSessao.VincularItem(FLogin, codProduto, FIdItem, [janela, desligados](const TResultadoTrabalho& r, const bool& vinculado) {
        if (!janela)
            return;
        // Two results fall short of a link: the job failed, or it ran and vinculado came back
        // false. Neither accepts the picker, so the operator can choose again or cancel.
        if (!r.Ok) {
            TUteis::Alerta(QStringLiteral("Erro ao vincular item ao Orvalis: ") + r.Mensagem, TAPressioneESC);
            return;
        }
        if (!vinculado) {
            // Nothing changed: the picker stays open for the operator to see why.
            TUteis::Alerta(QStringLiteral("O item do site [ID %1] não está mais na plataforma para esta conta: nada foi "
                                          "vinculado.")
                               .arg(janela->FIdItem),
                           TAPressioneESC);
            return;
        }
        TUteis::Alerta(QStringLiteral("Vínculo realizado com sucesso!"), TAPressioneESC);
        // Ends exec() with Accepted, so VincularItem returns true and the item list loads again.
        janela->accept();
    });
}
