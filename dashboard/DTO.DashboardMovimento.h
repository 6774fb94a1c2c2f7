#pragma once
// One dashboard movement: the header (TDashboardMovimento), its product lines
// (TDashboardMovimentoItem) and its payments (TDashboardMovimentoPgto), each a row of
// the outbox tables, and the payload that holds the three together and is the JSON
// posted to the dashboard service (TDashboardMovimentoPayload).
//
// The header row is also the movement's place in the send queue (status_fila and the
// columns after it, local only): "PENDENTE" when saved, then "ENVIANDO", "ENVIADO"
// or "ERRO" as the sender goes.

#include "vtEntidade.h"
#include "vtNullable.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace vt {
class TJsonData;
}

class TDashboardMovimento : public vt::TvtEntidade {
    VT_ENTITY(TDashboardMovimento)
public:
    int32_t Id = 0;
    int32_t Empresa_id = 0; // the platform account (MySQL only)
    QString Chave_integracao; // who the movement is, to the dashboard and to the outbox
    QString Origem;
    QString Operacao;
    QString Tipo;
    QString Status_movimento;
    QString Cnpj_emitente;
    QString Imei;
    vt::Nullable<int32_t> Cod_movimento_app;
    vt::Nullable<int32_t> Cod_movimento_acumulado;
    vt::Nullable<int32_t> Cod_caixa;
    QString Ecf;
    vt::Nullable<int32_t> Cod_funcionario;
    QString Funcionario;
    vt::Nullable<int32_t> Cod_cliente;
    QString Cliente;
    QString Cod_movimento_local;
    QString Cod_movimento_servidor;
    vt::Nullable<int32_t> Cod_venda;
    vt::Nullable<int32_t> Cod_mesa;
    vt::Nullable<int32_t> Cod_pedido;
    vt::Nullable<int32_t> Sequencia;
    vt::Nullable<vt::TDateTime> Data_abertura;
    vt::Nullable<vt::TDateTime> Data_fechamento;
    vt::Nullable<vt::TDateTime> Data_cancelamento;
    vt::Nullable<vt::TDateTime> Data_snapshot;
    vt::Nullable<double> Total_produtos;
    vt::Nullable<double> Taxa_entrega;
    vt::Nullable<double> Acrescimo;
    vt::Nullable<double> Desconto;
    vt::Nullable<double> Total_geral;
    vt::Nullable<double> Troco;
    vt::Nullable<bool> Cancelado;
    vt::Nullable<bool> Fechado;
    QString Observacoes;
    QString Extras;
    // The send queue (local only).
    QString Status_fila;
    int32_t Tentativas = 0;
    vt::Nullable<vt::TDateTime> Ultima_tentativa_em;
    vt::Nullable<vt::TDateTime> Proxima_tentativa_em;
    vt::Nullable<vt::TDateTime> Enviado_em;
    QString Ultimo_erro;
    QString Payload_json;
    vt::TDateTime Created_at;
    vt::TDateTime Updated_at;
};

class TDashboardMovimentoItem : public vt::TvtEntidade {
    VT_ENTITY(TDashboardMovimentoItem)
public:
    int32_t Id = 0;
    int32_t Empresa_id = 0;
    int32_t Dashboard_movimento_id = 0;
    vt::Nullable<int32_t> Sequencia;
    vt::Nullable<int32_t> Cod_produto;
    vt::Nullable<int32_t> Cod_grupo;
    QString Grupo;
    QString Descricao;
    vt::Nullable<double> Quantidade;
    vt::Nullable<double> Valor_unitario;
    vt::Nullable<double> Valor_total;
    vt::Nullable<double> Desconto;
    vt::Nullable<double> Acrescimo;
    QString Observacao;
    QString Situacao;
    vt::Nullable<bool> Cancelado;
    vt::Nullable<int32_t> Cod_funcionario;
    QString Funcionario;
    QString Imei;
    QString Unidade;
    QString Extras;
    vt::TDateTime Created_at;
    vt::TDateTime Updated_at;
};

class TDashboardMovimentoPgto : public vt::TvtEntidade {
    VT_ENTITY(TDashboardMovimentoPgto)
public:
    int32_t Id = 0;
    int32_t Empresa_id = 0;
    int32_t Dashboard_movimento_id = 0;
    vt::Nullable<int32_t> Sequencia;
    vt::Nullable<int32_t> Cod_forma_pagamento;
    QString Descricao_forma_pagamento;
    vt::Nullable<double> Valor_pago;
    vt::Nullable<double> Troco;
    vt::Nullable<vt::TDateTime> Data_pagamento;
    vt::Nullable<bool> Cancelado;
    vt::Nullable<int32_t> Cod_funcionario;
    QString Funcionario;
    QString Imei;
    QString Nome_pagador;
    QString Nsu;
    QString Bandeira;
    QString Tipo_operacao;
    QString Documento_vinculado;
    vt::Nullable<bool> Tef;
    vt::Nullable<int32_t> Numero_parcela;
    vt::Nullable<vt::TDateTime> Data_vencimento;
    QString Extras;
    vt::TDateTime Created_at;
    vt::TDateTime Updated_at;
};

// A movement in memory: it owns its header and both lists, and the lists own their
// rows. A new payload has an empty header and empty lists; a setter may leave one
// null, which the JSON writes as null.
class TDashboardMovimentoPayload : public vt::TvtEntidade {
    VT_ENTITY(TDashboardMovimentoPayload)
public:
    TDashboardMovimentoPayload();
    ~TDashboardMovimentoPayload() override;
    TDashboardMovimentoPayload(const TDashboardMovimentoPayload&) = delete;
    TDashboardMovimentoPayload& operator=(const TDashboardMovimentoPayload&) = delete;

    // A new empty header and new empty lists, in place of what was held.
    void CriarObjetos();

    // The held objects themselves, not copies; null once a setter was given null.
    TDashboardMovimento* Movimento() const { return FMovimento; }
    vt::TObjectList<TDashboardMovimentoItem>* Itens() const { return FItens; }
    vt::TObjectList<TDashboardMovimentoPgto>* Pagamentos() const { return FPagamentos; }
    // The payload owns Value from now on and frees what it held; handing back the
    // object it already holds keeps it.
    void SetMovimento(std::unique_ptr<TDashboardMovimento> Value);
    void SetItens(std::unique_ptr<vt::TObjectList<TDashboardMovimentoItem>> Value);
    void SetPagamentos(std::unique_ptr<vt::TObjectList<TDashboardMovimentoPgto>> Value);

    // The document stored in payload_json and posted: {"movimento":{...},
    // "itens":[...],"pagamentos":[...]}, every column of each row in declaration
    // order. A number that is not finite has no JSON form: it raises, naming the
    // member, instead of being written.
    QString ToJSON() const;
    // Fills the payload from the document above or from a flat header object with
    // "itens" and "pagamentos" beside its columns. Rows are appended to the lists
    // held. Raises "JSON do dashboard invalido" for text that is not one JSON value
    // and "Payload do dashboard deve ser um objeto JSON" for a value that is no
    // object; a value that cannot be stored raises as the entity reader does.
    void Parse(const QString& psJSON);
    // The document without the columns that are the outbox's own (keys, account,
    // queue, time stamps), compact and ASCII only.
    QString ToEnvioJSON() const;

private:
    std::unique_ptr<TDashboardMovimento> FDonoMovimento;
    std::unique_ptr<vt::TObjectList<TDashboardMovimentoItem>> FDonoItens;
    std::unique_ptr<vt::TObjectList<TDashboardMovimentoPgto>> FDonoPagamentos;
    // What the description reaches: the objects owned above.
    TDashboardMovimento* FMovimento = nullptr;
    vt::TObjectList<TDashboardMovimentoItem>* FItens = nullptr;
    vt::TObjectList<TDashboardMovimentoPgto>* FPagamentos = nullptr;
};

// Removes the member Nome (exact case) of a JSON object; nothing for a null object
// or a missing member.
void RemoverPar(vt::TJsonData* JsonObject, const QString& Nome);
// The outbox's own members of a header: id, empresa_id, the seven queue columns,
// created_at and updated_at.
void LimparCamposInternosMovimento(vt::TJsonData* JsonObject);
// The outbox's own members of an item or a payment: id, empresa_id,
// dashboard_movimento_id, created_at and updated_at.
void LimparCamposInternosFilho(vt::TJsonData* JsonObject);
