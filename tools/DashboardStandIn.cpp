/*
 * Plays the dashboard endpoint on top of an HttpStandIn, whose server thread calls Responder for
 * each POST. Responder decodes the body, pulls out the movements, takes the next scripted step or
 * the default one, runs the callback, stores the record and hands the answer back. The script,
 * default, callback and records are shared between that thread and the test's thread, so FLock
 * guards each access to them.
 */
#include "DashboardStandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <zlib.h>

namespace tools {

QByteArray DashboardStandIn::Recebido::Cabecalho(const QByteArray& nome) const
{
    for (const auto& h : Cabecalhos)
        if (h.first.compare(nome, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

DashboardStandIn::DashboardStandIn(quint16 port) : FHttp(port)
{
    FHttp.SetHandler("/dashboard/Receber", [this](const HttpStandIn::Request& r) { return Responder(r); });
}

void DashboardStandIn::Roteiro(const QList<Passo>& passos)
{
    QMutexLocker lock(&FLock);
    FRoteiro = passos;
}

void DashboardStandIn::Padrao(const Passo& passo)
{
    QMutexLocker lock(&FLock);
    FPadrao = passo;
}

void DashboardStandIn::AoReceber(std::function<void(const Recebido&)> acao)
{
    QMutexLocker lock(&FLock);
    FAoReceber = std::move(acao);
}

QList<DashboardStandIn::Recebido> DashboardStandIn::Recebidos() const
{
    QMutexLocker lock(&FLock);
    return FRecebidos;
}

// Keys come out in arrival order and repeats are kept, so a movement accepted twice shows up
// twice. Dropped requests carry status 0 and fall outside the range.
QStringList DashboardStandIn::ChavesAceitas() const
{
    QMutexLocker lock(&FLock);
    QStringList chaves;
    for (const Recebido& r : FRecebidos)
        if (r.Status >= 200 && r.Status <= 299)
            chaves += r.Chaves;
    return chaves;
}

void DashboardStandIn::Limpar()
{
    QMutexLocker lock(&FLock);
    FRecebidos.clear();
}

QString DashboardStandIn::DecodificarGzipBase64(const QByteArray& corpo)
{
    const auto decod = QByteArray::fromBase64Encoding(corpo.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decod)
        return {};
    const QByteArray& dados = *decod;
    z_stream z{};
    // 31 is 15 (the largest window) plus 16 (expect a GZip wrapper), so a zlib or raw deflate
    // stream is refused.
    if (inflateInit2(&z, 31) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    QByteArray saida;
    char buffer[16384];
    int rc = Z_OK;
    // Each pass empties one buffer: 40000 bytes of text come out as 16384, 16384 and 7232. A
    // truncated stream ends in Z_BUF_ERROR instead of Z_STREAM_END, and the partial text is
    // discarded.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        saida.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        return {};
    return QString::fromUtf8(saida);
}

HttpStandIn::Response DashboardStandIn::Responder(const HttpStandIn::Request& r)
{
    Recebido rec;
    rec.Cabecalhos = r.Headers;
    rec.CorpoBruto = r.Body;
    const QByteArray inicio = r.Body.trimmed().left(1);
    if (inicio == "{" || inicio == "[") {
        rec.Json = QString::fromUtf8(r.Body);
    } else {
        rec.Comprimido = true;
        rec.Json = DecodificarGzipBase64(r.Body);
    }
    const QJsonDocument doc = QJsonDocument::fromJson(rec.Json.toUtf8());
    QJsonArray movimentos;
    if (doc.isArray())
        movimentos = doc.array();
    else if (doc.isObject())
        movimentos.append(doc.object());
    // A movement without the key still adds an empty string, which keeps Chaves and Movimentos
    // aligned by index.
    for (const QJsonValue& m : movimentos) {
        rec.Chaves << m.toObject().value(QStringLiteral("movimento")).toObject().value(QStringLiteral("chave_integracao")).toString();
        rec.Movimentos << QString::fromUtf8(QJsonDocument(m.toObject()).toJson(QJsonDocument::Compact));
    }

    Passo passo;
    std::function<void(const Recebido&)> aoReceber;
    {
        // The callback is copied so that it can run unlocked: FLock is not recursive, and a
        // callback that calls Recebidos() would otherwise deadlock.
        QMutexLocker lock(&FLock);
        passo = FRoteiro.isEmpty() ? FPadrao : FRoteiro.takeFirst();
        aoReceber = FAoReceber;
    }
    if (aoReceber)
        aoReceber(rec);
    rec.Status = passo.Derrubar ? 0 : passo.Status;
    {
        // Stored before the answer goes out, so a client that has its reply already finds the
        // record; the callback, however, runs before it is listed.
        QMutexLocker lock(&FLock);
        FRecebidos.append(rec);
    }
    HttpStandIn::Response resp;
    resp.Status = passo.Status;
    resp.Body = passo.Corpo;
    resp.DelayMs = passo.DelayMs;
    resp.Drop = passo.Derrubar;
    return resp;
}

}
