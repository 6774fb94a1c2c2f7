/*
 * Holds the two process-wide values and empties them on request.
 */
#include "uAtualizacaoAPI.h"

std::unique_ptr<QStringList> FProdutosFechados;
QString FProdutoForcado;

void FinalizarAtualizacaoAPI()
{
    FProdutosFechados.reset();
    FProdutoForcado.clear();
}
