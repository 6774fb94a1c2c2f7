/*
 * Makes the lines of a production order and undoes them. Making a line takes the recipe's
 * ingredients out through a production and raises the composed product's own balance; undoing
 * reverses both. The public methods load records through the controller and hand them to the two
 * private ones, which hold the checks and the unit of work.
 */
#include "vtEstoque.OrdemProducao.h"

#include "Controller.OrdemProducaoProduto.h"
#include "Controller.SaldoProduto.h"
#include "DTO.OperacaoSaida.h"
#include "UnidadeEstoque.h"
#include "vtException.h"

using Controller = TController_OrdemProducaoProduto;

TvtEstoqueOrdemProducao::TvtEstoqueOrdemProducao(std::shared_ptr<ivtEstoqueProducao> aProducao)
    : FProducao(std::move(aProducao))
{
}

void TvtEstoqueOrdemProducao::ProduzirEstoqueItem(TOperacaoSaida& Operacao)
{
    if (Operacao.BaixouEstoque)
        return;
    // Always from the recipe: a production order never takes the product's own stock.
    const auto saldo = TController_SaldoProduto::Get(Operacao.CodProduto);
    // These refusals come before the unit of work opens, so there is nothing to undo.
    if (saldo->TipoProduto() != TTipoProduto::pComposto)
        throw vt::Exception(QStringLiteral("Somente produtos do tipo composto podem ser produzidos."));
    if (!FProducao->PossuiReceita(Operacao.CodProduto))
        throw vt::Exception(QStringLiteral("O produto não possui receita."));

    // An exception in any step below skips Commit, and the production, the balance and the line's
    // columns are undone together.
    TUnidadeEstoque unidade;
    Operacao.LimpaDadosEstoque();
    Operacao.BaixouEstoque = true;
    // The code must reach the line's row, since the undo finds the production by it alone.
    Operacao.CodProducao = FProducao->CriarProducaoSaida(TTipoMovimentacao::tmOrdemProducao, Operacao);
    TController_SaldoProduto::AumentaQtd(saldo->Codproduto, Operacao.Quantidade);
    Controller::SetDadosEstoque(Operacao);
    unidade.Commit();
}

void TvtEstoqueOrdemProducao::VoltaEstoqueItem(TOperacaoSaida& Operacao)
{
    if (!Operacao.BaixouEstoque || Operacao.VoltouEstoque)
        return;
    // Without a production nothing tells which ingredients to give back, so the line is refused
    // before the product's balance is touched.
    if (Operacao.CodProducao <= 0)
        throw vt::Exception(QStringLiteral("Não existe produção registrada para este item."));

    TUnidadeEstoque unidade;
    FProducao->VoltaProducaoSaida(Operacao.CodProducao);
    // The ingredients return by the production, but the product goes down by the record's
    // quantity, which must therefore still be the one that was made.
    TController_SaldoProduto::DiminuiQtd(Operacao.CodProduto, Operacao.Quantidade);
    // Cleared only after the moves, which still read CodProducao.
    Operacao.LimpaDadosEstoque();
    Controller::SetDadosEstoque(Operacao);
    unidade.Commit();
}

void TvtEstoqueOrdemProducao::ProduzirItem(int32_t Sequencia)
{
    const auto operacao = Controller::GetDadosEstoque(Sequencia);
    ProduzirEstoqueItem(*operacao);
}

void TvtEstoqueOrdemProducao::VoltaItem(int32_t Sequencia)
{
    const auto operacao = Controller::GetDadosEstoque(Sequencia);
    VoltaEstoqueItem(*operacao);
}

void TvtEstoqueOrdemProducao::VoltaOperacao(int32_t CodOperacao)
{
    if (CodOperacao == 0)
        return;
    const auto itens = Controller::GetDadosEstoqueByCodOrdemProducao(CodOperacao);
    for (TOperacaoSaida& operacao : *itens)
        VoltaEstoqueItem(operacao);
}

// Lines made already are skipped, so the call can be repeated after a failure: if the third line
// raises with no outer unit of work open, the first two stay made and the next call resumes at the
// third.
void TvtEstoqueOrdemProducao::ProduzirOperacao(int32_t CodOperacao)
{
    if (CodOperacao == 0)
        return;
    const auto itens = Controller::GetDadosEstoqueByCodOrdemProducao(CodOperacao);
    for (TOperacaoSaida& operacao : *itens)
        ProduzirEstoqueItem(operacao);
}
