#pragma once
// A restaurant table or counter order (table pedido): its totals, dates, state,
// customer and the sale that settled it, read with the customer's name, telephone
// and e-mail and the sale's number and fiscal-document state (left joins, so an
// order whose customer or sale is gone still reads). PostgreSQL only.
//
// Produtos and Pagamentos are slots, not children: the order neither makes nor
// frees what is put there (TController_Mesa::GetMesa hands the lists to its
// caller beside the order). They never reach SQL.

#include "vtDateTime.h"
#include "vtEntidade.h"
#include "vtObjectList.h"

#include <cstdint>

class TProdutoPedido;
class TPagamentoParcial;

class TPedido : public vt::TvtEntidade {
    VT_ENTITY(TPedido)
public:
    int32_t CodPedido = 0;
    double Acrescimo = 0;
    double Acrescimopedido = 0;
    bool Cancelado = false;
    int32_t Codmesa = 0;
    int32_t Codvendedor = 0;
    vt::TDate Dataemisao;
    vt::TDateTime Datahoraabertura;
    vt::TDateTime Datahorafechamento;
    vt::TDate Datasaida;
    double Descontopedido = 0;
    bool Exportado = false;
    bool Fechado = false;
    QString Horasaida;
    QString Localizacao;
    int32_t Numpessoas = 0;
    double Troco = 0;
    double Valortotalcomissao = 0;
    double Valortotalnf = 0;
    double Valortotalproduto = 0;
    double ValortotalProd = 0;
    bool Zerarcomissao = false;
    double ValorTotalGeral = 0;
    vt::TObjectList<TProdutoPedido>* Produtos = nullptr;      // not owned
    vt::TObjectList<TPagamentoParcial>* Pagamentos = nullptr; // not owned
    QString Situacao;
    QString MotivoCancelamentoPedido;
    QString NomeMesaCliente;
    int32_t CodCliente = 0;
    int32_t CodVenda = 0;
    QString CnpjCpf;
    // Of the joined customer and sale; read only.
    QString RazaoSocialNome;
    int32_t NumeroNf = 0;
    QString Dfe_Status;
    QString Telefone;
    QString Email;
    int32_t CodCupomDesconto = 0;
    double ValorCupomDesconto = 0;
    QString TelefoneCliente;
    int32_t QtdRodizio = 0; // all-you-can-eat servings
    QString NomeCliente2;
};
