#include "Controller.ProdutoEntrega.h"

#include "vtConexaoLocal.h"
#include "vtEstoque.Types.h"

using vt::TCVWhere;

std::shared_ptr<vt::ivtDAO<TProdutoEntrega>> TController_ProdutoEntrega::GetDao()
{
    return vt::TvtDAO<TProdutoEntrega>::New(&vt::TConexaoLocal::Atual(), true);
}

std::unique_ptr<TOperacaoSaida> TController_ProdutoEntrega::GetDadosEstoque(int32_t Sequencia)
{
    auto item = GetDao()
                    ->Campos(Saida_Campos_ProdutoEntrega)
                    .AddWhere(QStringLiteral("sequencia"), Sequencia, TCVWhere::twIgual)
                    .Find(1)
                    .First();
    return ProdutoEntregaToOperacaoSaida(*item);
}

std::unique_ptr<vt::TObjectList<TOperacaoSaida>> TController_ProdutoEntrega::GetDadosEstoqueByCodEntrega(
    int32_t CodEntrega)
{
    auto dao = GetDao();
    dao->Campos(Saida_Campos_ProdutoEntrega)
        .AddWhere(QStringLiteral("codentrega"), CodEntrega, TCVWhere::twIgual)
        .Find(0);
    auto lista = std::make_unique<vt::TObjectList<TOperacaoSaida>>();
    for (const TProdutoEntrega& pe : dao->Itens())
        lista->Add(ProdutoEntregaToOperacaoSaida(pe));
    return lista;
}

std::unique_ptr<TOperacaoSaida> TController_ProdutoEntrega::ProdutoEntregaToOperacaoSaida(const TProdutoEntrega& Pe)
{
    auto op = std::make_unique<TOperacaoSaida>();
    op->Sequencia = Pe.Sequencia;
    op->CodProduto = Pe.Codproduto;
    op->CodOperacao = Pe.Codentrega;
    op->CodCfop = 0;
    op->Quantidade = Pe.Quantidade;
    op->BaixouEstoque = Pe.BaixouEstoque;
    op->CodProducao = Pe.CodProducao;
    op->QuantidadeBaixar = Pe.QuantidadeProduto;
    op->CodBaixar = Pe.CodBaixar;
    op->VoltouEstoque = Pe.VoltouEstoque;
    return op;
}

void TController_ProdutoEntrega::SetDadosEstoque(const TOperacaoSaida& Operacao)
{
    GetDao()->Update(
        vt::CamposValor(vt::CampoValor(QStringLiteral("baixouestoque"), Operacao.BaixouEstoque, TCVWhere::twIgual),
                        vt::CampoValor(QStringLiteral("codproducao"), Operacao.CodProducao, TCVWhere::twIgual),
                        vt::CampoValor(QStringLiteral("quantidadeproduto"), Operacao.QuantidadeBaixar,
                                       TCVWhere::twIgual),
                        vt::CampoValor(QStringLiteral("codbaixar"), Operacao.CodBaixar, TCVWhere::twIgual),
                        vt::CampoValor(QStringLiteral("voltouestoque"), Operacao.VoltouEstoque, TCVWhere::twIgual)),
        vt::CamposValor(vt::CampoValor(QStringLiteral("sequencia"), Operacao.Sequencia, TCVWhere::twIgual)));
}
