#pragma once
// The period import tool's data module: the listing of a period's platform
// orders and, beside each one, whether a local delivery already carries it.
// It lives for the whole program; its dictionary always describes the last
// listing.
#include "DBComponents.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

// The local state of a listed platform order.
enum class TSituacaoPedido { spPendente, spJaImportado, spCancelarLocal, spCanceladoSite };

// The text the list shows for a state.
QString DescricaoSituacao(TSituacaoPedido ASituacao);

// The local delivery that carries a platform order id.
struct TInfoEntregaLocal {
    int32_t CodEntrega = 0;
    QString Status;
    int32_t CodVenda = 0;
};

class TDMImportarPeriodo {
public:
    // The listing runs on the platform connection `nuvem` (the caller's);
    // the local look-ups on the calling thread's local connection.
    explicit TDMImportarPeriodo(plat::TDBConnection& nuvem);
    TDMImportarPeriodo(const TDMImportarPeriodo&) = delete;
    TDMImportarPeriodo& operator=(const TDMImportarPeriodo&) = delete;

    // ---------------------------------------------------------- the listing

    plat::TDBQuery QPedidosPeriodo;
    plat::TDBQuery QEntregasPorFaixaTarune;

    // The account's orders of [ADataIni, ADataFim) not yet flagged as sent,
    // in the statuses asked for, and the local deliveries that carry them.
    // AEtapa (may be empty) hears each step's text.
    void ListarPedidos(int32_t AUserId, const QDateTime& ADataIni, const QDateTime& ADataFim, bool AAberto,
                       bool AAndamento, bool AFinalizado, bool ACancelado,
                       const std::function<void(const QString&)>& AEtapa = {});
    TSituacaoPedido SituacaoPedido(int32_t APedidoId, const QString& AStatusSite) const;
    // The state of the row the listing stands on.
    TSituacaoPedido SituacaoPedidoAtual();
    // In list order, the ids of the rows still to import or to cancel here
    // (pending, or cancelled on the platform with a local delivery).
    QList<int32_t> IdsPendentes();
    // The calculated column "situacao" of a listed row.
    QString SituacaoDaLinha(int ALinha);
    // Flags every order of the last listing's filter as sent, listed or not;
    // the number of rows the platform changed (0 without a listing).
    int MarcarFiltradosComoEnviados();

    const QHash<int32_t, TInfoEntregaLocal>& EntregasLocais() const { return FEntregasLocais; }

private:
    plat::TDBConnection& FNuvem;
    QHash<int32_t, TInfoEntregaLocal> FEntregasLocais;
};

extern TDMImportarPeriodo* DMImportarPeriodo;
