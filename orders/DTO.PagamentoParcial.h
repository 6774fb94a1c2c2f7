#pragma once
// One payment row (table pagamentoparcial) of a delivery (Codentrega set) or of a
// table order (Codpedido set): its form, amount, change, time, and the card terminal's
// and instant payment's answers. Rows are read through an inner join to their payment
// form, so a row whose form was deleted is never read.

#include "vtEntidade.h"
#include "vtNullable.h"
#include "vtObjectList.h"

#include <cstdint>
#include <memory>

class TPagamentoParcial : public vt::TvtEntidade {
    VT_ENTITY(TPagamentoParcial)
public:
    int32_t Codpagamentoparcial = 0;
    int32_t Codpedido = 0;
    int32_t Codformapagamento = 0;
    double Valorpago = 0; // received in this form of payment
    QString Nomepagador;
    QString Descformapgto;
    vt::TTime Horapagamento;
    double Troco = 0;
    int32_t Codentrega = 0;
    vt::TDateTime Datahorainsercao;
    bool Cancelado = false;
    int32_t Codmovimentoacumulado = 0;
    int32_t Codcaixa = 0;
    QString Imei;
    int32_t Codapp = 0;
    QString Uuid;
    int32_t Codmovimentoapp = 0;
    // The card terminal's answer, as texts.
    QString Pay_cnpj;
    QString Pay_bandeira;
    QString Pay_cartao;
    QString Pay_operacao;
    QString Pay_valor;
    QString Pay_tipo;
    QString Pay_data;
    QString Pay_hora;
    QString Pay_nsu;
    QString Pay_aid;
    QString Pay_ns;
    QString Pay_parcelas;
    QString Pay_tipo_operacao;
    QString Vantrelpay_tipo;
    // The instant payment's answer.
    QString Pix_psp;
    QString Pix_chave;
    QString Pix_pagador;
    QString Pix_pagador_documento;
    QString Pix_endtoendid;
    QString Pix_txid;
    int32_t Sequenciaapp = 0;
    QString Pay_atk;
    bool RestLivroCaixa = false;       // the payment form's, from the join
    int32_t CodPlanoDeContasCaixa = 0; // the payment form's, from the join
    int32_t CodRespostaTef = 0;
    bool Tef = false;
    bool Vinculado = false;
    QString Pay_DocumentoVinculado;
    QString RespostaSipag;
    bool CanceladoPos = false;
    vt::Nullable<vt::TDateTime> CanceladoPos_Data;
    QString ArqBackup;
    vt::Nullable<int32_t> Codtransacaopagamento;
    vt::Nullable<QString> Forma_Pagamento;
    double desconto = 0;
    double acrescimo = 0;
};

// Whose payment rows a read asks for.
enum class TDonoPagamento { dpEntrega, dpPedido };

// The payment rows of one delivery or table order on the calling thread's connection,
// in the database's order; the cancelled ones (and those whose flag is null) only when
// ExibeCancelados. The list and its rows belong to the caller.
std::unique_ptr<vt::TObjectList<TPagamentoParcial>> GetPagamentosParciais(TDonoPagamento Dono, int32_t Codigo,
                                                                          bool ExibeCancelados);
