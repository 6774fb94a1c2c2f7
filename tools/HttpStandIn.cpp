#include "HttpStandIn.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace tools {

// Returns the first match; an absent header and one with an empty value both give an empty array.
QByteArray HttpStandIn::Request::Header(const QByteArray& name) const
{
    for (const auto& h : Headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

class HttpStandIn::Server : public QObject {
public:
    explicit Server(HttpStandIn* owner) : FOwner(owner) {}

    // Must run in the server thread, because the QTcpServer created here belongs to the thread
    // that creates it. Returns 0 when the port cannot be bound, which callers see through Port().
    quint16 Listen(quint16 port)
    {
        FTcp = new QTcpServer(this);
        if (!FTcp->listen(QHostAddress::LocalHost, port))
            return 0;
        QObject::connect(FTcp, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = FTcp->nextPendingConnection())
                Accept(s);
        });
        return FTcp->serverPort();
    }

private:
    void Accept(QTcpSocket* s)
    {
        // A request may arrive over several readyRead signals, so the bytes live in a buffer
        // shared by all calls for this socket.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            buffer->append(s->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request r;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.Method = first.value(0);
            r.Path = first.value(1);
            qsizetype length = 0;
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const int colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                r.Headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = value.toLongLong();
            }
            // Waits for the whole body: with the header end at 120 and a Content-Length of 50, 174
            // bytes are needed, 4 of them for the blank line. Without the header the length is 0.
            if (buffer->size() < end + 4 + length)
                return;
            r.Body = buffer->mid(end + 4, length);
            // Emptied so that a later readyRead does not answer the same request again.
            buffer->clear();
            // Recorded before answering, so a client holding its reply can already see the request
            // in Requests().
            FOwner->Record(r);
            const Response resp = FOwner->ResponseFor(r);
            auto send = [s, resp] {
                QByteArray out = "HTTP/1.1 " + QByteArray::number(resp.Status) + " Stand-in\r\n";
                out += "Content-Type: " + resp.ContentType + "\r\n";
                out += "Content-Length: " + QByteArray::number(resp.Body.size()) + "\r\n";
                for (const auto& h : resp.Headers)
                    out += h.first + ": " + h.second + "\r\n";
                out += "Connection: close\r\n\r\n";
                out += resp.Body;
                // disconnectFromHost still flushes the pending bytes before closing, whereas the
                // abort used for a drop closes at once.
                s->write(out);
                s->disconnectFromHost();
            };
            auto drop = [s] { s->abort(); };
            if (resp.Drop) {
                if (resp.DelayMs > 0)
                    QTimer::singleShot(resp.DelayMs, s, drop);
                else
                    drop();
            } else if (resp.DelayMs > 0) {
                // The socket is the timer's context, so if the client leaves and the socket is
                // deleted first, the callback never runs. The delay does not block other
                // connections.
                QTimer::singleShot(resp.DelayMs, s, send);
            } else {
                send();
            }
        });
    }

    HttpStandIn* FOwner;
    QTcpServer* FTcp = nullptr;
};

HttpStandIn::HttpStandIn(quint16 port) : FThread(std::make_unique<QThread>())
{
    FServer = new Server(this);
    FServer->moveToThread(FThread.get());
    FThread->start();
    QSemaphore ready;
    // Queued to the server thread. The semaphore holds the constructor until FPort is set, which
    // also keeps the captured local alive while it is in use.
    QMetaObject::invokeMethod(FServer, [this, port, &ready] {
        FPort = FServer->Listen(port);
        ready.release();
    });
    ready.acquire();
}

HttpStandIn::~HttpStandIn()
{
    // The server and its sockets must be deleted in their own thread while its event loop still
    // runs, hence before quit(). The blocking call would deadlock if made from that thread.
    QMetaObject::invokeMethod(FServer, [this] { delete FServer; }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
}

QString HttpStandIn::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(FPort);
}

void HttpStandIn::SetResponse(const QByteArray& path, const Response& response)
{
    QMutexLocker lock(&FLock);
    FResponses.insert(path, response);
}

void HttpStandIn::SetHandler(const QByteArray& path, Handler handler)
{
    QMutexLocker lock(&FLock);
    FHandlers.insert(path, std::move(handler));
}

HttpStandIn::Response HttpStandIn::ResponseFor(const Request& request) const
{
    QMutexLocker lock(&FLock);
    const QByteArray path = request.Path;
    // A handler wins over a fixed response for the same path. The match is exact and includes any
    // query string: "/a?x=1" does not find "/a".
    auto h = FHandlers.constFind(path);
    if (h != FHandlers.cend()) {
        // Outside the lock: a handler may look at the requests or wait.
        const Handler handler = *h;
        lock.unlock();
        return handler(request);
    }
    auto it = FResponses.constFind(path);
    if (it != FResponses.cend())
        return *it;
    Response notFound;
    notFound.Status = 404;
    notFound.ContentType = "text/html";
    notFound.Body = "<html><body>404 Not Found</body></html>";
    return notFound;
}

void HttpStandIn::Record(const Request& r)
{
    QMutexLocker lock(&FLock);
    FRequests.append(r);
}

QList<HttpStandIn::Request> HttpStandIn::Requests() const
{
    QMutexLocker lock(&FLock);
    return FRequests;
}

void HttpStandIn::ClearRequests()
{
    QMutexLocker lock(&FLock);
    FRequests.clear();
}

}
