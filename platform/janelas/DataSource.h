#pragma once
// A data source: shows a query's rows in a grid and keeps the grid's current
// row and the query's cursor together, in both directions.
#include "DBComponents.h"
#include <QAbstractTableModel>
#include <functional>

class QTableView;

namespace plat {

struct TGridColumn {
    QString FieldName;
    QString Title;
    int Width = -1;  // pixels; -1 leaves the view's default
    bool TitleBold = false;
    // The text of a value that is not null (none: the value as it is).
    std::function<QString(const QVariant&)> DisplayText = nullptr;
    // A calculated column: its text from the row, in place of a field's value.
    std::function<QString(int row)> Calculated = nullptr;
};

class TDataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr);
    ~TDataSource() override;

    void SetDataSet(TDBQuery* query);
    TDBQuery* DataSet() const { return FQuery; }
    // Without columns every field of the query is shown under its own name.
    void SetColumns(const QList<TGridColumn>& columns);
    const QList<TGridColumn>& Columns() const { return FColumns; }
    // Changes one column's title in place (the rows and the cursor stay).
    void SetColumnTitle(int column, const QString& title, bool bold);
    // Changes one column's width in place: shown now, and kept when the rows
    // are loaded again.
    void SetColumnWidth(int column, int width);

    // Shows the source in a view: columns, widths, and the cursor link.
    void Attach(QTableView* view);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Changed(TDBQuery::TChange change);
    int FieldIndex(int column) const;
    void SyncView();

    TDBQuery* FQuery = nullptr;
    int FListener = 0;
    QList<TGridColumn> FColumns;
    QTableView* FView = nullptr;
    bool FSyncing = false;
};

}
