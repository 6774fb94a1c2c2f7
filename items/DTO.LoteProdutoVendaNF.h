#pragma once
// What a sale item took from one product batch (table loteprodutovendanf):
// the batch, the quantity and whether the allocation was undone (cancelado),
// read with the batch's number, dates and aggregation code (inner join to
// loteproduto). Allocations are only read through the mapping; TReceituario
// changes them with statements of its own.

#include "vtEntidade.h"

#include <QString>

#include <cstdint>

class TLoteProdutoVendaNF : public vt::TvtEntidade {
    VT_ENTITY(TLoteProdutoVendaNF)
public:
    int32_t Codloteprodutovendanf = 0;
    int32_t Codproduto = 0;
    int32_t Codloteproduto = 0;
    int32_t Sequenciaprodutovenda = 0;  // the sale item (produtovenda.sequencia)
    double Qlote = 0;
    bool Cancelado = false;
    // Of the joined batch; read only.
    QString Numerolote;
    vt::TDate Datacompra;
    vt::TDate Datavalidade;
    QString Codigoagregacao;
};
