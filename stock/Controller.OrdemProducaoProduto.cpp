/*
 * Turns production-order lines into the TOperacaoSaida records the stock engine works on, and
 * stores the engine's result on the line. Both reads use the same column list and the same
 * conversion, so a record read alone and one read with its order are filled from the same columns.
 * The write finds its line again through Sequencia.
 */
#include "Controller.OrdemProducaoProduto.h"

#include "vtConexaoLocal.h"
#include "vtEstoque.Types.h"

using vt::TCVWhere;

std::shared_ptr<vt::ivtDAO<TOrdemProducaoProduto>> TController_OrdemProducaoProduto::GetDao()
{
    return vt::TvtDAO<TOrdemProducaoProduto>::New(&vt::TConexaoLocal::Atual(), true);
}

std::unique_ptr<TOperacaoSaida> TController_OrdemProducaoProduto::GetDadosEstoque(int32_t CodOrdemProducaoProduto)
{
    // The entity from First() lives until the end of this statement, long enough for the
    // conversion to build the record that is returned.
    return GetDao()
        ->Campos(Producao_Ordem_Producao_Produto)
        .AddWhere(QStringLiteral("codordemproducaoproduto"), CodOrdemProducaoProduto, TCVWhere::twIgual)
        .Find(1)
        .First()
        ->ToOperacaoSaida();
}

std::unique_ptr<vt::TObjectList<TOperacaoSaida>> TController_OrdemProducaoProduto::GetDadosEstoqueByCodOrdemProducao(
    int32_t CodOrdemProducao)
{
    auto dao = GetDao();
    dao->Campos(Producao_Ordem_Producao_Produto)
        .AddWhere(QStringLiteral("codordemproducao"), CodOrdemProducao, TCVWhere::twIgual)
        .Find(0);
    auto lista = std::make_unique<vt::TObjectList<TOperacaoSaida>>();
    // Each converted record is handed over to the list, which the caller then owns.
    for (const TOrdemProducaoProduto& item : dao->Itens())
        lista->Add(item.ToOperacaoSaida());
    return lista;
}

void TController_OrdemProducaoProduto::SetDadosEstoque(const TOperacaoSaida& Operacao)
{
    // The first list holds the columns to set, the second the condition. CodBaixar and
    // QuantidadeBaixar are not stored on a line, so a change to them in the record ends with the
    // record.
    GetDao()->Update(
        vt::CamposValor(vt::CampoValor(QStringLiteral("baixouestoque"), Operacao.BaixouEstoque, TCVWhere::twIgual),
                        vt::CampoValor(QStringLiteral("codproducao"), Operacao.CodProducao, TCVWhere::twIgual),
                        vt::CampoValor(QStringLiteral("voltouestoque"), Operacao.VoltouEstoque, TCVWhere::twIgual)),
        vt::CamposValor(vt::CampoValor(QStringLiteral("codordemproducaoproduto"), Operacao.Sequencia,
                                       TCVWhere::twIgual)));
}
