#pragma once
// A product's taxation at the point of sale (relation vtribprodutopdv, kept by
// the shop's ERP): the ICMS CST or CSOSN and rate, the outgoing fiscal
// operation, the NCM, CTI and CEST codes and the tax-reform classification of
// the NFC-e. Read only; a sale item takes its fiscal data from it
// (TProdutoVenda::SetTributacao). The relation has no key.

#include "vtEntidade.h"

#include <QString>

#include <cstdint>

class TVTribProdutoPdv : public vt::TvtEntidade {
    VT_ENTITY(TVTribProdutoPdv)
public:
    int32_t Codproduto = 0;
    QString Cstcsosn;
    double Aliquotaicms = 0;
    int32_t Codcfopsaida = 0;
    QString Ncm;
    QString Cti;
    QString Cest;
    QString Ncmcorreto;
    bool ContingenciaForcada = false;
    QString UnidadeMedida;
    QString CClassTrib_Nfce;
};
