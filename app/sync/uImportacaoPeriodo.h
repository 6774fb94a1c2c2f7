#pragma once
// The period tool's batch: the chosen platform orders of the listing, one by
// one, through the per-order import (or the cancellation of the local
// delivery). An order's failure is one log line and the batch goes on; a stop
// request takes effect between two orders, never inside one. The restart
// flags of the daily numbers are put back as they were before the batch.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "uDMImportarPeriodo.h"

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

// What the batch tells its window, as signals: made on the window's thread
// and handed to the worker by a shared pointer, so the worker never holds the
// window; each report reaches what the window connected, queued, and nothing
// once the window is gone.
class TAvisosPeriodo : public QObject {
    Q_OBJECT
signals:
    void Etapa(const QString& texto);
    void Log(const QString& texto);
    void Progresso(int posicao, int maximo);
};

// A period listing's filter, as the tool asks for it and as a batch takes
// its orders again.
struct TFiltroPeriodo {
    int32_t UserId = 0;
    QDateTime Inicio, Fim;  // [Inicio, Fim)
    bool Aberto = false, Andamento = false, Finalizado = false, Cancelado = false;
};

// The filter a listing's parameters hold.
TFiltroPeriodo FiltroPeriodoDe(const TDMImportarPeriodo::TFiltro& parametros);
// Lists the period on `dados` with the filter; `etapa` (may be empty) hears
// each step.
void ListarPeriodo(TDMImportarPeriodo& dados, const TFiltroPeriodo& filtro,
                   const std::function<void(const QString&)>& etapa = {});

struct TResumoImportacaoPeriodo {
    int32_t Importados = 0, Cancelados = 0, Ignorados = 0, Erros = 0;
    bool Parado = false;
    // "Importados %d | cancelados %d | ignorados %d | erros %d", and
    // " | parado pelo operador" after a stop.
    QString Texto() const;
};

// Each id in order, found in the listing of the data module `A.DM` and
// taken again in its current state: a pending order is imported, one
// cancelled on the platform has its local delivery cancelled, any other is
// ignored.
TResumoImportacaoPeriodo ImportarPedidosDoPeriodo(const TAmbienteImportacao& A, const QList<int32_t>& ids,
                                                  TRelatorioPeriodo& relatorio);
