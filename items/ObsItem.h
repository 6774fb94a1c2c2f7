#pragma once
// The printed note of an order or a delivery item: what both kinds write alike
// when they fold the chosen options and add-ons into the item's note.

#include "DTO.Acrescimo.h"
#include "DTO.OpcoesItens.h"
#include "vtObjectList.h"

#include <QString>

// Trims as the shop's other programs do: control characters count as blanks.
QString AparaObs(const QString& Texto);
// The options' descriptions as stored, joined by ", " ("Grande, , Coca").
QString OpcoesEmLinha(const vt::TObjectList<TOpcoesItens>& Opcoes);
// The add-ons joined by ", ", each as the kitchen reads it: "2 bacon, 2,5 queijo"
// (the locale's decimal separator, only A to Z lowered).
QString AcrescimosEmLinha(const vt::TObjectList<TAcrescimo>& Acrescimos);
// The multi-line layout, every line ended by CRLF: "OBS: " and the note (when not
// blank), "OPÇÕES: " and one indented line per option, Rotulo and one indented
// line per add-on; empty for a blank note and no options or add-ons.
QString ObsQuebraLinha(const QString& Observacoes, const vt::TObjectList<TOpcoesItens>& Opcoes,
                       const vt::TObjectList<TAcrescimo>& Acrescimos, const QString& Rotulo);
