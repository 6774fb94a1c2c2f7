#pragma once
// The dashboard's side of the delivery save: the queue the program body
// registers with TController_Entrega::DefineFilaDashboard, which builds the
// saved delivery into a movement and queues it.
#include "Controller.Entrega.h"

class TFilaDashboardEntrega : public ivtFilaDashboardEntrega {
public:
    // Never raises: the delivery is saved whatever becomes of its movement.
    void EnfileirarEntregaDashboard(int32_t CodEntrega, const QString& Operacao) override;
};
