#pragma once
// What the outgoing item kinds of this library (delivery and table-order items)
// share as the stock exit's adapters: both keep the same five stock columns under
// the key sequencia, so the record is read, written back and served alike.

#include "DTO.OperacaoSaida.h"
#include "vtEstoque.Adaptadores.h"
#include "vtObjectList.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// The item's stock record: its key, product, quantity and stock flags, with the
// quantity lowered on the origin (the item's QuantidadeProduto) as QuantidadeBaixar
// and CodOperacao the item's document. CodCfop is 0: these items carry none.
template <class TItem>
std::unique_ptr<TOperacaoSaida> OperacaoSaidaDoItem(const TItem& Item, int32_t CodOperacao);

// Writes the record's five stock flags onto the row of Tabela keyed by
// Operacao.Sequencia, in one prepared statement that answers quantidadeproduto as
// the row now keeps it; no such row, no change and no answer. A key 0 is written
// as NULL (no production, no origin).
std::optional<double> GravaDadosEstoqueSaida(const QString& Tabela, const TOperacaoSaida& Operacao);

// An adapter made of a controller's three stock operations.
class TAdaptadorItemSaida final : public ivtAdaptadorItemSaida {
public:
    using TLeItem = std::unique_ptr<TOperacaoSaida> (*)(int32_t Sequencia);
    using TLeItens = std::unique_ptr<vt::TObjectList<TOperacaoSaida>> (*)(int32_t CodOperacao);
    using TGrava = std::optional<double> (*)(const TOperacaoSaida& Operacao);

    TAdaptadorItemSaida(TLeItem LeItem, TLeItens LeItens, TGrava Grava);

    std::unique_ptr<TOperacaoSaida> GetDadosEstoque(int32_t Sequencia) override { return FLeItem(Sequencia); }
    std::unique_ptr<vt::TObjectList<TOperacaoSaida>> GetItensOperacao(int32_t CodOperacao) override
    {
        return FLeItens(CodOperacao);
    }
    std::optional<double> SetDadosEstoque(const TOperacaoSaida& Operacao) override { return FGrava(Operacao); }

private:
    TLeItem FLeItem;
    TLeItens FLeItens;
    TGrava FGrava;
};
