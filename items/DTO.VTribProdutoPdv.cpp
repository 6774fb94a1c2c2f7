/*
 * Ties the fields of the point-of-sale taxation entity to the columns of its relation, as the
 * metadata the vt layer works from. Everything is declared in one builder chain, which names the
 * relation first, then pairs each member with a column, and ends in build.
 */
#include "DTO.VTribProdutoPdv.h"

// The local static is built by the first call, once even when threads race for it, and later calls
// get the same object. A member added to the class has no column until it gets a line of its own
// here.
const vt::ClassInfo& TVTribProdutoPdv::StaticClassInfo()
{
    using namespace vt;
    // Local database only; no column names its alias, as nothing is joined.
    static const ClassInfo info = ClassBuilder<TVTribProdutoPdv>("DTO.VTribProdutoPdv.TVTribProdutoPdv")
                                      .attr(Tabela{"vtribprodutopdv", "", "tp"})
                                      .VT_PROP(TVTribProdutoPdv, Codproduto, Campo("codproduto", ""))
                                      .VT_PROP(TVTribProdutoPdv, Cstcsosn, Campo("cstcsosn", ""))
                                      .VT_PROP(TVTribProdutoPdv, Aliquotaicms, Campo("aliquotaicms", ""))
                                      .VT_PROP(TVTribProdutoPdv, Codcfopsaida, Campo("codcfopsaida", ""))
                                      .VT_PROP(TVTribProdutoPdv, Ncm, Campo("ncm", ""))
                                      .VT_PROP(TVTribProdutoPdv, Cti, Campo("cti", ""))
                                      .VT_PROP(TVTribProdutoPdv, Cest, Campo("cest", ""))
                                      .VT_PROP(TVTribProdutoPdv, Ncmcorreto, Campo("ncmcorreto", ""))
                                      .VT_PROP(TVTribProdutoPdv, ContingenciaForcada, Campo("contingenciaforcada", ""))
                                      .VT_PROP(TVTribProdutoPdv, UnidadeMedida, Campo("unidademedida", ""))
                                      .VT_PROP(TVTribProdutoPdv, CClassTrib_Nfce, Campo("cclasstrib_nfce", ""))
                                      .build();
    return info;
}
