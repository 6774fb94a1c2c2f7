#pragma once
// Blob columns read into text properties as Base64 (columns flagged FotoBytea).

#include <QString>

class QSqlField;

namespace vt {

class TvtFuncoesImagem {
public:
    // One line of Base64 of the field's bytes; empty for no field, a field that is not a
    // blob, a null field or an empty blob. Never raises.
    static QString ImgToBase64(const QSqlField* vField);
};

} // namespace vt
