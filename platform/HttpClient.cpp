/*
 * Carries out one HTTP exchange and reports its outcome in a THttpResponse. HttpExecute starts a
 * worker thread and waits for it; there Run sends the request and spins a local event loop until
 * the reply finishes. The timer and the size checks end an exchange early by setting a flag and
 * aborting the reply, which also finishes it. The flags are then read before the reply's own
 * status and error. FormUrlEncode stands apart and only builds a body.
 */
#include "HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <memory>

namespace plat {

namespace {

THttpResponse Run(const THttpRequest& request)
{
    THttpResponse out;
    QNetworkAccessManager nam;
    QNetworkRequest req(request.Url);
    // A redirect is followed only within the same scheme, host and port: the
    // login's password and the dashboard's data never go to another host.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& h : request.Headers)
        req.setRawHeader(h.first, h.second);
    if (request.IdleTimeoutMs > 0)
        req.setTransferTimeout(request.IdleTimeoutMs);
    QNetworkReply* reply = nam.sendCustomRequest(req, request.Method, request.Body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    bool cut = false;
    QByteArray head;  // what was read of a body that is cut
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    if (request.CutBody)
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            // The flag is set before abort(), so a signal raised by the abort itself finds the
            // work done.
            if (cut)
                return;
            // Reads only what still fits: with a limit of 100 and 60 bytes held, at most 40 more.
            head += reply->read(request.MaxBodyBytes - head.size());
            if (head.size() >= request.MaxBodyBytes) {
                cut = true;
                reply->abort();
            }
        });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > request.MaxBodyBytes && !tooLarge && !request.CutBody) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(request.TimeoutMs);
    // A reply that has already finished will not signal again, and the loop would wait for a quit
    // that never comes.
    if (!reply->isFinished())
        loop.exec();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Our own flags come first: an aborted reply may already have a valid status, and a timeout
    // would then pass for a delivered answer.
    if (timedOut) {
        out.Error = QStringLiteral("Tempo esgotado aguardando resposta de %1").arg(request.Url.host());
    } else if (tooLarge) {
        out.Error = QStringLiteral("Resposta grande demais de %1").arg(request.Url.host());
    } else if (cut && status.isValid()) {
        out.Delivered = true;
        out.Status = status.toInt();
        out.Body = head;
    } else if (reply->error() == QNetworkReply::InsecureRedirectError) {
        out.Error = QStringLiteral("Redirecionamento de %1 para outro endereço recusado: %2")
                        .arg(request.Url.host(), reply->header(QNetworkRequest::LocationHeader).toUrl().toString());
    } else if (status.isValid()) {
        // Any HTTP answer counts, whatever its status: the body decides.
        out.Delivered = true;
        out.Status = status.toInt();
        // With CutBody this adds the bytes readyRead left behind, still within the limit, so the
        // size test below can only catch the readAll() case.
        out.Body = request.CutBody ? head + reply->read(request.MaxBodyBytes - head.size()) : reply->readAll();
        if (out.Body.size() > request.MaxBodyBytes) {
            out.Delivered = false;
            out.Body.clear();
            out.Error = QStringLiteral("Resposta grande demais de %1").arg(request.Url.host());
        }
    } else if (reply->error() == QNetworkReply::OperationCanceledError && request.IdleTimeoutMs > 0) {
        // Only the idle limit cancels a request besides the timer above.
        out.Error = QStringLiteral("Tempo esgotado aguardando resposta de %1").arg(request.Url.host());
    } else {
        out.Error = reply->errorString();
    }
    delete reply;
    return out;
}

}  // namespace

THttpResponse HttpExecute(const THttpRequest& request)
{
    THttpResponse result;
    // The lambda holds references to request and result; wait() keeps both alive until Run has
    // returned and its answer is stored.
    std::unique_ptr<QThread> worker(QThread::create([&] { result = Run(request); }));
    worker->start();
    worker->wait();
    return result;
}

QByteArray FormUrlEncode(const QList<QPair<QString, QString>>& fields)
{
    QByteArray out;
    for (const auto& f : fields) {
        // Each field adds at least its '=', so a non-empty buffer means a field came before. The
        // pair "a b", "x&y" gives "a%20b=x%26y".
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    return out;
}

}
