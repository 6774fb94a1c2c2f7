/*
 * Hands each operation on a production header to a DAO obtained for that one call, so callers have
 * no object to keep between calls.
 */
#include "Controller.Producao.h"

#include "vtConexaoLocal.h"
#include "vtPoolQuery.h"

using vt::TCVWhere;

std::shared_ptr<vt::ivtDAO<TProducao>> TController_Producao::GetDao()
{
    return vt::TvtDAO<TProducao>::New(&vt::TConexaoLocal::Atual(), true);
}

void TController_Producao::Salvar(TProducao& Producao)
{
    GetDao()->InsertOrUpdate(Producao, 0);
}

void TController_Producao::Inserir(TProducao& Producao)
{
    GetDao()->Inserir(Producao);
}

void TController_Producao::Delete(int32_t CodProducao)
{
    GetDao()->Delete(QStringLiteral("codproducao"), CodProducao, 0);
}

void TController_Producao::AtualizaStatus(int32_t CodProducao, const QString& Status)
{
    // The values to set come first and the condition second; swapped, the call would put this key
    // on the headers that have that status.
    GetDao()->Update(vt::CamposValor(vt::CampoValor(QStringLiteral("status"), Status, TCVWhere::twIgual)),
                     vt::CamposValor(vt::CampoValor(QStringLiteral("codproducao"), CodProducao, TCVWhere::twIgual)));
}
