/*
 * Configures DBPostgres, which the FRegistro member has already registered before the
 * constructor's body runs.
 */
#include "dbDMConexao.h"
#include "uAmbientes.h"

TDMConexao* DMConexao = nullptr;

TDMConexao::TDMConexao()
{
    ConfigurarConexaoLocal(DBPostgres, QStringLiteral("postgreSQL"));
    DBPostgres.SpecificOptions.insert(QStringLiteral("postgreSQL.ApplicationName"), QStringLiteral("OrvalisRetaguarda"));
}
