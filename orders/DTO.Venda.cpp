/*
 * Describes a sale to the entity layer and works out its surcharge, discount and document total.
 * The sums share one signed field, DescontoAcrescimoProduto: above zero it is a surcharge, below
 * zero a discount. AcrescimoTotal and DescontoTotal split it by sign and add the matching item
 * amounts, while AjustaValorTotal adds it with its sign and stores the result in Valortotalnf.
 * Nothing here recalculates by itself, so AjustaValorTotal has to run after its inputs are set and
 * before the total is used or saved. StaticClassInfo maps the fields to the table venda and its
 * three joins.
 */
#include "DTO.Venda.h"

// Total surcharge of the sale, computed afresh from the fields and stored nowhere. A discount in
// DescontoAcrescimoProduto is left to DescontoTotal, so the same amount never counts in both.
// Taken together, AcrescimoTotal minus DescontoTotal equals DescontoAcrescimoProduto +
// AcrescimoItens - DescontoItens, whatever the sign.
double TVenda::AcrescimoTotal() const
{
    // With DescontoAcrescimoProduto 5 and AcrescimoItens 2 the result is 7; with -5 or 0 it is 2,
    // the items' surcharge alone.
    return DescontoAcrescimoProduto > 0 ? DescontoAcrescimoProduto + AcrescimoItens : AcrescimoItens;
}

// Total discount of the sale, the counterpart of AcrescimoTotal. The sale-level discount is kept
// as a negative number but returned here as a positive one, so a caller must subtract the result,
// not add it. DescontoItens is added as it stands and is therefore expected to be positive
// already.
double TVenda::DescontoTotal() const
{
    // Multiplying by -1 turns the stored sign round before adding: -5 with DescontoItens 3 gives 5
    // + 3 = 8. With 0 or 5 the result is 3, the items' discount alone.
    return DescontoAcrescimoProduto >= 0 ? DescontoItens : DescontoAcrescimoProduto * -1 + DescontoItens;
}

// Overwrites Valortotalnf from the other amounts, discarding what was there, such as a total read
// from the database. Changing freight, taxes or the discount afterwards leaves the total stale
// until this is called again. It changes the object alone; saving the sale is a separate step.
void TVenda::AjustaValorTotal()
{
    // The signed field is added, not subtracted, since a discount is already negative: products
    // 100, Valorst 5, Valoripi 10, freight 8, insurance 2 and DescontoAcrescimoProduto -4 give
    // 121. Using DescontoTotal here with a plus sign would raise the total instead. The sum is a
    // double and is not rounded, so compare it with another total within a small tolerance.
    Valortotalnf = Valortotalproduto + Valorst + Valoripi + Valorfrete + Valorseguro + DescontoAcrescimoProduto;
}

// The join to modeloserie is an inner one: a sale whose model and series row is missing is not
// read at all, whereas a missing cfop or cliente just leaves the joined fields empty. Nome and
// CnpjCpf are columns of the sale, apart from Cli_RazaoSocialNome and Cli_CnpjCpf, which follow
// the customer's present record. Both venda and cliente have a cnpjcpf, so the Cli_ entries need
// their AliasCampo names to stay distinct in the result. The rule on bare names also binds later
// changes: adding a column versaoapp to cliente, for instance, would break this select.
const vt::ClassInfo& TVenda::StaticClassInfo()
{
    using namespace vt;
    // The columns without a table alias are written bare: none of them may exist
    // in cfop, modeloserie or cliente, or the server finds the select ambiguous.
    static const ClassInfo info =
        ClassBuilder<TVenda>("DTO.Venda.TVenda")
            .attr(Tabela{"venda", "", "v"},
                  RelacionamentoPg{" left join cfop cf on cf.codcfop=v.codcfop "
                                   " inner join modeloserie ms on ms.codmodeloserie = v.codmodeloserie "
                                   " left join cliente cli on cli.codcliente = v.codcliente "})
            .VT_PROP(TVenda, Codvenda, Campo("codvenda", "", "v"), PKPg | AutoIncPG)
            .VT_PROP(TVenda, Codcliente, Campo("codcliente", "", "v"), FKPg)
            .VT_PROP(TVenda, Codmodeloserie, Campo("codmodeloserie", "", "v"), FKPg)
            .VT_PROP(TVenda, Codformapagamento, Campo("codformapagamento", "", "v"), FKPg)
            .VT_PROP(TVenda, Codvendedor, Campo("codvendedor", "", "v"), FKPg)
            .VT_PROP(TVenda, Codcfop, Campo("codcfop", "", "v"), FKPg)
            .VT_PROP(TVenda, Finalidade, Campo("finalidade", "", "v"), FormatField(18, 0))
            .VT_PROP(TVenda, Numeronf, Campo("numeronf", "", "v"))
            .VT_PROP(TVenda, Ecf, Campo("ecf", "", "v"), FormatField(4, 0))
            .VT_PROP(TVenda, Dataemisao, Campo("dataemisao", "", "v"))
            .VT_PROP(TVenda, Horaemissao, Campo("horaemissao", "", "v"), FormatField(8, 0))
            .VT_PROP(TVenda, Datasaida, Campo("datasaida", "", "v"))
            .VT_PROP(TVenda, Horasaida, Campo("horasaida", "", "v"), FormatField(8, 0))
            .VT_PROP(TVenda, Dashboard_uuid, Campo("dashboard_uuid", "", "v"), FormatField(36, 0))
            .VT_PROP(TVenda, Situacao, Campo("situacao", "", "v"), FormatField(10, 0), VazioNull)
            .VT_PROP(TVenda, Basecalculoicms, Campo("basecalculoicms", "", "v"))
            .VT_PROP(TVenda, Valoricms, Campo("valoricms", "", "v"))
            .VT_PROP(TVenda, Basecalculost, Campo("basecalculost", "", "v"))
            .VT_PROP(TVenda, Valorst, Campo("valorst", "", "v"))
            .VT_PROP(TVenda, Valoriss, Campo("valoriss", "", "v"))
            .VT_PROP(TVenda, Valorfrete, Campo("valorfrete", "", "v"))
            .VT_PROP(TVenda, Valorseguro, Campo("valorseguro", "", "v"))
            .VT_PROP(TVenda, Valoripi, Campo("valoripi", "", "v"))
            .VT_PROP(TVenda, Valortotalnf, Campo("valortotalnf", "", "v"))
            .VT_PROP(TVenda, DescontoAcrescimoProduto, Campo("descontoacrescimoproduto", "", "v"))
            .VT_PROP(TVenda, Valortotalproduto, Campo("valortotalproduto", "", "v"))
            .VT_PROP(TVenda, Pagopor, Campo("pagopor", "", "v"), FormatField(1, 0))
            .VT_PROP(TVenda, Presencacomprador, Campo("presencacomprador", "", "v"), FormatField(35, 0))
            .VT_PROP(TVenda, Informacaocomplementaradicional, Campo("informacaocomplementaradicional", "", "v"),
                     FormatField(5000, 0))
            .VT_PROP(TVenda, Informacaocomplementarfisco, Campo("informacaocomplementarfisco", "", "v"),
                     FormatField(2000, 0))
            .VT_PROP(TVenda, AcrescimoItens, Campo("acrescimoitens", "", "v"), FormatField(13, 2))
            .VT_PROP(TVenda, DescontoItens, Campo("descontoitens", "", "v"), FormatField(13, 2))
            .VT_PROP(TVenda, CodCaixa, Campo("codcaixa", "", "v"), FKPg)
            .VT_PROP(TVenda, ValorPis, Campo("valorpis", "", "v"), FormatField(13, 2))
            .VT_PROP(TVenda, ValorCofins, Campo("valorcofins", "", "v"), FormatField(13, 2))
            .VT_PROP(TVenda, TotalIbpt, Campo("totalibpt", "", "v"), FormatField(13, 2))
            .VT_PROP(TVenda, Cnfe, Campo("cnfe", "", "v"), FKPg)
            .VT_PROP(TVenda, NomeCfop, Campo("nomecfop", "", "cf"), CampoJoinPg)
            .VT_PROP(TVenda, Modelo, Campo("modelo", "", "ms"), CampoJoinPg)
            .VT_PROP(TVenda, serie, Campo("serie", "", "ms"), CampoJoinPg)
            .VT_PROP(TVenda, CnpjCpf, Campo("cnpjcpf", "", "v"))
            .VT_PROP(TVenda, Nome, Campo("nome", "", "v"))
            .VT_PROP(TVenda, Entrega, Campo("entrega", "", "v"))
            .VT_PROP(TVenda, Sincronizado, Campo("sincronizado", "", "v"))
            .VT_PROP(TVenda, Dfe_Status, Campo("dfe_status", "", "v"), FormatField(20, 0))
            .VT_PROP(TVenda, JustificativaCancelamento, Campo("justificativacancelamento", "", "v"),
                     FormatField(100, 0))
            .VT_PROP(TVenda, CodVendaOrigemContigencia, Campo("codvendaorigemcontigencia", "", "v"), FKPg)
            .VT_PROP(TVenda, VendaEmContigencia, Campo("vendaemcontigencia", "", "v"))
            .VT_PROP(TVenda, DataHoraEntradaContigencia, Campo("datahoraentradacontigencia", "", "v"))
            .VT_PROP(TVenda, InAutorizacaoSolicitacao, Campo("inAutorizacaoSolicitacao", "", "v"), FormatField(30, 0))
            .VT_PROP(TVenda, Autorizacaofp, Campo("autorizacaofp", ""), FormatField(15, 0))
            .VT_PROP(TVenda, Retornoconfirmacaofp, Campo("retornoconfirmacaofp", ""), FormatField(30, 0))
            .VT_PROP(TVenda, Cupomvinculadofp, Campo("cupomvinculadofp", ""))
            .VT_PROP(TVenda, Nuautorizacao, Campo("nuautorizacao", ""), FormatField(20, 0))
            .VT_PROP(TVenda, Mensagemretornofp, Campo("mensagemretornofp", ""))
            .VT_PROP(TVenda, Codfarmaciapopular, Campo("codfarmaciapopular", ""))
            .VT_PROP(TVenda, CodMovimentoAcumulado, Campo("codmovimentoacumulado", ""), FKPg)
            .VT_PROP(TVenda, CodOperador, Campo("codoperador", ""), FKPg)
            .VT_PROP(TVenda, CodPedido, Campo("codpedido", ""), FKPg)
            .VT_PROP(TVenda, TrocoSolidario, Campo("trocosolidario", "", "v"))
            .VT_PROP(TVenda, CodPedidoVenda, Campo("codpedidovenda", "", "v"), FKPg)
            .VT_PROP(TVenda, SequenciaDiaria, Campo("SequenciaDiaria", "", "v"), FKPg)
            .VT_PROP(TVenda, CodCupomDesconto, Campo("codcupomdesconto", "", "v"), FKPg | IgnoreMy)
            .VT_PROP(TVenda, ValorCupomDesconto, Campo("valorcupomdesconto", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, Capturavideo_arquivo, Campo("capturavideo_arquivo", "", "v"), FormatField(1000, 0),
                     VazioNull | IgnoreMy)
            .VT_PROP(TVenda, VersaoApp, Campo("versaoapp", ""))
            .VT_PROP(TVenda, NumeroNfModelo0, Campo("numeronfmodelo0", ""))
            .VT_PROP(TVenda, Cli_RazaoSocialNome, Campo("razaosocialnome", "", "cli"),
                     AliasCampo("cli_razaosocialnome"), CampoJoinPg | CampoJoinMy)
            .VT_PROP(TVenda, Cli_CnpjCpf, Campo("cnpjcpf", "", "cli"), AliasCampo("cli_cnpjcpf"),
                     CampoJoinPg | CampoJoinMy)
            .VT_PROP(TVenda, Cli_Email, Campo("email", "", "cli"), AliasCampo("cli_email"), CampoJoinPg | CampoJoinMy)
            .VT_PROP(TVenda, Cli_Telefone, Campo("telefone", "", "cli"), AliasCampo("cli_telefone"),
                     CampoJoinPg | CampoJoinMy)
            .VT_PROP(TVenda, vICMSMono, Campo("vicmsmono", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, vICMSMonoReten, Campo("vicmsmonoreten", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, vICMSMonoRet, Campo("vicmsmonoret", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, qbcmono, Campo("qbcmono", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, qbcmonoret, Campo("qbcmonoret", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, ValorOutrasDespesas, Campo("valoroutrasdespesas", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, Entrega_Obs, Campo("entrega_obs", "entrega_obs", "v"), IgnoreMy)
            .VT_PROP(TVenda, Entrega_Volumes, Campo("entrega_volumes", "entrega_volumes", "v"), IgnoreMy)
            .VT_PROP(TVenda, vFcp, Campo("vfcp", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, Irrf, Campo("irrf", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, vICMSDeson, Campo("vICMSDeson", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, vFUNTTEL, Campo("vFUNTTEL", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, vFUST, Campo("vFUST", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, vRetPIS, Campo("vRetPIS", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, vRetCOFINS, Campo("vRetCOFINS", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, vRetCSLL, Campo("vRetCSLL", "", "v"), IgnoreMy)
            .VT_PROP(TVenda, TipoOperacao_Id, Campo("tipooperacao_id", ""), FKPg)
            .VT_PROP(TVenda, Istot_vis, Campo("istot_vis", ""))
            .VT_PROP(TVenda, Ibscbstot_vbcibscbs, Campo("ibscbstot_vbcibscbs", ""))
            .VT_PROP(TVenda, Ibscbstot_gibs_gibsuftot_vdif, Campo("ibscbstot_gibs_gibsuftot_vdif", ""))
            .VT_PROP(TVenda, Ibscbstot_gibs_gibsuftot_vdevtrib, Campo("ibscbstot_gibs_gibsuftot_vdevtrib", ""))
            .VT_PROP(TVenda, Ibscbstot_gibs_gibsuftot_vibsuf, Campo("ibscbstot_gibs_gibsuftot_vibsuf", ""))
            .VT_PROP(TVenda, Ibscbstot_gibs_gibsmuntot_vdif, Campo("ibscbstot_gibs_gibsmuntot_vdif", ""))
            .VT_PROP(TVenda, Ibscbstot_gibs_gibsmuntot_vdevtrib, Campo("ibscbstot_gibs_gibsmuntot_vdevtrib", ""))
            .VT_PROP(TVenda, Ibscbstot_gibs_gibsmuntot_vibsmun, Campo("ibscbstot_gibs_gibsmuntot_vibsmun", ""))
            .VT_PROP(TVenda, Ibscbstot_gibs_vibs, Campo("ibscbstot_gibs_vibs", ""))
            .VT_PROP(TVenda, Ibscbstot_gibs_vcredpres, Campo("ibscbstot_gibs_vcredpres", ""))
            .VT_PROP(TVenda, Ibscbstot_gibs_vcredprescondsus, Campo("ibscbstot_gibs_vcredprescondsus", ""))
            .VT_PROP(TVenda, Ibscbstot_gcbs_vdif, Campo("ibscbstot_gcbs_vdif", ""))
            .VT_PROP(TVenda, Ibscbstot_gcbs_vdevtrib, Campo("ibscbstot_gcbs_vdevtrib", ""))
            .VT_PROP(TVenda, Ibscbstot_gcbs_vcbs, Campo("ibscbstot_gcbs_vcbs", ""))
            .VT_PROP(TVenda, Ibscbstot_gcbs_vcredpres, Campo("ibscbstot_gcbs_vcredpres", ""))
            .VT_PROP(TVenda, Ibscbstot_gcbs_vcredprescondsus, Campo("ibscbstot_gcbs_vcredprescondsus", ""))
            .VT_PROP(TVenda, Ibscbstot_gmono_vibsmono, Campo("ibscbstot_gmono_vibsmono", ""))
            .VT_PROP(TVenda, Ibscbstot_gmono_vcbsmono, Campo("ibscbstot_gmono_vcbsmono", ""))
            .VT_PROP(TVenda, Ibscbstot_gmono_vibsmonoreten, Campo("ibscbstot_gmono_vibsmonoreten", ""))
            .VT_PROP(TVenda, Ibscbstot_gmono_vcbsmonoreten, Campo("ibscbstot_gmono_vcbsmonoreten", ""))
            .VT_PROP(TVenda, Ibscbstot_gmono_vibsmonoret, Campo("ibscbstot_gmono_vibsmonoret", ""))
            .VT_PROP(TVenda, Ibscbstot_gmono_vcbsmonoret, Campo("ibscbstot_gmono_vcbsmonoret", ""))
            .VT_PROP(TVenda, Ibscbstot_gestornocred_vibsestcred, Campo("ibscbstot_gestornocred_vibsestcred", ""))
            .VT_PROP(TVenda, Ibscbstot_gestornocred_vcbsestcred, Campo("ibscbstot_gestornocred_vcbsestcred", ""))
            .VT_PROP(TVenda, Vnftot, Campo("vnftot", ""))
            .VT_PROP(TVenda, vendaestornocreditoregimeespecial, Campo("vendaestornocreditoregimeespecial", ""))
            .VT_PROP(TVenda, CodEnderecoEntrega, Campo("codenderecoentrega", "", "v"), FKPg | IgnoreMy)
            .build();
    // The long chain runs once, on the first call; later calls cost no more than returning the
    // reference. As the object is shared by the whole program, nothing specific to one sale may be
    // put into it.
    return info;
}
