/*
 * Reads one sale by its codvenda through a DAO on the current connection, handing the caller its
 * own object.
 */
#include "Controller.Venda.h"

#include "vtConexaoLocal.h"

std::shared_ptr<vt::ivtDAO<TVenda>> TController_Venda::GetDao()
{
    return vt::TvtDAO<TVenda>::New(&vt::TConexaoLocal::Atual(), true);
}

std::unique_ptr<TVenda> TController_Venda::GetVenda(int32_t CodVenda)
{
    return GetDao()->AddWhere(QStringLiteral("codvenda"), CodVenda, vt::TCVWhere::twIgual).Find(0).First();
}
