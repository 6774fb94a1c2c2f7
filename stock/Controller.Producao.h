#pragma once
// Production headers on the calling thread's connection. Each operation is one
// statement, or one upsert, inside whatever transaction the caller holds; a code
// that matches no row is no error.

#include "DTO.Producao.h"
#include "vtDAO.h"

#include <cstdint>
#include <memory>

class TController_Producao {
public:
    static std::shared_ptr<vt::ivtDAO<TProducao>> GetDao();

    // Inserts a header of key 0 (the key from the column's sequence) or updates
    // the row of its key; the entity then holds the stored row.
    static void Salvar(TProducao& Producao);
    // A new header in one statement: its key comes from the column's sequence and
    // is set on Producao; the row is the one Salvar stores.
    static void Inserir(TProducao& Producao);
    // The header only: its lines are deleted first, by the caller.
    static void Delete(int32_t CodProducao);
    // Only the status of that one header changes.
    static void AtualizaStatus(int32_t CodProducao, const QString& Status);
};
