#pragma once
// The period import tool's data module. Its statements run on the local
// connection every controller works through (the calling thread's when the
// module is made), so they join the per-order import's transaction; the
// listing of a period's platform orders runs on the platform connection. It
// lives for the whole program; its dictionary always describes the last
// listing.
#include "DBComponents.h"
#include "uClientePorTelefone.h"
#include "uPedidoNaLoja.h"
#include "uValoresPeriodo.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The local state of a listed platform order: whether it stands in the shop
// (as a delivery, a back-office order or both) and whether the platform
// cancelled it.
enum class TSituacaoPedido { spPendente, spJaImportado, spCancelarLocal, spCanceladoSite };

// The text the list shows for a state.
QString DescricaoSituacao(TSituacaoPedido ASituacao);

class TDMImportarPeriodo {
public:
    TDMImportarPeriodo();
    explicit TDMImportarPeriodo(plat::TDBConnection& local);
    // With the platform connection the listing runs on (the caller's).
    TDMImportarPeriodo(plat::TDBConnection& local, plat::TDBConnection& nuvem);
    ~TDMImportarPeriodo();
    TDMImportarPeriodo(const TDMImportarPeriodo&) = delete;
    TDMImportarPeriodo& operator=(const TDMImportarPeriodo&) = delete;

    // ------------------------------------------------ the per-order import

    // The new customer's code. The name is also its note; the registration
    // keeps the day only; a city code below 1 is stored as none.
    int32_t InserirClienteNovo(const QString& ANome, const QString& ACep, const QString& ALogradouro,
                               const QString& ANumero, const QString& AComplemento, const QString& ABairro,
                               const QString& ATelefone, const QString& AEmail, const QDateTime& ADataCadastro,
                               int32_t ACodCidade);
    // The note becomes AObservacao; the registration day is filled only when empty.
    void GravarExtrasCliente(int32_t ACodCliente, const QString& AObservacao, const QDateTime& ADataCadastro);
    // Links the delivery to its platform order of database ABanco, recorded
    // as of it; the rows changed (0: no such delivery).
    int GravarCodigoPedidoTarune(int32_t ACodEntrega, int32_t APedidoId, const QString& ABanco);
    // The lowest code of a customer whose telephone, without "(", ")" and
    // "-", is one of the two texts of digits ABusca and ABusca2, else (none
    // is) the lowest whose telephone's digits alone are, its row locked to
    // the end of the open transaction (Achado); when none, in the same
    // statement, the new customer inserted as InserirClienteNovo does (Novo).
    // The other is 0.
    struct TClienteAchadoOuNovo {
        int32_t Achado = 0, Novo = 0;
    };
    TClienteAchadoOuNovo ClientePorTelefoneOuNovo(const QString& ABusca, const QString& ABusca2, const QString& ANome,
                                                  const QString& ACep, const QString& ALogradouro,
                                                  const QString& ANumero, const QString& AComplemento,
                                                  const QString& ABairro, const QString& ATelefone,
                                                  const QString& AEmail, const QDateTime& ADataCadastro,
                                                  int32_t ACodCidade);

    plat::TDBConnection& Conexao() const { return FLocal; }

    std::unique_ptr<plat::TDBQuery> QClientePorTelefone, QInsereClienteNovo, QSetClienteExtras,
        QSetCodigoPedidoTarune;

    // ---------------------------------------------------------- the listing

    plat::TDBQuery QPedidosPeriodo;
    plat::TDBQuery QEntregasPorFaixaTarune;

    // The account's orders of [ADataIni, ADataFim) not yet flagged as sent,
    // in the statuses asked for, and where each stands in the shop among the
    // documents of platform database ABanco (one statement for the
    // listing's whole id range, both tables).
    // AEtapa (may be empty) hears each step's text. AParar (may be empty)
    // saying so ("Sair") while that table is made ends the making between
    // two of its steps, and nothing is listed.
    void ListarPedidos(int32_t AUserId, const QString& ABanco, const QDateTime& ADataIni, const QDateTime& ADataFim,
                       bool AAberto, bool AAndamento, bool AFinalizado, bool ACancelado,
                       const std::function<void(const QString&)>& AEtapa = {},
                       const std::function<bool()>& AParar = {});
    TSituacaoPedido SituacaoPedido(int32_t APedidoId, const QString& AStatusSite) const;
    // The state of the row the listing stands on.
    TSituacaoPedido SituacaoPedidoAtual();
    // In list order, the ids of the rows still to import or to cancel here
    // (pending, or cancelled on the platform and standing in the shop).
    QList<int32_t> IdsPendentes();
    // The calculated column "situacao" of a listed row.
    QString SituacaoDaLinha(int ALinha);
    // The ids of the last listing, in its order.
    QList<int32_t> IdsListados();
    // The listing's filter: its parameters' names and values.
    using TFiltro = TFiltroListagem;
    TFiltro Filtro();
    // Flags as sent those of AIds (the orders the operator was shown) that
    // still match the last listing's filter: an order that came in after
    // the listing stays as it is. The number of rows the platform changed
    // (0 without a listing).
    int MarcarComoEnviados(const QList<int32_t>& AIds);
    // The same on the platform connection `nuvem` with a filter taken from a
    // listing as values, so another thread's session can do the marking.
    static int MarcarComoEnviados(plat::TDBConnection& nuvem, const QList<int32_t>& AIds, const TFiltro& AFiltro);

    // By platform order id, the listed orders that stand in the shop.
    const QHash<int32_t, TPedidoNaLoja>& PedidosNaLoja() const { return FPedidosNaLoja; }

    // The last listing as values (uValoresPeriodo.h).
    using TListagem = TListagemPeriodo;
    TListagem Listagem();
    void CarregarListagem(const TListagem& AListagem);

private:
    plat::TDBConnection& FLocal;
    QHash<int32_t, TPedidoNaLoja> FPedidosNaLoja;
    // How the customer's look reads the digits, once the shop was asked.
    std::optional<clienteportelefone::TLeitura> FLeituraTelefone;
};

extern TDMImportarPeriodo* DMImportarPeriodo;
