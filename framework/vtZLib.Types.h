#pragma once
// Enumerations, the result and the exception of the fluent compression helpers.

#include "vtException.h"

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <memory>

namespace vt {

enum class TZLibCompressionLevelType { None, Fastest, Default, Max };
enum class TZLibModeType { Base64, Data };
enum class TZLibOperationType { Compress, Decompress };
enum class TZLibAlgorithmType { Deflate, GZip };

// zlib level: 0, 1, Z_DEFAULT_COMPRESSION (-1), 9.
int GetZCompressionLevel(TZLibCompressionLevelType level);
QString GetAsString(TZLibModeType mode);
QString GetAsString(TZLibOperationType operation);
QString GetAsString(TZLibAlgorithmType algorithm);
// 15 for a zlib stream (Deflate), 31 for a gzip stream.
int GetWindowBits(TZLibAlgorithmType algorithm);

class EZLibException : public Exception {
public:
    EZLibException(TZLibModeType mode, TZLibOperationType operation, TZLibAlgorithmType algorithm,
                   const QString& message, QString hint, bool encodingFail);
    TZLibModeType Mode() const { return FMode; }
    TZLibOperationType Operation() const { return FOperation; }
    TZLibAlgorithmType Algorithm() const { return FAlgorithm; }
    const QString& Hint() const { return FHint; }
    bool EncodingFail() const { return FEncodingFail; }
    // Six lines joined by CR LF: mode, operation, algorithm, encoding flag, message, hint.
    QString ToString() const;

private:
    TZLibModeType FMode;
    TZLibOperationType FOperation;
    TZLibAlgorithmType FAlgorithm;
    QString FHint;
    bool FEncodingFail;
};

class IZLibResult {
public:
    virtual ~IZLibResult() = default;
    virtual TZLibModeType GetMode() const = 0;
    virtual TZLibOperationType GetOperation() const = 0;
    virtual TZLibAlgorithmType GetAlgorithm() const = 0;
    virtual QString GetMD5Input() const = 0;
    virtual QString GetMD5Result() const = 0;
    // The held bytes decoded; bytes that are not valid in the encoding raise EZLibException.
    virtual QString GetText(QStringConverter::Encoding encoding = QStringConverter::Utf8) const = 0;
    virtual QString GetTextUTF8() const = 0;
    virtual const QByteArray& GetStream() const = 0;
    virtual void SaveToFile(const QString& fileName) const = 0;
};

class TZLibResult final : public IZLibResult {
public:
    TZLibResult(TZLibOperationType operation, TZLibModeType mode, TZLibAlgorithmType algorithm,
                QByteArray bytes, QString md5Input, QString md5Result);
    TZLibModeType GetMode() const override { return FMode; }
    TZLibOperationType GetOperation() const override { return FOperation; }
    TZLibAlgorithmType GetAlgorithm() const override { return FAlgorithm; }
    QString GetMD5Input() const override { return FMD5Input; }
    QString GetMD5Result() const override { return FMD5Result; }
    QString GetText(QStringConverter::Encoding encoding = QStringConverter::Utf8) const override;
    QString GetTextUTF8() const override;
    const QByteArray& GetStream() const override { return FStream; }
    void SaveToFile(const QString& fileName) const override;

private:
    TZLibModeType FMode;
    TZLibOperationType FOperation;
    TZLibAlgorithmType FAlgorithm;
    QString FMD5Input;
    QString FMD5Result;
    QByteArray FStream;
};

// Writes bytes to a file, replacing it; EFCreateError when it cannot be written.
void WriteBytesToFile(const QString& fileName, const QByteArray& bytes);
// The whole file; EFOpenError when it cannot be read.
QByteArray ReadBytesFromFile(const QString& fileName);

} // namespace vt
