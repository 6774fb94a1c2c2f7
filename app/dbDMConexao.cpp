#include "dbDMConexao.h"
#include "uAmbientes.h"

TDMConexao* DMConexao = nullptr;

TDMConexao::TDMConexao()
{
    const TConexaoLocalPadrao local = LerConexaoLocalPadrao();
    DBPostgres.ProviderName = QStringLiteral("postgreSQL");
    DBPostgres.Port = local.Porta;
    DBPostgres.Username = QStringLiteral("postgres");
    DBPostgres.Password = local.Senha;
    DBPostgres.SpecificOptions.insert(QStringLiteral("postgreSQL.ApplicationName"), QStringLiteral("OrvalisRetaguarda"));
}
