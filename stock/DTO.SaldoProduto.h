#pragma once
// The four columns of a product (table produto) that the stock engine needs: its
// kind and its stock balance. Only the balance is ever written, and only through
// TController_SaldoProduto.

#include "TiposEstoque.h"
#include "vtEntidade.h"

#include <cstdint>

class TSaldoProduto : public vt::TvtEntidade {
    VT_ENTITY(TSaldoProduto)
public:
    int32_t Codproduto = 0;
    QString Tipo;  // the kind as the ERP writes it; see TipoProduto()
    bool Permitivendernegativo = false;
    double Quantidade = 0;  // the stock balance

    // The kind of Tipo: "Normal", "Grade", "Produto Baixar", "Composto" or
    // "Acréscimo", compared exactly (case, accents, blanks); anything else is
    // pNormal.
    TTipoProduto TipoProduto() const;
};

// The kind of a product's Tipo column as written, by the rule of TipoProduto().
TTipoProduto TipoProdutoDe(const QString& Tipo);
