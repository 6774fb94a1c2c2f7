#pragma once
// The suite's local database with a way to read a purchase item's stock columns.
#include "ConexaoLocalSuite.h"

class ProdutoCompraSuite : public testsupport::ConexaoLocalSuite {
protected:
    // subiuestoque:codbaixarnoestoque:quantidadebaixar:codproducao, NULL as "-".
    QString Colunas(int codprodutocompra)
    {
        return Valor(QString("select concat_ws(':', coalesce(subiuestoque::text, '-'), "
                             "coalesce(codbaixarnoestoque::text, '-'), coalesce(quantidadebaixar::text, '-'), "
                             "coalesce(codproducao::text, '-')) from produtocompra where codprodutocompra = %1")
                         .arg(codprodutocompra))
            .toString();
    }
};
