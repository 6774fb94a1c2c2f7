#pragma once
// One item of a restaurant table order (table produtopedido). Besides its own
// columns it reads, through joins, facts of its product, of the product's group
// and of its waiter (vendedor); an item is only found while its product exists.
// An add-on stored as a row of its own points at its main item through
// Sequenciaacrescimo; a main item has 0 there. The options and add-ons chosen
// for it live in memory only, folded into a printable note by GetObs.

#include "DTO.Acrescimo.h"
#include "DTO.OpcoesItens.h"
#include "vtEntidade.h"
#include "vtNullable.h"
#include "vtObjectList.h"

#include <cstdint>

class TProdutoPedido : public vt::TvtEntidade {
    VT_ENTITY(TProdutoPedido)
public:
    int32_t Sequencia = 0;
    int32_t Codproduto = 0;
    int32_t Codpedido = 0;
    double Acrescimo = 0;
    int32_t Codmesaorigem = 0;
    int32_t Codprodutopedido = 0;
    int32_t Codvendedor = 0;
    vt::TDateTime Datahoraimpressao;
    vt::TDateTime Datahorainsercao;
    double Desconto = 0;
    QString Imei;
    QString Observacoes;
    QString Prioridade;
    double Quantidade = 0;
    QString Referencia;
    int32_t Sequenciaapp = 0;
    QString Situacao;  // "Válido" unless cancelled
    double Totalproduto = 0;
    double Valortotal = 0;
    double Valorunitario = 0;
    int32_t Sequenciaacrescimo = 0;  // the main item's Sequencia on an add-on row; 0 on a main item
    // Of the joined waiter, product and group; read only.
    QString Garcon;
    int32_t Codgrupo = 0;
    vt::Nullable<int32_t> Codproduto_fachada;
    QString Grupo;
    QString Descricao;
    QString Tipo;
    bool NaoCobrarTaxa = false;
    vt::TObjectList<TAcrescimo> Acrescimos;
    vt::TObjectList<TOpcoesItens> Opcoes;
    QString impressao;
    QString MotivoCancelamento;
    bool Rodizio = false;
    // The stock flags, kept by the stock engine through TController_ProdutoPedido.
    bool BaixouEstoque = false;
    int32_t CodProducao = 0;
    double QuantidadeProduto = 0;  // what was lowered of CodBaixar
    int32_t CodBaixar = 0;
    bool VoltouEstoque = false;
    QString VersaoApp;
    bool IndicadorRodizio = false;  // of the joined product
    int32_t Seq_Principal_Adicional = 0;
    vt::Nullable<int32_t> Codprodutogrupoadicionais;

    // The note with the options and the add-ons folded in, under the label
    // IdentificacaoAcrescimo ("ACRESC:" when blank). QuebrarLinha: one line per
    // option and add-on, each line ended by CRLF; otherwise one line each for the
    // note, the options and the add-ons, joined by CRLF with none after the last.
    QString GetObs(const QString& IdentificacaoAcrescimo, bool QuebrarLinha) const;

private:
    QString GetObsNormal(const QString& IdentificacaoAcrescimo) const;
    QString GetObsQuebraLinha(const QString& IdentificacaoAcrescimo) const;
};
