#include "Controller.ProdutoEntrega.h"

#include "AdaptadorItemSaida.h"
#include "DBComponents.h"
#include "DTO.SaldoProduto.h"
#include "vtConexaoLocal.h"
#include "vtPoolQuery.h"
#include "vtUnidadeConjunta.h"
#include "vtEstoque.h"
#include "vtEstoque.Types.h"

#include <algorithm>
#include <cmath>

using vt::TCVWhere;

namespace {

const QString Impressao_Pendente = QStringLiteral("1");

void CopiaDadosEstoque(const TProdutoEntrega& De, TProdutoEntrega& Para)
{
    Para.BaixouEstoque = De.BaixouEstoque;
    Para.CodProducao = De.CodProducao;
    Para.QuantidadeProduto = De.QuantidadeProduto;
    Para.CodBaixar = De.CodBaixar;
    Para.VoltouEstoque = De.VoltouEstoque;
}

void LimpaDadosEstoque(TProdutoEntrega& Item)
{
    CopiaDadosEstoque(TProdutoEntrega(), Item);
}

// As the column keeps it: three decimals.
bool MesmaQuantidade(double a, double b)
{
    return std::llround(a * 1000) == std::llround(b * 1000);
}

// Saves Item over Gravado (the stored row read in full; key 0 when there is none)
// and lowers it. Saving the caller's zeros over the stored flags would let the row
// be lowered twice, or a return miss what went out; a lowered row whose product or
// quantity changes is given back first, so the new lowering moves what it now says.
void SalvaEBaixa(vt::ivtDAO<TProdutoEntrega>& Dao, ivtEstoqueSaida& Saida, TProdutoEntrega& Item,
                 const TProdutoEntrega& Gravado, int32_t Emitente_ID)
{
    if (Gravado.Sequencia > 0) {
        const bool mudou =
            Gravado.Codproduto != Item.Codproduto || !MesmaQuantidade(Gravado.Quantidade, Item.Quantidade);
        if (mudou && Gravado.BaixouEstoque && !Gravado.VoltouEstoque) {
            Saida.VoltaItem(TTipoMovimentacao::tmEntrega, Gravado.Sequencia, true);
            LimpaDadosEstoque(Item);
        } else {
            CopiaDadosEstoque(Gravado, Item);
        }
    }
    if (Gravado.Sequencia > 0 || Item.Sequencia > 0) {
        Dao.InsertOrUpdate(Item, Emitente_ID);
    } else {
        // A row never stored goes in with one statement, which reads it back
        // with its product's kind: the lowering need not read the row again.
        // Without its product or delivery the kind comes back empty, and the
        // lowering below reports the item as not found.
        Dao.Inserir(Item);
        if (!Item.Tipo.isEmpty()) {
            const auto operacao = TController_ProdutoEntrega::ProdutoEntregaToOperacaoSaida(Item);
            Saida.BaixaItemLido(TTipoMovimentacao::tmEntrega, *operacao, TipoProdutoDe(Item.Tipo));
            return;
        }
    }
    Saida.BaixaItem(TTipoMovimentacao::tmEntrega, Item.Sequencia);
}

// The stored row of the same app item, read in full; an empty item when there is none.
std::unique_ptr<TProdutoEntrega> LinhaDoApp(vt::ivtDAO<TProdutoEntrega>& Dao, const TProdutoEntrega& Prod)
{
    return Dao
        .AddWhere(vt::CamposValor(
            vt::CampoValor(QStringLiteral("codentrega"), Prod.Codentrega, TCVWhere::twIgual),
            vt::CampoValor(QStringLiteral("sequenciaapp"), Prod.Sequenciaapp, TCVWhere::twIgual),
            vt::CampoValor(QStringLiteral("imei"), Prod.Imei, TCVWhere::twIgual)))
        .Find(0)
        .First();
}

void SalvaAcrescimo(vt::ivtDAO<TProdutoEntrega>& Dao, ivtEstoqueSaida& Saida, const TProdutoEntrega& Prod,
                    const TAcrescimo& Acrescimo, int32_t Emitente_ID)
{
    Dao.AddWhere(vt::CamposValor(
                     vt::CampoValor(QStringLiteral("codentrega"), Prod.Codentrega, TCVWhere::twIgual),
                     vt::CampoValor(QStringLiteral("sequenciaacrescimo"), Prod.Sequencia, TCVWhere::twIgual),
                     vt::CampoValor(QStringLiteral("codproduto"), Acrescimo.Codproduto, TCVWhere::twIgual)))
        .Find(0);
    const auto gravado = Dao.First();
    const auto item = Dao.First();
    item->Sequenciaacrescimo = Prod.Sequencia;
    item->Codentrega = Prod.Codentrega;
    item->Codpedidoapp = Prod.Codpedidoapp;
    item->Codproduto = Acrescimo.Codproduto;
    item->Quantidade = Acrescimo.Quantidade;
    item->Valorunitario = Acrescimo.Preco;
    item->Valortotal = Acrescimo.Total;
    item->Sequenciaapp = Prod.Sequenciaapp;
    item->Imei = Prod.Imei;
    item->Impressao = Impressao_Pendente;
    SalvaEBaixa(Dao, Saida, *item, *gravado, Emitente_ID);
}

} // namespace

std::shared_ptr<ivtAdaptadorItemSaida> TController_ProdutoEntrega::AdaptadorEstoque()
{
    return std::make_shared<TAdaptadorItemSaida>(&GetDadosEstoque, &GetDadosEstoqueByCodEntrega, &SetDadosEstoque);
}

std::shared_ptr<vt::ivtDAO<TProdutoEntrega>> TController_ProdutoEntrega::GetDao()
{
    return vt::TvtDAO<TProdutoEntrega>::New(&vt::TConexaoLocal::Atual(), true);
}

std::unique_ptr<TOperacaoSaida> TController_ProdutoEntrega::GetDadosEstoque(int32_t Sequencia)
{
    // The item's stock fields and its product's kind and balance in one read,
    // joined as the item itself is: without its product or delivery, no item.
    const auto r = vt::TvtPoolQuery::Alugar(
        &vt::TConexaoLocal::Atual(),
        QStringLiteral("select pe.sequencia, pe.codproduto, pe.codentrega, pe.quantidade, pe.baixouestoque, "
                       "pe.codproducao, pe.quantidadeproduto, pe.codbaixar, pe.voltouestoque, p.tipo, "
                       "p.permitivendernegativo, p.quantidade as saldoproduto from produtoentrega pe inner join "
                       "produto p on p.codproduto = pe.codproduto inner join entrega e on e.codentrega = "
                       "pe.codentrega where pe.sequencia = :sequencia limit 1"),
        false);
    auto& q = *r;
    q.ParamByName(QStringLiteral("sequencia")) = Sequencia;
    q.Open();
    auto op = std::make_unique<TOperacaoSaida>();
    if (q.IsEmpty())
        return op;
    auto campo = [&q](const char* nome) -> plat::TDBField& { return q.FieldByName(QLatin1String(nome)); };
    op->Sequencia = campo("sequencia").AsInteger();
    op->CodProduto = campo("codproduto").AsInteger();
    op->CodOperacao = campo("codentrega").AsInteger();
    op->CodCfop = 0;
    op->Quantidade = campo("quantidade").AsFloat();
    op->BaixouEstoque = campo("baixouestoque").AsBoolean();
    op->CodProducao = campo("codproducao").AsInteger();
    op->QuantidadeBaixar = campo("quantidadeproduto").AsFloat();
    op->CodBaixar = campo("codbaixar").AsInteger();
    op->VoltouEstoque = campo("voltouestoque").AsBoolean();
    auto produto = std::make_shared<TSaldoProduto>();
    produto->Codproduto = op->CodProduto;
    produto->Tipo = campo("tipo").AsString();
    produto->Permitivendernegativo = campo("permitivendernegativo").AsBoolean();
    produto->Quantidade = campo("saldoproduto").AsFloat();
    op->Produto = std::move(produto);
    return op;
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
    return OperacaoSaidaDoItem(Pe, Pe.Codentrega);
}

std::optional<double> TController_ProdutoEntrega::SetDadosEstoque(const TOperacaoSaida& Operacao)
{
    return GravaDadosEstoqueSaida(QStringLiteral("produtoentrega"), Operacao);
}

void TController_ProdutoEntrega::SalvaProdutos(const std::vector<TProdutoEntrega*>& Prods, int32_t Emitente_ID)
{
    // An item with add-ons stores them under its own key, one by one.
    const bool juntos = Prods.size() > 1 && std::all_of(Prods.begin(), Prods.end(), [](const TProdutoEntrega* p) {
        return p->Acrescimos.size() == 0;
    });
    if (!juntos) {
        for (TProdutoEntrega* prod : Prods)
            SalvaProduto(*prod, Emitente_ID, false);
        return;
    }
    vt::TUnidadeConjunta unidade;
    const auto dao = vt::TvtDAO<TProdutoEntrega>::New(&vt::TConexaoLocal::Atual(), true);
    const auto saida = NewvtEstoque()->Saida();
    for (TProdutoEntrega* prod : Prods) {
        prod->Sequencia = 0;
        prod->Observacoes = prod->GetObsComAcrescimo();
        prod->Impressao = Impressao_Pendente;
    }
    // Each row comes back with its product's kind, as a row of its own does;
    // the lowering reads the balances it needs as it goes, so an item sees
    // what the items before it took.
    dao->InserirVarios(Prods);
    for (TProdutoEntrega* prod : Prods) {
        if (prod->Tipo.isEmpty()) {
            saida->BaixaItem(TTipoMovimentacao::tmEntrega, prod->Sequencia);
            continue;
        }
        const auto operacao = ProdutoEntregaToOperacaoSaida(*prod);
        saida->BaixaItemLido(TTipoMovimentacao::tmEntrega, *operacao, TipoProdutoDe(prod->Tipo));
    }
    unidade.Commit();
}

void TController_ProdutoEntrega::SalvaProduto(TProdutoEntrega& Prod, int32_t Emitente_ID, bool App)
{
    // Inside an import's unit the item joins it: the import undoes the whole
    // order when an item fails.
    vt::TUnidadeConjunta unidade;
    const auto dao = vt::TvtDAO<TProdutoEntrega>::New(&vt::TConexaoLocal::Atual(), true);
    const auto saida = NewvtEstoque()->Saida();

    const auto gravado = App ? LinhaDoApp(*dao, Prod) : std::make_unique<TProdutoEntrega>();
    Prod.Sequencia = gravado->Sequencia;
    Prod.Observacoes = Prod.GetObsComAcrescimo();
    Prod.Impressao = Impressao_Pendente;
    SalvaEBaixa(*dao, *saida, Prod, *gravado, Emitente_ID);

    for (const TAcrescimo& acrescimo : Prod.Acrescimos)
        SalvaAcrescimo(*dao, *saida, Prod, acrescimo, Emitente_ID);
    unidade.Commit();
}

void TController_ProdutoEntrega::EnviaParaImpressao(int32_t CodEntrega)
{
    GetDao()->Update(
        vt::CamposValor(vt::CampoValorNull(QStringLiteral("impressao"))),
        vt::CamposValor(vt::CampoValor(QStringLiteral("codentrega"), CodEntrega, TCVWhere::twIgual)));
}
