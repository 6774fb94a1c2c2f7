/*
 * Maps an add-on onto the product table: its key, text, price and type come from the product row,
 * while the three properties marked IgnorePg travel without a column behind them.
 */
#include "DTO.Acrescimo.h"

// The static is built on the first call and shared by later ones; C++ runs its initialisation once
// even when several threads arrive together.
const vt::ClassInfo& TAcrescimo::StaticClassInfo()
{
    using namespace vt;
    // No MySQL table and no table alias: every column is written bare, on PostgreSQL only.
    static const ClassInfo info = ClassBuilder<TAcrescimo>("DTO.Acrescimo.TAcrescimo")
                                      .attr(Tabela{"produto", "", ""})
                                      .prop("Codproduto", &TAcrescimo::Codproduto, Campo("codproduto", ""), PKPg)
                                      .prop("Descricao", &TAcrescimo::Descricao, Campo("descricao", ""))
                                      .prop("Preco", &TAcrescimo::Preco, Campo("preco", ""))
                                      .prop("Quantidade", &TAcrescimo::Quantidade, Campo("quantidade", ""), IgnorePg)
                                      .prop("Total", &TAcrescimo::Total, Campo("total", ""), IgnorePg)
                                      .prop("Inativo", &TAcrescimo::Inativo, Campo("inativo", ""), IgnorePg)
                                      .prop("Tipo", &TAcrescimo::Tipo, Campo("tipo", ""))
                                      .build();
    return info;
}
