#pragma once
// The per-order import's writer of the delivery header and its payment row,
// its cancellations of a delivery and of a back-office order, and its lock on
// a platform order, all on the calling thread's local connection
// (vt::TConexaoLocal). The import holds its unit of work itself
// (vt::TUnidadeConjunta, on its stack). The cancellation of what of a platform
// order stands in the shop is here too, shared by every road that cancels one.
//
// The rule for the locks every copy's imports queue on: no import and no
// cancellation waits on a row another program holds (a customer, a balance,
// a document) while it holds the shop's numbering lock. A cancellation never
// takes it; an import takes it last, once its customer's and its balances'
// rows are its own, and holds it only to number and write.

#include "Controller.Entrega.h"
#include "DBComponents.h"
#include "DTO.Entrega.h"
#include "DTO.PagamentoParcial.h"
#include "uPedidoNaLoja.h"
#include "vtDAO.h"

#include <QSet>
#include <QString>

#include <functional>

#include <cstdint>
#include <memory>
#include <vector>

// A cancellation's stock return met an item still out whose balance its lock
// statement did not take (the item was lowered or added after it): that
// balance is not raised out of the stock engine's order. Raised by the
// delivery's re-read, before any of that delivery's items is given back;
// a delivery cancelled before it in the same unit has had its stock given
// back and its row written already, undone with the unit. Told as a row
// another program holds; the order is tried again in a new unit
// (RepetirCancelamento), which chooses its balances from a fresh read.
class ESaldoForaDaTrava : public plat::EDatabaseError {
public:
    explicit ESaldoForaDaTrava(const QString& detalhe);
};

// Runs AUnidade, one whole unit of work that cancels (it opens and ends its
// own unit), again while it ends in ESaldoForaDaTrava, at most ATentativas
// times in all; the last one's is raised.
template <class F>
auto RepetirCancelamento(int ATentativas, F&& AUnidade) -> decltype(AUnidade())
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            return AUnidade();
        } catch (const ESaldoForaDaTrava&) {
            if (tentativa >= ATentativas)
                throw;
        }
    }
}

// How many times a road tries a cancellation within one pass or call before
// the order stays pending for the next.
constexpr int kTentativasCancelamento = 3;

// A delivery item still out, as the return's re-read finds it, with the
// balances giving it back raises (SqlSaldosDaDevolucao) of the products that
// stand.
struct TItemADevolver {
    int32_t Sequencia = 0, Produto = 0;
    int32_t Baixou = 0;     // the product it lowered: its origin product, else its own
    bool Lido = false;      // its own product stands: the stock engine finds the item
    QList<int32_t> Saldos;  // by code
};

// The documents of a platform order as their lock statements left them
// (each row's latest version, locked), by key.
struct TDocumentosDoPedido {
    struct TDocumento {
        int32_t Codigo = 0, CodVenda = 0;
        bool Ativo = false;  // not cancelled
    };
    std::vector<TDocumento> Entregas, PedidosVenda;
    // The first delivery not cancelled that went into a sale; nullptr: none.
    const TDocumento* EntregaNaVenda() const;
};

// What the cancellation of a platform order found and did.
struct TCancelamentoNaLoja {
    bool NaLoja = false;             // a document of the order stands in the shop
    // A delivery not cancelled went into a sale: nothing was cancelled. Its
    // key may be of any value, 0 and below too.
    bool ComEntregaNaVenda = false;
    int32_t EntregaNaVenda = 0;      // that delivery
    int32_t VendaDaEntrega = 0;      // that sale
    int32_t EntregasCanceladas = 0;  // now
    int32_t PedidosVendaCancelados = 0;

    bool EmVenda() const { return ComEntregaNaVenda; }
    bool Cancelou() const { return EntregasCanceladas > 0 || PedidosVendaCancelados > 0; }
};

class TController_EntregaIntegracao {
public:
    static std::shared_ptr<vt::ivtDAO<TEntrega>> GetDaoEntrega();
    static std::shared_ptr<vt::ivtDAO<TPagamentoParcial>> GetDaoPagamento();

    // New rows, one statement each; the delivery's key as the insert gave it.
    static int32_t InserirEntrega(TEntrega& AEntrega);
    static void InserirPagamento(TPagamentoParcial& APagamento);
    // "Fechada" now; nothing for a key of 0 or below.
    static void FecharEntrega(int32_t ACodEntrega);
    // The stage and its time; nothing for a key of 0 or below or a blank stage.
    static void AtualizarEtapa(int32_t ACodEntrega, const QString& AEtapa);
    // "Cancelada", stage "CANCELADO" now, saved with its stock returned as one
    // unit of work; nothing when there is no such delivery.
    static void CancelarEntrega(int32_t ACodEntrega);
    // The same row written by the same save, for a caller that gave its stock
    // back itself under the balances it locked (DevolverEstoqueEntrega): the
    // save gives back nothing, so no balance is raised outside those locks.
    // The per-order road's write in CancelarPedidoNaLoja.
    static void GravarEntregaCancelada(int32_t ACodEntrega);
    // The back-office order's status "C".
    static void CancelarPedidoVenda(int32_t ACodPedidoVenda);
    // Gives back, item by item, the stock that delivery ACodEntrega's items
    // lowered and have not given back yet, on the thread's connection, as a
    // step of the caller's unit of work; how many items it gave back. What an
    // item's return raises is told with the delivery, the item and the
    // product whose balance it raises (the origin product when the item
    // lowered one): "o estoque do item S (produto P) da entrega N não foi
    // devolvido: " and the stock engine's own message, or "produto P não
    // encontrado" for an item whose own product is gone (the engine would pass
    // it over). A lost connection stays what it is. With ASaldosTravados (the
    // balances the caller's lock statement took), an item still out whose
    // return would raise another balance raises ESaldoForaDaTrava once the
    // items are re-read, before any item of this delivery is given back.
    static int32_t DevolverEstoqueEntrega(int32_t ACodEntrega, const QSet<int32_t>* ASaldosTravados = nullptr);
    // That re-read alone: delivery ACodEntrega's items still out, by key.
    static std::vector<TItemADevolver> ItensADevolver(int32_t ACodEntrega);

    // The balances giving back item row AItem (an alias of produtoentrega)
    // raises, as an integer[] expression: the stock engine's own choice
    // (TvtEstoqueSaida's return), the origin product the item lowered
    // (codbaixar), else the lines of the production it went out through
    // (codproducao), else its own product, as the row keeps them, whatever
    // the links and recipes say now. The one place of that rule for the
    // balances' lock statement (TravarEstoqueDasEntregas) and the return's
    // re-read (ItensADevolver); a test holds it to the engine's.
    static QString SqlSaldosDaDevolucao(const QString& AItem);
    // Whether item row AItem is still out: lowered and not given back.
    static QString SqlAindaFora(const QString& AItem);

    // Locks the rows of every delivery, then of every back-office order, of
    // platform order APedidoId of platform database ABanco (as the look-up
    // counts them, uPedidoNaLoja), each kind in a statement of its own, on
    // AConexao, to the end of its open transaction (`for no key update`): the
    // order's own lock keeps this program's roads out, not the point of sale,
    // which may put a delivery into a sale or give an item's stock back
    // meanwhile. Answers the rows as locked: what such a writer committed
    // while we waited, and so until our commit.
    static TDocumentosDoPedido TravarDocumentosDoPedido(plat::TDBConnection& AConexao, const nomebanco::TBanco& ABanco,
                                                        int32_t APedidoId);
    // After the documents, in the stock engine's order, each in a statement
    // of its own, so that each chooses from what the waits before it let
    // through: the balances that giving back the items still out of the
    // deliveries ACodEntregas will raise (`for update`, by codproduto, as the
    // engine's own locked read), then those deliveries' item rows (`for no key
    // update`). The balances locked. A point of sale giving an item back (its
    // balance, then the item) waits for us or goes first; an item lowered
    // after the balances' statement is caught by DevolverEstoqueEntrega.
    // ALimiteEsperaMs > 0: those two statements wait at most that long for a
    // row another program holds, failing as such a row (SQLSTATE 55P03); the
    // session's own limit otherwise, and again after them.
    static QSet<int32_t> TravarEstoqueDasEntregas(plat::TDBConnection& AConexao, const QList<int32_t>& ACodEntregas,
                                                  int ALimiteEsperaMs = 0);
    // Both for a cancellation of the order's deliveries not cancelled
    // (ACodEntrega: that one alone): nothing beyond the documents when a
    // delivery not cancelled went into a sale, since nothing is cancelled
    // then. The documents, and in ASaldos the balances locked.
    static TDocumentosDoPedido TravarCancelamento(plat::TDBConnection& AConexao, const nomebanco::TBanco& ABanco,
                                                  int32_t APedidoId, int32_t ACodEntrega = 0,
                                                  QSet<int32_t>* ASaldos = nullptr);

    // Locks, in one statement ordered by codproduto (`for update`), every
    // balance that lowering delivery items of the products AProdutos may
    // move: the products, their origin products and their recipes' lines;
    // nothing when the shop lowers no stock on deliveries. Taken by an import
    // under the order's lock alone, before the numbering's (so waiting on a
    // till's balance holds up no other copy) and before it lowers its first
    // item, so that it never holds one balance while it waits for a lower one
    // a cancellation holds.
    static void TravarSaldosDaBaixa(const QList<int32_t>& AProdutos);

    // Cancels what of platform order APedidoId of platform database ABanco
    // stands in the shop (as the look-up counts its documents), under the
    // order's lock, which the caller holds, as a step of the caller's unit of
    // work: every delivery not "Cancelada" is cancelled, the stock its items
    // lowered and have not given back yet given back first (once: returned
    // items are skipped; DevolverEstoqueEntrega), then its row written by
    // ACancelarEntrega (each road writes it its own way, none giving stock
    // back again); every back-office order not "C" becomes "C". When a
    // delivery not cancelled went into a sale, nothing is written.
    // The order's documents, balances and items are locked
    // (TravarCancelamento), then read and decided on, so a sale or a stock
    // return committed beside us is seen. Delivery by delivery, an item
    // lowered after the balances' statement raises ESaldoForaDaTrava at that
    // delivery's re-read: after the deliveries before it were given back and
    // written, before anything of its own. The caller undoes the unit and
    // tries again in a new one (RepetirCancelamento). The caller's unit
    // holds no lock every copy needs (the numbering's): these statements
    // wait for the point of sale's rows. APontoDeFalha, a test seam, is
    // called after each step: "cancelamento:estoque:<n>" once the n-th
    // delivery's stock is given back and before its row is written,
    // "cancelamento:entrega:<n>" once both are, "cancelamento:pedido:<n>".
    static TCancelamentoNaLoja CancelarPedidoNaLoja(const nomebanco::TBanco& ABanco, int32_t APedidoId,
                                                    const std::function<void(int32_t)>& ACancelarEntrega,
                                                    const std::function<void(const QString&)>& APontoDeFalha = {});

    // What a per-order import reads under the order's lock alone, in one
    // statement: where the order stands in the shop (in either mode's
    // table), the settings, and which of its items' products stand; and the
    // session's wait for a row another program holds, which the import's
    // short one replaces until the numbering lock.
    struct TReservaPedido {
        TPedidoNaLoja Loja;
        QSet<int> Produtos;
        QString Espera;
        bool TelefoneTravado = false;  // ATelefone's lock is the unit's
    };
    // Waits until no other session imports the platform order and holds its
    // lock to the end of the open transaction; from then on a row another
    // program holds is waited for at most AEsperaMs
    // (TController_Entrega::TravarPedidoSiteDaImportacao). Then reads, in a
    // statement of its own so that it sees what the session that held the
    // order committed, the above for the products AProdutos; the settings are
    // kept for the open TConfiguracaoUnica scope. Nothing of the shop's
    // numbering is held: what the unit locks next under the order's lock
    // alone (the customer, the balances) may wait for a till, and an order
    // found to cancel leaves this unit for units of its own under
    // TravarPedido. With the order's lock, the lock of telephone ATelefone
    // is tried without waiting (TController_Entrega::TravarPedidoSiteETelefoneDaImportacao).
    static TReservaPedido ReservarPedido(const nomebanco::TBanco& ABanco, int32_t APedidoId,
                                         const QList<int32_t>& AProdutos, int AEsperaMs,
                                         const QString& ATelefone = QString());
    // Then the numbering's lock, the last the import takes, once the rows
    // it writes or lowers are the unit's: the session's wait AEspera given
    // back, the lock, and the settings with the last daily numbers for a
    // delivery of ATipo read after it (TController_Entrega::LerSequenciaTravada).
    // Held to the end of the unit, over statements that wait on no row
    // another program holds.
    static TController_Entrega::TSequenciaLida ReservarNumeracao(const QString& AEspera, const QString& ATipo);
    // Where the order stands, under the order's lock alone: every try of a
    // cancellation, on every road, holds this lock and never the numbering's.
    static TPedidoNaLoja TravarPedido(const nomebanco::TBanco& ABanco, int32_t APedidoId);
};
