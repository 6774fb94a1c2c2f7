#pragma once
// A blocking HTTP call for the platform login and the dashboard posts. It runs
// in a worker thread with its own network manager and event loop, so the
// calling thread waits without processing its own events (no timer of the
// main window fires inside a login).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace plat {

struct THttpRequest {
    QByteArray Method = "POST";
    QUrl Url;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    int TimeoutMs = 30000;                // the whole exchange
    int IdleTimeoutMs = 0;                // no byte for this long while connecting,
                                          // sending or reading (0: none)
    qint64 MaxBodyBytes = 1024 * 1024;    // a larger answer is a failure...
    bool CutBody = false;                 // ...or, with this, cut to that size
};

struct THttpResponse {
    bool Delivered = false;  // an HTTP answer arrived (any status)
    int Status = 0;
    QByteArray Body;
    QString Error;           // transport failure, timeout, oversize body or a
                             // redirect to another scheme, host or port
};

THttpResponse HttpExecute(const THttpRequest& request);

// "a=1&b=2" with every reserved character percent-encoded.
QByteArray FormUrlEncode(const QList<QPair<QString, QString>>& fields);

}
