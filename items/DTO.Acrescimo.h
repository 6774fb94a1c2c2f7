#pragma once
// An add-on chosen with an order item, described by the product row it comes from. It
// lives in the Acrescimos list of its item, which owns it. Quantidade, Total and
// Inativo are no columns: they stay in memory and travel in JSON only.

#include "vtEntidade.h"

#include <cstdint>

class TAcrescimo : public vt::TvtEntidade {
    VT_ENTITY(TAcrescimo)
public:
    int32_t Codproduto = 0;
    QString Descricao;
    double Preco = 0; // unit price
    double Quantidade = 0;
    double Total = 0; // of the add-on within the item
    bool Inativo = false;
    QString Tipo; // the product's type
};
