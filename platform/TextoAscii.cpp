#include "TextoAscii.h"

namespace plat {

namespace {

char16_t Minuscula(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

QString LowerAscii(QString text)
{
    for (QChar& c : text)
        c = QChar(Minuscula(c.unicode()));
    return text;
}

bool SameTextAscii(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (Minuscula(a[i].unicode()) != Minuscula(b[i].unicode()))
            return false;
    return true;
}

bool InteiroAscii(QStringView text)
{
    QStringView t = text.trimmed();
    if (!t.empty() && (t.front() == u'-' || t.front() == u'+'))
        t = t.mid(1);
    if (t.empty())
        return false;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}
