#include "vtEditorRegistro.h"

#include "DBComponents.h"
#include "vtRTTI.h"

namespace vt {

TvtEditorRegistro::TvtEditorRegistro(plat::TDBQuery& aQuery, const TvtRTTIBase& aRtti) : FQuery(aQuery)
{
    QString tabela;
    aRtti.TableName(tabela, false);
    FQuery.UpdatingTable = tabela;
    FQuery.KeyFields = aRtti.ColunasChave();
}

void TvtEditorRegistro::InsertOrEdit()
{
    if (FQuery.RecordCount() > 0)
        FQuery.Edit();
    else
        FQuery.Append();
}

void TvtEditorRegistro::ApplyUpdates()
{
    // The query's own apply writes and marks the rows; the transaction is the caller's.
    FQuery.ApplyUpdates();
}

} // namespace vt
