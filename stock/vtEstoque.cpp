/*
 * Builds the stock engine around a single production part, which the entry and exit parts receive
 * when they are constructed, so both produce and undo through the same object.
 */
#include "vtEstoque.h"

#include "vtEstoque.Entrada.h"
#include "vtEstoque.Producao.h"
#include "vtEstoque.Saida.h"

TvtEstoque::TvtEstoque()
    : FProducao(std::make_shared<TvtEstoqueProducao>())
{
    // Needs FProducao, which the initializer list has already set.
    FEntrada = std::make_shared<TvtEstoqueEntrada>(FProducao);
    FSaida = std::make_shared<TvtEstoqueSaida>(FProducao);
}

std::shared_ptr<ivtEstoqueEntrada> TvtEstoque::Entrada()
{
    return FEntrada;
}

std::shared_ptr<ivtEstoqueSaida> TvtEstoque::Saida()
{
    return FSaida;
}

std::shared_ptr<ivtEstoqueOrdemProducao> TvtEstoque::OrdemProducao()
{
    return FOrdemProducao;
}

std::shared_ptr<ivtEstoqueProducao> TvtEstoque::Producao()
{
    return FProducao;
}

std::shared_ptr<ivtEstoque> NewvtEstoque()
{
    return std::make_shared<TvtEstoque>();
}
