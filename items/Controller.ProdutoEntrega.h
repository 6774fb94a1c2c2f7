#pragma once
// The delivery items on the calling thread's connection, and the adapter through
// which the stock exit reads a delivery item as a TOperacaoSaida and writes its
// stock flags back (kind tmEntrega). A delivery item keeps BaixouEstoque,
// CodProducao, CodBaixar, VoltouEstoque and, in quantidadeproduto, the quantity
// lowered on the origin product (QuantidadeBaixar).

#include "DTO.OperacaoSaida.h"
#include "DTO.ProdutoEntrega.h"
#include "vtDAO.h"
#include "vtEstoque.Adaptadores.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TController_ProdutoEntrega {
public:
    static std::shared_ptr<vt::ivtDAO<TProdutoEntrega>> GetDao();

    // Stores Prod with its note folded (GetObsComAcrescimo) and marked for printing
    // ("1"), lowers its stock, then stores and lowers each of its add-ons as a row of
    // its own, found again by delivery, main item and product. Without App every call
    // makes a new row; with App the row of the same delivery, sequenciaapp and imei is
    // saved over. A row saved over keeps its stored stock flags; when a lowered row's
    // product or quantity changes, it is given back (flags cleared) before the save and
    // lowered afresh after it, so its stock always matches the row. One unit of work:
    // a savepoint in the caller's transaction, which decides in the end, or a step of
    // an enclosing joining unit (an order's import, vtUnidadeConjunta.h). Prod holds the
    // row as its save read it back, before the lowering wrote the stock flags.
    // Failures reach the caller as raised, message and kind kept.
    static void SalvaProduto(TProdutoEntrega& Prod, int32_t Emitente_ID, bool App);
    // Several new items (not App), as SalvaProduto stores and lowers each, in
    // their order: rows without add-ons go in with one statement, then each is
    // lowered. One unit of work, as SalvaProduto.
    static void SalvaProdutos(const std::vector<TProdutoEntrega*>& Prods, int32_t Emitente_ID);
    // Asks production to print every row of the delivery again, add-on and cancelled
    // rows included: impressao becomes NULL. 0 matches no row.
    static void EnviaParaImpressao(int32_t CodEntrega);

    // The item's stock record; all zero when no item has that key (also when its
    // product or delivery row is gone: the item is read joined to both).
    static std::unique_ptr<TOperacaoSaida> GetDadosEstoque(int32_t Sequencia);
    // One record per item of the delivery, add-on and cancelled rows included, in
    // the database's order.
    static std::unique_ptr<vt::TObjectList<TOperacaoSaida>> GetDadosEstoqueByCodEntrega(int32_t CodEntrega);
    static std::unique_ptr<TOperacaoSaida> ProdutoEntregaToOperacaoSaida(const TProdutoEntrega& Pe);
    // Writes the stock flags onto the item keyed by Operacao.Sequencia and
    // answers quantidadeproduto as the row now keeps it; no such item, no change
    // and no answer.
    static std::optional<double> SetDadosEstoque(const TOperacaoSaida& Operacao);
    // The three above as the stock exit's adapter for tmEntrega.
    static std::shared_ptr<ivtAdaptadorItemSaida> AdaptadorEstoque();
};
