#pragma once
// One row of produtoorigemfinal: a final product tied to an origin product with a
// quantity per unit of the final product. For a "Produto Baixar" or "Acréscimo"
// product the row is its link (the origin's stock moves in its place); for a
// "Composto" product the rows are its recipe. Read joined to the origin's product
// row, so a row whose origin product is gone is never seen. Only read.

#include "vtEntidade.h"

#include <cstdint>

class TProdutoOrigemFinal : public vt::TvtEntidade {
    VT_ENTITY(TProdutoOrigemFinal)
public:
    int32_t Empresa_id = 0;  // the account of the row on MySQL; no PostgreSQL column
    int32_t Id = 0;
    int32_t Codprodutoorigem = 0;  // 0: no row was found
    int32_t Codprodutofinal = 0;
    double Quantidade = 0;  // of the origin, per unit of the final product
    QString Tipo;
    bool Registraritem = false;
    bool Descontarpreco = false;
    double Precoreceita = 0;
    // Of the joined origin product, as they were at the read.
    double QtdOrigem = 0;  // its stock balance
    bool Permitivendernegativo = false;
    double CustoDeCompra = 0;
    double CustoReal = 0;
    double PercentualPreco = 0;
};
