#include "uPedidoNaLoja.h"

#include "DBComponents.h"
#include "uOrigemPedido.h"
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
    if (!loja.NaLoja())
        return TDestinoPedido::Importar;
    if (!CanceladoNoSite(statusSite))
        return TDestinoPedido::JaImportado;
    if (loja.EmVenda())
        return TDestinoPedido::EmVenda;
    return loja.ACancelar() ? TDestinoPedido::Cancelar : TDestinoPedido::JaCancelado;
}

namespace pedidonaloja {

QString Colunas()
{
    return QStringLiteral(
        "e.codentrega as loja_codentrega, e.status as loja_status_entrega, e.codvenda as loja_codvenda, "
        "coalesce(e.devolver, false) as loja_devolver, v.codpedidovenda as loja_codpedidovenda, v.status as "
        "loja_status_pedidovenda, e.ativas as loja_entregas_ativas, v.ativos as loja_pedidos_ativos, e.na_venda as "
        "loja_entrega_na_venda, e.venda as loja_venda");
}

namespace {

// Over the rows of one order (x: codentrega, status, codvenda), its first
// delivery, how many stand not cancelled, and the first of those in a sale.
const char* const kEntregasDoPedido =
    "(array_agg(x.codentrega order by x.codentrega))[1] as codentrega, (array_agg(x.status order by "
    "x.codentrega))[1] as status, (array_agg(x.codvenda order by x.codentrega))[1] as codvenda, count(*) filter "
    "(where x.ativa) as ativas, (array_agg(x.codentrega order by x.codentrega) filter (where x.ativa and x.codvenda > "
    "0))[1] as na_venda, (array_agg(x.codvenda order by x.codentrega) filter (where x.ativa and x.codvenda > 0))[1] "
    "as venda";
// The same of its back-office orders (x: codpedidovenda, status).
const char* const kPedidosDoPedido =
    "(array_agg(x.codpedidovenda order by x.codpedidovenda))[1] as codpedidovenda, (array_agg(x.status order by "
    "x.codpedidovenda))[1] as status, count(*) filter (where x.status is distinct from 'C') as ativos";
// "Cancelada" in any letter case, as TPedidoNaLoja::EntregaCancelada reads it.
const char* const kEntregaAtiva = "upper(coalesce(status, '')) <> 'CANCELADA' as ativa";

}  // namespace

QString Juncoes()
{
    // The first of each by key, and the others an earlier version may have
    // written beside it; the items of a delivery are looked at only when
    // there is one (an order not in the shop, whose aggregate row has no
    // key, fails the test before the `and`, which the server checks first in
    // practice, so no item is read where a plan made on a young table would
    // read them all; the answer is the same in either order).
    // Of the order's number, those of its platform database (bound) alone:
    // another database's document of the same number is another order.
    return QStringLiteral(" left join lateral (select y.*, y.codentrega is not null and exists(select 1 from "
                          "produtoentrega pe where pe.codentrega = y.codentrega and pe.baixouestoque and not "
                          "coalesce(pe.voltouestoque, false)) as devolver from (select ") +
           QLatin1String(kEntregasDoPedido) +
           QStringLiteral(" from (select codentrega, status, codvenda, ") + QLatin1String(kEntregaAtiva) +
           QStringLiteral(" from entrega where codigopedidotarunedelivery = pedido.id and ") +
           origempedido::SqlDoBanco("entrega", QStringLiteral("entrega.codentrega")) +
           QStringLiteral(") as x) as y) as e on true left join lateral (select ") +
           QLatin1String(kPedidosDoPedido) +
           QStringLiteral(" from pedidovenda as x where x.codigopedidotarunedelivery = pedido.id and ") +
           origempedido::SqlDoBanco("pedidovenda", QStringLiteral("x.codpedidovenda")) +
           QStringLiteral(") as v on true");
}

QString Origem()
{
    return QStringLiteral("(select cast(:pedido_id as integer) as id) as pedido");
}

QString ForaDaLoja()
{
    return QStringLiteral("e.codentrega is null and v.codpedidovenda is null");
}

QString Sql()
{
    return QStringLiteral("select ") + Colunas() + QStringLiteral(" from ") + Origem() + Juncoes();
}

QString SqlFaixa()
{
    return QStringLiteral("with faixa as (select cast(:id_min as integer) as de, cast(:id_max as integer) as ate), e "
                          "as (select x.id, ") +
           QLatin1String(kEntregasDoPedido) +
           QStringLiteral(" from (select codigopedidotarunedelivery as id, codentrega, status, codvenda, ") +
           QLatin1String(kEntregaAtiva) +
           QStringLiteral(" from entrega, faixa where codigopedidotarunedelivery between faixa.de and faixa.ate and ") +
           origempedido::SqlDoBanco("entrega", QStringLiteral("entrega.codentrega")) +
           QStringLiteral(") as x group by x.id), v as (select x.codigopedidotarunedelivery as id, ") +
           QLatin1String(kPedidosDoPedido) +
           QStringLiteral(" from pedidovenda as x, faixa where x.codigopedidotarunedelivery between faixa.de and "
                          "faixa.ate and ") +
           origempedido::SqlDoBanco("pedidovenda", QStringLiteral("x.codpedidovenda")) +
           QStringLiteral(" group by x.codigopedidotarunedelivery) select coalesce(e.id, v.id) as "
                          "codigopedidotarunedelivery, e.codentrega as loja_codentrega, e.status as "
                          "loja_status_entrega, e.codvenda as loja_codvenda, false as loja_devolver, v.codpedidovenda "
                          "as loja_codpedidovenda, v.status as loja_status_pedidovenda, coalesce(e.ativas, 0) as "
                          "loja_entregas_ativas, coalesce(v.ativos, 0) as loja_pedidos_ativos, e.na_venda as "
                          "loja_entrega_na_venda, e.venda as loja_venda from e full join v on v.id = e.id");
}

TPedidoNaLoja Ler(plat::TDBQuery& q)
{
    auto campo = [&q](const char* nome) -> plat::TDBField& { return q.FieldByName(QLatin1String(nome)); };
    TPedidoNaLoja l;
    // A document is there when its key's column is: a null one is none.
    l.EntregaAchada = !campo("loja_codentrega").IsNull();
    l.PedidoVendaAchado = !campo("loja_codpedidovenda").IsNull();
    l.EntregaNaVendaAchada = !campo("loja_entrega_na_venda").IsNull();
    l.Codentrega = campo("loja_codentrega").AsInteger();
    l.StatusEntrega = campo("loja_status_entrega").AsString();
    l.EstoqueADevolver = campo("loja_devolver").AsBoolean();
    l.CodVenda = campo("loja_codvenda").AsInteger();
    l.Codpedidovenda = campo("loja_codpedidovenda").AsInteger();
    l.StatusPedidoVenda = campo("loja_status_pedidovenda").AsString();
    l.EntregasAtivas = campo("loja_entregas_ativas").AsInteger();
    l.PedidosVendaAtivos = campo("loja_pedidos_ativos").AsInteger();
    l.EntregaNaVenda = campo("loja_entrega_na_venda").AsInteger();
    l.VendaDaEntrega = campo("loja_venda").AsInteger();
    return l;
}

TPedidoNaLoja Consultar(plat::TDBQuery& q, const nomebanco::TBanco& banco, int32_t pedidoId)
{
    q.ParamByName(QStringLiteral("pedido_id")) = pedidoId;
    nomebanco::Vincular(q, banco);
    q.Open();
    const TPedidoNaLoja l = Ler(q);
    q.Close();
    return l;
}

TPedidoNaLoja Consultar(plat::TDBConnection& conn, const nomebanco::TBanco& banco, int32_t pedidoId)
{
    static const QString sql = Sql();
    const auto q = vt::TvtPoolQuery::Alugar(&conn, sql, false);
    return Consultar(*q, banco, pedidoId);
}

QList<int32_t> EntregasVivas(plat::TDBConnection& conn, const nomebanco::TBanco& banco, int32_t pedidoId)
{
    static const QString sql =
        QStringLiteral("select codentrega from entrega where codigopedidotarunedelivery = :pedido_id and "
                       "upper(coalesce(status, '')) <> 'CANCELADA' and ") +
        origempedido::SqlDoBanco("entrega", QStringLiteral("entrega.codentrega")) +
        QStringLiteral(" order by codentrega");
    const auto r = vt::TvtPoolQuery::Alugar(&conn, sql, false);
    auto& q = *r;
    q.ParamByName(QStringLiteral("pedido_id")) = pedidoId;
    nomebanco::Vincular(q, banco);
    q.Open();
    QList<int32_t> vivas;
    for (q.First(); !q.Eof(); q.Next())
        vivas << q.FieldByName(QStringLiteral("codentrega")).AsInteger();
    q.Close();
    return vivas;
}

}  // namespace pedidonaloja
