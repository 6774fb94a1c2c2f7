/*
 * Turns a movement of a composed product into movements of its recipe's ingredients. Each creating
 * path reads the recipe, fills a header, then opens a unit of work in which the header is
 * inserted, the lines are saved and the balances move. The header comes first because its new code
 * goes into every line. Purchases and exits share the same line code and differ in the balance
 * function passed to it, and an undo passes the opposite one. Undoing works from the stored lines
 * and never reads the recipe.
 */
#include "vtEstoque.Producao.h"

#include "Controller.ProdutoOrigemFinal.h"
#include "Controller.Producao.h"
#include "Controller.ProducaoProduto.h"
#include "Controller.SaldoProduto.h"
#include "DTO.OperacaoEntrada.h"
#include "DTO.OperacaoSaida.h"
#include "RoundABNT.h"
#include "UnidadeEstoque.h"
#include "vtException.h"

#include <vector>

namespace {

using Receita = vt::TObjectList<TProdutoOrigemFinal>;
using Linhas = vt::TObjectList<TProducaoProduto>;
// TController_SaldoProduto::AumentaQtdLista or DiminuiQtdLista.
using Movimento = void (*)(const std::vector<TMovimentoSaldo>& Movimentos);

// Quantities are rounded to four places before they are stored, moved or compared, so 0.33333 of
// an ingredient for 2 units counts as 0.6667.
double Arredonda(double valor)
{
    return plat::RoundABNT(valor, 4);
}

[[noreturn]] void NaoSuportada()
{
    throw vt::Exception(QStringLiteral("Operação Não Suportada"));
}

// Read before anything is written, so an empty recipe leaves no trace.
std::unique_ptr<Receita> ReceitaDe(int32_t CodProdutoFinal)
{
    auto receita = TController_ProdutoOrigemFinal::GetReceitaComposto(CodProdutoFinal);
    if (receita->Count() == 0)
        throw vt::Exception(QStringLiteral("Sem Itens na Composição"));
    return receita;
}

TProducao Cabecalho(int32_t CodProdutoGerado, double Quantidade, bool TipoEntrada)
{
    TProducao cab;
    cab.Data = vt::TDate(vt::Now().value);
    cab.Codprodutogerado = CodProdutoGerado;
    cab.Qtdproducao = Quantidade;
    cab.Status = QStringLiteral("Produzido");
    cab.TipoEntrada = TipoEntrada;
    return cab;
}

// Links the header to the one document field that fits the kind. Kinds that leave the switch by
// break, purchases among them, end in the exception; ProduzSaida calls this before its unit opens,
// so nothing has been written by then.
void DocumentoDaSaida(TProducao& cab, TTipoMovimentacao Tipo, int32_t CodOperacao)
{
    switch (Tipo) {
    case TTipoMovimentacao::tmVenda: cab.Codvenda = CodOperacao; return;
    case TTipoMovimentacao::tmPedido: cab.Codpedido = CodOperacao; return;
    case TTipoMovimentacao::tmEntrega: cab.Codentrega = CodOperacao; return;
    case TTipoMovimentacao::tmOrdemProducao: cab.CodOrdemProducao = CodOperacao; return;
    case TTipoMovimentacao::tmPedidoVenda:
    case TTipoMovimentacao::tmCompra: break;
    }
    NaoSuportada();
}

// One line per recipe row, all saved before the ingredients move by the lines'
// stored totals.
void ProduzLinhas(int32_t CodProducao, const Receita& receita, double Quantidade, Movimento move)
{
    Linhas linhas;
    std::vector<TMovimentoSaldo> movimentos;
    for (const TProdutoOrigemFinal& item : receita) {
        TProducaoProduto& linha = linhas.Add(std::make_unique<TProducaoProduto>());
        linha.Codproducao = CodProducao;
        linha.Codprodutoproducao = item.Codprodutoorigem;
        linha.Quantidadeunt = item.Quantidade;
        linha.Quantidadetot = Arredonda(item.Quantidade * Quantidade);
        // The movement takes the rounded total just stored in the line, not a fresh product, so a
        // later undo moves back the same figure.
        movimentos.push_back({linha.Codprodutoproducao, linha.Quantidadetot});
    }
    TController_ProducaoProduto::Inserir(linhas);
    move(movimentos);
}

// Each stored line moved back by its stored total, whatever the recipe is now.
void VoltaLinhas(int32_t CodProducao, Movimento move)
{
    const auto linhas = TController_ProducaoProduto::GetItensProducao(CodProducao);
    std::vector<TMovimentoSaldo> movimentos;
    for (const TProducaoProduto& linha : *linhas)
        movimentos.push_back({linha.Codprodutoproducao, linha.Quantidadetot});
    move(movimentos);
}

} // namespace

int32_t TvtEstoqueProducao::CriarProducaoEntrada(TTipoMovimentacao Tipo, TOperacaoEntrada& Operacao)
{
    // The recipe is checked before the kind, so a product without one is reported first whatever
    // the kind.
    const auto receita = ReceitaDe(Operacao.CodProduto);
    if (Tipo != TTipoMovimentacao::tmCompra)
        NaoSuportada();
    TProducao cab = Cabecalho(Operacao.CodProduto, Operacao.Quantidade, true);
    cab.Codcompra = Operacao.CodOperacao;
    cab.Sequenciaitem = Operacao.Sequencia;

    const int32_t anterior = Operacao.CodProducao;
    try {
        // Declared inside the try so that an uncommitted unit is already closed when the catch
        // restores the code.
        TUnidadeEstoque unidade;
        TController_Producao::Inserir(cab);
        Operacao.CodProducao = cab.Codproducao;
        ProduzLinhas(cab.Codproducao, *receita, Operacao.Quantidade, &TController_SaldoProduto::AumentaQtdLista);
        unidade.Commit();
    } catch (...) {
        // The production is gone with the unit; the record must not name it.
        Operacao.CodProducao = anterior;
        throw;
    }
    return cab.Codproducao;
}

namespace {

// Shared by both exit methods, which differ in how they treat an empty recipe; the caller must
// pass one with rows, since this does not check.
int32_t ProduzSaida(TTipoMovimentacao Tipo, const TOperacaoSaida& Operacao, const Receita& receita)
{
    TProducao cab = Cabecalho(Operacao.CodProduto, Operacao.Quantidade, false);
    DocumentoDaSaida(cab, Tipo, Operacao.CodOperacao);
    cab.Sequenciaitem = Operacao.Sequencia;

    TUnidadeEstoque unidade;
    TController_Producao::Inserir(cab);
    ProduzLinhas(cab.Codproducao, receita, Operacao.Quantidade, &TController_SaldoProduto::DiminuiQtdLista);
    unidade.Commit();
    return cab.Codproducao;
}

} // namespace

int32_t TvtEstoqueProducao::CriarProducaoSaida(TTipoMovimentacao Tipo, const TOperacaoSaida& Operacao)
{
    // The temporary recipe lives until the whole expression ends, so the reference stays valid
    // throughout the call.
    return ProduzSaida(Tipo, Operacao, *ReceitaDe(Operacao.CodProduto));
}

int32_t TvtEstoqueProducao::CriarProducaoSaidaSeHouverReceita(TTipoMovimentacao Tipo, const TOperacaoSaida& Operacao)
{
    const auto receita = TController_ProdutoOrigemFinal::GetReceitaComposto(Operacao.CodProduto);
    // Zero tells the exit part that nothing was produced, and it then lowers the product itself.
    return receita->Count() == 0 ? 0 : ProduzSaida(Tipo, Operacao, *receita);
}

void TvtEstoqueProducao::VoltaProducaoEntrada(int32_t CodProducao)
{
    TUnidadeEstoque unidade;
    // Must run before the delete below, because the totals to move back are read from the stored
    // lines.
    VoltaLinhas(CodProducao, &TController_SaldoProduto::DiminuiQtdLista);
    // Lines first: none may name a header that is gone.
    TController_ProducaoProduto::DeleteByCodProducao(CodProducao);
    TController_Producao::Delete(CodProducao);
    unidade.Commit();
}

// Call it once per production: the lines stay and the status is not consulted, so each call raises
// the ingredients. The exit part ensures this through the item's VoltouEstoque flag.
void TvtEstoqueProducao::VoltaProducaoSaida(int32_t CodProducao)
{
    TUnidadeEstoque unidade;
    VoltaLinhas(CodProducao, &TController_SaldoProduto::AumentaQtdLista);
    TController_Producao::AtualizaStatus(CodProducao, QStringLiteral("Desfeito"));
    unidade.Commit();
}

// Throws on an empty recipe instead of answering, so the exit part asks PossuiReceita first.
bool TvtEstoqueProducao::VerificaQuantidade(int32_t CodprodutoFinal, double Quantidade)
{
    const auto receita = ReceitaDe(CodprodutoFinal);
    for (const TProdutoOrigemFinal& item : *receita) {
        if (item.Permitivendernegativo)
            continue;
        // Both sides are rounded so that binary noise cannot refuse an exact balance: 0.1 for 3
        // units computes slightly above 0.3, yet a balance of 0.3 covers it.
        if (Arredonda(item.QtdOrigem) < Arredonda(item.Quantidade * Quantidade))
            return false;
    }
    return true;
}

bool TvtEstoqueProducao::PossuiReceita(int32_t CodProdutoFinal)
{
    return TController_ProdutoOrigemFinal::PossuiReceita(CodProdutoFinal);
}

int32_t TvtEstoqueProducao::CriarProducaoAvulsa(int32_t CodprodutoFinal, double Quantidade)
{
    const auto receita = ReceitaDe(CodprodutoFinal);
    TProducao cab = Cabecalho(CodprodutoFinal, Quantidade, false);

    TUnidadeEstoque unidade;
    TController_Producao::Inserir(cab);
    ProduzLinhas(cab.Codproducao, *receita, Quantidade, &TController_SaldoProduto::DiminuiQtdLista);
    // The product's own balance rises in the same unit, so it cannot gain stock without its
    // ingredients being lowered.
    TController_SaldoProduto::AumentaQtd(CodprodutoFinal, Quantidade);
    unidade.Commit();
    return cab.Codproducao;
}
