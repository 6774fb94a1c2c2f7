/*
 * Connects each kind of stock movement (delivery, order and sale) to the adapter its controller
 * supplies, so that stock exits can reach the items of that kind.
 */
#include "RegistroEstoqueItens.h"

#include "Controller.ProdutoEntrega.h"
#include "Controller.ProdutoPedido.h"
#include "Controller.ProdutoVenda.h"
#include "vtEstoque.Adaptadores.h"

void RegistrarAdaptadoresEstoque()
{
    RegistrarAdaptadorSaida(TTipoMovimentacao::tmEntrega, TController_ProdutoEntrega::AdaptadorEstoque());
    RegistrarAdaptadorSaida(TTipoMovimentacao::tmPedido, TController_ProdutoPedido::AdaptadorEstoque());
    RegistrarAdaptadorSaida(TTipoMovimentacao::tmVenda, TController_ProdutoVenda::AdaptadorEstoque());
}
