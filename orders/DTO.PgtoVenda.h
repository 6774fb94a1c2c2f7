#pragma once
// One payment of a point-of-sale sale (table pgtomovimentoecf): its payment form,
// amount, change, how it was paid and the card terminal's and instant payment's
// answers. Read through an inner join to its payment form (formapagamento), which
// brings the form's name on the NFC-e and its cash-book settings: a payment whose
// form is gone is never read. Cancelado is the cancellation flag; CanceladoPos,
// the card terminal's own, is apart from it. PostgreSQL only.

#include "vtDateTime.h"
#include "vtEntidade.h"
#include "vtNullable.h"

#include <cstdint>

class TPgtoVenda : public vt::TvtEntidade {
    VT_ENTITY(TPgtoVenda)
public:
    int32_t Empresa_id = 0;
    int32_t Codpgtomovimentoecf = 0;
    int32_t Codvenda = 0;
    int32_t Venda_Id = 0;
    int32_t Codformapagamento = 0;
    int32_t FormaPagamentoApp_Id = 0;
    QString FormaPagamento;
    QString NomePagamentoNfce; // of the joined payment form
    double Valorpago = 0;
    double Troco = 0;
    QString Ecf;
    bool Vinculado = false;
    bool Cancelado = false;
    vt::TDateTime Datahora;
    QString Nsu;
    int32_t Codcaixa = 0;
    bool Prazo = false;
    bool Cheque = false;
    bool Tef = false;
    bool Guiacheque = false;
    bool Cartaopos = false;
    int32_t Codmovimentoacumulado = 0;
    QString Status;
    QString Pay_tipo_operacao;
    double ValorDescontoCupom = 0;
    double ValorAcrescimoCupom = 0;
    int32_t CodPromocao = 0;
    int32_t CodRespostaTef = 0;
    int32_t CodRespostaTefCancelamento = 0;
    bool PixPsp = false;
    int32_t CodPedidoVenda = 0;
    int32_t CodPgtoPedidoVenda = 0;
    // Of the joined payment form: whether it goes to the cash book, the account
    // there, and how the form is handled.
    bool PdvLivroCaixa = false;
    int32_t CodPlanoDeContasCaixa = 0;
    QString TipoTratamento;
    int32_t Sequenciaapp = 0;
    QString Imei;
    // The card terminal's answer, as texts.
    QString pay_cnpj;
    QString pay_bandeira;
    QString pay_cartao;
    QString pay_operacao;
    QString pay_valor;
    QString pay_tipo;
    QString pay_data;
    QString pay_hora;
    QString pay_nsu;
    QString pay_aid;
    QString pay_ns;
    QString pay_parcelas;
    QString pay_atk;
    QString pay_documentovinculado;
    // The instant payment's answer.
    QString pix_psp;
    QString pix_chave;
    QString pix_pagador;
    QString pix_pagador_documento;
    QString pix_endtoendid;
    QString pix_txid;
    QString RespostaSipag;
    bool CanceladoPos = false;
    vt::Nullable<vt::TDateTime> CanceladoPos_Data;
    QString ArqBackup;
    vt::Nullable<int32_t> Codtransacaopagamento;
    vt::Nullable<int32_t> Codpedidocomanda;
};
