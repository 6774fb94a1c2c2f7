#pragma once
// A point-of-sale sale (table venda): the fiscal document's header with its model
// and series, customer, totals, tax totals (the IBS/CBS totals of the tax reform
// among them), contingency state and the order, delivery and cash register it
// came from. Read with the fiscal operation's name (cfop, left join), the model
// and series (modeloserie, an inner join: a sale without a valid one is never
// read) and four of the customer's columns (cliente, left join; under cli_ names,
// apart from the sale's own cnpjcpf). PostgreSQL only.
//
// DescontoAcrescimoProduto is the sale-level adjustment of the product total: a
// surcharge when positive, a discount when negative. AcrescimoItens and
// DescontoItens are the sums of the items' own.

#include "vtDateTime.h"
#include "vtEntidade.h"
#include "vtNullable.h"

#include <cstdint>

class TVenda : public vt::TvtEntidade {
    VT_ENTITY(TVenda)
public:
    int32_t Codvenda = 0;
    int32_t Codcliente = 0;
    int32_t Codmodeloserie = 0;
    int32_t Codformapagamento = 0;
    int32_t Codvendedor = 0;
    int32_t Codcfop = 0;
    QString Finalidade;
    int32_t Numeronf = 0;
    vt::Nullable<QString> Ecf;
    vt::TDate Dataemisao;
    QString Horaemissao;
    vt::Nullable<vt::TDate> Datasaida;
    vt::Nullable<QString> Horasaida;
    QString Dashboard_uuid;
    QString Situacao;
    double Basecalculoicms = 0;
    double Valoricms = 0;
    double Basecalculost = 0;
    double Valorst = 0;
    double Valoriss = 0;
    double Valorfrete = 0;
    double Valorseguro = 0;
    double Valoripi = 0;
    double Valortotalnf = 0;
    double DescontoAcrescimoProduto = 0;
    double Valortotalproduto = 0;
    QString Pagopor;
    QString Presencacomprador;
    QString Informacaocomplementaradicional;
    QString Informacaocomplementarfisco;
    double AcrescimoItens = 0;
    double DescontoItens = 0;
    int32_t CodCaixa = 0;
    double ValorPis = 0;
    double ValorCofins = 0;
    double TotalIbpt = 0;
    int32_t Cnfe = 0;
    QString NomeCfop; // of the joined fiscal operation
    QString Modelo;   // of the joined model and series
    QString serie;
    QString CnpjCpf;
    QString Nome;
    bool Entrega = false;
    bool Sincronizado = false;
    QString Dfe_Status;
    QString JustificativaCancelamento;
    int32_t CodVendaOrigemContigencia = 0;
    bool VendaEmContigencia = false;
    vt::TDateTime DataHoraEntradaContigencia;
    QString InAutorizacaoSolicitacao;
    // The popular-pharmacy authorisation.
    QString Autorizacaofp;
    QString Retornoconfirmacaofp;
    QString Cupomvinculadofp;
    QString Nuautorizacao;
    QString Mensagemretornofp;
    int32_t Codfarmaciapopular = 0;
    int32_t CodMovimentoAcumulado = 0;
    int32_t CodOperador = 0;
    int32_t CodPedido = 0;
    bool TrocoSolidario = false;
    int32_t CodPedidoVenda = 0;
    int32_t SequenciaDiaria = 0;
    int32_t CodCupomDesconto = 0;
    double ValorCupomDesconto = 0;
    QString Capturavideo_arquivo;
    QString VersaoApp;
    vt::Nullable<int32_t> NumeroNfModelo0;
    // Of the joined customer.
    QString Cli_RazaoSocialNome;
    QString Cli_CnpjCpf;
    QString Cli_Email;
    QString Cli_Telefone;
    double vICMSMono = 0;
    double vICMSMonoReten = 0;
    double vICMSMonoRet = 0;
    double qbcmono = 0;
    double qbcmonoret = 0;
    double ValorOutrasDespesas = 0;
    QString Entrega_Obs;
    QString Entrega_Volumes;
    double vFcp = 0;
    double Irrf = 0;
    vt::Nullable<double> vICMSDeson;
    vt::Nullable<double> vFUNTTEL;
    vt::Nullable<double> vFUST;
    vt::Nullable<double> vRetPIS;
    vt::Nullable<double> vRetCOFINS;
    vt::Nullable<double> vRetCSLL;
    int32_t TipoOperacao_Id = 0;
    // The IBS/CBS totals.
    double Istot_vis = 0;
    double Ibscbstot_vbcibscbs = 0;
    double Ibscbstot_gibs_gibsuftot_vdif = 0;
    double Ibscbstot_gibs_gibsuftot_vdevtrib = 0;
    double Ibscbstot_gibs_gibsuftot_vibsuf = 0;
    double Ibscbstot_gibs_gibsmuntot_vdif = 0;
    double Ibscbstot_gibs_gibsmuntot_vdevtrib = 0;
    double Ibscbstot_gibs_gibsmuntot_vibsmun = 0;
    double Ibscbstot_gibs_vibs = 0;
    double Ibscbstot_gibs_vcredpres = 0;
    double Ibscbstot_gibs_vcredprescondsus = 0;
    double Ibscbstot_gcbs_vdif = 0;
    double Ibscbstot_gcbs_vdevtrib = 0;
    double Ibscbstot_gcbs_vcbs = 0;
    double Ibscbstot_gcbs_vcredpres = 0;
    double Ibscbstot_gcbs_vcredprescondsus = 0;
    double Ibscbstot_gmono_vibsmono = 0;
    double Ibscbstot_gmono_vcbsmono = 0;
    double Ibscbstot_gmono_vibsmonoreten = 0;
    double Ibscbstot_gmono_vcbsmonoreten = 0;
    double Ibscbstot_gmono_vibsmonoret = 0;
    double Ibscbstot_gmono_vcbsmonoret = 0;
    double Ibscbstot_gestornocred_vibsestcred = 0;
    double Ibscbstot_gestornocred_vcbsestcred = 0;
    double Vnftot = 0;
    bool vendaestornocreditoregimeespecial = false;
    vt::Nullable<int32_t> CodEnderecoEntrega;

    // The whole surcharge: the items' plus a positive sale-level adjustment.
    double AcrescimoTotal() const;
    // The whole discount: the items' plus the size of a negative sale-level
    // adjustment.
    double DescontoTotal() const;
    // Valortotalnf from the products, ST, IPI, freight, insurance and the
    // sale-level adjustment with its sign; nothing rounded.
    void AjustaValorTotal();
};
