/*
 * Keeps one adapter per document kind in a table guarded by a mutex, and checks that an item row
 * kept the quantity moved. Registration fills a kind's slot; lookup copies the pointer out under
 * the same lock, so an adapter in use stays alive even if another replaces it.
 */
#include "vtEstoque.Adaptadores.h"

#include "DTO.OperacaoSaida.h"
#include "RoundABNT.h"
#include "vtException.h"

#include <array>
#include <mutex>

using TM = TTipoMovimentacao;

namespace {

// Counted from the last kind: tmOrdemProducao is 5, giving 6 slots. A kind added after it must
// take its place here.
constexpr size_t kTipos = size_t(TM::tmOrdemProducao) + 1;

// Registered at start and read from any thread (the dashboard's workers lower
// nothing, but nothing stops a worker from asking).
struct TTabela {
    std::mutex Trava;
    std::array<std::shared_ptr<ivtAdaptadorItemSaida>, kTipos> Adaptadores;
};

// Created at the first use, so registration does not depend on the order in which static objects
// are built.
TTabela& Tabela()
{
    static TTabela tabela;
    return tabela;
}

} // namespace

QString NomeDoTipoMovimentacao(TM Tipo)
{
    switch (Tipo) {
    case TM::tmVenda: return QStringLiteral("tmVenda");
    case TM::tmPedido: return QStringLiteral("tmPedido");
    case TM::tmEntrega: return QStringLiteral("tmEntrega");
    case TM::tmPedidoVenda: return QStringLiteral("tmPedidoVenda");
    case TM::tmCompra: return QStringLiteral("tmCompra");
    case TM::tmOrdemProducao: return QStringLiteral("tmOrdemProducao");
    }
    return QString::number(int(Tipo));
}

void RegistrarAdaptadorSaida(TM Tipo, std::shared_ptr<ivtAdaptadorItemSaida> Adaptador)
{
    // Unsigned, so a negative kind becomes a huge index and the single comparison below refuses it
    // too.
    const size_t i = size_t(Tipo);
    if (i >= kTipos)
        throw vt::Exception(QStringLiteral("Tipo de movimentação desconhecido: %1").arg(int(Tipo)));
    TTabela& t = Tabela();
    std::lock_guard trava(t.Trava);
    t.Adaptadores[i] = std::move(Adaptador);
}

std::shared_ptr<ivtAdaptadorItemSaida> AdaptadorSaida(TM Tipo)
{
    const size_t i = size_t(Tipo);
    // Stays null both for a kind out of range and for one without an adapter, so both raise the
    // same error.
    std::shared_ptr<ivtAdaptadorItemSaida> adaptador;
    if (i < kTipos) {
        TTabela& t = Tabela();
        std::lock_guard trava(t.Trava);
        adaptador = t.Adaptadores[i];
    }
    if (!adaptador)
        throw vt::Exception(
            QStringLiteral("A saída de estoque não atende itens do tipo %1").arg(NomeDoTipoMovimentacao(Tipo)));
    return adaptador;
}

// A move of 0.3333 stored as 0.33 raises; one of 0.33333 stored as 0.3333 passes. An empty Gravada
// passes as well. Call it before the unit of work commits, as the stock entry does, because the
// exception is what undoes the movement.
void ConfereQuantidadeGravada(TM Tipo, int32_t Sequencia, double Movida, std::optional<double> Gravada)
{
    // The balances move by the quantity rounded to four decimals, so that is
    // what the row must give back.
    if (!Gravada || plat::RoundABNT(*Gravada, 4) == plat::RoundABNT(Movida, 4))
        return;
    throw vt::Exception(QStringLiteral("O item %1 (%2) não guarda a quantidade movida no estoque: movida %3, gravada "
                                       "%4. A movimentação foi desfeita; a coluna precisa de ao menos 4 casas decimais")
                            .arg(Sequencia)
                            .arg(NomeDoTipoMovimentacao(Tipo))
                            .arg(Movida, 0, 'f', 4)
                            .arg(*Gravada, 0, 'f', 4));
}
