#pragma once
// A cash-register opening: one operator working one register for a while (table
// movimentoacumulado locally, abertura_caixas on the platform). Every read carries the
// inner join to the operator (funcionario locally, usuarios on the platform), so an
// opening whose operator row is missing, or that names none, is never read; the
// operator's name comes from that join and is never written.

#include "vtEntidade.h"

#include <cstdint>

class TMovimentoAcumulado : public vt::TvtEntidade {
    VT_ENTITY(TMovimentoAcumulado)
public:
    int32_t Empresa_id = 0; // platform only
    int32_t Codmovimentoacumulado = 0;
    int32_t Codcaixa = 0; // local only
    int32_t Codfuncionario = 0;
    vt::TDateTime Datainicial;
    vt::TDateTime Datafinal;
    QString Imei;
    int32_t Codapp = 0;
    QString Uuid;
    vt::TDateTime Created_at; // platform only
    vt::TDateTime Updated_at; // platform only
    int32_t Status = 0; // platform only
    QString Nome; // the operator's, from the join
};
