/*
 * Walks the mask once, copying literals and placing one value character at each position.
 */
#include "MaskFormat.h"

namespace plat {

namespace {
bool IsPosition(QChar c)
{
    switch (c.unicode()) {
    case u'9': case u'0': case u'#': case u'L': case u'l': case u'A': case u'a': case u'C': case u'c':
        return true;
    default:
        return false;
    }
}
}

QString FormatMaskText(const QString& editMask, const QString& value)
{
    const QString mask = editMask.section(u';', 0, 0);
    QString out;
    qsizetype next = 0;
    // Mask "(99) 9999" with "1234567" gives "(12) 3456", then the surplus "7" is appended below;
    // with "123" it stops at "(12) 3".
    for (qsizetype i = 0; i < mask.size() && next < value.size(); ++i) {
        const QChar m = mask.at(i);
        if (m == u'\\' && i + 1 < mask.size()) {
            out += mask.at(++i);  // an escaped literal
        } else if (IsPosition(m)) {
            out += value.at(next++);
        } else {
            out += m;
        }
    }
    out += value.mid(next);
    return out;
}

}
