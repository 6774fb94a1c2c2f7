/*
 * Maps the few product columns that the stock engine reads, and turns the text of the product's
 * kind into the enum by which the engine chooses whose balance moves.
 */
#include "DTO.SaldoProduto.h"

TTipoProduto TSaldoProduto::TipoProduto() const
{
    return TipoProdutoDe(Tipo);
}

TTipoProduto TipoProdutoDe(const QString& Tipo)
{
    struct Texto {
        const char16_t* texto;
        TTipoProduto tipo;
    };
    // The accented letter is written as an escape, so the match does not depend on the encoding of
    // the source file.
    static const Texto textos[] = {
        {u"Normal", TTipoProduto::pNormal},
        {u"Grade", TTipoProduto::pGrade},
        {u"Produto Baixar", TTipoProduto::pBaixar},
        {u"Composto", TTipoProduto::pComposto},
        {u"Acr\u00e9scimo", TTipoProduto::pAcrescimo},
    };
    for (const Texto& t : textos)
        if (Tipo == QStringView(t.texto))
            return t.tipo;
    // An empty text or "composto" in lower case ends here, and the product then moves its own
    // balance.
    return TTipoProduto::pNormal;
}

const vt::ClassInfo& TSaldoProduto::StaticClassInfo()
{
    using namespace vt;
    static const ClassInfo info =
        ClassBuilder<TSaldoProduto>("DTO.SaldoProduto.TSaldoProduto")
            .attr(Tabela{"produto", "", "p"})
            .VT_PROP(TSaldoProduto, Codproduto, Campo("codproduto", ""), PKPg)
            .VT_PROP(TSaldoProduto, Tipo, Campo("tipo", ""), FormatField(20, 0))
            .VT_PROP(TSaldoProduto, Permitivendernegativo, Campo("permitivendernegativo", ""))
            .VT_PROP(TSaldoProduto, Quantidade, Campo("quantidade", ""))
            .build();
    return info;
}
