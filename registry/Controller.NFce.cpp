/*
 * Fetches a sale's NFC-e record by the sale's code.
 */
#include "Controller.NFce.h"

#include "vtConexaoLocal.h"

std::shared_ptr<vt::ivtDAO<TNFce>> TController_NFce::GetDao()
{
    return vt::TvtDAO<TNFce>::New(&vt::TConexaoLocal::Atual(), true);
}

std::unique_ptr<TNFce> TController_NFce::Get(int32_t CodVenda)
{
    std::unique_ptr<TNFce> nfce =
        GetDao()->AddWhere(QStringLiteral("codvenda"), CodVenda, vt::TCVWhere::twIgual).Find(1).First();
    // Set here because the empty record of a sale without one lacks the code.
    nfce->Codvenda = CodVenda;
    return nfce;
}
