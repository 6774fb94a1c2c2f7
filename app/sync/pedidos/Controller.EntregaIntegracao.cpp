#include "Controller.EntregaIntegracao.h"

#include "Controller.Configuracao.h"
#include "Controller.Entrega.h"
#include "DBComponents.h"
#include "uComando.h"
#include "uImportacaoTarune.h"
#include "uOrigemPedido.h"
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

namespace {

// The delivery saved as cancelled; its stock by `estoque`.
void SalvarCancelada(int32_t ACodEntrega, TController_Entrega::TEstoqueDaCancelada estoque)
{
    // The row found is the delivery, whatever its key's value.
    const auto entrega = TController_Entrega::Get(ACodEntrega);
    if (!entrega)
        return;
    entrega->Status = QStringLiteral("Cancelada");
    entrega->Etapa = QStringLiteral("CANCELADO");
    entrega->Datahoraetapa = vt::Now();
    TController_Entrega::Salvar(*entrega, 0, false, false, estoque);
}

}  // namespace

void TController_EntregaIntegracao::CancelarEntrega(int32_t ACodEntrega)
{
    // The save's own unit of work holds the status and the stock return together.
    SalvarCancelada(ACodEntrega, TController_Entrega::TEstoqueDaCancelada::Devolver);
}

void TController_EntregaIntegracao::GravarEntregaCancelada(int32_t ACodEntrega)
{
    SalvarCancelada(ACodEntrega, TController_Entrega::TEstoqueDaCancelada::DevolvidoPeloChamador);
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
    : plat::EDatabaseError(plat::TextoRegistroEmUso(detalhe), QStringLiteral("55P03"))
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
void TravarDocumentos(plat::TDBConnection& conn, const QString& sql, const nomebanco::TBanco& banco, int32_t pedidoId,
                      std::vector<TDocumentosDoPedido::TDocumento>& documentos)
{
    const auto r = vt::TvtPoolQuery::Alugar(&conn, sql, false);
    auto& q = *r;
    q.ParamByName(QStringLiteral("pedido_id")) = pedidoId;
    nomebanco::Vincular(q, banco);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        documentos.push_back(
            {F(q, "codigo").AsInteger(), F(q, "codvenda").AsInteger(), F(q, "ativo").AsBoolean()});
    q.Close();
}

// The longest wait for a row another program holds, to the end of the open
// transaction: `ms`, or the session's own (0).
void LimiteDeEspera(plat::TDBConnection& conn, int ms)
{
    const auto r = vt::TvtPoolQuery::Alugar(
        &conn,
        ms > 0 ? QStringLiteral("select set_config('lock_timeout', cast(cast(:ms as integer) as text), true)")
               : QStringLiteral("select set_config('lock_timeout', reset_val, true) from pg_settings where name = "
                                "'lock_timeout'"),
        false);
    if (ms > 0)
        r->ParamByName(QStringLiteral("ms")) = ms;
    r->Open();
    r->Close();
}

}  // namespace

QString TController_EntregaIntegracao::SqlSaldosDaDevolucao(const QString& AItem)
{
    return QStringLiteral("case when coalesce(%1.codbaixar, 0) > 0 then array[%1.codbaixar] when coalesce(%1.codproducao, "
                          "0) > 0 then array(select pp.codprodutoproducao from producaoproduto pp where pp.codproducao = "
                          "%1.codproducao) else array[%1.codproduto] end")
        .arg(AItem);
}

QString TController_EntregaIntegracao::SqlAindaFora(const QString& AItem)
{
    return QStringLiteral("coalesce(%1.baixouestoque, false) and not coalesce(%1.voltouestoque, false)").arg(AItem);
}

TDocumentosDoPedido TController_EntregaIntegracao::TravarDocumentosDoPedido(plat::TDBConnection& AConexao,
                                                                             const nomebanco::TBanco& ABanco,
                                                                             int32_t APedidoId)
{
    // The order's documents are those of its number and its database, as the
    // look-up counts them: another database's of the same number are never
    // locked, cancelled or counted here.
    static const QString pedido = QStringLiteral(
        "with pedido as (select cast(:pedido_id as integer) as id) select ");
    static const QString entregas =
        pedido +
        QStringLiteral("entrega.codentrega as codigo, upper(coalesce(entrega.status, '')) <> 'CANCELADA' as ativo, "
                       "coalesce(entrega.codvenda, 0) as codvenda from entrega, pedido where "
                       "entrega.codigopedidotarunedelivery = pedido.id and ") +
        origempedido::SqlDoBanco("entrega", QStringLiteral("entrega.codentrega")) +
        QStringLiteral(" order by entrega.codentrega for no key update of entrega");
    static const QString pedidosVenda =
        pedido +
        QStringLiteral("pedidovenda.codpedidovenda as codigo, pedidovenda.status is distinct from 'C' as ativo, 0 as "
                       "codvenda from pedidovenda, pedido where pedidovenda.codigopedidotarunedelivery = pedido.id "
                       "and ") +
        origempedido::SqlDoBanco("pedidovenda", QStringLiteral("pedidovenda.codpedidovenda")) +
        QStringLiteral(" order by pedidovenda.codpedidovenda for no key update of pedidovenda");
    TDocumentosDoPedido documentos;
    TravarDocumentos(AConexao, entregas, ABanco, APedidoId, documentos.Entregas);
    TravarDocumentos(AConexao, pedidosVenda, ABanco, APedidoId, documentos.PedidosVenda);
    return documentos;
}

QSet<int32_t> TController_EntregaIntegracao::TravarEstoqueDasEntregas(plat::TDBConnection& AConexao,
                                                                      const QList<int32_t>& ACodEntregas,
                                                                      int ALimiteEsperaMs)
{
    QSet<int32_t> saldos;
    if (ACodEntregas.isEmpty())
        return saldos;
    const QString entregas = ListaDeInteiros(ACodEntregas);
    if (ALimiteEsperaMs > 0)
        LimiteDeEspera(AConexao, ALimiteEsperaMs);
    {
        // Per item still out, as the engine's return decides it; locked in
        // the order of the sort below them, the engine's own locked read.
        const auto r = vt::TvtPoolQuery::Alugar(
            &AConexao,
            QStringLiteral("select p.codproduto from produto p where p.codproduto in (select unnest(%1) from "
                           "produtoentrega pe where pe.codentrega = any(cast(:entregas as integer[])) and %2) order by "
                           "p.codproduto for update of p")
                .arg(SqlSaldosDaDevolucao(QStringLiteral("pe")), SqlAindaFora(QStringLiteral("pe"))),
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
    // What follows writes rows these locks hold: the session's own limit again.
    if (ALimiteEsperaMs > 0)
        LimiteDeEspera(AConexao, 0);
    return saldos;
}

TDocumentosDoPedido TController_EntregaIntegracao::TravarCancelamento(plat::TDBConnection& AConexao,
                                                                      const nomebanco::TBanco& ABanco,
                                                                      int32_t APedidoId,
                                                                      int32_t ACodEntrega, QSet<int32_t>* ASaldos)
{
    const TDocumentosDoPedido documentos = TravarDocumentosDoPedido(AConexao, ABanco, APedidoId);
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

std::vector<TItemADevolver> TController_EntregaIntegracao::ItensADevolver(int32_t ACodEntrega)
{
    std::vector<TItemADevolver> itens;
    const auto r = vt::TvtPoolQuery::Alugar(
        &vt::TConexaoLocal::Atual(),
        QStringLiteral("select pe.sequencia, pe.codproduto, case when coalesce(pe.codbaixar, 0) > 0 then pe.codbaixar "
                       "else pe.codproduto end as baixou, p.codproduto is not null as lido, "
                       "array_to_string(array(select s.codproduto from produto s where s.codproduto = any(%1) order by "
                       "s.codproduto), ',') as saldos from produtoentrega pe left join produto p on p.codproduto = "
                       "pe.codproduto where pe.codentrega = :codentrega and %2 order by pe.sequencia")
            .arg(SqlSaldosDaDevolucao(QStringLiteral("pe")), SqlAindaFora(QStringLiteral("pe"))),
        false);
    auto& q = *r;
    q.ParamByName(QStringLiteral("codentrega")) = ACodEntrega;
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TItemADevolver& item = itens.emplace_back();
        item.Sequencia = F(q, "sequencia").AsInteger();
        item.Produto = F(q, "codproduto").AsInteger();
        item.Baixou = F(q, "baixou").AsInteger();
        item.Lido = F(q, "lido").AsBoolean();
        for (const QString& saldo : F(q, "saldos").AsString().split(u',', Qt::SkipEmptyParts))
            item.Saldos << saldo.toInt();
    }
    q.Close();
    return itens;
}

int32_t TController_EntregaIntegracao::DevolverEstoqueEntrega(int32_t ACodEntrega,
                                                              const QSet<int32_t>* ASaldosTravados)
{
    const std::vector<TItemADevolver> itens = ItensADevolver(ACodEntrega);
    if (itens.empty())
        return 0;
    // This read came after the locks; an item it finds out whose balance
    // they did not take was lowered since the balances' statement: raising
    // that balance now, after the items, could close a cycle with a point of
    // sale giving it back in the engine's order.
    if (ASaldosTravados)
        for (const TItemADevolver& item : itens)
            for (int32_t saldo : item.Saldos)
                if (!ASaldosTravados->contains(saldo))
                    throw ESaldoForaDaTrava(
                        QStringLiteral("o estoque do item %1 (produto %2) da entrega %3 foi baixado depois da trava "
                                       "do cancelamento")
                            .arg(item.Sequencia)
                            .arg(saldo)
                            .arg(ACodEntrega));
    const auto saida = NewvtEstoque()->Saida();
    for (const TItemADevolver& item : itens) {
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
    const nomebanco::TBanco& ABanco, int32_t APedidoId, const std::function<void(int32_t)>& ACancelarEntrega,
    const std::function<void(const QString&)>& APontoDeFalha)
{
    QSet<int32_t> saldos;
    const TDocumentosDoPedido documentos =
        TravarCancelamento(vt::TConexaoLocal::Atual(), ABanco, APedidoId, 0, &saldos);

    TCancelamentoNaLoja feito;
    // Every document of the order, also those an earlier version wrote twice
    // (the look-up reads only the first of each), as they stand now that
    // their rows are ours.
    feito.NaLoja = !documentos.Entregas.empty() || !documentos.PedidosVenda.empty();
    if (const auto* e = documentos.EntregaNaVenda()) {
        // Cancelled here, the goods would count as sold and as back on
        // the shelf: the sale is the operator's to undo.
        feito.ComEntregaNaVenda = true;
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
        ponto("estoque", feito.EntregasCanceladas + 1);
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
    const nomebanco::TBanco& ABanco, int32_t APedidoId, const QList<int32_t>& AProdutos, int AEsperaMs,
    const QString& ATelefone)
{
    // The lock in a statement of its own; the read comes after it, so it sees
    // what the session that held the order committed.
    TReservaPedido reserva;
    const auto trava = TController_Entrega::TravarPedidoSiteETelefoneDaImportacao(vt::TConexaoLocal::Atual(),
                                                                                  APedidoId, AEsperaMs, ATelefone);
    reserva.Espera = trava.Espera;
    reserva.TelefoneTravado = trava.TelefoneTravado;
    configuracaounica::TLeituraExtra extra;
    extra.Colunas = pedidonaloja::Colunas() +
                    QStringLiteral(", (select string_agg(cast(codproduto as text), ',') from produto where codproduto "
                                   "= any(cast(:codigos as integer[]))) as produtos_existentes");
    extra.Juncoes = QStringLiteral(" cross join ") + pedidonaloja::Origem() + pedidonaloja::Juncoes();
    extra.Parametros = [&](plat::TDBQuery& q) {
        q.ParamByName(QStringLiteral("pedido_id")) = APedidoId;
        nomebanco::Vincular(q, ABanco);
        q.ParamByName(QStringLiteral("codigos")) = ListaDeInteiros(AProdutos);
    };
    extra.Ler = [&](plat::TDBQuery& q) {
        reserva.Loja = pedidonaloja::Ler(q);
        for (const QString& codigo :
             q.FieldByName(QStringLiteral("produtos_existentes")).AsString().split(u',', Qt::SkipEmptyParts))
            reserva.Produtos.insert(codigo.toInt());
    };
    configuracaounica::LerCom(extra);
    return reserva;
}

TController_Entrega::TSequenciaLida TController_EntregaIntegracao::ReservarNumeracao(const QString& AEspera,
                                                                                     const QString& ATipo)
{
    TController_Entrega::TravarSequenciaDaImportacao(vt::TConexaoLocal::Atual(), AEspera);
    return TController_Entrega::LerSequenciaTravada(ATipo, 0);
}

TPedidoNaLoja TController_EntregaIntegracao::TravarPedido(const nomebanco::TBanco& ABanco, int32_t APedidoId)
{
    plat::TDBConnection& conn = vt::TConexaoLocal::Atual();
    TController_Entrega::TravarPedidoSite(conn, APedidoId);
    return pedidonaloja::Consultar(conn, ABanco, APedidoId);
}
