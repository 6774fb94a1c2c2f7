#pragma once
// The REST client pair of the platform login: a client holding the base
// address and the fixed headers, and a request naming a resource and its form
// fields.
#include "HttpClient.h"

namespace plat {

struct TRESTClient {
    QString BaseURL;
    QByteArray Accept;
    QByteArray AcceptCharset;
    QByteArray ContentType;
    int TimeoutMs = 30000;
};

struct TRESTRequest {
    TRESTClient* Client = nullptr;
    QString Resource;
    QByteArray Method = "POST";
    QList<QPair<QString, QString>> Params;  // sent as form fields

    QUrl FullUrl() const;
    THttpResponse Execute() const;
};

}
