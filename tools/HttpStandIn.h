#pragma once
// A small HTTP/1.1 server on loopback that answers canned responses per path
// and records every request. It runs in a thread of its own, so a caller that
// blocks its own thread while waiting for an answer still gets one.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class QThread;

namespace tools {

class HttpStandIn {
public:
    struct Request {
        QByteArray Method;
        QByteArray Path;
        QList<QPair<QByteArray, QByteArray>> Headers;
        QByteArray Body;
        QByteArray Header(const QByteArray& name) const;
    };
    struct Response {
        int Status = 200;
        QByteArray Body;
        QByteArray ContentType = "application/json";
        int DelayMs = 0;  // answer late, to test timeouts
        bool Drop = false;  // close the connection without an answer (after DelayMs)
        QList<QPair<QByteArray, QByteArray>> Headers;  // further headers, e.g. Location
    };

    // Listens on 127.0.0.1; port 0 picks a free one.
    explicit HttpStandIn(quint16 port = 0);
    ~HttpStandIn();
    HttpStandIn(const HttpStandIn&) = delete;
    HttpStandIn& operator=(const HttpStandIn&) = delete;

    quint16 Port() const { return FPort; }
    QString BaseUrl() const;  // "http://127.0.0.1:<port>"

    // A path without a response answers 404.
    void SetResponse(const QByteArray& path, const Response& response);
    // An answer computed from the request (runs in the server's thread).
    using Handler = std::function<Response(const Request&)>;
    void SetHandler(const QByteArray& path, Handler handler);
    QList<Request> Requests() const;
    void ClearRequests();

    // Used by the server thread.
    Response ResponseFor(const Request& request) const;
    void Record(const Request& r);

private:
    class Server;
    mutable QMutex FLock;
    QHash<QByteArray, Response> FResponses;
    QHash<QByteArray, Handler> FHandlers;
    QList<Request> FRequests;
    std::unique_ptr<QThread> FThread;
    Server* FServer = nullptr;
    quint16 FPort = 0;
};

}
