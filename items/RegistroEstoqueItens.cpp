#include "RegistroEstoqueItens.h"

#include "Controller.ProdutoEntrega.h"
#include "vtEstoque.Adaptadores.h"

void RegistrarAdaptadoresEstoque()
{
    RegistrarAdaptadorSaida(TTipoMovimentacao::tmEntrega, TController_ProdutoEntrega::AdaptadorEstoque());
}
