#pragma once
// The program's grid over a data source: striped rows and its own selection
// colour; optionally sorting by a click on a column title (in memory, or on
// the server through a paging component) and Boolean marker columns shown as
// two pictures that a click toggles.
#include <QPixmap>
#include <QTableView>
#include <functional>

class TDBLookupComboBoxC;
class TPaginacao;

namespace plat {
class TDataSource;
class TDBQuery;
}

class TDBGridC : public QTableView {
    Q_OBJECT
public:
    explicit TDBGridC(QWidget* parent = nullptr);

    // Shows the source's rows and keeps the grid's row and the query's cursor together.
    void SetDataSource(plat::TDataSource* source);
    plat::TDataSource* DataSource() const { return FDataSource; }

    bool _01OrdenaPorTitulo = false;
    // The clicked column.
    std::function<void(int coluna)> _03AntesdeOrdenarLista;
    std::function<void(int coluna)> _04DepoisdeOrdenarLista;
    // Its key value becomes 0 after a title sort.
    TDBLookupComboBoxC* _09DBLookupOrdenacao = nullptr;
    bool _10UsaCampoMarcador = false;
    QString _11CampoMarcador;  // field names separated by ","
    bool _11ApplyAposMarcador = false;
    QPixmap _12ImgTrue;
    QPixmap _13ImgFalse;
    // After the grid painted a cell.
    std::function<void(QPainter* painter, const QRect& rect, int coluna, const QModelIndex& index)> _OnDrawColumnCell;
    std::function<void(QMouseEvent* e)> _OnMouseUP;
    std::function<void()> _OnDepoisExecutarMarcador;
    TPaginacao* _Paginacao = nullptr;

    // The width column `coluna` of the data source shown needs so that its
    // title and `texto` (a cell's) read whole on one line, as the header and
    // the cells measure them in their fonts and style.
    int LarguraParaLer(int coluna, const QString& texto = QString()) const;
    // The room the columns have in a grid `largura` pixels wide, a vertical
    // scroll bar's counted out.
    int LarguraDasColunas(int largura) const;

    void Ordenar(int coluna);
    // The first column of that field name (any letter case); none: nothing.
    void Ordenar(const QString& campo);
    void LimparTitulos();

    // For the painter: whether the cell shows a marker picture, and which.
    const QPixmap* Marcador(const QModelIndex& index) const;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    plat::TDBQuery* Query() const;
    QString CampoDaColuna(int coluna) const;
    QStringList CamposMarcadores() const;
    void GarantirColunas();
    void MarcarTitulo(int coluna, const QString& titulo, bool negrito);

    plat::TDataSource* FDataSource = nullptr;
};
