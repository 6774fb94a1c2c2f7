#include "Controller.LoteProdutoVendaNF.h"

#include "vtConexaoLocal.h"

using vt::TCVWhere;

std::shared_ptr<vt::ivtDAO<TLoteProdutoVendaNF>> TController_LoteProdutoVendaNF::GetDao()
{
    return vt::TvtDAO<TLoteProdutoVendaNF>::New(&vt::TConexaoLocal::Atual(), true);
}

std::unique_ptr<vt::TObjectList<TLoteProdutoVendaNF>> TController_LoteProdutoVendaNF::GetLoteProdutoVenda(
    int32_t Sequencia)
{
    auto dao = GetDao();
    dao->AddWhere(QStringLiteral("sequenciaprodutovenda"), Sequencia, TCVWhere::twIgual);
    // In force: NULL as well as false, or an allocation never marked either
    // way would keep its quantity from the batch for good.
    dao->AddWhereOr(vt::CamposValor(vt::CampoValorNull(QStringLiteral("cancelado")),
                                    vt::CampoValor(QStringLiteral("cancelado"), true, TCVWhere::twDiferente)));
    return dao->Order(QStringLiteral("codloteprodutovendanf")).Find(0).ItensCopia();
}
