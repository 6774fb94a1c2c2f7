#pragma once
// The dashboard service played on loopback: it takes POSTs to
// "/dashboard/Receber", answers from a script (status, delay, a dropped
// connection; 200 once the script runs out) and keeps what it accepted, with
// Base64-GZip bodies decoded and the movements of each body told apart.
#include "HttpStandIn.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tools {

class DashboardStandIn {
public:
    struct Passo {
        int Status = 200;
        int DelayMs = 0;
        bool Derrubar = false;  // close without an answer
        QByteArray Corpo = "{\"ok\":true}";
    };
    // One POST as it arrived and what the stand-in made of it.
    struct Recebido {
        QList<QPair<QByteArray, QByteArray>> Cabecalhos;
        QByteArray CorpoBruto;
        QString Json;             // the body, decoded when it was compressed
        bool Comprimido = false;  // it was not JSON but Base64-GZip
        QStringList Chaves;       // movimento.chave_integracao of each movement
        QStringList Movimentos;   // each movement's JSON text, in order
        int Status = 0;           // what was answered (0: dropped)
        QByteArray Cabecalho(const QByteArray& nome) const;
    };

    explicit DashboardStandIn(quint16 port = 0);
    QString BaseUrl() const { return FHttp.BaseUrl() + QLatin1Char('/'); }
    quint16 Port() const { return FHttp.Port(); }

    // The next answers, in order; the default answers after them.
    void Roteiro(const QList<Passo>& passos);
    void Padrao(const Passo& passo);
    // Runs on the server's thread before each answer (it may wait).
    void AoReceber(std::function<void(const Recebido&)> acao);

    // Every POST, answered or not.
    QList<Recebido> Recebidos() const;
    // The movements of the bodies answered with 2xx, one entry each.
    QStringList ChavesAceitas() const;
    void Limpar();

    // Base64 of a GZip stream back to text; empty when it is not one.
    static QString DecodificarGzipBase64(const QByteArray& corpo);

private:
    HttpStandIn::Response Responder(const HttpStandIn::Request& r);

    HttpStandIn FHttp;
    mutable QMutex FLock;
    QList<Passo> FRoteiro;
    Passo FPadrao;
    std::function<void(const Recebido&)> FAoReceber;
    QList<Recebido> FRecebidos;
};

}
