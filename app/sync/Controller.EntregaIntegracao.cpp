#include "Controller.EntregaIntegracao.h"

#include "Controller.Entrega.h"
#include "DBComponents.h"
#include "uComando.h"
#include "uImportacaoTarune.h"
#include "vtConexaoLocal.h"
#include "vtEstoque.h"
#include "vtPoolQuery.h"
#include "vtUnidadeConjunta.h"

#include <vector>

using vt::TCVWhere;


std::shared_ptr<vt::ivtDAO<TEntrega>> TController_EntregaIntegracao::GetDaoEntrega()
{
    return vt::TvtDAO<TEntrega>::New(&vt::TConexaoLocal::Atual(), false);
}

std::shared_ptr<vt::ivtDAO<TPagamentoParcial>> TController_EntregaIntegracao::GetDaoPagamento()
{
    return vt::TvtDAO<TPagamentoParcial>::New(&vt::TConexaoLocal::Atual(), false);
}

int32_t TController_EntregaIntegracao::InserirEntrega(TEntrega& AEntrega)
{
    // The order keeps only the new key of its header.
    GetDaoEntrega()->InserirChave(AEntrega);
    return AEntrega.Codentrega;
}

void TController_EntregaIntegracao::InserirPagamento(TPagamentoParcial& APagamento)
{
    GetDaoPagamento()->InserirChave(APagamento);
}

void TController_EntregaIntegracao::FecharEntrega(int32_t ACodEntrega)
{
    if (ACodEntrega <= 0)
        return;
    GetDaoEntrega()->Update(
        vt::CamposValor(vt::CampoValor(QStringLiteral("status"), QStringLiteral("Fechada"), TCVWhere::twIgual),
                        vt::CampoValor(QStringLiteral("datahorafechamento"), vt::Now(), TCVWhere::twIgual)),
        vt::CamposValor(vt::CampoValor(QStringLiteral("codentrega"), ACodEntrega, TCVWhere::twIgual)));
}

void TController_EntregaIntegracao::AtualizarEtapa(int32_t ACodEntrega, const QString& AEtapa)
{
    if (ACodEntrega <= 0 || AEtapa.trimmed().isEmpty())
        return;
    GetDaoEntrega()->Update(
        vt::CamposValor(vt::CampoValor(QStringLiteral("etapa"), AEtapa, TCVWhere::twIgual),
                        vt::CampoValor(QStringLiteral("datahoraetapa"), vt::Now(), TCVWhere::twIgual)),
        vt::CamposValor(vt::CampoValor(QStringLiteral("codentrega"), ACodEntrega, TCVWhere::twIgual)));
}

void TController_EntregaIntegracao::CancelarEntrega(int32_t ACodEntrega)
{
    const auto entrega = TController_Entrega::Get(ACodEntrega);
    if (!entrega || entrega->Codentrega <= 0)
        return;
    entrega->Status = QStringLiteral("Cancelada");
    entrega->Etapa = QStringLiteral("CANCELADO");
    entrega->Datahoraetapa = vt::Now();
    // The save's own unit of work holds the status and the stock return together.
    TController_Entrega::Salvar(*entrega, 0, false, false);
}

void TController_EntregaIntegracao::CancelarPedidoVenda(int32_t ACodPedidoVenda)
{
    const auto q = vt::TvtPoolQuery::Alugar(
        &vt::TConexaoLocal::Atual(),
        QStringLiteral("update pedidovenda set status = 'C' where codpedidovenda = :codpedidovenda"), false);
    q->ParamByName(QStringLiteral("codpedidovenda")) = ACodPedidoVenda;
    q->ExecSQL();
}

namespace {

// The order's documents, then, with `estoque`, the balances and items a
// cancellation of its deliveries (of every one not cancelled, or of
// `codentrega` alone) touches, in the stock engine's own order: documents,
// balances, items. Each table's rows are locked in a query of their own (the
// clause is refused on aggregates and on a union), run in the order the outer
// select lists them: the server's way, not its promise, so the tests probe it.
// The balances are those the return will raise, as the engine decides it
// per item still out: the origin product when the item lowered one, else the
// lines of the production it went out through, else the item's own product;
// `for update` by codproduto, the engine's own locked read. Documents and
// items take `for no key update`, since what we write there changes no key.
// A delivery not cancelled that went into a sale stops the cancellation, so
// its balances and items are left alone; the documents' columns are read as
// the lock found them, after any writer we waited for.
void Travar(plat::TDBConnection& conn, int32_t pedidoId, bool estoque, int32_t codentrega)
{
    const auto trava = vt::TvtPoolQuery::Alugar(
        &conn,
        QStringLiteral(
            "with pedido as (select cast(:pedido_id as integer) as id), e as (select entrega.codentrega, "
            "upper(coalesce(entrega.status, '')) <> 'CANCELADA' as ativa, coalesce(entrega.codvenda, 0) > 0 as "
            "navenda from entrega, pedido where entrega.codigopedidotarunedelivery = pedido.id for no key update of "
            "entrega), v as (select pedidovenda.codpedidovenda from pedidovenda, pedido where "
            "pedidovenda.codigopedidotarunedelivery = pedido.id for no key update of pedidovenda), c as (select "
            "e.codentrega from e where cast(:estoque as boolean) and e.ativa and cast(:codentrega as integer) in (0, "
            "e.codentrega) and not exists (select from e where e.ativa and e.navenda)), f as (select pe.codproduto, "
            "coalesce(pe.codbaixar, 0) as codbaixar, coalesce(pe.codproducao, 0) as codproducao from produtoentrega "
            "pe where pe.codentrega in (select codentrega from c) and coalesce(pe.baixouestoque, false) and not "
            "coalesce(pe.voltouestoque, false)), s as (select p.codproduto from produto p where p.codproduto in "
            "(select case when f.codbaixar > 0 then f.codbaixar else f.codproduto end from f where f.codbaixar > 0 "
            "or f.codproducao <= 0 union all select pp.codprodutoproducao from f join producaoproduto pp on "
            "pp.codproducao = f.codproducao where f.codbaixar <= 0 and f.codproducao > 0) order by p.codproduto for "
            "update of p), i as (select pe.sequencia from produtoentrega pe where pe.codentrega in (select "
            "codentrega from c) for no key update of pe) select (select count(*) from e) as entregas, (select "
            "count(*) from v) as pedidos, (select count(*) from s) as saldos, (select count(*) from i) as itens"),
        false);
    trava->ParamByName(QStringLiteral("pedido_id")) = pedidoId;
    trava->ParamByName(QStringLiteral("estoque")) = estoque;
    trava->ParamByName(QStringLiteral("codentrega")) = codentrega;
    trava->Open();
    trava->Close();
}

}  // namespace

void TController_EntregaIntegracao::TravarDocumentosDoPedido(plat::TDBConnection& AConexao, int32_t APedidoId)
{
    Travar(AConexao, APedidoId, false, 0);
}

void TController_EntregaIntegracao::TravarCancelamento(plat::TDBConnection& AConexao, int32_t APedidoId,
                                                       int32_t ACodEntrega)
{
    Travar(AConexao, APedidoId, true, ACodEntrega);
}

int32_t TController_EntregaIntegracao::DevolverEstoqueEntrega(int32_t ACodEntrega)
{
    struct TItem {
        int32_t Sequencia = 0, Produto = 0, Baixou = 0;
        bool Lido = false;  // the stock engine finds the item with its own product
    };
    std::vector<TItem> itens;
    {
        // The items still out, as the stock engine decides it; the balance a
        // return raises is the origin product's when the item lowered one.
        const auto r = vt::TvtPoolQuery::Alugar(
            &vt::TConexaoLocal::Atual(),
            QStringLiteral("select pe.sequencia, pe.codproduto, case when coalesce(pe.codbaixar, 0) > 0 then "
                           "pe.codbaixar else pe.codproduto end as baixou, p.codproduto is not null as lido from "
                           "produtoentrega pe left join produto p on p.codproduto = pe.codproduto where pe.codentrega "
                           "= :codentrega and coalesce(pe.baixouestoque, false) and not coalesce(pe.voltouestoque, "
                           "false) order by pe.sequencia"),
            false);
        auto& q = *r;
        q.ParamByName(QStringLiteral("codentrega")) = ACodEntrega;
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            itens.push_back({F(q, "sequencia").AsInteger(), F(q, "codproduto").AsInteger(), F(q, "baixou").AsInteger(),
                             F(q, "lido").AsBoolean()});
        q.Close();
    }
    if (itens.empty())
        return 0;
    const auto saida = NewvtEstoque()->Saida();
    for (const TItem& item : itens) {
        const QString onde = QStringLiteral("o estoque do item %1 (produto %2) da entrega %3 não foi devolvido: ")
                                 .arg(item.Sequencia)
                                 .arg(item.Baixou)
                                 .arg(ACodEntrega);
        // The engine reads an item through its product: without it the item
        // would be passed over and its stock never given back.
        if (!item.Lido)
            throw plat::Exception(onde + QStringLiteral("produto %1 não encontrado").arg(item.Produto));
        try {
            saida->VoltaItem(TTipoMovimentacao::tmEntrega, item.Sequencia, false);
        } catch (const plat::EConexaoPerdida&) {
            // Not this item's fault: the pass pauses and reconnects.
            throw;
        } catch (const std::exception& e) {
            throw plat::Exception(onde + plat::ErrorMessage(e));
        }
    }
    return int32_t(itens.size());
}

TCancelamentoNaLoja TController_EntregaIntegracao::CancelarPedidoNaLoja(
    int32_t APedidoId, const std::function<void(int32_t)>& ACancelarEntrega,
    const std::function<void(const QString&)>& APontoDeFalha)
{
    plat::TDBConnection& conn = vt::TConexaoLocal::Atual();
    TravarCancelamento(conn, APedidoId);
    struct TDocumento {
        int32_t Codigo = 0, CodVenda = 0;
        bool Ativo = false;
    };
    std::vector<TDocumento> entregas, pedidos;
    {
        // Every document of the order, also those an earlier version wrote
        // twice (the look-up reads only the first of each), as they stand now
        // that their rows are ours.
        const auto r = vt::TvtPoolQuery::Alugar(
            &conn,
            QStringLiteral("with pedido as (select cast(:pedido_id as integer) as id) select 1 as tipo, codentrega as "
                           "codigo, upper(coalesce(status, '')) <> 'CANCELADA' as ativo, coalesce(codvenda, 0) as "
                           "codvenda from entrega, pedido where codigopedidotarunedelivery = pedido.id union all "
                           "select 2, codpedidovenda, status is distinct from 'C', 0 from pedidovenda, pedido where "
                           "codigopedidotarunedelivery = pedido.id order by 1, 2"),
            false);
        auto& q = *r;
        q.ParamByName(QStringLiteral("pedido_id")) = APedidoId;
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            (F(q, "tipo").AsInteger() == 1 ? entregas : pedidos)
                .push_back({F(q, "codigo").AsInteger(), F(q, "codvenda").AsInteger(), F(q, "ativo").AsBoolean()});
        q.Close();
    }

    TCancelamentoNaLoja feito;
    feito.NaLoja = !entregas.empty() || !pedidos.empty();
    for (const TDocumento& e : entregas)
        if (e.Ativo && e.CodVenda > 0) {
            // Cancelled here, the goods would count as sold and as back on
            // the shelf: the sale is the operator's to undo.
            feito.EntregaNaVenda = e.Codigo;
            feito.VendaDaEntrega = e.CodVenda;
            return feito;
        }

    auto ponto = [&APontoDeFalha](const char* tipo, int32_t n) {
        if (APontoDeFalha)
            APontoDeFalha(QStringLiteral("cancelamento:%1:%2").arg(QLatin1String(tipo)).arg(n));
    };
    vt::TUnidadeConjunta unidade;
    for (const TDocumento& e : entregas) {
        if (!e.Ativo)
            continue;
        DevolverEstoqueEntrega(e.Codigo);
        ACancelarEntrega(e.Codigo);
        ponto("entrega", ++feito.EntregasCanceladas);
    }
    for (const TDocumento& p : pedidos) {
        if (!p.Ativo)
            continue;
        CancelarPedidoVenda(p.Codigo);
        ponto("pedido", ++feito.PedidosVendaCancelados);
    }
    unidade.Commit();
    return feito;
}

TController_EntregaIntegracao::TReservaPedido TController_EntregaIntegracao::ReservarPedido(
    int32_t APedidoId, const QString& ATipo, const QList<int32_t>& AProdutos)
{
    // One statement for both locks; the reads come after it, so they see what
    // the session that held the order committed.
    TController_Entrega::TravarPedidoSiteESequencia(vt::TConexaoLocal::Atual(), APedidoId);
    TReservaPedido reserva;
    configuracaounica::TLeituraExtra extra;
    extra.Colunas = pedidonaloja::Colunas() +
                    QStringLiteral(", (select string_agg(cast(codproduto as text), ',') from produto where codproduto "
                                   "= any(cast(:codigos as integer[]))) as produtos_existentes");
    extra.Juncoes = QStringLiteral(" cross join ") + pedidonaloja::Origem() + pedidonaloja::Juncoes();
    extra.Parametros = [&](plat::TDBQuery& q) {
        q.ParamByName(QStringLiteral("pedido_id")) = APedidoId;
        q.ParamByName(QStringLiteral("codigos")) = ListaDeInteiros(AProdutos);
    };
    extra.Ler = [&](plat::TDBQuery& q) {
        reserva.Loja = pedidonaloja::Ler(q);
        for (const QString& codigo :
             q.FieldByName(QStringLiteral("produtos_existentes")).AsString().split(u',', Qt::SkipEmptyParts))
            reserva.Produtos.insert(codigo.toInt());
    };
    reserva.Sequencia = TController_Entrega::LerSequenciaTravada(ATipo, 0, extra);
    return reserva;
}

TPedidoNaLoja TController_EntregaIntegracao::TravarPedido(int32_t APedidoId)
{
    plat::TDBConnection& conn = vt::TConexaoLocal::Atual();
    TController_Entrega::TravarPedidoSite(conn, APedidoId);
    return pedidonaloja::Consultar(conn, APedidoId);
}
