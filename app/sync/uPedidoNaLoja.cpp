/*
 * Finds what the local database already holds for a platform order, and decides from that what
 * becomes of the order. The queries share one set of loja_ column names, which Ler turns into a
 * value; Consultar runs the one-order query, and DestinoDoPedido weighs the value against the
 * site's status.
 */
#include "uPedidoNaLoja.h"

#include "DBComponents.h"
#include "uPedidoPlataforma.h"
#include "vtPoolQuery.h"

bool TPedidoNaLoja::EntregaCancelada() const
{
    return StatusEntrega.compare(QLatin1String("Cancelada"), Qt::CaseInsensitive) == 0;
}

bool TPedidoNaLoja::PedidoVendaCancelado() const
{
    return StatusPedidoVenda == QLatin1String("C");
}

bool CanceladoNoSite(const QString& statusSite)
{
    return StatusDoPedido(statusSite) == QLatin1String("Cancelado");
}

TDestinoPedido DestinoDoPedido(const TPedidoNaLoja& loja, const QString& statusSite)
{
    // The site's status counts only for an order already held here; one that is absent gives
    // Importar even when the site has cancelled it.
    if (!loja.NaLoja())
        return TDestinoPedido::Importar;
    if (!CanceladoNoSite(statusSite))
        return TDestinoPedido::JaImportado;
    return loja.ACancelar() ? TDestinoPedido::Cancelar : TDestinoPedido::JaCancelado;
}

namespace pedidonaloja {

QString Colunas()
{
    // The aliases e and v come from Juncoes. With no delivery e is all nulls, hence the coalesce
    // to false.
    return QStringLiteral(
        "e.codentrega as loja_codentrega, e.status as loja_status_entrega, e.codvenda as loja_codvenda, "
        "coalesce(e.devolver, false) as loja_devolver, v.codpedidovenda as loja_codpedidovenda, v.status as "
        "loja_status_pedidovenda");
}

// The surrounding query must expose a relation named pedido with an id. Both are left joins on
// true, so its row survives when nothing is found. A null voltouestoque counts as stock not yet
// returned.
QString Juncoes()
{
    // The first of each, by key, when a road once wrote two; the items of a
    // delivery are looked at only when there is one.
    return QStringLiteral(
        " left join lateral (select x.codentrega, x.status, x.codvenda, exists(select 1 from produtoentrega pe where "
        "pe.codentrega = x.codentrega and pe.baixouestoque and not coalesce(pe.voltouestoque, false)) as devolver "
        "from (select codentrega, status, codvenda from entrega where codigopedidotarunedelivery = pedido.id order by "
        "codentrega limit 1) as x) as e on true left join lateral (select codpedidovenda, status from pedidovenda "
        "where codigopedidotarunedelivery = pedido.id order by codpedidovenda limit 1) as v on true");
}

QString Origem()
{
    // One row whatever the id, so Sql returns exactly one row even for an order with nothing
    // local, and Consultar can read it without an emptiness test.
    return QStringLiteral("(select cast(:pedido_id as integer) as id) as pedido");
}

QString Sql()
{
    return QStringLiteral("select ") + Colunas() + QStringLiteral(" from ") + Origem() + Juncoes();
}

QString SqlFaixa()
{
    // Both ends are included. With 100 to 200 and order 150 holding deliveries 7 and 9 but no
    // sale, the result is one row: id 150, delivery 7, sale columns null. An order with neither
    // gives no row. Here loja_devolver is a constant false, so this query says nothing about
    // stock.
    return QStringLiteral(
        "with faixa as (select cast(:id_min as integer) as de, cast(:id_max as integer) as ate), e as (select distinct "
        "on (codigopedidotarunedelivery) codigopedidotarunedelivery as id, codentrega, status, codvenda from entrega, "
        "faixa where codigopedidotarunedelivery between faixa.de and faixa.ate order by codigopedidotarunedelivery, "
        "codentrega), v as (select distinct on (codigopedidotarunedelivery) codigopedidotarunedelivery as id, "
        "codpedidovenda, status from pedidovenda, faixa where codigopedidotarunedelivery between faixa.de and "
        "faixa.ate order by codigopedidotarunedelivery, codpedidovenda) select coalesce(e.id, v.id) as "
        "codigopedidotarunedelivery, e.codentrega as loja_codentrega, e.status as loja_status_entrega, e.codvenda as "
        "loja_codvenda, false as loja_devolver, v.codpedidovenda as loja_codpedidovenda, v.status as "
        "loja_status_pedidovenda from e full join v on v.id = e.id");
}

TPedidoNaLoja Ler(plat::TDBQuery& q)
{
    auto campo = [&q](const char* nome) -> plat::TDBField& { return q.FieldByName(QLatin1String(nome)); };
    TPedidoNaLoja l;
    l.Codentrega = campo("loja_codentrega").AsInteger();
    l.StatusEntrega = campo("loja_status_entrega").AsString();
    l.EstoqueADevolver = campo("loja_devolver").AsBoolean();
    l.CodVenda = campo("loja_codvenda").AsInteger();
    l.Codpedidovenda = campo("loja_codpedidovenda").AsInteger();
    l.StatusPedidoVenda = campo("loja_status_pedidovenda").AsString();
    return l;
}

TPedidoNaLoja Consultar(plat::TDBQuery& q, int32_t pedidoId)
{
    q.ParamByName(QStringLiteral("pedido_id")) = pedidoId;
    q.Open();
    const TPedidoNaLoja l = Ler(q);
    // Closed so the same statement can be opened again with the next id; the values are already in
    // l.
    q.Close();
    return l;
}

TPedidoNaLoja Consultar(plat::TDBConnection& conn, int32_t pedidoId)
{
    static const QString sql = Sql();
    const auto q = vt::TvtPoolQuery::Alugar(&conn, sql, false);
    return Consultar(*q, pedidoId);
}

}  // namespace pedidonaloja
