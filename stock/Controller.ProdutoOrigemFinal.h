#pragma once
// The origin links and recipes of products, read on the calling thread's
// connection. Rows come in the database's order: none is asked for.

#include "DTO.ProdutoOrigemFinal.h"
#include "vtDAO.h"

#include <cstdint>
#include <memory>

class TController_ProdutoOrigemFinal {
public:
    static std::shared_ptr<vt::ivtDAO<TProdutoOrigemFinal>> GetDao();

    // The product's link: one of its rows, or an empty one (Codprodutoorigem 0).
    static std::unique_ptr<TProdutoOrigemFinal> GetProdBaixar(int32_t CodProdutoFinal);
    // Every row of the product (its recipe); empty when it has none.
    static std::unique_ptr<vt::TObjectList<TProdutoOrigemFinal>> GetReceitaComposto(int32_t CodProdutoFinal);
    // Whether the product has any row.
    static bool PossuiReceita(int32_t CodprodutoFinal);
};
