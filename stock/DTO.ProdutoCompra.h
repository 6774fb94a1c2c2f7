#pragma once
// A purchase item (table produtocompra), the whole row. The stock entry reaches it
// only through TController_ProdutoCompra, which reads and writes its stock columns.

#include "vtDateTime.h"
#include "vtEntidade.h"

#include <cstdint>

class TProdutoCompra : public vt::TvtEntidade {
    VT_ENTITY(TProdutoCompra)
public:
    int32_t Codprodutocompra = 0;  // the item's key
    int32_t Codcompra = 0;  // the purchase
    int32_t Codproduto = 0;
    int32_t Codcfop = 0;  // the fiscal operation; some keep the item out of stock
    double Quantidade = 0;
    double Valortotal = 0;
    double Valorunitario = 0;
    double Aliquotaicms = 0;
    double Baseicms = 0;
    double Basest = 0;
    double Valorst = 0;
    double Aliquotaipi = 0;
    double Valoripi = 0;
    double Valoricms = 0;
    double Mva = 0;
    QString Cst;
    double Reducao = 0;
    double Descontoitem = 0;
    vt::TDate Datacompra;
    double Valoroutrasdespesas = 0;
    QString Cstpisentrada;
    QString Cstcofinsentrada;
    int32_t Codcreditoentrada = 0;
    int32_t Codreceitaentrada = 0;
    QString Codbc;
    double Aliquotadiferenciadapisentrada = 0;
    double Aliquotadiferenciadacofinsentrada = 0;
    double Aliquotaporunidadepisentrada = 0;
    double Aliquotaporunidadecofinsentrada = 0;
    QString Generoentrada;
    QString Codreceitapagamentopisentrada;
    QString Codreceitapagamentocofinsentrada;
    QString Cstipientrada;
    double Freterateado = 0;
    double Segurorateado = 0;
    int32_t Codcreditonaotributado = 0;
    int32_t Codcreditoexterior = 0;
    int32_t Codcreditonaotributadoentrada = 0;
    int32_t Codcreditoexteriorentrada = 0;
    bool Alteracaopreco = false;
    double Despesaoperacional = 0;
    int32_t Codcupomimportado = 0;
    QString Cstipi;
    int32_t Vinculopedido = 0;
    double Vbcfcpst = 0;
    double Pfcpst = 0;
    double Vfcpst = 0;
    double Vbcfcp = 0;
    double Pfcp = 0;
    double Vfcp = 0;
    bool Alteracaocodigobarra = false;
    bool Marcador = false;
    double Porcentagemlucro = 0;
    int32_t Codloteprodutoinfadicionalproduto = 0;
    QString Xml_ncm;
    QString Xml_cest;
    QString Xml_cfop;
    QString Xml_cst;
    double Xml_aliquota = 0;
    bool Xml_ignorarcfop = false;
    int32_t Codbaixarnoestoque = 0;  // the origin product raised in place of Codproduto
    double Quantidadebaixar = 0;  // how much of it was raised
    QString Xml_cst_pis;
    QString Xml_cst_cofins;
    double Xml_base_pis = 0;
    double Xml_aliq_pis = 0;
    double Xml_vpis = 0;
    double Xml_base_cofins = 0;
    double Xml_aliq_cofins = 0;
    double Xml_vcofins = 0;
    bool Subiuestoque = false;  // the quantity is in stock
    int32_t Codproducao = 0;  // the production of a purchased composed product
};
