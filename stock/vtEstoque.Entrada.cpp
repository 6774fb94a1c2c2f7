#include "vtEstoque.Entrada.h"

#include "Controller.CFOP.h"
#include "Controller.ProdutoCompra.h"
#include "Controller.ProdutoOrigemFinal.h"
#include "Controller.SaldoProduto.h"
#include "DTO.OperacaoEntrada.h"
#include "UnidadeEstoque.h"
#include "vtEstoque.Adaptadores.h"
#include "vtException.h"

namespace {

// Purchases are the only documents with entry items; another kind is a caller's
// mistake, told before anything is read or written.
void SoCompra(TTipoMovimentacao Tipo)
{
    if (Tipo != TTipoMovimentacao::tmCompra)
        throw vt::Exception(QStringLiteral("Operação Não Suportada"));
}

std::unique_ptr<TOperacaoEntrada> GetDadosEstoque(TTipoMovimentacao Tipo, int32_t Sequencia)
{
    SoCompra(Tipo);
    return TController_ProdutoCompra::GetDadosEstoque(Sequencia);
}

std::unique_ptr<vt::TObjectList<TOperacaoEntrada>> GetItensOperacao(TTipoMovimentacao Tipo, int32_t CodOperacao)
{
    SoCompra(Tipo);
    return TController_ProdutoCompra::GetDadosEstoqueByCodCompra(CodOperacao);
}

// The origin product takes the raise, by the link quantity per unit, unrounded.
void SobeProdutoBaixar(TOperacaoEntrada& Operacao)
{
    const auto link = TController_ProdutoOrigemFinal::GetProdBaixar(Operacao.CodProduto);
    if (link->Codprodutoorigem == 0)
        throw vt::Exception(QStringLiteral("Sem Produto Baixar Vínculado!"));
    Operacao.LimpaDadosEstoque();
    Operacao.SubiuEstoque = true;
    Operacao.CodBaixar = link->Codprodutoorigem;
    Operacao.QuantidadeBaixar = link->Quantidade * Operacao.Quantidade;
    TController_SaldoProduto::AumentaQtd(Operacao.CodBaixar, Operacao.QuantidadeBaixar);
}

// Writes the item's flags and reads the row back: a return takes back what the
// row says came in, so it must keep every decimal that was raised.
void GravaDadosEstoque(TTipoMovimentacao Tipo, const TOperacaoEntrada& Operacao)
{
    TController_ProdutoCompra::SetDadosEstoque(Operacao);
    const auto gravado = TController_ProdutoCompra::GetDadosEstoque(Operacao.Sequencia);
    ConfereQuantidadeGravada(Tipo, Operacao.Sequencia, Operacao.QuantidadeBaixar,
                             gravado->Sequencia == Operacao.Sequencia ? std::optional(gravado->QuantidadeBaixar)
                                                                      : std::nullopt);
}

} // namespace

TvtEstoqueEntrada::TvtEstoqueEntrada(std::shared_ptr<ivtEstoqueProducao> aProducao)
    : FProducao(std::move(aProducao))
{
}

void TvtEstoqueEntrada::SobeEstoqueItem(TTipoMovimentacao Tipo, TOperacaoEntrada& Operacao)
{
    // Raising again would count the purchase twice, and the first production of a
    // composed item could never be taken back.
    if (Operacao.SubiuEstoque)
        return;
    if (TController_CFOP::NaoAlteraEstoque(Operacao.CodCfop))
        return;

    TUnidadeEstoque unidade;
    switch (TController_SaldoProduto::GetTipoProduto(Operacao.CodProduto)) {
    case TTipoProduto::pBaixar:
    case TTipoProduto::pAcrescimo:
        SobeProdutoBaixar(Operacao);
        break;
    case TTipoProduto::pComposto:
        // A composed product keeps no stock: its ingredients come in.
        Operacao.LimpaDadosEstoque();
        Operacao.SubiuEstoque = true;
        FProducao->CriarProducaoEntrada(Tipo, Operacao);
        break;
    case TTipoProduto::pNormal:
    case TTipoProduto::pGrade:
        Operacao.LimpaDadosEstoque();
        Operacao.SubiuEstoque = true;
        TController_SaldoProduto::AumentaQtd(Operacao.CodProduto, Operacao.Quantidade);
        break;
    }
    GravaDadosEstoque(Tipo, Operacao);
    unidade.Commit();
}

void TvtEstoqueEntrada::VoltaEstoqueItem(TTipoMovimentacao Tipo, TOperacaoEntrada& Operacao)
{
    if (!Operacao.SubiuEstoque)
        return;

    // Moves back what the item's columns say came in, whatever the product is now;
    // a balance may go below zero.
    TUnidadeEstoque unidade;
    if (Operacao.CodBaixar > 0)
        TController_SaldoProduto::DiminuiQtd(Operacao.CodBaixar, Operacao.QuantidadeBaixar);
    else if (Operacao.CodProducao > 0)
        FProducao->VoltaProducaoEntrada(Operacao.CodProducao);
    else
        TController_SaldoProduto::DiminuiQtd(Operacao.CodProduto, Operacao.Quantidade);
    Operacao.LimpaDadosEstoque();
    GravaDadosEstoque(Tipo, Operacao);
    unidade.Commit();
}

void TvtEstoqueEntrada::SobeItem(TTipoMovimentacao Tipo, int32_t Sequencia)
{
    const auto operacao = GetDadosEstoque(Tipo, Sequencia);
    SobeEstoqueItem(Tipo, *operacao);
}

void TvtEstoqueEntrada::VoltaItem(TTipoMovimentacao Tipo, int32_t Sequencia)
{
    const auto operacao = GetDadosEstoque(Tipo, Sequencia);
    VoltaEstoqueItem(Tipo, *operacao);
}

void TvtEstoqueEntrada::SobeOperacao(TTipoMovimentacao Tipo, int32_t CodOperacao)
{
    if (CodOperacao == 0)
        return;
    const auto itens = GetItensOperacao(Tipo, CodOperacao);
    for (TOperacaoEntrada& operacao : *itens)
        SobeEstoqueItem(Tipo, operacao);
}

void TvtEstoqueEntrada::VoltaOperacao(TTipoMovimentacao Tipo, int32_t CodOperacao)
{
    if (CodOperacao == 0)
        return;
    const auto itens = GetItensOperacao(Tipo, CodOperacao);
    for (TOperacaoEntrada& operacao : *itens)
        VoltaEstoqueItem(Tipo, operacao);
}
