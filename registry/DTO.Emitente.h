#pragma once
// The issuing company: the shop's own company record (table emitente locally,
// empresas on the platform). The system only reads it. Every local read carries the
// inner join to its city, so an issuer without a city row is never read.

#include "vtEntidade.h"

#include <cstdint>

// What the shop exports, derived from the issuer's flags.
enum class TPerfilExportacao : uint8_t { peNenhum = 0, peApp = 1, peEcommerce = 2, peAmbos = 3 };

class TEmitente : public vt::TvtEntidade {
    VT_ENTITY(TEmitente)
public:
    int32_t CodEmitente = 0;
    QString Razaosocial;
    QString Nomefantasia;
    QString Cnpjcpf;
    bool App_rep = false;
    bool App_pix = false;
    bool App_pedido = false;
    bool App_restaurante = false;
    bool App_cliente = false;
    bool App_consultaproduto = false;
    bool App_solicitacaoproduto = false;
    bool App_coleta = false;
    bool App_conferenciaentrada = false;
    bool App_pdv = false;
    bool App_ficha = false;
    bool App_ingresso = false;
    bool Somentebanco = false;  // platform only
    bool Orvalisonline = false; // platform only
    bool Status = false;        // platform only
    QString Telefone;
    QString Email;
    int32_t Nat_Op_Padrao_App = 0;
    int32_t Nat_op_padrao = 0;
    bool App_Receber = false;
    int32_t CodCidade = 0;
    QString UF;
    QString NomeCidade;
    int32_t CodigoMunicipio = 0;
    QString CEP;
    QString Logo;
    bool App_Exporta_Contasareceber = false;
    bool Dashboard_Integrado_Restaurante = false;
    bool Dashboard_Integrado_Pdv = false;
    bool Dashboard_Integrado_Movimentacao_Produto = false;
    QString tokenapp;
    bool Habilitar_Ecommerce = false; // platform only
    bool Habilitar_App = false;

    // Orvalisonline or Somentebanco.
    bool UsaIdNuvem() const;
    // From Habilitar_Ecommerce and Somentebanco: both peAmbos, the first alone
    // peEcommerce, the second alone peApp, neither peNenhum.
    TPerfilExportacao PerfilExportacao() const;
    // The profile is peEcommerce or peAmbos.
    bool ExportaEcommerce() const;
};
