/*
 * Turns a delivery or order item into a stock record and writes the record's stock columns back to
 * the row with its key. One template does the reading side for both item types, and one update,
 * told which table to use, does the writing. The adapter only forwards to the function pointers it
 * was built with, so the stock exit handles either kind through one interface.
 */
#include "AdaptadorItemSaida.h"

#include "DTO.ProdutoEntrega.h"
#include "DTO.ProdutoPedido.h"
#include "vtConexaoLocal.h"
#include "vtPoolQuery.h"

template <class TItem>
std::unique_ptr<TOperacaoSaida> OperacaoSaidaDoItem(const TItem& Item, int32_t CodOperacao)
{
    auto op = std::make_unique<TOperacaoSaida>();
    op->Sequencia = Item.Sequencia;
    op->CodProduto = Item.Codproduto;
    op->CodOperacao = CodOperacao;
    op->CodCfop = 0;
    op->Quantidade = Item.Quantidade;
    op->BaixouEstoque = Item.BaixouEstoque;
    op->CodProducao = Item.CodProducao;
    // The names change here: the item's QuantidadeProduto travels as QuantidadeBaixar, and
    // GravaDadosEstoqueSaida binds that back to quantidadeproduto.
    op->QuantidadeBaixar = Item.QuantidadeProduto;
    op->CodBaixar = Item.CodBaixar;
    op->VoltouEstoque = Item.VoltouEstoque;
    return op;
}

// The template's body is visible only here, so other units link against these two instantiations;
// a further item type needs its own line.
template std::unique_ptr<TOperacaoSaida> OperacaoSaidaDoItem(const TProdutoEntrega&, int32_t);
template std::unique_ptr<TOperacaoSaida> OperacaoSaidaDoItem(const TProdutoPedido&, int32_t);

// Tabela becomes part of the SQL text, so it must be a fixed table name; the values are bound as
// parameters.
std::optional<double> GravaDadosEstoqueSaida(const QString& Tabela, const TOperacaoSaida& Operacao)
{
    // Every lowering and return writes these five columns; the quantity comes
    // back so the exit can tell a column that keeps fewer decimals than it moved.
    const auto r = vt::TvtPoolQuery::Alugar(
        &vt::TConexaoLocal::Atual(),
        QStringLiteral("update %1 set baixouestoque = :baixouestoque, codproducao = :codproducao, "
                       "quantidadeproduto = :quantidadeproduto, codbaixar = :codbaixar, voltouestoque = :voltouestoque "
                       "where sequencia = :sequencia returning quantidadeproduto")
            .arg(Tabela),
        false);
    auto& q = *r;
    auto chave = [](int32_t codigo) { return codigo != 0 ? QVariant(codigo) : QVariant(); };
    q.ParamByName(QStringLiteral("baixouestoque")) = Operacao.BaixouEstoque;
    q.ParamByName(QStringLiteral("codproducao")) = chave(Operacao.CodProducao);
    q.ParamByName(QStringLiteral("quantidadeproduto")) = Operacao.QuantidadeBaixar;
    q.ParamByName(QStringLiteral("codbaixar")) = chave(Operacao.CodBaixar);
    q.ParamByName(QStringLiteral("voltouestoque")) = Operacao.VoltouEstoque;
    q.ParamByName(QStringLiteral("sequencia")) = Operacao.Sequencia;
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    return q.Fields()[0]->AsFloat();
}

TAdaptadorItemSaida::TAdaptadorItemSaida(TLeItem LeItem, TLeItens LeItens, TGrava Grava)
    : FLeItem(LeItem), FLeItens(LeItens), FGrava(Grava)
{
}
