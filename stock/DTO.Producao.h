#pragma once
// A production header (table producao): a quantity of a composed product made from
// its recipe, and the document item whose stock movement caused it. Its ingredient
// lines are TProducaoProduto rows.

#include "vtDateTime.h"
#include "vtEntidade.h"

#include <cstdint>

class TProducao : public vt::TvtEntidade {
    VT_ENTITY(TProducao)
public:
    int32_t Codproducao = 0;
    vt::TDate Data;
    int32_t Codprodutogerado = 0;  // the composed product
    double Qtdproducao = 0;
    QString Status;  // "Produzido", or "Desfeito" once an exit production is undone
    bool Naoalteraestoque = false;
    int32_t Codproducaomaquina = 0;
    int32_t Codpedidovenda = 0;
    // The document of the item, one of five by its kind; none for a production
    // outside any document.
    int32_t Codvenda = 0;
    double Custototal = 0;
    vt::TDate Datafim;
    QString Elaboradopor;
    QString Aprovadopor;
    int32_t Codloteproduto = 0;
    int32_t Codpedido = 0;
    int32_t Codentrega = 0;
    int32_t Codcompra = 0;
    int32_t Sequenciaitem = 0;  // the item row's key within its document
    bool TipoEntrada = false;   // true: a purchase raised the ingredients
    int32_t CodOrdemProducao = 0;
};
