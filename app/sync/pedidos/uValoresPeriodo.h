#pragma once
// What the period tool and the program's session hand each other as values:
// a listing's filter, a listing, the reports of a running batch and its
// summary.
#include "LinhasConsulta.h"
#include "uLoginPlataforma.h"
#include "uPedidoNaLoja.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <cstdint>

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
    // The platform database stored for that account: where the listed
    // orders stand in the shop is read among its documents.
    QString Banco;
    QDateTime Inicio, Fim;  // [Inicio, Fim)
    bool Aberto = false, Andamento = false, Finalizado = false, Cancelado = false;
};

// A listing's filter as its statement's parameters: names and values.
using TFiltroListagem = QList<QPair<QString, QVariant>>;

// A listing as values: its rows, its filter and where its orders stand in
// the shop, so that a listing read on another thread's sessions is shown,
// and marked, on the window's.
struct TListagemPeriodo {
    plat::TLinhasConsulta Pedidos;
    TFiltroListagem Filtro;
    QHash<int32_t, TPedidoNaLoja> Locais;
    // The login it was listed for: what is chosen from it carries it.
    TLoginPlataforma Login;
};

// How a batch went.
struct TResumoImportacaoPeriodo {
    int32_t Importados = 0, Cancelados = 0, Ignorados = 0, Erros = 0;
    bool Parado = false;
    // "Importados %d | cancelados %d | ignorados %d | erros %d", and
    // " | parado pelo operador" after a stop.
    QString Texto() const;
};
