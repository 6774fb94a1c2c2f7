/*
 * Serves sale items to callers as full rows and to the stock exit as stock records. The exit's
 * adapter forwards reads and writes to the controller's static functions, and on a return it also
 * releases the item's batch allocations. Reading and writing mirror each other:
 * ProdutoVendaToOperacaoSaida swaps the two quantity fields on the way out and SetDadosEstoque
 * swaps them back, so a change to one needs the same change in the other.
 */
#include "Controller.ProdutoVenda.h"

#include "Controller.LoteProdutoVendaNF.h"
#include "uReceituario.h"
#include "vtConexaoLocal.h"
#include "vtEstoque.Types.h"
#include "vtPoolQuery.h"

using vt::TCVWhere;

namespace {

class TAdaptadorProdutoVenda final : public ivtAdaptadorItemSaida {
public:
    std::unique_ptr<TOperacaoSaida> GetDadosEstoque(int32_t Sequencia) override
    {
        return TController_ProdutoVenda::GetDadosEstoque(Sequencia);
    }
    std::unique_ptr<vt::TObjectList<TOperacaoSaida>> GetItensOperacao(int32_t CodOperacao) override
    {
        return TController_ProdutoVenda::GetDadosEstoqueByCodVenda(CodOperacao);
    }
    std::optional<double> SetDadosEstoque(const TOperacaoSaida& Operacao) override
    {
        return TController_ProdutoVenda::SetDadosEstoque(Operacao);
    }
    // Each allocation in force is cancelled and its quantity given back to its
    // batch in a unit of its own; one that fails is logged there and stays in
    // force, and the item's return goes on.
    void VoltaLoteItem(const TOperacaoSaida& Operacao) override
    {
        // The list is a copy taken before the loop, so cancelling allocations does not disturb the
        // iteration. Cancelled ones are left out of the next read, so a repeated return does not
        // give their quantity back twice.
        const auto lotes = TController_LoteProdutoVendaNF::GetLoteProdutoVenda(Operacao.Sequencia);
        for (const TLoteProdutoVendaNF& lote : *lotes)
            TReceituario::ApagaLote(lote.Codloteprodutovendanf);
    }
};

} // namespace

std::shared_ptr<ivtAdaptadorItemSaida> TController_ProdutoVenda::AdaptadorEstoque()
{
    return std::make_shared<TAdaptadorProdutoVenda>();
}

std::shared_ptr<vt::ivtDAO<TProdutoVenda>> TController_ProdutoVenda::GetDao()
{
    return vt::TvtDAO<TProdutoVenda>::New(&vt::TConexaoLocal::Atual(), true);
}

// The caller owns the returned copy, ordered by item key. With RecuperaCancelados the status
// criterion is dropped, and cancelled and active items come back together.
std::unique_ptr<vt::TObjectList<TProdutoVenda>> TController_ProdutoVenda::GetProdutos(int32_t CodVenda,
                                                                                       bool RecuperaCancelados)
{
    auto dao = GetDao();
    dao->AddWhere(QStringLiteral("codvenda"), CodVenda, TCVWhere::twIgual);
    // Not cancelled: NULL, and false as well where a writer stored it (a
    // false criterion would bind NULL here, as the column keeps false).
    if (!RecuperaCancelados)
        dao->AddWhereOr(vt::CamposValor(
            vt::CampoValorNull(QStringLiteral("statusatualizado")),
            vt::CampoValor(QStringLiteral("statusatualizado"), true, TCVWhere::twDiferente)));
    return dao->Order(QStringLiteral("sequencia")).Find(0).ItensCopia();
}

std::unique_ptr<TOperacaoSaida> TController_ProdutoVenda::GetDadosEstoque(int32_t Sequencia)
{
    // A key without a row yields an empty item here, and so a record whose Sequencia is 0.
    const auto item = GetDao()
                          ->Campos(Saida_Campos_ProdutoVenda)
                          .AddWhere(QStringLiteral("sequencia"), Sequencia, TCVWhere::twIgual)
                          .Find(1)
                          .First();
    return ProdutoVendaToOperacaoSaida(*item);
}

std::unique_ptr<vt::TObjectList<TOperacaoSaida>> TController_ProdutoVenda::GetDadosEstoqueByCodVenda(int32_t CodVenda)
{
    // There is no status criterion, unlike in GetProdutos, so cancelled items of the sale are
    // listed too.
    auto dao = GetDao();
    dao->Campos(Saida_Campos_ProdutoVenda).AddWhere(QStringLiteral("codvenda"), CodVenda, TCVWhere::twIgual).Find(0);
    auto lista = std::make_unique<vt::TObjectList<TOperacaoSaida>>();
    for (const TProdutoVenda& pv : dao->Itens())
        lista->Add(ProdutoVendaToOperacaoSaida(pv));
    return lista;
}

std::unique_ptr<TOperacaoSaida> TController_ProdutoVenda::ProdutoVendaToOperacaoSaida(const TProdutoVenda& PV)
{
    auto op = std::make_unique<TOperacaoSaida>();
    op->Sequencia = PV.Sequencia;
    op->CodProduto = PV.Codproduto;
    op->CodOperacao = PV.Codvenda;
    op->CodCfop = PV.Codcfop;
    op->Quantidade = PV.Quantidade;
    op->BaixouEstoque = PV.BaixouEstoque;
    op->CodProducao = PV.CodProducao;
    // The two quantities trade names between item and record. An item with QuantidadeProduto 2.5
    // and QuantidadeBaixar 1 gives a record with QuantidadeBaixar 2.5 and QuantidadeProduto 1;
    // SetDadosEstoque then writes 2.5 to quantidadeproduto and 1 to quantidadebaixar.
    op->QuantidadeBaixar = PV.QuantidadeProduto;
    op->CodBaixar = PV.CodBaixar;
    op->VoltouEstoque = PV.VoltouEstoque;
    op->QuantidadeProduto = PV.QuantidadeBaixar;
    op->CodBaixarNoEstoque = PV.CodBaixarNoEstoque;
    op->TipoProduto = PV.TipoProduto;
    return op;
}

std::optional<double> TController_ProdutoVenda::SetDadosEstoque(const TOperacaoSaida& Operacao)
{
    // The write rules of the item's mapping, in one statement that answers the
    // quantity kept so the exit can tell a column that keeps fewer decimals.
    const auto r = vt::TvtPoolQuery::Alugar(
        &vt::TConexaoLocal::Atual(),
        QStringLiteral("update produtovenda set baixouestoque = :baixouestoque, codproducao = :codproducao, "
                       "quantidadebaixar = :quantidadebaixar, codbaixar = :codbaixar, voltouestoque = :voltouestoque, "
                       "quantidadeproduto = :quantidadeproduto, codbaixarnoestoque = :codbaixarnoestoque, "
                       "tipoproduto = :tipoproduto where sequencia = :sequencia returning quantidadeproduto"),
        false);
    auto& q = *r;
    // Binds NULL when the value equals the given empty one: 0 becomes NULL, 7 stays 7. An empty
    // text counts as equal to QString(), so it is stored as NULL too.
    const auto nulo = [](auto valor, auto vazio) { return valor != vazio ? QVariant(valor) : QVariant(); };
    // Bound as it is, so false is stored as false, while a false voltouestoque below becomes NULL.
    q.ParamByName(QStringLiteral("baixouestoque")) = Operacao.BaixouEstoque;
    q.ParamByName(QStringLiteral("codproducao")) = nulo(Operacao.CodProducao, 0);
    // Crossed on purpose, as is quantidadeproduto below: this undoes the swap made when the record
    // was read.
    q.ParamByName(QStringLiteral("quantidadebaixar")) = nulo(Operacao.QuantidadeProduto, 0.0);
    q.ParamByName(QStringLiteral("codbaixar")) = nulo(Operacao.CodBaixar, 0);
    q.ParamByName(QStringLiteral("voltouestoque")) = nulo(Operacao.VoltouEstoque, false);
    q.ParamByName(QStringLiteral("quantidadeproduto")) = nulo(Operacao.QuantidadeBaixar, 0.0);
    q.ParamByName(QStringLiteral("codbaixarnoestoque")) = nulo(Operacao.CodBaixarNoEstoque, 0);
    q.ParamByName(QStringLiteral("tipoproduto")) = nulo(Operacao.TipoProduto, QString());
    q.ParamByName(QStringLiteral("sequencia")) = Operacao.Sequencia;
    // Opened like a query because the returning clause makes the update answer with a row; an
    // empty answer means no item has that key.
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    // Field 0 is quantidadeproduto, the one column returned, as stored. If the column kept three
    // decimals, 0.3337 sent would come back as 0.334.
    return q.Fields()[0]->AsFloat();
}
