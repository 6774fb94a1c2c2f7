#include "Controller.EntregaIntegracao.h"

#include "Controller.Configuracao.h"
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

ESaldoForaDaTrava::ESaldoForaDaTrava(const QString& detalhe)
    : plat::EDatabaseError(plat::TextoRegistroEmUso() + detalhe, QStringLiteral("55P03"))
{
}

const TDocumentosDoPedido::TDocumento* TDocumentosDoPedido::EntregaNaVenda() const
{
    for (const TDocumento& e : Entregas)
        if (e.Ativo && e.CodVenda > 0)
            return &e;
    return nullptr;
}

namespace {

// One kind of the order's documents, locked `for no key update` (what we
// write there changes no key) and read as the lock found each row: after any
// writer we waited for.
void TravarDocumentos(plat::TDBConnection& conn, const QString& sql, int32_t pedidoId,
                      std::vector<TDocumentosDoPedido::TDocumento>& documentos)
{
    const auto r = vt::TvtPoolQuery::Alugar(&conn, sql, false);
    auto& q = *r;
    q.ParamByName(QStringLiteral("pedido_id")) = pedidoId;
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        documentos.push_back(
            {F(q, "codigo").AsInteger(), F(q, "codvenda").AsInteger(), F(q, "ativo").AsBoolean()});
    q.Close();
}

}  // namespace

TDocumentosDoPedido TController_EntregaIntegracao::TravarDocumentosDoPedido(plat::TDBConnection& AConexao,
                                                                             int32_t APedidoId)
{
    TDocumentosDoPedido documentos;
    TravarDocumentos(AConexao,
                     QStringLiteral("with pedido as (select cast(:pedido_id as integer) as id) select "
                                    "entrega.codentrega as codigo, upper(coalesce(entrega.status, '')) <> "
                                    "'CANCELADA' as ativo, coalesce(entrega.codvenda, 0) as codvenda from entrega, "
                                    "pedido where entrega.codigopedidotarunedelivery = pedido.id order by "
                                    "entrega.codentrega for no key update of entrega"),
                     APedidoId, documentos.Entregas);
    TravarDocumentos(AConexao,
                     QStringLiteral("with pedido as (select cast(:pedido_id as integer) as id) select "
                                    "pedidovenda.codpedidovenda as codigo, pedidovenda.status is distinct from 'C' as "
                                    "ativo, 0 as codvenda from pedidovenda, pedido where "
                                    "pedidovenda.codigopedidotarunedelivery = pedido.id order by "
                                    "pedidovenda.codpedidovenda for no key update of pedidovenda"),
                     APedidoId, documentos.PedidosVenda);
    return documentos;
}

QSet<int32_t> TController_EntregaIntegracao::TravarEstoqueDasEntregas(plat::TDBConnection& AConexao,
                                                                      const QList<int32_t>& ACodEntregas)
{
    QSet<int32_t> saldos;
    if (ACodEntregas.isEmpty())
        return saldos;
    const QString entregas = ListaDeInteiros(ACodEntregas);
    {
        // As the engine decides it per item still out: the origin product
        // when the item lowered one, else the lines of the production it went
        // out through, else the item's own product. Locked in the order of
        // the sort below them, the engine's own locked read.
        const auto r = vt::TvtPoolQuery::Alugar(
            &AConexao,
            QStringLiteral(
                "with f as (select pe.codproduto, coalesce(pe.codbaixar, 0) as codbaixar, coalesce(pe.codproducao, "
                "0) as codproducao from produtoentrega pe where pe.codentrega = any(cast(:entregas as integer[])) and "
                "coalesce(pe.baixouestoque, false) and not coalesce(pe.voltouestoque, false)) select p.codproduto "
                "from produto p where p.codproduto in (select case when f.codbaixar > 0 then f.codbaixar else "
                "f.codproduto end from f where f.codbaixar > 0 or f.codproducao <= 0 union all select "
                "pp.codprodutoproducao from f join producaoproduto pp on pp.codproducao = f.codproducao where "
                "f.codbaixar <= 0 and f.codproducao > 0) order by p.codproduto for update of p"),
            false);
        auto& q = *r;
        q.ParamByName(QStringLiteral("entregas")) = entregas;
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            saldos.insert(F(q, "codproduto").AsInteger());
        q.Close();
    }
    const auto r = vt::TvtPoolQuery::Alugar(
        &AConexao,
        QStringLiteral("select pe.sequencia from produtoentrega pe where pe.codentrega = any(cast(:entregas as "
                       "integer[])) order by pe.sequencia for no key update of pe"),
        false);
    r->ParamByName(QStringLiteral("entregas")) = entregas;
    r->Open();
    r->Close();
    return saldos;
}

TDocumentosDoPedido TController_EntregaIntegracao::TravarCancelamento(plat::TDBConnection& AConexao,
                                                                      int32_t APedidoId, int32_t ACodEntrega,
                                                                      QSet<int32_t>* ASaldos)
{
    const TDocumentosDoPedido documentos = TravarDocumentosDoPedido(AConexao, APedidoId);
    // A delivery in a sale stops the cancellation: its balances and items are
    // left alone.
    if (documentos.EntregaNaVenda())
        return documentos;
    QList<int32_t> entregas;
    for (const auto& e : documentos.Entregas)
        if (e.Ativo && (ACodEntrega == 0 || e.Codigo == ACodEntrega))
            entregas << e.Codigo;
    const QSet<int32_t> saldos = TravarEstoqueDasEntregas(AConexao, entregas);
    if (ASaldos)
        *ASaldos = saldos;
    return documentos;
}

void TController_EntregaIntegracao::TravarSaldosDaBaixa(const QList<int32_t>& AProdutos)
{
    // A shop that lowers no stock on deliveries moves no balance.
    if (AProdutos.isEmpty() || !TController_Configuracao::BaixaEstoqueRestaurante())
        return;
    // The product itself, its origin link's product or its recipe's lines,
    // whichever the engine takes; the superset costs nothing more to lock.
    const auto r = vt::TvtPoolQuery::Alugar(
        &vt::TConexaoLocal::Atual(),
        QStringLiteral("select p.codproduto from produto p where p.codproduto in (select unnest(cast(:codigos as "
                       "integer[])) union select o.codprodutoorigem from produtoorigemfinal o where "
                       "o.codprodutofinal = any(cast(:codigos as integer[]))) order by p.codproduto for update of p"),
        false);
    r->ParamByName(QStringLiteral("codigos")) = ListaDeInteiros(AProdutos);
    r->Open();
    r->Close();
}

int32_t TController_EntregaIntegracao::DevolverEstoqueEntrega(int32_t ACodEntrega,
                                                              const QSet<int32_t>* ASaldosTravados)
{
    struct TItem {
        int32_t Sequencia = 0, Produto = 0, Baixou = 0;
        bool Lido = false;  // the stock engine finds the item with its own product
        QString Saldos;     // the balances its return raises, of the products that stand
    };
    std::vector<TItem> itens;
    {
        // The items still out, as the stock engine decides it; the balance a
        // return raises is the origin product's when the item lowered one,
        // the production's lines when it went out through one.
        const auto r = vt::TvtPoolQuery::Alugar(
            &vt::TConexaoLocal::Atual(),
            QStringLiteral("select pe.sequencia, pe.codproduto, case when coalesce(pe.codbaixar, 0) > 0 then "
                           "pe.codbaixar else pe.codproduto end as baixou, p.codproduto is not null as lido, "
                           "array_to_string(array(select s.codproduto from produto s where s.codproduto = any(case "
                           "when coalesce(pe.codbaixar, 0) > 0 then array[pe.codbaixar] when coalesce(pe.codproducao, "
                           "0) > 0 then array(select pp.codprodutoproducao from producaoproduto pp where "
                           "pp.codproducao = pe.codproducao) else array[pe.codproduto] end)), ',') as saldos from "
                           "produtoentrega pe left join produto p on p.codproduto = pe.codproduto "
                           "where pe.codentrega = :codentrega and coalesce(pe.baixouestoque, false) and not "
                           "coalesce(pe.voltouestoque, false) order by pe.sequencia"),
            false);
        auto& q = *r;
        q.ParamByName(QStringLiteral("codentrega")) = ACodEntrega;
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            itens.push_back({F(q, "sequencia").AsInteger(), F(q, "codproduto").AsInteger(), F(q, "baixou").AsInteger(),
                             F(q, "lido").AsBoolean(), F(q, "saldos").AsString()});
        q.Close();
    }
    if (itens.empty())
        return 0;
    // This read came after the locks; an item it finds out whose balance
    // they did not take was lowered since the balances' statement: raising
    // that balance now, after the items, could close a cycle with a point of
    // sale giving it back in the engine's order.
    if (ASaldosTravados)
        for (const TItem& item : itens)
            for (const QString& saldo : item.Saldos.split(u',', Qt::SkipEmptyParts))
                if (!ASaldosTravados->contains(saldo.toInt()))
                    throw ESaldoForaDaTrava(
                        QStringLiteral("o estoque do item %1 (produto %2) da entrega %3 foi baixado depois da trava "
                                       "do cancelamento")
                            .arg(item.Sequencia)
                            .arg(saldo)
                            .arg(ACodEntrega));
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
    QSet<int32_t> saldos;
    const TDocumentosDoPedido documentos = TravarCancelamento(vt::TConexaoLocal::Atual(), APedidoId, 0, &saldos);

    TCancelamentoNaLoja feito;
    // Every document of the order, also those an earlier version wrote twice
    // (the look-up reads only the first of each), as they stand now that
    // their rows are ours.
    feito.NaLoja = !documentos.Entregas.empty() || !documentos.PedidosVenda.empty();
    if (const auto* e = documentos.EntregaNaVenda()) {
        // Cancelled here, the goods would count as sold and as back on
        // the shelf: the sale is the operator's to undo.
        feito.EntregaNaVenda = e->Codigo;
        feito.VendaDaEntrega = e->CodVenda;
        return feito;
    }

    auto ponto = [&APontoDeFalha](const char* tipo, int32_t n) {
        if (APontoDeFalha)
            APontoDeFalha(QStringLiteral("cancelamento:%1:%2").arg(QLatin1String(tipo)).arg(n));
    };
    vt::TUnidadeConjunta unidade;
    for (const auto& e : documentos.Entregas) {
        if (!e.Ativo)
            continue;
        DevolverEstoqueEntrega(e.Codigo, &saldos);
        ACancelarEntrega(e.Codigo);
        ponto("entrega", ++feito.EntregasCanceladas);
    }
    for (const auto& p : documentos.PedidosVenda) {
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
