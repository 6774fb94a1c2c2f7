/*
 * Joins a request with its client's address and headers into one HttpExecute call, form fields as
 * the body.
 */
#include "RestClient.h"

namespace plat {

QUrl TRESTRequest::FullUrl() const
{
    QString base = Client ? Client->BaseURL : QString();
    while (base.endsWith(u'/'))
        base.chop(1);
    QString resource = Resource;
    while (resource.startsWith(u'/'))
        resource.remove(0, 1);
    return QUrl(base + u'/' + resource);
}

THttpResponse TRESTRequest::Execute() const
{
    THttpRequest r;
    r.Method = Method;
    r.Url = FullUrl();
    // A null Client ends here too: its address is only "/" plus the resource, with no scheme. The
    // caller gets Error filled in and nothing is sent.
    if (!r.Url.isValid() || r.Url.scheme().isEmpty() || r.Url.host().isEmpty()) {
        THttpResponse bad;
        bad.Error = QStringLiteral("Endereço inválido: %1").arg(r.Url.toString());
        return bad;
    }
    if (Client) {
        r.TimeoutMs = Client->TimeoutMs;
        if (!Client->Accept.isEmpty())
            r.Headers.append({"Accept", Client->Accept});
        if (!Client->AcceptCharset.isEmpty())
            r.Headers.append({"Accept-Charset", Client->AcceptCharset});
        if (!Client->ContentType.isEmpty())
            r.Headers.append({"Content-Type", Client->ContentType});
    }
    r.Body = FormUrlEncode(Params);
    return HttpExecute(r);
}

}
