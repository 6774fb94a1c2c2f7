#pragma once
// Writes one entity row through a query's cached edits, as the database components'
// cached updates do: the row is edited (or appended) in memory, and ApplyUpdates writes
// it inside whatever transaction the connection has open and then marks the change
// applied. It never starts, commits or rolls back a transaction, so a caller's
// transaction decides alone what stays.

#include <QString>
#include <QStringList>

namespace plat {
class TDBQuery;
}

namespace vt {

class TvtRTTIBase;

class TvtEditorRegistro {
public:
    // The row is written back to the mapper's table by the mapper's key columns, not by
    // what the statement text or the server's primary key suggest.
    TvtEditorRegistro(plat::TDBQuery& aQuery, const TvtRTTIBase& aRtti);

    // Edits the current row when the query holds rows, else appends one.
    void InsertOrEdit();
    // Writes the pending row; errors of the database pass on unchanged.
    void ApplyUpdates();

private:
    plat::TDBQuery& FQuery;
};

} // namespace vt
