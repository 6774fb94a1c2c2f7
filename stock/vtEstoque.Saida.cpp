#include "vtEstoque.Saida.h"

#include "Controller.CFOP.h"
#include "Controller.Configuracao.h"
#include "Controller.ProdutoOrigemFinal.h"
#include "Controller.SaldoProduto.h"
#include "DTO.OperacaoSaida.h"
#include "RoundABNT.h"
#include "UnidadeEstoque.h"
#include "vtEstoque.Adaptadores.h"
#include "vtException.h"

#include <cmath>
#include <optional>

using TM = TTipoMovimentacao;
using Itens = vt::TObjectList<TOperacaoSaida>;

namespace {

double R(double valor)
{
    return plat::RoundABNT(valor, 4);
}

// Balance against quantity after rounding; a value that is no number lets the
// movement through, as the shop's other programs do.
bool Cobre(double saldo, double quantidade)
{
    return std::isnan(saldo) || std::isnan(quantidade) || R(saldo) >= R(quantidade);
}

// Table orders and deliveries lower stock only when the shop asks for it.
bool TipoBaixaEstoque(TM Tipo)
{
    if (Tipo == TM::tmPedido || Tipo == TM::tmEntrega)
        return TController_Configuracao::BaixaEstoqueRestaurante();
    return true;
}

// The settings the lowerings of one call read, each at most once and only when
// needed; for table orders and deliveries both in one read, since the restaurant
// one is needed first anyway.
class AjustesBaixa {
public:
    explicit AjustesBaixa(TM Tipo) : FRestaurante(Tipo == TM::tmPedido || Tipo == TM::tmEntrega) {}

    bool Baixa()
    {
        if (FRestaurante && !FBaixa) {
            const TBaixaEstoqueRestaurante lidos = TController_Configuracao::BaixaEstoqueRestauranteEComposicao();
            FBaixa = lidos.Baixa;
            FComposicao = lidos.Composicao;
        }
        return FBaixa.value_or(true);
    }

    bool Composicao()
    {
        if (!FComposicao)
            FComposicao = TController_Configuracao::BaixaComposicao();
        return *FComposicao;
    }

private:
    const bool FRestaurante;
    std::optional<bool> FBaixa;
    std::optional<bool> FComposicao;
};

void BaixaProprio(TOperacaoSaida& Operacao, int32_t CodProduto)
{
    Operacao.LimpaDadosEstoque();
    Operacao.BaixouEstoque = true;
    TController_SaldoProduto::DiminuiQtd(CodProduto, Operacao.Quantidade);
}

// Lowers the linked origin product in the item's place; without a link, the
// product itself.
void BaixaOrigem(TOperacaoSaida& Operacao, int32_t CodProduto)
{
    auto vinculo = TController_ProdutoOrigemFinal::GetProdBaixar(CodProduto);
    if (vinculo->Codprodutoorigem < 1) {
        BaixaProprio(Operacao, CodProduto);
        return;
    }
    const double quantidade = R(vinculo->Quantidade * Operacao.Quantidade);
    Operacao.LimpaDadosEstoque();
    Operacao.BaixouEstoque = true;
    Operacao.QuantidadeBaixar = quantidade;
    Operacao.CodBaixar = vinculo->Codprodutoorigem;
    Operacao.CodBaixarNoEstoque = vinculo->Codprodutoorigem;
    Operacao.QuantidadeProduto = vinculo->Quantidade;
    Operacao.TipoProduto = QStringLiteral("Produto Baixar");
    TController_SaldoProduto::DiminuiQtd(vinculo->Codprodutoorigem, quantidade);
}

bool SaiPorSi(TTipoProduto Tipo)
{
    return Tipo == TTipoProduto::pNormal || Tipo == TTipoProduto::pGrade;
}

// Lowers the item its product's way: by itself when its balance covers the
// item, otherwise as its kind says.
void BaixaPeloSaldo(ivtEstoqueProducao& Producao, AjustesBaixa& ajustes, TM Tipo, TOperacaoSaida& Operacao)
{
    // The product as the item's own read found it, else read now; used once.
    std::shared_ptr<const TSaldoProduto> saldo = std::move(Operacao.Produto);
    if (!saldo)
        saldo = TController_SaldoProduto::Get(Operacao.CodProduto);
    if (Cobre(saldo->Quantidade, Operacao.Quantidade)) {
        BaixaProprio(Operacao, saldo->Codproduto);
        return;
    }
    switch (saldo->TipoProduto()) {
    case TTipoProduto::pNormal:
    case TTipoProduto::pGrade: BaixaProprio(Operacao, saldo->Codproduto); break;
    case TTipoProduto::pBaixar:
    case TTipoProduto::pAcrescimo: BaixaOrigem(Operacao, saldo->Codproduto); break;
    case TTipoProduto::pComposto: {
        // Without a recipe nothing is produced and the product itself goes out.
        const int32_t producao = ajustes.Composicao() ? Producao.CriarProducaoSaidaSeHouverReceita(Tipo, Operacao) : 0;
        if (producao > 0) {
            Operacao.LimpaDadosEstoque();
            Operacao.BaixouEstoque = true;
            Operacao.CodProducao = producao;
        } else {
            BaixaProprio(Operacao, saldo->Codproduto);
        }
        break;
    }
    }
}

// TipoLido: the product's kind as the item's writer read it, when it did.
void BaixaEstoqueItem(ivtEstoqueProducao& Producao, ivtAdaptadorItemSaida& Adaptador, AjustesBaixa& ajustes, TM Tipo,
                      TOperacaoSaida& Operacao, std::optional<TTipoProduto> TipoLido = std::nullopt)
{
    if (Operacao.BaixouEstoque || !ajustes.Baixa() || TController_CFOP::NaoAlteraEstoque(Operacao.CodCfop))
        return;
    if (!std::isfinite(Operacao.Quantidade))
        throw vt::Exception(QStringLiteral("Quantidade inválida no item %1 (%2): %3")
                                .arg(Operacao.Sequencia)
                                .arg(NomeDoTipoMovimentacao(Tipo))
                                .arg(Operacao.Quantidade));

    TUnidadeEstoque unidade;
    // Such a product goes out by itself whatever its balance: no need to read it.
    if (!Operacao.Produto && TipoLido && SaiPorSi(*TipoLido))
        BaixaProprio(Operacao, Operacao.CodProduto);
    else
        BaixaPeloSaldo(Producao, ajustes, Tipo, Operacao);
    ConfereQuantidadeGravada(Tipo, Operacao.Sequencia, Operacao.QuantidadeBaixar, Adaptador.SetDadosEstoque(Operacao));
    unidade.Commit();
}

} // namespace

TvtEstoqueSaida::TvtEstoqueSaida(std::shared_ptr<ivtEstoqueProducao> aProducao)
    : FProducao(std::move(aProducao))
{
}

void TvtEstoqueSaida::VoltaEstoqueItem(TM Tipo, ivtAdaptadorItemSaida& Adaptador, TOperacaoSaida& Operacao,
                                       bool LimpaDadosEstoque)
{
    if (!Operacao.BaixouEstoque || Operacao.VoltouEstoque)
        return;

    TUnidadeEstoque unidade;
    if (Operacao.CodBaixar > 0)
        TController_SaldoProduto::AumentaQtd(Operacao.CodBaixar, Operacao.QuantidadeBaixar);
    else if (Operacao.CodProducao > 0)
        FProducao->VoltaProducaoSaida(Operacao.CodProducao);
    else
        TController_SaldoProduto::AumentaQtd(Operacao.CodProduto, Operacao.Quantidade);
    Operacao.VoltouEstoque = true;
    if (LimpaDadosEstoque)
        Operacao.LimpaDadosEstoque();
    ConfereQuantidadeGravada(Tipo, Operacao.Sequencia, Operacao.QuantidadeBaixar, Adaptador.SetDadosEstoque(Operacao));
    Adaptador.VoltaLoteItem(Operacao);
    unidade.Commit();
}

void TvtEstoqueSaida::BaixaItem(TM Tipo, int32_t Sequencia)
{
    const auto adaptador = AdaptadorSaida(Tipo);
    auto operacao = adaptador->GetDadosEstoque(Sequencia);
    // Lowering product 0 in place of a lost item would hide the fault.
    if (Sequencia != 0 && operacao->Sequencia == 0)
        throw vt::Exception(
            QStringLiteral("Item %1 (%2) não encontrado: sem o item, seu produto ou seu documento, o estoque não foi "
                           "baixado")
                .arg(Sequencia)
                .arg(NomeDoTipoMovimentacao(Tipo)));
    AjustesBaixa ajustes(Tipo);
    BaixaEstoqueItem(*FProducao, *adaptador, ajustes, Tipo, *operacao);
}

void TvtEstoqueSaida::BaixaItemLido(TM Tipo, TOperacaoSaida& Operacao, TTipoProduto TipoDoProduto)
{
    const auto adaptador = AdaptadorSaida(Tipo);
    AjustesBaixa ajustes(Tipo);
    BaixaEstoqueItem(*FProducao, *adaptador, ajustes, Tipo, Operacao, TipoDoProduto);
}

void TvtEstoqueSaida::VoltaItem(TM Tipo, int32_t Sequencia, bool LimpaDadosEstoque)
{
    const auto adaptador = AdaptadorSaida(Tipo);
    auto operacao = adaptador->GetDadosEstoque(Sequencia);
    VoltaEstoqueItem(Tipo, *adaptador, *operacao, LimpaDadosEstoque);
}

void TvtEstoqueSaida::VoltaOperacao(TM Tipo, int32_t CodOperacao, bool LimpaDadosEstoque)
{
    if (CodOperacao == 0)
        return;
    const auto adaptador = AdaptadorSaida(Tipo);
    auto itens = adaptador->GetItensOperacao(CodOperacao);
    for (TOperacaoSaida& operacao : *itens)
        VoltaEstoqueItem(Tipo, *adaptador, operacao, LimpaDadosEstoque);
}

void TvtEstoqueSaida::BaixaOperacaoQueJaVoltouEstoque(TM Tipo, int32_t CodOperacao, bool LimpaDadosEstoque)
{
    if (CodOperacao == 0)
        return;
    const auto adaptador = AdaptadorSaida(Tipo);
    auto itens = adaptador->GetItensOperacao(CodOperacao);
    // One call is one operation: its items see the same settings.
    AjustesBaixa ajustes(Tipo);
    for (TOperacaoSaida& operacao : *itens) {
        if (!operacao.BaixouEstoque || !operacao.VoltouEstoque)
            continue;
        operacao.LimpaDadosEstoque();
        BaixaEstoqueItem(*FProducao, *adaptador, ajustes, Tipo, operacao);
    }
}

bool TvtEstoqueSaida::VerificarQuantidade(TM Tipo, int32_t CodProduto, double Quantidade)
{
    if (TController_Configuracao::EstoqueNegativo() || !TipoBaixaEstoque(Tipo))
        return true;
    const auto saldo = TController_SaldoProduto::Get(CodProduto);
    if (Cobre(saldo->Quantidade, Quantidade))
        return true;
    switch (saldo->TipoProduto()) {
    case TTipoProduto::pNormal:
    case TTipoProduto::pGrade: return saldo->Permitivendernegativo;
    case TTipoProduto::pBaixar:
    case TTipoProduto::pAcrescimo: {
        const auto vinculo = TController_ProdutoOrigemFinal::GetProdBaixar(saldo->Codproduto);
        if (vinculo->Codprodutoorigem < 1)
            return saldo->Permitivendernegativo;
        return vinculo->Permitivendernegativo || Cobre(vinculo->QtdOrigem, Quantidade * vinculo->Quantidade);
    }
    case TTipoProduto::pComposto:
        if (TController_Configuracao::BaixaComposicao() && FProducao->PossuiReceita(CodProduto))
            return FProducao->VerificaQuantidade(CodProduto, Quantidade);
        return saldo->Permitivendernegativo;
    }
    return saldo->Permitivendernegativo;
}
