#pragma once
// The period tool's batch: the chosen platform orders of the listing, one by
// one, through the per-order import (or the cancellation of the local
// delivery). An order's failure is one log line and the batch goes on; a stop
// request takes effect between two orders, never inside one. The restart
// flags of the daily numbers are put back as they were before the batch.
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

#include "uDMImportarPeriodo.h"
#include "uValoresPeriodo.h"

struct TAmbienteImportacao;

// What the tool tells the operator while the batch runs.
class TRelatorioPeriodo {
public:
    virtual ~TRelatorioPeriodo() = default;
    // The summary line: which order is running.
    virtual void Etapa(const QString& texto) { (void)texto; }
    // One line of the log.
    virtual void Log(const QString& texto) { (void)texto; }
    virtual void Progresso(int posicao, int maximo) { (void)posicao; (void)maximo; }
    // Asked after each order, once the window has let pending clicks
    // through: true ends the batch before the next order.
    virtual bool Parar() { return false; }
    // An order failed in the database layer: the platform connection is
    // renewed before the next one.
    virtual void ReconectarNuvem() {}
};

// The filter a listing's parameters hold.
TFiltroPeriodo FiltroPeriodoDe(const TDMImportarPeriodo::TFiltro& parametros);
// Lists the period on `dados` with the filter; `etapa` (may be empty) hears
// each step; `parar` (may be empty), see TDMImportarPeriodo::ListarPedidos.
void ListarPeriodo(TDMImportarPeriodo& dados, const TFiltroPeriodo& filtro,
                   const std::function<void(const QString&)>& etapa = {}, const std::function<bool()>& parar = {});

// Each id in order, found in the listing of the data module `A.DM` and
// taken again in its current state: a pending order is imported, one
// cancelled on the platform has its local delivery cancelled, any other is
// ignored.
TResumoImportacaoPeriodo ImportarPedidosDoPeriodo(const TAmbienteImportacao& A, const QList<int32_t>& ids,
                                                  TRelatorioPeriodo& relatorio);
