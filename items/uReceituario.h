#pragma once
// Undoing what a sale item took from a product batch: the allocation row
// (loteprodutovendanf) is cancelled and its quantity given back to the batch
// (loteproduto), on the calling thread's local connection. Never raises: a
// failure is written to the error log and answered as false.

#include <cstdint>

class TReceituario {
public:
    // Cancels the allocation and gives its quantity back to its batch, as one
    // unit of work of its own (a savepoint inside the caller's transaction, so
    // a failure here never spoils the caller's). Only an allocation not
    // cancelled yet changes: true when it was cancelled and returned now; false
    // when there is no such allocation, it was cancelled already, its batch
    // does not exist, or a statement failed (then logged, nothing changed).
    static bool ApagaLote(int32_t CodLoteProdutoVendanf);
    // Adds Quantidade to the batch's quantidadelote in a unit of its own; true
    // when the batch row changed. A failure is logged and answered false.
    static bool VoltaQTDLote(int32_t Codloteproduto, double Quantidade);
};
