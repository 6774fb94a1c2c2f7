#pragma once
// An option chosen with an order item, out of an option group (table opcoesitens on
// both databases). It lives in the Opcoes list of its item, which owns it.

#include "vtEntidade.h"

#include <cstdint>

class TOpcoesItens : public vt::TvtEntidade {
    VT_ENTITY(TOpcoesItens)
public:
    int32_t Codopcoesitens = 0;
    int32_t Empresa_id = 0;
    int32_t Codgrupoopcoes = 0;
    QString Descricao;
    int32_t Posicao = 0;
    vt::TDateTime Created_at;
    vt::TDateTime Updated_at;
};
