#pragma once
// The per-order import's writer of the delivery header and its payment row,
// its cancellations of a delivery and of a back-office order, and its lock on
// a platform order, all on the calling thread's local connection
// (vt::TConexaoLocal). The import holds its unit of work itself
// (vt::TUnidadeConjunta, on its stack).

#include "DTO.Entrega.h"
#include "DTO.PagamentoParcial.h"
#include "uPedidoNaLoja.h"
#include "vtDAO.h"

#include <QString>

#include <cstdint>
#include <memory>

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

    // Waits until no other session imports the platform order, then for the
    // numbering, both held to the end of the open transaction; then where the
    // order stands in the shop, in either mode's table.
    static TPedidoNaLoja ReservarPedido(int32_t APedidoId);
    // The same with the order's lock alone, for a cancellation.
    static TPedidoNaLoja TravarPedido(int32_t APedidoId);
};
