/*
 * Looks up an NCM code's national rate and works out the tax on a value.
 */
#include "Controller.Ibpt.h"

#include "DBComponents.h"
#include "RoundABNT.h"
#include "vtConexaoLocal.h"

double TController_Ibpt::CalculaIbpt(const QString& Ncm, double ValorTotal)
{
    plat::TDBQuery q(&vt::TConexaoLocal::Atual());
    q.SetSQL(QStringLiteral("select codibpt, aliqnacional from ibpt where ncm = :ncm"));
    q.ParamByName(QStringLiteral("ncm")) = Ncm;
    q.Open();
    if (q.IsEmpty() || q.FieldByName(QStringLiteral("codibpt")).AsInteger() < 1)
        return 0;
    // The rate is a percentage: 13.45 on 200.00 gives 13.45 * 200 / 100 = 26.90.
    return plat::RoundABNT(q.FieldByName(QStringLiteral("aliqnacional")).AsFloat() * ValorTotal / 100, 2);
}
