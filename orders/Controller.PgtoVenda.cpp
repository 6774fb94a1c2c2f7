/*
 * Lists a sale's payments by filtering the DAO on codvenda and copying the rows found into a list
 * the caller owns.
 */
#include "Controller.PgtoVenda.h"

#include "vtConexaoLocal.h"

std::shared_ptr<vt::ivtDAO<TPgtoVenda>> TController_PgtoVenda::GetDao()
{
    return vt::TvtDAO<TPgtoVenda>::New(&vt::TConexaoLocal::Atual(), true);
}

std::unique_ptr<vt::TObjectList<TPgtoVenda>> TController_PgtoVenda::GetPagamentos(int32_t CodVenda,
                                                                                 bool RecuperaCancelados)
{
    using vt::TCVWhere;
    auto dao = GetDao();
    dao->AddWhere(QStringLiteral("codvenda"), CodVenda, TCVWhere::twIgual);
    // With true no condition is added, so cancelled and uncancelled payments come together.
    if (!RecuperaCancelados)
        dao->AddWhere(QStringLiteral("cancelado"), false, TCVWhere::twIgual);
    return dao->Find(0).ItensCopia();
}
