/*
 * Turns a blob field into Base64 text; a missing, null or unsuitable field and an exception all
 * end in the same empty text.
 */
#include "vtFuncoesImagem.h"

#include <QSqlField>

namespace vt {

QString TvtFuncoesImagem::ImgToBase64(const QSqlField* vField)
{
    try {
        if (!vField || vField->metaType().id() != QMetaType::QByteArray || vField->isNull())
            return QString();
        const QByteArray bytes = vField->value().toByteArray();
        return bytes.isEmpty() ? QString() : QString::fromLatin1(bytes.toBase64());
    } catch (...) {
        return QString();
    }
}

} // namespace vt
