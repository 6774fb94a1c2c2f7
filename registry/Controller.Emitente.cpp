/*
 * Reads single columns of the issuer's row, each lookup through a DAO of its own.
 */
#include "Controller.Emitente.h"

#include "vtConexaoLocal.h"

std::shared_ptr<vt::ivtDAO<TEmitente>> TController_Emitente::GetDao()
{
    return vt::TvtDAO<TEmitente>::New(&vt::TConexaoLocal::Atual(), true);
}

int32_t TController_Emitente::GetCidadeEmitente(int32_t Empresa_ID)
{
    auto dao = GetDao();
    dao->Campos({QStringLiteral("codcidade")}).AddEmpresaID(Empresa_ID).Find(1);
    // The row is indexed without a check, so an empty result raises instead of answering 0.
    return dao->Itens()[0].CodCidade;
}

QString TController_Emitente::GetCnpjCPF()
{
    auto dao = GetDao();
    dao->Campos({QStringLiteral("cnpjcpf")}).Find(1);
    return dao->Itens()[0].Cnpjcpf;
}
