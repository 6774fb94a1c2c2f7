#pragma once
// A delivery or counter sale (table entrega): the header row with its customer, cash
// links, totals, change, type, status, stage and the two daily numbers. Its items and
// payment rows are records of their own that point here through codentrega; the
// delivery owns nothing.
//
// Values the system writes: Tipo "ENTREGA" (home delivery) or "BALCAO" (counter
// pick-up); Status "Fechada" or "Cancelada"; Etapa "FINALIZADO" on import,
// "CANCELADO" on cancellation.

#include "vtEntidade.h"
#include "vtNullable.h"

#include <cstdint>

class TEntrega : public vt::TvtEntidade {
    VT_ENTITY(TEntrega)
public:
    int32_t Codentrega = 0;
    int32_t Empresa_id = 0;
    int32_t Codcliente = 0;
    int32_t Codcaixa = 0;
    int32_t Codmovimentoacumulado = 0;
    int32_t Codmovimentoapp = 0;
    int32_t Codpedidoapp = 0;
    QString Uuid;
    QString MotivoCancelamento;
    int32_t Sequencia = 0;
    int32_t Sequenciadiariabalcao = 0;
    int32_t Sequenciadiariaentrega = 0;
    vt::TDateTime Datahorafechamento;
    vt::TDateTime Datahorasolicitacao;
    bool Ficha = false;
    bool Fichaapp = false;
    bool IngressoApp = false;
    QString Imei;
    QString Observacoes;
    QString Status;
    QString Etapa;
    vt::TDateTime Datahoraetapa;
    int32_t Codintegracao = 0;
    double Taxaentrega = 0;
    double Taxatotalgeral = 0; // the grand total
    QString Tipo;
    double Totalprodutos = 0;
    double Troco = 0; // change to give back
    int32_t CodFuncionario = 0;
    int32_t Natureza_Id = 0;
    vt::TDateTime Created_at;
    vt::TDateTime Updated_at;
    bool Fechada = false;
    double AcrescimoEntrega = 0;
    double DescontoEntrega = 0;
    int32_t CodVenda = 0;     // the sale that later transmits it as a fiscal document
    vt::TDate DataUtilizacao; // the day the delivery counts for
    int32_t CodCupomDesconto = 0;
    double ValorCupomDesconto = 0;
    vt::Nullable<int32_t> CodPolling;
    QString Funcionario; // the employee who took it, from the join
    vt::Nullable<int32_t> CodFuncionarioEntrega;
    vt::Nullable<QString> Entregador; // the courier, from the join
    vt::Nullable<QString> Cliente;    // the customer's name and address, from the join
    vt::Nullable<QString> Endereco;
};
