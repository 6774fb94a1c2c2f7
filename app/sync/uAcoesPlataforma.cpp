/*
 * Runs parameterised updates on the platform's tables over the caller's connection, each
 * restricted to one account by user_id, and hands back what ExecSQL returns.
 */
#include "uAcoesPlataforma.h"

#include "DBComponents.h"

int TAcoesPlataforma::VincularItem(plat::TDBConnection& nuvem, int32_t codProduto, int32_t userId, int32_t idItem)
{
    if (codProduto <= 0)
        throw plat::Exception(QStringLiteral("Código do produto inválido."));
    plat::TDBQuery q(&nuvem);
    q.SetSQL(QStringLiteral("update ws_itens set codigo_orvalis = :codproduto where user_id = :user_id and id = :id"));
    q.ParamByName(QStringLiteral("codproduto")) = codProduto;
    q.ParamByName(QStringLiteral("user_id")) = userId;
    q.ParamByName(QStringLiteral("id")) = idItem;
    return q.ExecSQL();
}

int TAcoesPlataforma::PassarEnviado(plat::TDBConnection& nuvem, int32_t userId)
{
    if (userId <= 0)
        return 0;
    plat::TDBQuery q(&nuvem);
    // The enviado=false filter leaves orders already taken untouched, so repeating the call
    // changes only those that arrived since.
    q.SetSQL(QStringLiteral("update ws_pedidos set enviado=true WHERE user_id=:user_id and enviado=false;"));
    q.ParamByName(QStringLiteral("user_id")) = userId;
    return q.ExecSQL();
}
