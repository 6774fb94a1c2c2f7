#pragma once
// One line of a production order (table ordemproducaoproduto): a composed product
// to make. Produzido is the quantity the stock engine moves; Previsao, the planned
// one, is only kept. The production order itself has no record here: it is known
// by its code alone. The line is read joined to its product, so a line whose
// product row is gone is never found.

#include "vtEntidade.h"

#include <cstdint>
#include <memory>

class TOperacaoSaida;

class TOrdemProducaoProduto : public vt::TvtEntidade {
    VT_ENTITY(TOrdemProducaoProduto)
public:
    int32_t Codordemproducaoproduto = 0;
    int32_t Codordemproducao = 0;
    int32_t Codproducao = 0;  // the production made for the line; 0 when none
    int32_t Codproduto = 0;
    double Previsao = 0;
    double Produzido = 0;
    bool Baixouestoque = false;  // produced
    bool Voltouestoque = false;
    QString Imei;
    QString Produto;  // the product's description, read only

    // The line's stock record (kind tmOrdemProducao); the caller owns it.
    std::unique_ptr<TOperacaoSaida> ToOperacaoSaida() const;
};
