#pragma once
// Where a platform order stands in the shop, and what every road that brings
// orders in does with that answer. A platform order is in the shop once,
// whatever road, mode or failure it went through: as a delivery ("entrega",
// written by the restaurant pass and, in both modes, by the period tool), as
// a back-office order ("pedidovenda", written by the back-office pass), or, on
// a shop that switched modes while its flag was lost, as both. Every road
// reads both tables under the order's lock (the back-office pass, the skip's
// question and a cancellation also before it, where that look decides
// whether to go on), and follows one table (DestinoDoPedido).
#include "uNomeBanco.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace plat {
class TDBConnection;
class TDBQuery;
}

struct TPedidoNaLoja {
    int32_t Codentrega = 0;        // its first delivery, when EntregaAchada
    QString StatusEntrega;
    bool EstoqueADevolver = false; // some of that delivery's items lowered stock not given back yet
    int32_t CodVenda = 0;          // the sale that delivery went into; 0: none
    int32_t Codpedidovenda = 0;    // its first back-office order, when PedidoVendaAchado
    QString StatusPedidoVenda;
    // Over every document of the order, the first of each and any other an
    // earlier version wrote beside it.
    int32_t EntregasAtivas = 0;     // deliveries not "Cancelada"
    int32_t PedidosVendaAtivos = 0; // back-office orders not "C"
    int32_t EntregaNaVenda = 0;     // the first delivery not "Cancelada" gone into a sale, when EntregaNaVendaAchada
    int32_t VendaDaEntrega = 0;     // that sale
    // Whether each of the three was found. A document's key may be any value
    // its column holds, 0 and below too (a sequence started at its minimum,
    // two shops' data merged): none is told by its key's sign.
    bool EntregaAchada = false, PedidoVendaAchado = false, EntregaNaVendaAchada = false;

    bool TemEntrega() const { return EntregaAchada; }
    bool TemPedidoVenda() const { return PedidoVendaAchado; }
    bool NaLoja() const { return TemEntrega() || TemPedidoVenda(); }
    // "Cancelada", in any letter case.
    bool EntregaCancelada() const;
    // "C".
    bool PedidoVendaCancelado() const;
    // Something that stands is not cancelled yet.
    bool ACancelar() const { return EntregasAtivas > 0 || PedidosVendaAtivos > 0; }
    // A delivery that stands went into a sale: nothing of the order is
    // cancelled by any road.
    bool EmVenda() const { return EntregaNaVendaAchada; }
    bool operator==(const TPedidoNaLoja&) const = default;
};

// What a road does with a platform order, from where it stands in the shop
// and its status on the platform ("Cancelado" as the platform's selection
// compares it). Every import road (both timer passes, the per-order import of
// the period tool) follows this table, whichever mode the shop is in:
//
// | stands as            | platform        | the road                                                   |
// |----------------------|-----------------|------------------------------------------------------------|
// | neither              | any             | Importar: its own import; a pass's of a "Cancelado" order  |
// |                      |                 | writes it "Cancelada" without items (restaurant) or only   |
// |                      |                 | flags it (back-office), see TImportadorPedidos; the period |
// |                      |                 | tool leaves it                                             |
// | delivery, back-office| not "Cancelado" | JaImportado: writes nothing and flags it, without a memo   |
// | order, or both       |                 | line. A delivery with fewer items than the platform's      |
// |                      |                 | order is left pending and told by either pass; a back-     |
// |                      |                 | office order is never counted. The per-order import        |
// |                      |                 | answers siJaImportado with the delivery (0 for none)       |
// | a delivery not       | "Cancelado"     | EmVenda: nothing of the order is cancelled (no delivery,   |
// | cancelled gone into a|                 | no back-office order, no stock); a pass leaves it pending  |
// | sale (codvenda > 0)  |                 | and tells it ("Entrega N já transmitida na venda V; ..."), |
// |                      |                 | the per-order import answers siVendaJaTransmitida          |
// | any of them not      | "Cancelado"     | Cancelar: in one unit under the order's lock, every        |
// | cancelled yet        |                 | delivery not "Cancelada" becomes "Cancelada" with the      |
// |                      |                 | stock its items lowered given back, every back-office      |
// |                      |                 | order not "C" becomes "C"; then the flag; a pass ends      |
// |                      |                 | there (one cancellation per pass)                          |
// | all cancelled already| "Cancelado"     | JaCancelado: flags it; nothing written; a pass goes on     |
//
// The skip (flag the order whatever it is) reads the same answer but keeps its
// own rule: it cancels the first delivery and leaves a back-office order
// standing; a delivery in a sale stops it too (it only flags the order).
enum class TDestinoPedido { Importar, JaImportado, EmVenda, Cancelar, JaCancelado };
TDestinoPedido DestinoDoPedido(const TPedidoNaLoja& loja, const QString& statusSite);
bool CanceladoNoSite(const QString& statusSite);

namespace pedidonaloja {

// An order is known by its platform database and its number: every answer
// below counts only the documents of the number that are of the platform
// database asked for (`banco`, as the settings name it, compared as its
// server compares names), or that have no record of their origin
// (uOrigemPedido).
//
// The columns of the answer ("loja_..."), and the joins that read them for
// the order whose id is the column `id` of a one-row source named `pedido`,
// its database bound by nomebanco::Vincular: a statement that reads other
// things under the order's lock carries them with its own, in the one round
// trip.
QString Colunas();
QString Juncoes();
// The source for a bound order id, :pedido_id.
QString Origem();
// A condition over Juncoes' rows: the order stands nowhere in the shop.
QString ForaDaLoja();
// The answer alone: Origem, Colunas and Juncoes.
QString Sql();
// The answer for a range of order ids (:id_min to :id_max) of the database bound, one row per order
// that stands in the shop, its id in "codigopedidotarunedelivery", in one
// statement; the stock still out of each delivery is not read.
QString SqlFaixa();

// The answer in the current row of a statement that carries Colunas.
TPedidoNaLoja Ler(plat::TDBQuery& q);
// The answer for one order through `q`, whose text is Sql(); closed after.
TPedidoNaLoja Consultar(plat::TDBQuery& q, const nomebanco::TBanco& banco, int32_t pedidoId);
// The same on `conn`, the statement prepared once per connection and thread.
// Committed rows only, unless `conn` wrote some of the order's in its own
// open transaction.
TPedidoNaLoja Consultar(plat::TDBConnection& conn, const nomebanco::TBanco& banco, int32_t pedidoId);
// Every delivery of the order not "Cancelada", by key: what the skip names
// when a sale holds it back. The answer above carries only the first.
QList<int32_t> EntregasVivas(plat::TDBConnection& conn, const nomebanco::TBanco& banco, int32_t pedidoId);

}  // namespace pedidonaloja
