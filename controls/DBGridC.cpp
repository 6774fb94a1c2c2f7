/*
 * Paints, sorts and toggles the cells of a table view fed by a data source. The delegate paints a
 * cell and asks the grid whether a marker picture goes there. A title click ends in Ordenar, which
 * puts an arrow into the source's column title and then either sorts the query in memory or has
 * the paging component open page 1 in the new order. A mouse release on a marker column flips the
 * Boolean field through the query's edit. Field names and titles are looked up in the source, or
 * in the query's fields while the source has no columns.
 */
#include "DBGridC.h"

#include "DBLookupComboBoxC.h"
#include "DataSource.h"
#include "uPaginacao.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Both arrows, with their leading blank, must stay the strings that TPaginacao::SemMarcadores
// removes; otherwise old arrows stay in the titles and add up with each sort.
const QString kAsc = QStringLiteral(" ↓");
const QString kDesc = QStringLiteral(" ↑");

// Striped rows: odd record numbers (the first row is number 1) light grey,
// even ones white; a selected cell white on the highlight colour.
class TPintorCelula : public QStyledItemDelegate {
public:
    explicit TPintorCelula(TDBGridC* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selecionada = option.state & QStyle::State_Selected;
        const QColor fundo = selecionada ? FGrid->palette().color(QPalette::Active, QPalette::Highlight)
                             : index.row() % 2 == 0 ? QColor(233, 233, 233)
                                                    : QColor(Qt::white);
        const QColor texto = selecionada ? QColor(Qt::white) : QColor(Qt::black);
        painter->fillRect(option.rect, fundo);
        // The cell is filled already: the style draws only the text, without
        // its own selection or focus shading over the grid's colours.
        QStyleOptionViewItem opt(option);
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        opt.palette.setColor(QPalette::Text, texto);
        QStyledItemDelegate::paint(painter, opt, index);
        // A marker picture takes the place of the text, so the background is filled again over
        // what the style has just drawn.
        if (const QPixmap* figura = FGrid->Marcador(index)) {
            painter->fillRect(option.rect, fundo);
            // Centred across the cell: 100 pixels less a 16 pixel picture leave 84, so it starts
            // 42 pixels in. With a picture wider than the cell, max keeps the start at the cell's
            // left edge.
            const int livre = option.rect.width() - FGrid->_12ImgTrue.width();
            painter->drawPixmap(option.rect.left() + std::max(0, livre / 2), option.rect.top(), *figura);
        }
        // Runs last, so the handler can draw over the finished cell.
        if (FGrid->_OnDrawColumnCell)
            FGrid->_OnDrawColumnCell(painter, option.rect, index.column(), index);
    }

private:
    TDBGridC* FGrid;
};

}

TDBGridC::TDBGridC(QWidget* parent) : QTableView(parent)
{
    // A view does not own its delegate; the grid as parent deletes it.
    setItemDelegate(new TPintorCelula(this));
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        // Read at each click, so the option can be switched after the grid was built.
        if (_01OrdenaPorTitulo)
            Ordenar(coluna);
    });
}

int TDBGridC::LarguraParaLer(int coluna, const QString& texto) const
{
    // Before the window is first shown the style may not have set its fonts yet, and the measures
    // would come out for the wrong ones.
    ensurePolished();
    horizontalHeader()->ensurePolished();
    const int titulo = horizontalHeader()->sectionSizeHint(coluna);
    if (texto.isEmpty())
        return titulo;
    // The cell as the view measures it: its text inside the item's margins,
    // the grid line beside it.
    QStyleOptionViewItem item;
    initViewItemOption(&item);
    item.text = texto;
    item.features |= QStyleOptionViewItem::HasDisplay;
    const int celula =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), this).width() + (showGrid() ? 1 : 0);
    return std::max(titulo, celula);
}

// Example: 400 pixels with a frame of 1, a hidden row header and a scroll bar of 17 leave 400 - 2
// - 17 = 381 for the columns.
int TDBGridC::LarguraDasColunas(int largura) const
{
    ensurePolished();
    int sobra = largura - 2 * frameWidth();
    // isHidden rather than isVisible: in a window not shown yet the header is not visible, but it
    // will still take its room.
    if (!verticalHeader()->isHidden())
        sobra -= std::max(verticalHeader()->minimumWidth(), verticalHeader()->sizeHint().width());
    // Taken off even while no bar shows, so columns fitted to this width still fit when the rows
    // outgrow the grid.
    sobra -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this))
        sobra -= style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
    return sobra;
}

void TDBGridC::SetDataSource(plat::TDataSource* source)
{
    FDataSource = source;
    if (source)
        source->Attach(this);
}

plat::TDBQuery* TDBGridC::Query() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

// Without columns of its own the source shows the query's fields in their order, so the column
// number is also the field's index. A column out of range gives an empty name.
QString TDBGridC::CampoDaColuna(int coluna) const
{
    if (!FDataSource || coluna < 0)
        return {};
    if (!FDataSource->Columns().isEmpty())
        return FDataSource->Columns().value(coluna).FieldName;
    const plat::TDBQuery* q = Query();
    return q && size_t(coluna) < q->Fields().size() ? q->Fields()[size_t(coluna)]->FieldName() : QString();
}

QStringList TDBGridC::CamposMarcadores() const
{
    // Blanks around the names and empty entries are dropped: "ativo, ,pago" gives "ativo" and
    // "pago".
    QStringList campos;
    for (const QString& c : _11CampoMarcador.split(u',', Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            campos << c.trimmed();
    return campos;
}

// A null result tells the painter to leave the cell's text. Both pictures have to be set, the
// field has to exist in the query and its name has to be listed in _11CampoMarcador.
const QPixmap* TDBGridC::Marcador(const QModelIndex& index) const
{
    if (!_10UsaCampoMarcador || _12ImgTrue.isNull() || _13ImgFalse.isNull())
        return nullptr;
    plat::TDBQuery* q = Query();
    const QString campo = CampoDaColuna(index.column());
    const plat::TDBField* f = q ? q->FindField(campo) : nullptr;
    if (!f || !CamposMarcadores().contains(campo, Qt::CaseInsensitive))
        return nullptr;
    // A null value converts to false and so shows _13ImgFalse.
    return q->ValueAt(index.row(), f->Index()).toBool() ? &_12ImgTrue : &_13ImgFalse;
}

void TDBGridC::GarantirColunas()
{
    // The titles live in the source's columns: a source that shows every
    // field gets them written out.
    const plat::TDBQuery* q = Query();
    if (!FDataSource || !FDataSource->Columns().isEmpty() || !q)
        return;
    QList<plat::TGridColumn> colunas;
    for (const auto& f : q->Fields())
        colunas.append({f->FieldName(), f->FieldName()});
    FDataSource->SetColumns(colunas);
}

// Needs FDataSource: the callers check it first.
void TDBGridC::MarcarTitulo(int coluna, const QString& titulo, bool negrito)
{
    FDataSource->SetColumnTitle(coluna, titulo, negrito);
}

void TDBGridC::LimparTitulos()
{
    // Titles can only be cleaned once the source has columns that hold them.
    GarantirColunas();
    if (!FDataSource)
        return;
    const auto colunas = FDataSource->Columns();
    for (int i = 0; i < colunas.size(); ++i)
        MarcarTitulo(i, TPaginacao::SemMarcadores(colunas[i].Title), false);
}

// Sorts by a column, or turns the direction round when it is already the ascending one. The order
// of steps matters: columns written out, handler before, old arrows off, new arrow and order set,
// lookup reset, handler after.
void TDBGridC::Ordenar(int coluna)
{
    GarantirColunas();
    if (!FDataSource || coluna < 0 || coluna >= FDataSource->Columns().size())
        return;
    if (_03AntesdeOrdenarLista)
        _03AntesdeOrdenarLista(coluna);
    // Must come before titulo is read below, or a second click on the same column would append an
    // arrow to a title that already has one.
    LimparTitulos();
    const QString campo = CampoDaColuna(coluna);
    const QString titulo = FDataSource->Columns()[coluna].Title;
    if (_Paginacao) {
        const QString origem = TPaginacao::Origem(campo);
        // The paging component's order is the memory of the last click: with "nome ASC" in it a
        // click gives "nome DESC", and the next one "nome ASC" again. Another column starts with
        // ASC.
        const bool asc = _Paginacao->CampoOrdenacao != origem + QStringLiteral(" ASC");
        const QString marcado = titulo + (asc ? kAsc : kDesc);
        MarcarTitulo(coluna, marcado, false);
        _Paginacao->TextoCampoOrdenado = marcado;
        _Paginacao->CampoOrdenacao = origem + (asc ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        _Paginacao->PaginaAtual = 1;
        // AbrirLista builds its statement from CampoOrdenacao and PaginaAtual, so both are set
        // before it runs.
        _Paginacao->AbrirLista();
        // The columns are read anew after the list was opened, and the title with the arrow turns
        // bold only now.
        const auto colunas = FDataSource->Columns();
        for (int i = 0; i < colunas.size(); ++i)
            if (colunas[i].Title == marcado)
                MarcarTitulo(i, marcado, true);
    } else if (plat::TDBQuery* q = Query()) {
        // Without paging the query's own index order plays the same part: only an exact match of
        // the field with " ASC" turns to DESC.
        const bool asc = q->IndexFieldNames() != campo + QStringLiteral(" ASC");
        MarcarTitulo(coluna, titulo + (asc ? kAsc : kDesc), true);
        q->SetIndexFieldNames(campo + (asc ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
    }
    if (_09DBLookupOrdenacao)
        _09DBLookupOrdenacao->SetKeyValue(0);
    if (_04DepoisdeOrdenarLista)
        _04DepoisdeOrdenarLista(coluna);
}

void TDBGridC::Ordenar(const QString& campo)
{
    if (!FDataSource)
        return;
    // Until the first sort or title reset the source may have no columns; the query's fields are
    // counted then, and CampoDaColuna names them in the same order.
    const int colunas = FDataSource->Columns().isEmpty() && Query() ? int(Query()->Fields().size())
                                                                    : int(FDataSource->Columns().size());
    for (int i = 0; i < colunas; ++i)
        if (CampoDaColuna(i).compare(campo, Qt::CaseInsensitive) == 0) {
            Ordenar(i);
            return;
        }
}

void TDBGridC::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    plat::TDBQuery* q = Query();
    if (_10UsaCampoMarcador && !CamposMarcadores().isEmpty() && q && q->Active() && e->button() == Qt::LeftButton) {
        // The cell is the view's current one, not one worked out from the mouse position.
        const int coluna = currentIndex().column();
        const QString campo = CampoDaColuna(coluna);
        bool inverteu = false;
        for (const QString& nome : CamposMarcadores())
            if (!campo.isEmpty() && nome.compare(campo, Qt::CaseInsensitive) == 0 && q->RecNo() >= 0) {
                // The row goes into edit mode before its field is set; RecNo below 0 means there
                // is no row to change.
                q->Edit();
                plat::TDBField& f = q->FieldByName(nome);
                f.SetValue(!f.AsBoolean());
                inverteu = true;
            }
        // Posted at once: the cursor may move next, and the edit belongs to this row.
        if (inverteu) {
            q->Post();
            // The query's row number after Post decides the current cell; the column stays the one
            // clicked.
            setCurrentIndex(model()->index(q->RecNo(), coluna));
        }
        if (_11ApplyAposMarcador)
            q->ApplyUpdates();
        if (_OnDepoisExecutarMarcador)
            _OnDepoisExecutarMarcador();
    }
    // Called for each release and button, marker column or not, after a toggle has been posted.
    if (_OnMouseUP)
        _OnMouseUP(e);
}
