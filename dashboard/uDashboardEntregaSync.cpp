#include "uDashboardEntregaSync.h"

#include "uDashboardSync.h"

void TFilaDashboardEntrega::EnfileirarEntregaDashboard(int32_t CodEntrega, const QString& Operacao)
{
    if (CodEntrega <= 0)
        return;
    try {
        TDashboardSync::EnfileirarEntrega(CodEntrega, Operacao);
    } catch (...) {
        // What the entry itself does not log (nothing it builds raises anything
        // but exceptions) must still never fail the save.
    }
}
