#include "Controller.CFOP.h"

#include "vtConexaoLocal.h"

std::shared_ptr<vt::ivtDAO<TCfop>> TController_CFOP::GetDao()
{
    return vt::TvtDAO<TCfop>::New(&vt::TConexaoLocal::Atual(), true);
}

bool TController_CFOP::NaoAlteraEstoque(int32_t CodCfop)
{
    // Order, delivery and production-order items carry 0: no query on their road.
    if (CodCfop == 0)
        return false;
    auto dao = GetDao();
    dao->Campos({QStringLiteral("naoalteraestoque")})
        .AddWhere(QStringLiteral("codcfop"), CodCfop, vt::TCVWhere::twIgual)
        .Find(0);
    return dao->Itens()[0].NaoAlteraEstoque;
}
