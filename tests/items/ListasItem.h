#pragma once
// The options and add-ons chosen with an item, as the note tests fill them.
#include "DTO.Acrescimo.h"
#include "DTO.OpcoesItens.h"

#include <QList>

#include <memory>

struct Acr {
    double quantidade;
    const char* descricao;
};

template <class TItem>
void PoeListas(TItem& Item, const QList<const char*>& Opcoes, const QList<Acr>& Acrescimos)
{
    for (const char* o : Opcoes) {
        auto op = std::make_unique<TOpcoesItens>();
        op->Descricao = QString::fromUtf8(o);
        Item.Opcoes.Add(std::move(op));
    }
    for (const Acr& a : Acrescimos) {
        auto ac = std::make_unique<TAcrescimo>();
        ac->Quantidade = a.quantidade;
        ac->Descricao = QString::fromUtf8(a.descricao);
        Item.Acrescimos.Add(std::move(ac));
    }
}
