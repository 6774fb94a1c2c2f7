#pragma once
// What the tool windows do on the databases: the two lists of item linking
// (the account's platform items without a local product, the local products
// to choose from), linking an item, and flagging an account's unsent orders
// as taken. They take values and sessions; the windows only ask and show.
#include "DBComponents.h"

#include <cstdint>

class TAcoesPlataforma {
public:
    // The account's platform items that point at no local product, by name:
    // id, codigo_orvalis, nome_item, preco_item.
    static plat::TDBQuery::TLinhas ItensSemVinculo(plat::TDBConnection& nuvem, int32_t userId);
    // The active local products, by description: codproduto, descricao,
    // preco, inativo.
    static plat::TDBQuery::TLinhas ProdutosAtivos(plat::TDBConnection& local);
    // Points item idItem of account userId at local product codProduto. True
    // when the account's item now points there (also when it already did);
    // false when the account has no such item (deleted meanwhile, or
    // another account's). A code of 0 or below raises "Código do produto
    // inválido.".
    static bool VincularItem(plat::TDBConnection& nuvem, int32_t codProduto, int32_t userId, int32_t idItem);
    // Every order of the account not yet taken becomes taken, so no import
    // brings it in; the rows changed. Nothing without a login (userId <= 0).
    static int PassarEnviado(plat::TDBConnection& nuvem, int32_t userId);
};
