/*
 * Fills the tax fields of a sale item, clears its stock fields and maps it to produtovenda.
 * Taxation arrives in two ways: SetTributacao takes the product's fiscal row and works out ICMS,
 * the IBS/CBS class and the tax estimate, while CarregaTributosRtCalculado copies an already
 * calculated IBS/CBS group into flat fields. LimparDadosRT runs that same copy with an empty
 * group. The setters change memory only; StaticClassInfo ties each field to its column for reading
 * and saving. Valortotal must be set before SetTributacao, which bases its amounts on it.
 */
#include "DTO.ProdutoVenda.h"

#include "Controller.Ibpt.h"
#include "DTO.VTribProdutoPdv.h"
#include "RoundABNT.h"

// Has the form in which SetTributacao calls its Ibpt argument: an NCM and a total in, an amount
// out. It reads no field of the item, so the result rests on the two arguments and on
// TController_Ibpt.
double TProdutoVenda::EstimativaIbptLocal(const QString& Ncm, double ValorTotal)
{
    return TController_Ibpt::CalculaIbpt(Ncm, ValorTotal);
}

// The unit price once the item's own discount or surcharge is spread over the quantity. With a
// discount, TotalNFE() at 18 and Quantidade at 4 the answer is 4.5, whatever Valorunitario holds.
// The quotient is not rounded, so a caller that rounds it may not get the total back by
// multiplying.
double TProdutoVenda::UnitarioNFE() const
{
    // A zero quantity would give no number, and that would reach the
    // dashboard's JSON.
    if ((Descontoitem > 0 || Acrescimoitem > 0) && Quantidade != 0)
        return TotalNFE() / Quantidade;
    // Reached when neither Descontoitem nor Acrescimoitem is above zero, and also when the
    // quantity is 0; in that second case a discount or surcharge does not show in the answer.
    return Valorunitario;
}

// Puts the eight stock fields back to those of an item the stock engine has not touched. Only
// memory changes: the row keeps its flags until the item is saved. A stock field added to the item
// has to be cleared here too, or it would survive as a leftover next to a BaixouEstoque of false.
void TProdutoVenda::LimpaDadosEstoque()
{
    // This flag and VoltouEstoque go back together. A VoltouEstoque left true would describe stock
    // given back that was never lowered.
    BaixouEstoque = false;
    // In the three references CodProducao, CodBaixar and CodBaixarNoEstoque, 0 means that there is
    // none; the mapping marks all three as foreign keys.
    CodProducao = 0;
    // This quantity and QuantidadeProduto are mapped with DoubleZeroNull, so a saved zero stands
    // in the row as NULL. A query that looks for cleared items must test for NULL, not for 0.
    QuantidadeBaixar = 0;
    CodBaixar = 0;
    VoltouEstoque = false;
    QuantidadeProduto = 0;
    CodBaixarNoEstoque = 0;
    // The kind is a column of the sale item itself, not one joined from the product, so reading
    // the item again after saving does not bring it back. VazioNull makes the empty text a NULL in
    // the row.
    TipoProduto.clear();
}

// Takes over the product's fiscal row and works out what depends on Valortotal. The IPI, ST, PIS
// and COFINS fields stay as they were. When Valortotal changes later, this has to be called again,
// or Baseicms, Valoricms and ValorImpostoIbpt will still speak of the old total.
void TProdutoVenda::SetTributacao(const TVTribProdutoPdv& aTrib, const TEstimativaIbpt& Ibpt)
{
    // The estimate first: when it fails, nothing of the item has changed.
    const double ibpt = Ibpt(aTrib.Ncm, Valortotal);
    Cst = aTrib.Cstcsosn;
    // Stored before the test further down, which reads this field and not aTrib; moved below it,
    // the test would judge the rate of the previous taxation.
    Aliquotaicms = aTrib.Aliquotaicms;
    Ibscbs_cclasstrib = aTrib.CClassTrib_Nfce;
    // Has to come after the class is assigned, because it takes no argument and cuts the CST from
    // the field. Called a line earlier, it would pair the new class with the old class's CST.
    AjustaIbsCbs_CSTbyCclassTrib();
    // Only a rate above zero gives the item an ICMS base. Base and amount are set in both
    // branches, so they are always either both worked out from this rate or both zero.
    if (Aliquotaicms > 0) {
        Baseicms = Valortotal;
        // A total of 59.90 at a rate of 18 gives 10.782, stored as 10.78. The rate is a
        // percentage, hence the division by 100, and rounding comes last, so the product is not
        // rounded before it is divided.
        Valoricms = plat::RoundABNT(Valortotal * Aliquotaicms / 100, 2);
    } else {
        // Written out rather than left alone: the item may have been taxed before at a positive
        // rate, and those amounts would otherwise stay beside a rate of zero.
        Baseicms = 0;
        Valoricms = 0;
    }
    // Only the key changes. The CFOP text is joined from the cfop table, so in memory it still
    // shows the former operation until the item is saved and read again.
    Codcfop = aTrib.Codcfopsaida;
    // The NCM, like the CEST below, is copied into a column of the item's own, so a later change
    // to the product leaves the codes of this sale as they were.
    NcmVenda = aTrib.Ncm;
    Cti = aTrib.Cti;
    CestVenda = aTrib.Cest;
    // Worked out at the top from aTrib.Ncm, the very code now held in NcmVenda, so the estimate
    // and the item's NCM belong together.
    ValorImpostoIbpt = ibpt;
}

namespace {

// Trimmed of every control character and blank at both ends, as the fiscal
// texts are compared.
bool Vazio(const QString& texto)
{
    // Anything up to U+0020 counts as blank, which takes in tabs and line ends. A no-break space
    // (U+00A0) lies above that and counts as text. The first character with text settles the
    // answer.
    for (const QChar c : texto)
        if (c.unicode() > 0x20)
            return false;
    // Also the answer for an empty string, where the loop body never runs.
    return true;
}

// Gives the two date columns of the IBS/CBS groups a way to say that no date was set. Without it a
// date value of 0 would be saved as if it were a real day.
vt::Nullable<vt::TDate> Competencia(vt::TDate data)
{
    // Zero and negative values both become null; only a value above 0 is passed on, unchanged.
    return data.value > 0 ? vt::Nullable<vt::TDate>(data) : vt::Nullable<vt::TDate>();
}

} // namespace

// Keeps the CST in step with the class, of which it is the beginning. It has to run each time
// Ibscbs_cclasstrib is assigned, since nothing else in the item ties the two together.
void TProdutoVenda::AjustaIbsCbs_CSTbyCclassTrib()
{
    // A class of "200003" gives the CST "200". A blank class empties the CST instead of leaving
    // the one of an earlier class. left(3) hands back a shorter text whole, so a class of two
    // characters gives a CST of two.
    Ibscbs_cst = Vazio(Ibscbs_cclasstrib) ? QString() : Ibscbs_cclasstrib.left(3);
}

// Spreads the nested IBS/CBS group over the item's flat fields, one column each. Nothing is
// calculated or checked here: rates, bases and amounts are taken as they come, even where they do
// not agree. Three values pass through a function, the regular CST and the two dates; the others
// are assigned directly. Ibscbs_cst and Ibscbs_cclasstrib are not touched, as they come from
// SetTributacao.
void TProdutoVenda::CarregaTributosRtCalculado(const TIBSCBS& IBSCBS)
{
    // A reference, not a copy, into the caller's group; it is used only within this call, which is
    // why a temporary may be passed in.
    const TIBSCBSgIBSCBS& g = IBSCBS.gIBSCBS;
    Ibscbs_gibscbs_vbc = g.vBC;
    // The UF, municipal and CBS parts have the same inner shape (rate, deferral, returned tax,
    // reduction, amount) and are copied in the same order. Names differ by a few letters only, so
    // each target must be checked against the part it reads from.
    Ibscbs_gibscbs_gibsuf_pibsuf = g.gIBSUF.pIBSUF;
    Ibscbs_gibscbs_gibsuf_gdif_pdif = g.gIBSUF.gDif.pDif;
    Ibscbs_gibscbs_gibsuf_gdif_vdif = g.gIBSUF.gDif.vDif;
    Ibscbs_gibscbs_gibsuf_gdevtrib_vdevtrib = g.gIBSUF.gDevTrib.vDevTrib;
    Ibscbs_gibscbs_gibsuf_gred_predaliq = g.gIBSUF.gRed.pRedAliq;
    Ibscbs_gibscbs_gibsuf_gred_paliqefet = g.gIBSUF.gRed.pAliqEfet;
    Ibscbs_gibscbs_gibsuf_vibsuf = g.gIBSUF.vIBSUF;
    // The municipal part, held apart from the UF part because each has its own rate, reduction and
    // amount.
    Ibscbs_gibscbs_gibsmun_pibsmun = g.gIBSMun.pIBSMun;
    Ibscbs_gibscbs_gibsmun_gdif_pdif = g.gIBSMun.gDif.pDif;
    Ibscbs_gibscbs_gibsmun_gdif_vdif = g.gIBSMun.gDif.vDif;
    Ibscbs_gibscbs_gibsmun_gdevtrib_vdevtrib = g.gIBSMun.gDevTrib.vDevTrib;
    Ibscbs_gibscbs_gibsmun_gred_predaliq = g.gIBSMun.gRed.pRedAliq;
    Ibscbs_gibscbs_gibsmun_gred_paliqefet = g.gIBSMun.gRed.pAliqEfet;
    Ibscbs_gibscbs_gibsmun_vibsmun = g.gIBSMun.vIBSMun;
    // Taken as given, not added up from the UF and municipal amounts stored above, so a difference
    // in rounding between them is kept and not evened out.
    Ibscbs_gibscbs_vibs = g.vIBS;
    // CBS has a single part, with no split like the one of IBS; its amount a few lines down is
    // therefore already the whole.
    Ibscbs_gibscbs_gcbs_pcbs = g.gCBS.pCBS;
    Ibscbs_gibscbs_gcbs_gdif_pdif = g.gCBS.gDif.pDif;
    Ibscbs_gibscbs_gcbs_gdif_vdif = g.gCBS.gDif.vDif;
    Ibscbs_gibscbs_gcbs_gdevtrib_vdevtrib = g.gCBS.gDevTrib.vDevTrib;
    Ibscbs_gibscbs_gcbs_gred_predaliq = g.gCBS.gRed.pRedAliq;
    Ibscbs_gibscbs_gcbs_gred_paliqefet = g.gCBS.gRed.pAliqEfet;
    Ibscbs_gibscbs_gcbs_vcbs = g.gCBS.vCBS;
    // The group holds this CST as a value of its own type, while the column is text, so it goes
    // through CSTIBSCBSToStr. What an unset CST turns into is decided there.
    Ibscbs_gibscbs_gtribregular_cstreg = CSTIBSCBSToStr(g.gTribRegular.CSTReg);
    Ibscbs_gibscbs_gtribregular_cclasstribreg = g.gTribRegular.cClassTribReg;
    // Rate and amount alternate for UF, municipality and CBS. These tell of the regular taxation
    // and stand beside the amounts above, which they do not replace.
    Ibscbs_gibscbs_gtribregular_paliqefetregibsuf = g.gTribRegular.pAliqEfetRegIBSUF;
    Ibscbs_gibscbs_gtribregular_vtribregibsuf = g.gTribRegular.vTribRegIBSUF;
    Ibscbs_gibscbs_gtribregular_paliqefetregibsmun = g.gTribRegular.pAliqEfetRegIBSMun;
    Ibscbs_gibscbs_gtribregular_vtribregibsmun = g.gTribRegular.vTribRegIBSMun;
    Ibscbs_gibscbs_gtribregular_paliqefetregcbs = g.gTribRegular.pAliqEfetRegCBS;
    Ibscbs_gibscbs_gtribregular_vtribregcbs = g.gTribRegular.vTribRegCBS;
    // Again three pairs of rate and amount, in the order UF, municipality, CBS. They have columns
    // of their own, so the rates of the ordinary parts are not overwritten.
    Ibscbs_gibscbs_gtribcompragov_paliqibsuf = g.gTribCompraGov.pAliqIBSUF;
    Ibscbs_gibscbs_gtribcompragov_vtribibsuf = g.gTribCompraGov.vTribIBSUF;
    Ibscbs_gibscbs_gtribcompragov_paliqibsmun = g.gTribCompraGov.pAliqIBSMun;
    Ibscbs_gibscbs_gtribcompragov_vtribibsmun = g.gTribCompraGov.vTribIBSMun;
    Ibscbs_gibscbs_gtribcompragov_paliqcbs = g.gTribCompraGov.pAliqCBS;
    Ibscbs_gibscbs_gtribcompragov_vtribcbs = g.gTribCompraGov.vTribCBS;

    // The single-phase group is copied whether or not it is in use. An item taxed the ordinary way
    // gets the values of an unfilled group here, which also wipes what an earlier calculation left
    // in these fields.
    const TIBSCBSgIBSCBSMono& m = IBSCBS.gIBSCBSMono;
    // The standard part carries one quantity and, for IBS and CBS each, a rate and an amount. The
    // amounts are not worked out again from quantity and rate.
    Ibscbs_gibscbsmono_gmonopadrao_qbcmono = m.gMonoPadrao.qBCMono;
    Ibscbs_gibscbsmono_gmonopadrao_adremibs = m.gMonoPadrao.adRemIBS;
    Ibscbs_gibscbsmono_gmonopadrao_adremcbs = m.gMonoPadrao.adRemCBS;
    Ibscbs_gibscbsmono_gmonopadrao_vibsmono = m.gMonoPadrao.vIBSMono;
    Ibscbs_gibscbsmono_gmonopadrao_vcbsmono = m.gMonoPadrao.vCBSMono;
    Ibscbs_gibscbsmono_gmonoreten_qbcmonoreten = m.gMonoReten.qBCMonoReten;
    Ibscbs_gibscbsmono_gmonoreten_adremibsreten = m.gMonoReten.adRemIBSReten;
    Ibscbs_gibscbsmono_gmonoreten_vibsmonoreten = m.gMonoReten.vIBSMonoReten;
    Ibscbs_gibscbsmono_gmonoreten_vcbsmonoreten = m.gMonoReten.vCBSMonoReten;
    Ibscbs_gibscbsmono_gmonoret_qbcmonoret = m.gMonoRet.qBCMonoRet;
    Ibscbs_gibscbsmono_gmonoret_adremibsret = m.gMonoRet.adRemIBSRet;
    Ibscbs_gibscbsmono_gmonoret_vibsmonoret = m.gMonoRet.vIBSMonoRet;
    Ibscbs_gibscbsmono_gmonoret_vcbsmonoret = m.gMonoRet.vCBSMonoRet;
    // The deferral part holds a percentage and an amount for each of the two taxes and, unlike the
    // other single-phase parts, no quantity.
    Ibscbs_gibscbsmono_gmonodif_pdifibs = m.gMonoDif.pDifIBS;
    Ibscbs_gibscbsmono_gmonodif_vibsmonodif = m.gMonoDif.vIBSMonoDif;
    Ibscbs_gibscbsmono_gmonodif_pdifcbs = m.gMonoDif.pDifCBS;
    Ibscbs_gibscbsmono_gmonodif_vcbsmonodif = m.gMonoDif.vCBSMonoDif;
    // The item's single-phase totals come from the calculation as well; they are not summed from
    // the parts above, so changing a part afterwards leaves them behind.
    Ibscbs_gibscbsmono_vtotibsmonoitem = m.vTotIBSMonoItem;
    Ibscbs_gibscbsmono_vtotcbsmonoitem = m.vTotCBSMonoItem;

    // From here on come the groups that hang directly on IBSCBS, beside the ordinary and the
    // single-phase ones, and so are read from the argument itself.
    Ibscbs_gtransfcred_vibs = IBSCBS.gTransfCred.vIBS;
    Ibscbs_gtransfcred_vcbs = IBSCBS.gTransfCred.vCBS;
    // The field can be null, and a group without a date leaves it so. The two amounts that follow
    // are stored in either case.
    Ibscbs_gajustecompet_competapur = Competencia(IBSCBS.gAjusteCompet.competApur);
    Ibscbs_gajustecompet_vibs = IBSCBS.gAjusteCompet.vIBS;
    Ibscbs_gajustecompet_vcbs = IBSCBS.gAjusteCompet.vCBS;
    // The reversal amounts have fields of their own and are not taken off the IBS and CBS amounts
    // stored above.
    Ibscbs_gestornocred_vibsestcred = IBSCBS.gEstornoCred.vIBSEstCred;
    Ibscbs_gestornocred_vcbsestcred = IBSCBS.gEstornoCred.vCBSEstCred;
    // Shortens the paths of the seven lines below, which take one common base and then the same
    // three values for IBS and for CBS.
    const TIBSCBSgCredPresOper& c = IBSCBS.gCredPresOper;
    Ibscbs_gcredpresoper_vbccredpres = c.vBCCredPres;
    // The percentage, the credit and the credit under suspensive condition are three separate
    // columns; which of the two credits applies is not decided here.
    Ibscbs_gcredpresoper_gibscredpres_pcredpres = c.gIBSCredPres.pCredPres;
    Ibscbs_gcredpresoper_gibscredpres_vcredpres = c.gIBSCredPres.vCredPres;
    Ibscbs_gcredpresoper_gibscredpres_vcredprescondsus = c.gIBSCredPres.vCredPresCondSus;
    Ibscbs_gcredpresoper_gcbscredpres_pcredpres = c.gCBSCredPres.pCredPres;
    Ibscbs_gcredpresoper_gcbscredpres_vcredpres = c.gCBSCredPres.vCredPres;
    Ibscbs_gcredpresoper_gcbscredpres_vcredprescondsus = c.gCBSCredPres.vCredPresCondSus;
    // Same treatment as the other date: null when the group has none. This date and the amount
    // after it are independent of the adjustment group's.
    Ibscbs_gcredpresibszfm_competapur = Competencia(IBSCBS.gCredPresIBSZFM.competApur);
    Ibscbs_gcredpresibszfm_vcredpresibszfm = IBSCBS.gCredPresIBSZFM.vCredPresIBSZFM;
}

// Removes a calculated taxation from the item, for instance before it is calculated anew. The
// class and its CST stay, because the copy used here does not touch them; so do the ICMS fields
// set by SetTributacao.
void TProdutoVenda::LimparDadosRT()
{
    // Going through the loader keeps clearing and loading in step: a field added there is cleared
    // here without another line. The temporary group lives until the call returns, which is as
    // long as the loader's references need it.
    CarregaTributosRtCalculado(TIBSCBS{});
    // An empty group gives these two an empty text as well; said here so that
    // clearing never depends on how the empty CST is written.
    Ibscbs_gibscbs_gtribregular_cstreg = QString();
    // Has to stand after the loader call, like the line above; placed before it, both texts would
    // be overwritten by what the empty group yields.
    Ibscbs_gibscbs_gtribregular_cclasstribreg = QString();
}

// An item is found only while its product exists, but a missing CFOP or group does not hide it, as
// those joins are left. Columns written without an alias must have a name that none of the other
// joined tables uses: adding, say, a tipoproduto column to produto would make the select
// ambiguous. Properties marked BooleanFalseNull keep false as NULL, so conditions on
// statusatualizado and voltouestoque have to treat NULL as false. The CFOP code is cf.codigo, read
// under the alias cfop.
const vt::ClassInfo& TProdutoVenda::StaticClassInfo()
{
    using namespace vt;
    // Local database only (the MySQL names are of the declared model and
    // unused). Columns without an alias are selected unqualified.
    static const ClassInfo info =
        ClassBuilder<TProdutoVenda>("DTO.ProdutoVenda.TProdutoVenda")
            .attr(Tabela{"produtovenda", "", "pv"},
                  RelacionamentoPg{"  inner join produto p on p.codproduto = pv.codproduto   left join cfop    cf on "
                                   "cf.codcfop   = pv.codcfop       left join grupo   g  on g.codgrupo    = p.codgrupo "
                                   "    "})
            // BEGIN gerado por tools/produtovenda/gera.py
            .VT_PROP(TProdutoVenda, Sequencia, Campo("sequencia", "", "pv"), PKPg)
            .VT_PROP(TProdutoVenda, Codproduto, Campo("codproduto", "", "pv"), FKPg)
            .VT_PROP(TProdutoVenda, Codvenda, Campo("codvenda", "", "pv"), FKPg)
            .VT_PROP(TProdutoVenda, Codcfop, Campo("codcfop", "", "pv"), FKPg)
            .VT_PROP(TProdutoVenda, Quantidade, Campo("quantidade", "", "pv"))
            .VT_PROP(TProdutoVenda, Valorunitario, Campo("valorunitario", "", "pv"))
            .VT_PROP(TProdutoVenda, Valortotal, Campo("valortotal", "", "pv"))
            .VT_PROP(TProdutoVenda, Cst, Campo("cst", "", "pv"), FormatField(3, 0))
            .VT_PROP(TProdutoVenda, Cti, Campo("cti", "", "pv"), FormatField(3, 0))
            .VT_PROP(TProdutoVenda, Reducao, Campo("reducao", "", "pv"))
            .VT_PROP(TProdutoVenda, Aliquotaicms, Campo("aliquotaicms", "", "pv"))
            .VT_PROP(TProdutoVenda, Baseicms, Campo("baseicms", "", "pv"))
            .VT_PROP(TProdutoVenda, Valoricms, Campo("valoricms", "", "pv"))
            .VT_PROP(TProdutoVenda, Mva, Campo("mva", "", "pv"))
            .VT_PROP(TProdutoVenda, Basest, Campo("basest", "", "pv"))
            .VT_PROP(TProdutoVenda, Aliquotaicmsst, Campo("aliquotaicmsst", "", "pv"))
            .VT_PROP(TProdutoVenda, Valorst, Campo("valorst", "", "pv"))
            .VT_PROP(TProdutoVenda, Aliquotaipi, Campo("aliquotaipi", "", "pv"))
            .VT_PROP(TProdutoVenda, Valoripi, Campo("valoripi", "", "pv"))
            .VT_PROP(TProdutoVenda, Desconto, Campo("desconto", "", "pv"))
            .VT_PROP(TProdutoVenda, Descontoitem, Campo("descontoitem", "", "pv"))
            .VT_PROP(TProdutoVenda, Acrescimo, Campo("acrescimo", "", "pv"))
            .VT_PROP(TProdutoVenda, Acrescimoitem, Campo("acrescimoitem", "", "pv"))
            .VT_PROP(TProdutoVenda, StatusAtualizado, Campo("statusatualizado", "", "pv"), BooleanFalseNull)
            .VT_PROP(TProdutoVenda, Valorfrete, Campo("valorfrete", "valorfrete", "pv"))
            .VT_PROP(TProdutoVenda, Valorseguro, Campo("valorseguro", "valorseguro", "pv"))
            .VT_PROP(TProdutoVenda, ValorPis, Campo("valorpis", "", "pv"))
            .VT_PROP(TProdutoVenda, ValorCofins, Campo("valorcofins", "", "pv"))
            .VT_PROP(TProdutoVenda, ValorImpostoIbpt, Campo("valorimpostoibpt", "", "pv"))
            .VT_PROP(TProdutoVenda, CodigoBarra, Campo("codigobarra", "", "pv"), FormatField(14, 0))
            .VT_PROP(TProdutoVenda, NcmVenda, Campo("ncmvenda", "", "pv"), FormatField(8, 0))
            .VT_PROP(TProdutoVenda, Descricao, Campo("descricao", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoVenda, Codgrupo, Campo("codgrupo", "", "p"), IgnoreMy | CampoJoinPg)
            .VT_PROP(TProdutoVenda, Codproduto_fachada, Campo("codproduto_fachada", "", "p"), CampoJoinPg | IgnoreMy)
            .VT_PROP(TProdutoVenda, Grupo, Campo("nomegrupo", "", "g"), FormatField(120, 0), IgnoreMy | CampoJoinPg)
            .VT_PROP(TProdutoVenda, CFOP, Campo("codigo", "", "cf"), AliasCampo("cfop"), CampoJoinPg)
            .VT_PROP(TProdutoVenda, UnidadeMedidaVenda, Campo("unidademedidavenda", "", "pv"), FormatField(3, 0))
            .VT_PROP(TProdutoVenda, UnidadeMedidaTrib, Campo("unidademedidatrib", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoVenda, CestVenda, Campo("cestvenda", "", "pv"), FormatField(7, 0))
            .VT_PROP(TProdutoVenda, InfAdProd, Campo("infadprod", "", "pv"), FormatField(500, 0))
            .VT_PROP(TProdutoVenda, CodigoAnp, Campo("codigoanp", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoVenda, DescAnp, Campo("descanp", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoVenda, PercentualGlpDerivadoPetroleo, Campo("percentualglpderivadopetroleo", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoVenda, PercentualGasNatual, Campo("percentualgasnatual", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoVenda, PercentualGastNaturalImportado, Campo("percentualgastnaturalimportado", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoVenda, ValorPartilhaGlp, Campo("valorpartilhaglp", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoVenda, CstPisVenda, Campo("cstpisvenda", "", "pv"), FormatField(2, 0))
            .VT_PROP(TProdutoVenda, CstCofinsVenda, Campo("cstcofinsvenda", "", "pv"), FormatField(2, 0))
            .VT_PROP(TProdutoVenda, BasePis, Campo("basepis", "", "pv"))
            .VT_PROP(TProdutoVenda, BaseCofins, Campo("basecofins", "", "pv"))
            .VT_PROP(TProdutoVenda, AliquotaPis, Campo("aliquotapis", "", "pv"))
            .VT_PROP(TProdutoVenda, AliquotaCofins, Campo("aliquotacofins", "", "pv"))
            .VT_PROP(TProdutoVenda, RegistroMs, Campo("registroms", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoVenda, MotivoIsencao, Campo("motivoisencao", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoVenda, PrecoRevista, Campo("precorevista", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoVenda, BaixouEstoque, Campo("baixouestoque", "", "pv"))
            .VT_PROP(TProdutoVenda, CodProdutoVenda, Campo("codprodutovenda", "", "pv"))
            .VT_PROP(TProdutoVenda, CodBaixar, Campo("codbaixar", "", "pv"), FKPg)
            .VT_PROP(TProdutoVenda, QuantidadeBaixar, Campo("quantidadebaixar", "", "pv"), DoubleZeroNull)
            .VT_PROP(TProdutoVenda, Scanntech_Desconto, Campo("scanntech_desconto", "scanntech_desconto", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, Scanntech_Codpromo, Campo("scanntech_codpromo", "scanntech_codpromo", "pv"), IgnoreMy | FKPg)
            .VT_PROP(TProdutoVenda, DataVenda, Campo("datavenda", "datavenda", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, nItemNfe, Campo("nitemnfe", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, QtdConferido, Campo("qtdconferido", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, CodProducao, Campo("codproducao", "", "pv"), FKPg | IgnoreMy)
            .VT_PROP(TProdutoVenda, VoltouEstoque, Campo("voltouestoque", "", "pv"), BooleanFalseNull)
            .VT_PROP(TProdutoVenda, Scanntech_Unitario_Anterior, Campo("scanntech_unitario_anterior", "", "pv"))
            .VT_PROP(TProdutoVenda, Scanntech_Valor_Total_Anterior, Campo("scanntech_valor_total_anterior", "", "pv"))
            .VT_PROP(TProdutoVenda, Scanntech_Desconto_Item_Anterior, Campo("scanntech_desconto_item_anterior", "", "pv"))
            .VT_PROP(TProdutoVenda, QuantidadeProduto, Campo("quantidadeproduto", ""), DoubleZeroNull)
            .VT_PROP(TProdutoVenda, CodBaixarNoEstoque, Campo("codbaixarnoestoque", ""), FKPg)
            .VT_PROP(TProdutoVenda, TipoProduto, Campo("tipoproduto", ""), VazioNull)
            .VT_PROP(TProdutoVenda, VersaoApp, Campo("versaoapp", ""))
            .VT_PROP(TProdutoVenda, Imei, Campo("imei", "imei", "pv"))
            .VT_PROP(TProdutoVenda, Sequenciaapp, Campo("sequenciaapp", "sequenciaapp", "pv"))
            .VT_PROP(TProdutoVenda, Nomeimagemapi, Campo("nomeimagemapi", "imagem", "p"), CampoJoinPg | IgnoreMy)
            .VT_PROP(TProdutoVenda, QTrib, Campo("qtrib", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, adremicms, Campo("adremicms", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, vicmsmono, Campo("vicmsmono", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, adremicmsreten, Campo("adremicmsreten", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, vicmsmonoreten, Campo("vicmsmonoreten", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, adremicmsdif, Campo("adremicmsdif", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, vicmsmonodif, Campo("vicmsmonodif", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, adremicmsret, Campo("adremicmsret", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, vicmsmonoret, Campo("vicmsmonoret", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, qbcmono, Campo("qbcmono", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, qbcmonoret, Campo("qbcmonoret", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, OutrasDespesas, Campo("outrasdespesas", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, SequenciaPedido, Campo("sequenciapedido", "sequenciapedido", "pv"), IgnoreMy | FKPg)
            .VT_PROP(TProdutoVenda, SequenciaEntrega, Campo("sequenciaentrega", "sequenciaentrega", "pv"), IgnoreMy | FKPg)
            .VT_PROP(TProdutoVenda, FUST_vBc, Campo("fust_vbc", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, FUST_pFUST, Campo("fust_pfust", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, FUST_vFUST, Campo("fust_vfust", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, FUNTTEL_vBC, Campo("FUNTTEL_vBC", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, FUNTTEL_pFUNTTEL, Campo("FUNTTEL_pFUNTTEL", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, FUNTTEL_vFUNTTEL, Campo("FUNTTEL_vFUNTTEL", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, retTrib_vRetPIS, Campo("retTrib_vRetPIS", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, retTrib_vRetCOFINS, Campo("retTrib_vRetCOFINS", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, retTrib_vRetCSLL, Campo("retTrib_vRetCSLL", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, retTrib_vBCIRRF, Campo("retTrib_vBCIRRF", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, retTrib_vIRRF, Campo("retTrib_vIRRF", "", "pv"), IgnoreMy)
            .VT_PROP(TProdutoVenda, Ibscbs_cst, Campo("ibscbs_cst", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_cclasstrib, Campo("ibscbs_cclasstrib", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_inddoacao, Campo("ibscbs_inddoacao", ""))
            .VT_PROP(TProdutoVenda, Indbemmovelusado, Campo("indbemmovelusado", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_vbc, Campo("ibscbs_gibscbs_vbc", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsuf_pibsuf, Campo("ibscbs_gibscbs_gibsuf_pibsuf", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsuf_gdif_pdif, Campo("ibscbs_gibscbs_gibsuf_gdif_pdif", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsuf_gdif_vdif, Campo("ibscbs_gibscbs_gibsuf_gdif_vdif", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsuf_gdevtrib_vdevtrib, Campo("ibscbs_gibscbs_gibsuf_gdevtrib_vdevtrib", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsuf_gred_predaliq, Campo("ibscbs_gibscbs_gibsuf_gred_predaliq", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsuf_gred_paliqefet, Campo("ibscbs_gibscbs_gibsuf_gred_paliqefet", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsuf_vibsuf, Campo("ibscbs_gibscbs_gibsuf_vibsuf", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsmun_pibsmun, Campo("ibscbs_gibscbs_gibsmun_pibsmun", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsmun_gdif_pdif, Campo("ibscbs_gibscbs_gibsmun_gdif_pdif", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsmun_gdif_vdif, Campo("ibscbs_gibscbs_gibsmun_gdif_vdif", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsmun_gdevtrib_vdevtrib, Campo("ibscbs_gibscbs_gibsmun_gdevtrib_vdevtrib", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsmun_gred_predaliq, Campo("ibscbs_gibscbs_gibsmun_gred_predaliq", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsmun_gred_paliqefet, Campo("ibscbs_gibscbs_gibsmun_gred_paliqefet", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gibsmun_vibsmun, Campo("ibscbs_gibscbs_gibsmun_vibsmun", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_vibs, Campo("ibscbs_gibscbs_vibs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gcbs_pcbs, Campo("ibscbs_gibscbs_gcbs_pcbs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gcbs_gdif_pdif, Campo("ibscbs_gibscbs_gcbs_gdif_pdif", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gcbs_gdif_vdif, Campo("ibscbs_gibscbs_gcbs_gdif_vdif", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gcbs_gdevtrib_vdevtrib, Campo("ibscbs_gibscbs_gcbs_gdevtrib_vdevtrib", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gcbs_gred_predaliq, Campo("ibscbs_gibscbs_gcbs_gred_predaliq", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gcbs_gred_paliqefet, Campo("ibscbs_gibscbs_gcbs_gred_paliqefet", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gcbs_vcbs, Campo("ibscbs_gibscbs_gcbs_vcbs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribregular_cstreg, Campo("ibscbs_gibscbs_gtribregular_cstreg", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribregular_cclasstribreg, Campo("ibscbs_gibscbs_gtribregular_cclasstribreg", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribregular_paliqefetregibsuf, Campo("ibscbs_gibscbs_gtribregular_paliqefetregibsuf", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribregular_vtribregibsuf, Campo("ibscbs_gibscbs_gtribregular_vtribregibsuf", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribregular_paliqefetregibsmun, Campo("ibscbs_gibscbs_gtribregular_paliqefetregibsmun", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribregular_vtribregibsmun, Campo("ibscbs_gibscbs_gtribregular_vtribregibsmun", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribregular_paliqefetregcbs, Campo("ibscbs_gibscbs_gtribregular_paliqefetregcbs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribregular_vtribregcbs, Campo("ibscbs_gibscbs_gtribregular_vtribregcbs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribcompragov_paliqibsuf, Campo("ibscbs_gibscbs_gtribcompragov_paliqibsuf", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribcompragov_vtribibsuf, Campo("ibscbs_gibscbs_gtribcompragov_vtribibsuf", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribcompragov_paliqibsmun, Campo("ibscbs_gibscbs_gtribcompragov_paliqibsmun", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribcompragov_vtribibsmun, Campo("ibscbs_gibscbs_gtribcompragov_vtribibsmun", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribcompragov_paliqcbs, Campo("ibscbs_gibscbs_gtribcompragov_paliqcbs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbs_gtribcompragov_vtribcbs, Campo("ibscbs_gibscbs_gtribcompragov_vtribcbs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonopadrao_qbcmono, Campo("ibscbs_gibscbsmono_gmonopadrao_qbcmono", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonopadrao_adremibs, Campo("ibscbs_gibscbsmono_gmonopadrao_adremibs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonopadrao_adremcbs, Campo("ibscbs_gibscbsmono_gmonopadrao_adremcbs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonopadrao_vibsmono, Campo("ibscbs_gibscbsmono_gmonopadrao_vibsmono", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonopadrao_vcbsmono, Campo("ibscbs_gibscbsmono_gmonopadrao_vcbsmono", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonoreten_qbcmonoreten, Campo("ibscbs_gibscbsmono_gmonoreten_qbcmonoreten", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonoreten_adremibsreten, Campo("ibscbs_gibscbsmono_gmonoreten_adremibsreten", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonoreten_vibsmonoreten, Campo("ibscbs_gibscbsmono_gmonoreten_vibsmonoreten", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonoreten_adremcbsreten, Campo("ibscbs_gibscbsmono_gmonoreten_adremcbsreten", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonoreten_vcbsmonoreten, Campo("ibscbs_gibscbsmono_gmonoreten_vcbsmonoreten", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonoret_qbcmonoret, Campo("ibscbs_gibscbsmono_gmonoret_qbcmonoret", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonoret_adremibsret, Campo("ibscbs_gibscbsmono_gmonoret_adremibsret", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonoret_vibsmonoret, Campo("ibscbs_gibscbsmono_gmonoret_vibsmonoret", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonoret_adremcbsret, Campo("ibscbs_gibscbsmono_gmonoret_adremcbsret", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonoret_vcbsmonoret, Campo("ibscbs_gibscbsmono_gmonoret_vcbsmonoret", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonodif_pdifibs, Campo("ibscbs_gibscbsmono_gmonodif_pdifibs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonodif_vibsmonodif, Campo("ibscbs_gibscbsmono_gmonodif_vibsmonodif", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonodif_pdifcbs, Campo("ibscbs_gibscbsmono_gmonodif_pdifcbs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_gmonodif_vcbsmonodif, Campo("ibscbs_gibscbsmono_gmonodif_vcbsmonodif", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_vtotibsmonoitem, Campo("ibscbs_gibscbsmono_vtotibsmonoitem", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gibscbsmono_vtotcbsmonoitem, Campo("ibscbs_gibscbsmono_vtotcbsmonoitem", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gtransfcred_vibs, Campo("ibscbs_gtransfcred_vibs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gtransfcred_vcbs, Campo("ibscbs_gtransfcred_vcbs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gajustecompet_competapur, Campo("ibscbs_gajustecompet_competapur", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gajustecompet_vibs, Campo("ibscbs_gajustecompet_vibs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gajustecompet_vcbs, Campo("ibscbs_gajustecompet_vcbs", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gestornocred_vibsestcred, Campo("ibscbs_gestornocred_vibsestcred", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gestornocred_vcbsestcred, Campo("ibscbs_gestornocred_vcbsestcred", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gcredpresoper_vbccredpres, Campo("ibscbs_gcredpresoper_vbccredpres", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gcredpresoper_ccredpres, Campo("ibscbs_gcredpresoper_ccredpres", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gcredpresoper_gibscredpres_pcredpres, Campo("ibscbs_gcredpresoper_gibscredpres_pcredpres", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gcredpresoper_gibscredpres_vcredpres, Campo("ibscbs_gcredpresoper_gibscredpres_vcredpres", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gcredpresoper_gibscredpres_vcredprescondsus, Campo("ibscbs_gcredpresoper_gibscredpres_vcredprescondsus", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gcredpresoper_gcbscredpres_pcredpres, Campo("ibscbs_gcredpresoper_gcbscredpres_pcredpres", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gcredpresoper_gcbscredpres_vcredpres, Campo("ibscbs_gcredpresoper_gcbscredpres_vcredpres", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gcredpresoper_gcbscredpres_vcredprescondsus, Campo("ibscbs_gcredpresoper_gcbscredpres_vcredprescondsus", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gcredpresibszfm_competapur, Campo("ibscbs_gcredpresibszfm_competapur", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gcredpresibszfm_tpcredpresibszfm, Campo("ibscbs_gcredpresibszfm_tpcredpresibszfm", ""))
            .VT_PROP(TProdutoVenda, Ibscbs_gcredpresibszfm_vcredpresibszfm, Campo("ibscbs_gcredpresibszfm_vcredpresibszfm", ""))
            .VT_PROP(TProdutoVenda, Vitem, Campo("vitem", ""))
            .VT_PROP(TProdutoVenda, Dfereferenciado_chaveacesso, Campo("dfereferenciado_chaveacesso", ""))
            .VT_PROP(TProdutoVenda, Dfereferenciado_nitem, Campo("dfereferenciado_nitem", ""))
            .VT_PROP(TProdutoVenda, SequenciaPrincipal, Campo("sequenciaprincipal", ""), FKPg)
            .VT_PROP(TProdutoVenda, Codprodutogrupoadicionais, Campo("codprodutogrupoadicionais", ""), FKPg | IgnoreMy)
            .VT_PROP(TProdutoVenda, statusvisor, Campo("statusvisor", ""), IgnoreMy)
            .VT_PROP(TProdutoVenda, Codpedidocomanda, Campo("codpedidocomanda", ""), IgnoreMy)
            // END gerado
            .build();
    // The description is built on the first call and the same object is handed out afterwards, so
    // the reference stays valid while the program runs and can be kept by the caller.
    return info;
}
