#pragma once
// A customer of the shop (table cliente locally, clientes on the platform). Every read
// carries the inner join to its city, so a customer whose city row is missing is never
// read through this record; the route's name comes from a left join.

#include "vtEntidade.h"
#include "vtNullable.h"

#include <cstdint>

class TCliente : public vt::TvtEntidade {
    VT_ENTITY(TCliente)
public:
    int32_t ID = 0; // platform only
    int32_t Codcliente = 0;
    int32_t Codvendedor = 0;
    QString Razaosocialnome;
    QString Nomefantasia;
    QString Contato;
    QString Cep;
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString Telefone;
    QString Fax;
    QString Celular;
    QString Inscricaoestadualrg;
    QString Inscricaomunicipal;
    QString Rt_indfinal;
    QString Rt_tpentegov;
    QString Email;
    QString Cnpjcpf;
    QString Tipopreco;
    bool Exibirnodispositivo = false;
    bool Inativo = false;
    double Acrescimoindividual = 0;
    bool Pedidocomst = false;
    int32_t Codcidade = 0;
    int32_t CodigoMunicipio = 0; // the city's, from the join
    QString Nomecidade;          // the city's, from the join
    QString Uf;                  // the city's, from the join
    vt::TDateTime Created_at;
    vt::TDateTime Updated_at;
    int32_t Idapp = 0;
    QString Imei;
    int32_t Empresa_id = 0; // platform only
    QString Regiao;         // the city's, from the join
    int32_t CodigoOriginal = 0;
    QString TipoAssinante;
    int32_t CodTabelaPreco = 0;
    QString NomeRota; // the route's, from the join
    QString AnotaAi_Id;
    QString PontoReferencia;
    QString AnotaAi_Phone;
    vt::Nullable<vt::TDate> DataAlvara;
    // Where to deliver, when it is not the customer's own address (local only).
    vt::Nullable<QString> EntregaCnpjCpf;
    vt::Nullable<QString> EntregaXNome;
    vt::Nullable<QString> EntregaLogradouro;
    vt::Nullable<QString> EntregaNumero;
    vt::Nullable<QString> EntregaComplemento;
    vt::Nullable<QString> EntregaBairro;
    vt::Nullable<int32_t> EntregaCodCidade;
    vt::Nullable<QString> EntregaCep;
    vt::Nullable<QString> EntregaTelefone;
    vt::Nullable<QString> EntregaEmail;
    vt::Nullable<QString> EntregaIE;
};
