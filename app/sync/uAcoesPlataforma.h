#pragma once
// The two writes the tool windows make on the platform's tables: linking a
// platform item to a local product, and flagging an account's unsent orders
// as taken. They take values; the windows only ask and show.
#include <cstdint>

namespace plat {
class TDBConnection;
}

class TAcoesPlataforma {
public:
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
