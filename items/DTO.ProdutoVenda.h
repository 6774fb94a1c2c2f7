#pragma once
// One item of a point-of-sale sale (table produtovenda, key sequencia), read
// with facts of its product (inner join: an item is found only while its
// product row exists), of its fiscal operation (cfop) and of the product's
// group. It carries the fiscal item's data (ICMS, ICMS-ST, IPI, PIS, COFINS,
// fuel, FUST/FUNTTEL, withheld taxes and the IBS/CBS groups of the tax reform)
// and the stock flags the stock engine keeps on the row, which the sale-item
// adapter reads crossed: column quantidadeproduto is the quantity lowered on
// the origin product, column quantidadebaixar the link quantity per unit.
//
// The columns are listed once in tools/produtovenda/campos.tsv; the members
// and the description rows between the markers are generated from it.

#include "IbsCbs.h"
#include "vtEntidade.h"
#include "vtNullable.h"

#include <QString>

#include <cstdint>
#include <functional>

class TVTribProdutoPdv;

class TProdutoVenda : public vt::TvtEntidade {
    VT_ENTITY(TProdutoVenda)
public:
    // The IBPT tax estimate of a value for an NCM code.
    using TEstimativaIbpt = std::function<double(const QString& Ncm, double ValorTotal)>;
    // The IBPT table on the calling thread's local connection.
    static double EstimativaIbptLocal(const QString& Ncm, double ValorTotal);

    // BEGIN gerado por tools/produtovenda/gera.py
    int32_t Sequencia = 0;
    int32_t Codproduto = 0;
    int32_t Codvenda = 0;
    int32_t Codcfop = 0;
    double Quantidade = 0;
    double Valorunitario = 0;
    double Valortotal = 0;
    QString Cst;
    QString Cti;
    double Reducao = 0;
    double Aliquotaicms = 0;
    double Baseicms = 0;
    double Valoricms = 0;
    double Mva = 0;
    double Basest = 0;
    double Aliquotaicmsst = 0;
    double Valorst = 0;
    double Aliquotaipi = 0;
    double Valoripi = 0;
    double Desconto = 0;
    double Descontoitem = 0;
    double Acrescimo = 0;
    double Acrescimoitem = 0;
    bool StatusAtualizado = false;
    double Valorfrete = 0;
    double Valorseguro = 0;
    double ValorPis = 0;
    double ValorCofins = 0;
    double ValorImpostoIbpt = 0;
    QString CodigoBarra;
    QString NcmVenda;
    QString Descricao;
    int32_t Codgrupo = 0;
    vt::Nullable<int32_t> Codproduto_fachada;
    QString Grupo;
    int32_t CFOP = 0;
    QString UnidadeMedidaVenda;
    QString UnidadeMedidaTrib;
    QString CestVenda;
    QString InfAdProd;
    QString CodigoAnp;
    QString DescAnp;
    double PercentualGlpDerivadoPetroleo = 0;
    double PercentualGasNatual = 0;
    double PercentualGastNaturalImportado = 0;
    double ValorPartilhaGlp = 0;
    QString CstPisVenda;
    QString CstCofinsVenda;
    double BasePis = 0;
    double BaseCofins = 0;
    double AliquotaPis = 0;
    double AliquotaCofins = 0;
    QString RegistroMs;
    QString MotivoIsencao;
    double PrecoRevista = 0;
    bool BaixouEstoque = false;
    int32_t CodProdutoVenda = 0;
    int32_t CodBaixar = 0;
    double QuantidadeBaixar = 0;
    double Scanntech_Desconto = 0;
    int32_t Scanntech_Codpromo = 0;
    vt::TDate DataVenda;
    int32_t nItemNfe = 0;
    double QtdConferido = 0;
    int32_t CodProducao = 0;
    bool VoltouEstoque = false;
    vt::Nullable<double> Scanntech_Unitario_Anterior;
    vt::Nullable<double> Scanntech_Valor_Total_Anterior;
    vt::Nullable<double> Scanntech_Desconto_Item_Anterior;
    double QuantidadeProduto = 0;
    int32_t CodBaixarNoEstoque = 0;
    QString TipoProduto;
    QString VersaoApp;
    vt::Nullable<QString> Imei;
    vt::Nullable<int32_t> Sequenciaapp;
    QString Nomeimagemapi;
    double QTrib = 0;
    double adremicms = 0;
    double vicmsmono = 0;
    double adremicmsreten = 0;
    double vicmsmonoreten = 0;
    double adremicmsdif = 0;
    double vicmsmonodif = 0;
    double adremicmsret = 0;
    double vicmsmonoret = 0;
    double qbcmono = 0;
    double qbcmonoret = 0;
    double OutrasDespesas = 0;
    int32_t SequenciaPedido = 0;
    int32_t SequenciaEntrega = 0;
    vt::Nullable<double> FUST_vBc;
    vt::Nullable<double> FUST_pFUST;
    vt::Nullable<double> FUST_vFUST;
    vt::Nullable<double> FUNTTEL_vBC;
    vt::Nullable<double> FUNTTEL_pFUNTTEL;
    vt::Nullable<double> FUNTTEL_vFUNTTEL;
    vt::Nullable<double> retTrib_vRetPIS;
    vt::Nullable<double> retTrib_vRetCOFINS;
    vt::Nullable<double> retTrib_vRetCSLL;
    vt::Nullable<double> retTrib_vBCIRRF;
    vt::Nullable<double> retTrib_vIRRF;
    QString Ibscbs_cst;
    QString Ibscbs_cclasstrib;
    vt::Nullable<int32_t> Ibscbs_inddoacao;
    vt::Nullable<int32_t> Indbemmovelusado;
    double Ibscbs_gibscbs_vbc = 0;
    double Ibscbs_gibscbs_gibsuf_pibsuf = 0;
    double Ibscbs_gibscbs_gibsuf_gdif_pdif = 0;
    double Ibscbs_gibscbs_gibsuf_gdif_vdif = 0;
    double Ibscbs_gibscbs_gibsuf_gdevtrib_vdevtrib = 0;
    double Ibscbs_gibscbs_gibsuf_gred_predaliq = 0;
    double Ibscbs_gibscbs_gibsuf_gred_paliqefet = 0;
    double Ibscbs_gibscbs_gibsuf_vibsuf = 0;
    double Ibscbs_gibscbs_gibsmun_pibsmun = 0;
    double Ibscbs_gibscbs_gibsmun_gdif_pdif = 0;
    double Ibscbs_gibscbs_gibsmun_gdif_vdif = 0;
    double Ibscbs_gibscbs_gibsmun_gdevtrib_vdevtrib = 0;
    double Ibscbs_gibscbs_gibsmun_gred_predaliq = 0;
    double Ibscbs_gibscbs_gibsmun_gred_paliqefet = 0;
    double Ibscbs_gibscbs_gibsmun_vibsmun = 0;
    double Ibscbs_gibscbs_vibs = 0;
    double Ibscbs_gibscbs_gcbs_pcbs = 0;
    double Ibscbs_gibscbs_gcbs_gdif_pdif = 0;
    double Ibscbs_gibscbs_gcbs_gdif_vdif = 0;
    double Ibscbs_gibscbs_gcbs_gdevtrib_vdevtrib = 0;
    double Ibscbs_gibscbs_gcbs_gred_predaliq = 0;
    double Ibscbs_gibscbs_gcbs_gred_paliqefet = 0;
    double Ibscbs_gibscbs_gcbs_vcbs = 0;
    vt::Nullable<QString> Ibscbs_gibscbs_gtribregular_cstreg;
    vt::Nullable<QString> Ibscbs_gibscbs_gtribregular_cclasstribreg;
    double Ibscbs_gibscbs_gtribregular_paliqefetregibsuf = 0;
    double Ibscbs_gibscbs_gtribregular_vtribregibsuf = 0;
    double Ibscbs_gibscbs_gtribregular_paliqefetregibsmun = 0;
    double Ibscbs_gibscbs_gtribregular_vtribregibsmun = 0;
    double Ibscbs_gibscbs_gtribregular_paliqefetregcbs = 0;
    double Ibscbs_gibscbs_gtribregular_vtribregcbs = 0;
    double Ibscbs_gibscbs_gtribcompragov_paliqibsuf = 0;
    double Ibscbs_gibscbs_gtribcompragov_vtribibsuf = 0;
    double Ibscbs_gibscbs_gtribcompragov_paliqibsmun = 0;
    double Ibscbs_gibscbs_gtribcompragov_vtribibsmun = 0;
    double Ibscbs_gibscbs_gtribcompragov_paliqcbs = 0;
    double Ibscbs_gibscbs_gtribcompragov_vtribcbs = 0;
    double Ibscbs_gibscbsmono_gmonopadrao_qbcmono = 0;
    double Ibscbs_gibscbsmono_gmonopadrao_adremibs = 0;
    double Ibscbs_gibscbsmono_gmonopadrao_adremcbs = 0;
    double Ibscbs_gibscbsmono_gmonopadrao_vibsmono = 0;
    double Ibscbs_gibscbsmono_gmonopadrao_vcbsmono = 0;
    double Ibscbs_gibscbsmono_gmonoreten_qbcmonoreten = 0;
    double Ibscbs_gibscbsmono_gmonoreten_adremibsreten = 0;
    double Ibscbs_gibscbsmono_gmonoreten_vibsmonoreten = 0;
    double Ibscbs_gibscbsmono_gmonoreten_adremcbsreten = 0;
    double Ibscbs_gibscbsmono_gmonoreten_vcbsmonoreten = 0;
    double Ibscbs_gibscbsmono_gmonoret_qbcmonoret = 0;
    double Ibscbs_gibscbsmono_gmonoret_adremibsret = 0;
    double Ibscbs_gibscbsmono_gmonoret_vibsmonoret = 0;
    double Ibscbs_gibscbsmono_gmonoret_adremcbsret = 0;
    double Ibscbs_gibscbsmono_gmonoret_vcbsmonoret = 0;
    double Ibscbs_gibscbsmono_gmonodif_pdifibs = 0;
    double Ibscbs_gibscbsmono_gmonodif_vibsmonodif = 0;
    double Ibscbs_gibscbsmono_gmonodif_pdifcbs = 0;
    double Ibscbs_gibscbsmono_gmonodif_vcbsmonodif = 0;
    double Ibscbs_gibscbsmono_vtotibsmonoitem = 0;
    double Ibscbs_gibscbsmono_vtotcbsmonoitem = 0;
    double Ibscbs_gtransfcred_vibs = 0;
    double Ibscbs_gtransfcred_vcbs = 0;
    vt::Nullable<vt::TDate> Ibscbs_gajustecompet_competapur;
    double Ibscbs_gajustecompet_vibs = 0;
    double Ibscbs_gajustecompet_vcbs = 0;
    double Ibscbs_gestornocred_vibsestcred = 0;
    double Ibscbs_gestornocred_vcbsestcred = 0;
    double Ibscbs_gcredpresoper_vbccredpres = 0;
    vt::Nullable<int32_t> Ibscbs_gcredpresoper_ccredpres;
    double Ibscbs_gcredpresoper_gibscredpres_pcredpres = 0;
    double Ibscbs_gcredpresoper_gibscredpres_vcredpres = 0;
    double Ibscbs_gcredpresoper_gibscredpres_vcredprescondsus = 0;
    double Ibscbs_gcredpresoper_gcbscredpres_pcredpres = 0;
    double Ibscbs_gcredpresoper_gcbscredpres_vcredpres = 0;
    double Ibscbs_gcredpresoper_gcbscredpres_vcredprescondsus = 0;
    vt::Nullable<vt::TDate> Ibscbs_gcredpresibszfm_competapur;
    vt::Nullable<int32_t> Ibscbs_gcredpresibszfm_tpcredpresibszfm;
    double Ibscbs_gcredpresibszfm_vcredpresibszfm = 0;
    double Vitem = 0;
    vt::Nullable<QString> Dfereferenciado_chaveacesso;
    vt::Nullable<int32_t> Dfereferenciado_nitem;
    int32_t SequenciaPrincipal = 0;
    vt::Nullable<int32_t> Codprodutogrupoadicionais;
    vt::Nullable<QString> statusvisor;
    vt::Nullable<int32_t> Codpedidocomanda;
    // END gerado

    double AcrescimoTotal() const { return Acrescimo + Acrescimoitem; }
    double DescontoTotal() const { return Desconto + Descontoitem; }
    // The total as the fiscal document states it, before the item's discount
    // and surcharge.
    double TotalNFE() const { return Valortotal + Descontoitem - Acrescimoitem; }
    // With an item discount or surcharge (above 0), TotalNFE over the quantity;
    // otherwise, or with no quantity, Valorunitario.
    double UnitarioNFE() const;

    // Clears the stock flags: as never lowered.
    void LimpaDadosEstoque();
    // Takes the ICMS data, the fiscal operation, the NCM, CTI, CEST and the
    // tax-reform classification from the product's tax row, the ICMS base and
    // value from Valortotal (which must hold the item's total), and the IBPT
    // estimate. When the estimate raises, the item is left as it was.
    void SetTributacao(const TVTribProdutoPdv& aTrib, const TEstimativaIbpt& Ibpt = &EstimativaIbptLocal);
    // Ibscbs_cst: the first three characters of Ibscbs_cclasstrib, or empty
    // when the classification is blank.
    void AjustaIbsCbs_CSTbyCclassTrib();
    // Copies a computed IBS/CBS group into the Ibscbs_ columns; the CST,
    // classification, donation and presumed-credit codes, the two remainder
    // rates of the withheld monophase groups, Vitem and the referenced document
    // keep their values.
    void CarregaTributosRtCalculado(const TIBSCBS& IBSCBS);
    // Clears what CarregaTributosRtCalculado fills: values 0, the regular CST
    // and classification an empty text (stored as such, not NULL), no dates.
    void LimparDadosRT();
};
