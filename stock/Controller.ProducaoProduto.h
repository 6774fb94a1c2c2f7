#pragma once
// The ingredient lines of productions on the calling thread's connection; no
// order is asked for when they are read.

#include "DTO.ProducaoProduto.h"
#include "vtDAO.h"

#include <cstdint>
#include <memory>

class TController_ProducaoProduto {
public:
    static std::shared_ptr<vt::ivtDAO<TProducaoProduto>> GetDao();

    // Inserts a line of key 0 or updates the row of its key; the entity then holds
    // the stored row.
    static void Salvar(TProducaoProduto& ProdProduto);
    // New lines in one statement, each key left to the column's sequence (in list
    // order); the keys are not read back.
    static void Inserir(vt::TObjectList<TProducaoProduto>& Linhas);
    // Every line of the production; empty (never null) when it has none.
    static std::unique_ptr<vt::TObjectList<TProducaoProduto>> GetItensProducao(int32_t CodProducao);
    static void DeleteByCodProducao(int32_t CodProducao);
};
