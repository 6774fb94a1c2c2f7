#pragma once
// One item of a delivery or counter sale (table produtoentrega). Besides its own
// columns it reads, through joins, facts of its product, of the product's group
// and the delivery's status; an item is only found while its product and its
// delivery exist. The add-ons and options chosen for it live in memory only: the
// writer folds them into the note (GetObsComAcrescimo).

#include "DTO.Acrescimo.h"
#include "DTO.OpcoesItens.h"
#include "vtEntidade.h"
#include "vtNullable.h"
#include "vtObjectList.h"

#include <cstdint>

class TProdutoEntrega : public vt::TvtEntidade {
    VT_ENTITY(TProdutoEntrega)
public:
    int32_t Sequencia = 0;
    int32_t Codentrega = 0;
    int32_t Codproduto = 0;
    int32_t Codapp = 0;
    QString Imei;
    QString Impressao;  // "1": waiting to be printed
    QString Observacoes;
    double Quantidade = 0;
    int32_t Sequenciaacrescimo = 0;  // the main item's Sequencia on an add-on row; 0 on a main item
    int32_t Sequenciaapp = 0;
    double Valortotal = 0;
    double Valorunitario = 0;
    int32_t Codpedidoapp = 0;
    QString Uuid;
    vt::TObjectList<TAcrescimo> Acrescimos;
    bool Cancelado = false;
    vt::TDateTime Data_Retorno;
    vt::TDateTime DataHoraInsercao;
    // The stock flags, kept by the stock engine through TController_ProdutoEntrega.
    bool BaixouEstoque = false;
    int32_t CodProducao = 0;
    double QuantidadeProduto = 0;  // what was lowered of CodBaixar
    int32_t CodBaixar = 0;
    bool VoltouEstoque = false;
    // Of the joined product, group and delivery; read only.
    QString Tipo;
    bool RegistrarItensCompostoIndividualmente = false;
    int32_t Codgrupo = 0;
    vt::Nullable<int32_t> Codproduto_fachada;
    QString Grupo;
    QString Descricao;
    QString Nomeimagemapi;
    QString Unidademedida;
    vt::TObjectList<TOpcoesItens> Opcoes;
    vt::Nullable<int32_t> QtdFicha;
    bool app_imprimir_producao_ficha = false;
    vt::Nullable<vt::TDateTime> Datahora_Validade;
    QString StatusEntrega;
    int32_t Seq_Principal_Adicional = 0;
    vt::Nullable<int32_t> Codprodutogrupoadicionais;
    QString Evento_Local;
    QString Evento_Horario;
    QString Evento_Setor;
    QString Evento_Codigo_Prefixo;
    vt::Nullable<vt::TDateTime> Evento_Data;

    // The note with the options and the add-ons folded in, one line each ended by
    // CRLF, as the settings' label and layout ask; empty for a blank note and no
    // options or add-ons. Reads both settings at every call, once for a run of items
    // while a TConfiguracaoUnica lives (Controller.ConfiguracaoUnica.h); an empty
    // configuracao2 raises.
    QString GetObsComAcrescimo() const;
};
