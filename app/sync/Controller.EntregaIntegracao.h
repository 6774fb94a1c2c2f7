#pragma once
// The per-order import's writer of the delivery header and its payment row,
// its cancellations of a delivery and of a back-office order, and its lock on
// a platform order, all on the calling thread's local connection
// (vt::TConexaoLocal). The import holds its unit of work itself
// (vt::TUnidadeConjunta, on its stack). The cancellation of what of a platform
// order stands in the shop is here too, shared by every road that cancels one.

#include "Controller.Entrega.h"
#include "DTO.Entrega.h"
#include "DTO.PagamentoParcial.h"
#include "uPedidoNaLoja.h"
#include "vtDAO.h"

#include <QSet>
#include <QString>

#include <functional>

#include <cstdint>
#include <memory>

namespace plat {
class TDBConnection;
}

// What the cancellation of a platform order found and did.
struct TCancelamentoNaLoja {
    bool NaLoja = false;             // a document of the order stands in the shop
    int32_t EntregaNaVenda = 0;      // a delivery not cancelled went into a sale: nothing was cancelled
    int32_t VendaDaEntrega = 0;      // that sale
    int32_t EntregasCanceladas = 0;  // now
    int32_t PedidosVendaCancelados = 0;

    bool EmVenda() const { return EntregaNaVenda > 0; }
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
    // it over). A lost connection stays what it is.
    static int32_t DevolverEstoqueEntrega(int32_t ACodEntrega);

    // Locks the rows of every delivery and back-office order of platform order
    // APedidoId, on AConexao, to the end of its open transaction (`for no key
    // update`): the order's own lock keeps this program's roads out, not the
    // point of sale, which may put a delivery into a sale or give an item's
    // stock back meanwhile. What the caller reads after this (the session runs
    // READ COMMITTED) is what such a writer committed while we waited for its
    // row, and stays so until our commit.
    static void TravarDocumentosDoPedido(plat::TDBConnection& AConexao, int32_t APedidoId);
    // The same documents, then, in the same statement and in the stock
    // engine's order, what cancelling the order's deliveries not cancelled
    // (ACodEntrega: that one alone) touches: the balances their items still
    // out will raise (`for update`, by codproduto), then their item rows. A
    // point of sale giving an item back (its balance, then the item) waits for
    // us or goes first. Nothing beyond the documents when a delivery not
    // cancelled went into a sale: nothing is cancelled then.
    static void TravarCancelamento(plat::TDBConnection& AConexao, int32_t APedidoId, int32_t ACodEntrega = 0);

    // Cancels what of platform order APedidoId stands in the shop, under the
    // order's lock, which the caller holds, as a step of the caller's unit of
    // work: every delivery not "Cancelada" is cancelled, the stock its items
    // lowered and have not given back yet given back first (once: returned
    // items are skipped; DevolverEstoqueEntrega), then its row written by
    // ACancelarEntrega (each road writes it its own way; a save that gives
    // stock back finds none left); every back-office order not "C" becomes
    // "C". When a delivery not cancelled went into a sale, nothing is written.
    // The order's documents, balances and items are locked
    // (TravarCancelamento), then read and decided on, so a sale or a stock
    // return committed beside us is seen. APontoDeFalha, a test seam, is
    // called after each step: "cancelamento:entrega:<n>" once the n-th
    // delivery and its stock are written, "cancelamento:pedido:<n>".
    static TCancelamentoNaLoja CancelarPedidoNaLoja(int32_t APedidoId,
                                                    const std::function<void(int32_t)>& ACancelarEntrega,
                                                    const std::function<void(const QString&)>& APontoDeFalha = {});

    // What a per-order import reads under its locks, in one statement: where
    // the order stands in the shop (in either mode's table), the settings and
    // the last daily numbers for a delivery of its type, and which of its
    // items' products stand.
    struct TReservaPedido {
        TPedidoNaLoja Loja;
        TController_Entrega::TSequenciaLida Sequencia;
        QSet<int> Produtos;
    };
    // Waits until no other session imports the platform order, then for the
    // numbering, both held to the end of the open transaction; then reads, in
    // a statement of its own so that it sees what the session that held the
    // order committed, the above for a delivery of ATipo and the products
    // AProdutos. The settings are kept for the open TConfiguracaoUnica scope.
    static TReservaPedido ReservarPedido(int32_t APedidoId, const QString& ATipo, const QList<int32_t>& AProdutos);
    // The same with the order's lock alone, for a cancellation.
    static TPedidoNaLoja TravarPedido(int32_t APedidoId);
};
