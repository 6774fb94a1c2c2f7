/*
 * Links platform items to local products and flags an account's orders as taken, each call on a
 * query of its own and with no state kept between calls. Items are read and written on the
 * platform session, products only read on the local one, and the platform statements are each
 * limited to one account.
 */
#include "uAcoesPlataforma.h"

#include "DBComponents.h"

plat::TDBQuery::TLinhas TAcoesPlataforma::ItensSemVinculo(plat::TDBConnection& nuvem, int32_t userId)
{
    plat::TDBQuery q(&nuvem);
    // Null, 0 and negative codes all count as unlinked, which matches the codes VincularItem
    // refuses to write.
    q.SetSQL(QStringLiteral("select id, codigo_orvalis, nome_item, preco_item from ws_itens where user_id = :user_id and "
                            "(codigo_orvalis is null or codigo_orvalis <= 0) order by nome_item"));
    q.ParamByName(QStringLiteral("user_id")) = userId;
    q.Open();
    return q.CopiarLinhas();
}

plat::TDBQuery::TLinhas TAcoesPlataforma::ProdutosAtivos(plat::TDBConnection& local)
{
    plat::TDBQuery q(&local);
    // A product whose inativo is null counts as active.
    q.SetSQL(QStringLiteral("select codproduto, descricao, preco, inativo from produto where (inativo is false or "
                            "inativo is null) order by descricao"));
    q.Open();
    return q.CopiarLinhas();
}

bool TAcoesPlataforma::VincularItem(plat::TDBConnection& nuvem, int32_t codProduto, int32_t userId, int32_t idItem)
{
    // Checked before any statement runs: an item given code 0 would still be listed as unlinked.
    if (codProduto <= 0)
        throw plat::Exception(QStringLiteral("Código do produto inválido."));
    plat::TDBQuery q(&nuvem);
    q.SetSQL(QStringLiteral("update ws_itens set codigo_orvalis = :codproduto where user_id = :user_id and id = :id"));
    q.ParamByName(QStringLiteral("codproduto")) = codProduto;
    q.ParamByName(QStringLiteral("user_id")) = userId;
    q.ParamByName(QStringLiteral("id")) = idItem;
    if (q.ExecSQL() > 0)
        return true;
    // MySQL counts a row set to the value it held as unchanged: the item may
    // be linked already, or be gone.
    plat::TDBQuery ja(&nuvem);
    // The code is part of the condition: item 7 already at product 50 updates 0 rows but is found
    // here, so linking it to 50 answers true, while an item holding another code is not found.
    ja.SetSQL(QStringLiteral("select id from ws_itens where user_id = :user_id and id = :id and codigo_orvalis = "
                             ":codproduto"));
    ja.ParamByName(QStringLiteral("codproduto")) = codProduto;
    ja.ParamByName(QStringLiteral("user_id")) = userId;
    ja.ParamByName(QStringLiteral("id")) = idItem;
    ja.Open();
    return !ja.IsEmpty();
}

int TAcoesPlataforma::PassarEnviado(plat::TDBConnection& nuvem, int32_t userId)
{
    if (userId <= 0)
        return 0;
    plat::TDBQuery q(&nuvem);
    // No status is asked for, so orders in a status the listings leave out are flagged too.
    q.SetSQL(QStringLiteral("update ws_pedidos set enviado=true WHERE user_id=:user_id and enviado=false;"));
    q.ParamByName(QStringLiteral("user_id")) = userId;
    return q.ExecSQL();
}
