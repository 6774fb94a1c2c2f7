/*
 * Looks up an employee's name by code in one chained query; First() supplies a record even when no
 * row matched, so the name is then empty.
 */
#include "Controller.Funcionario.h"

#include "vtConexaoLocal.h"

std::shared_ptr<vt::ivtDAO<TFuncionario>> TController_Funcionario::GetDaoFuncionario()
{
    return vt::TvtDAO<TFuncionario>::New(&vt::TConexaoLocal::Atual(), true);
}

QString TController_Funcionario::getNomeFuncionario(int32_t CodFuncionario)
{
    // The name alone, not the whole row with its join.
    return GetDaoFuncionario()
        ->Campos({QStringLiteral("nome")})
        .AddWhere(QStringLiteral("codfuncionario"), CodFuncionario, vt::TCVWhere::twIgual)
        .Find(0)
        .First()
        ->Nome;
}
