/*
 * Gives the joining unit of work its mode and failure message.
 */
#include "UnidadeEstoque.h"

TUnidadeEstoque::TUnidadeEstoque()
    : vt::TUnidadeConjunta(
          TModo::Junta,
          QStringLiteral("Uma etapa da movimentação de estoque falhou: a movimentação foi desfeita por inteiro"))
{
}
