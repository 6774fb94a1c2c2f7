#pragma once
// One ingredient line of a production (table producaoproduto). Quantidadetot is
// what the production moved, so undoing it moves exactly that, whatever the
// recipe has become since.

#include "vtEntidade.h"

#include <cstdint>

class TProducaoProduto : public vt::TvtEntidade {
    VT_ENTITY(TProducaoProduto)
public:
    int32_t Sequencia = 0;
    int32_t Codproducao = 0;         // the header
    int32_t Codprodutoproducao = 0;  // the ingredient
    double Quantidadeunt = 0;        // per unit of the composed product, as the recipe had it
    double Quantidadetot = 0;        // moved: per unit times the header's quantity, rounded
    bool Naoalteraestoque = false;
    double Pesoporunidade = 0;
    double Porcentagemcomposicao = 0;
    int32_t Codprodutoproducaomaquina = 0;
    int32_t Codperdaprodutoproducaomaquina = 0;
    bool Estoquesecundario = false;
};
