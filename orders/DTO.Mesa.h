#pragma once
// A restaurant table (table mesa): its name, state, customer and current order
// (Codpedido), read with what the joins bring of that order: its people, grand
// total and servings (pedido), its waiter (vendedor, whose name reads as garcom:
// nome is the table's own), whether the kitchen still has something to make for
// the table (producao_pendente_mesa) and what has been paid on the order
// (mesa_total_pago). Every join is a left join, so a table without an order reads
// with those columns at zero or empty. PostgreSQL only.
//
// Pedido is a slot, not a child: the table neither makes nor frees the order put
// there (TController_Mesa::GetMesa hands it to its caller beside the table). It
// never reaches SQL.

#include "vtDateTime.h"
#include "vtEntidade.h"
#include "vtNullable.h"

#include <cstdint>

class TPedido;

class TMesa : public vt::TvtEntidade {
    VT_ENTITY(TMesa)
public:
    int32_t Codmesa = 0;
    QString Nome;
    QString Status;
    QString Nomecliente;
    bool Fecharmesa = false; // the table is asked to be closed
    int32_t Codpedido = 0;   // the current order; 0 when none
    // Of the current order, its waiter and the two relations; read only.
    int32_t Numpessoas = 0;
    QString Garcom;
    TPedido* Pedido = nullptr; // not owned
    bool ProducaoPendente = false;
    int32_t CodVendedor = 0;
    double ValorTotalGeral = 0;
    double TotalPago = 0;
    vt::Nullable<vt::TDateTime> DataUltimoItem; // when the last item went in
    QString TelefoneCliente;
    QString NomeCliente2;
    int32_t QtdRodizio = 0;
};
