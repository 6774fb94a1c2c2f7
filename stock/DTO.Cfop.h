#pragma once
// A fiscal operation code (CFOP, table cfop). The stock engine asks only whether
// items booked under it move stock; the rest of the row is carried as it is.

#include "vtEntidade.h"

#include <cstdint>

class TCfop : public vt::TvtEntidade {
    VT_ENTITY(TCfop)
public:
    int32_t Codcfop = 0;
    int32_t Codigo = 0;
    QString Nomecfop;
    int32_t CodPlanoConta = 0;
    bool Devolucao = false;
    QString TipoPreco;
    bool NaoAlteraEstoque = false;  // items under this code do not move stock
    bool Transferencia = false;
    bool EhVenda = false;
    bool EhCompra = false;
    bool EhGerencial = false;
    bool EhEntrada = false;
    bool EhSaida = false;
};
