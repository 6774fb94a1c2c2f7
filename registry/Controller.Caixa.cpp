/*
 * Looks up a register's number by its code, through a DAO made for that call.
 */
#include "Controller.Caixa.h"

#include "vtConexaoLocal.h"

std::shared_ptr<vt::ivtDAO<TCaixa>> TController_Caixa::GetDao()
{
    return vt::TvtDAO<TCaixa>::New(&vt::TConexaoLocal::Atual(), true);
}

QString TController_Caixa::GetNumeroCaixa(int32_t CodCaixa)
{
    auto dao = GetDao();
    dao->Campos({QStringLiteral("numerocaixa")})
        .AddWhere(QStringLiteral("codcaixa"), CodCaixa, vt::TCVWhere::twIgual)
        .Find(1);
    // Indexing an empty result raises the header's error.
    return dao->Itens()[0].Numerocaixa;
}
