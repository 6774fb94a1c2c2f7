#pragma once
// The zlib layer under the compression helpers and the blobs: one-shot deflate and
// inflate with the window bits that pick the stream form (15 zlib, 31 gzip), and MD5.

#include "vtException.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vt {

// zlib reported a failure while compressing or inflating.
class EZCompressionError : public Exception { using Exception::Exception; };
class EZDecompressionError : public Exception { using Exception::Exception; };

// Inflating stops with EZDecompressionError past this many bytes: a small text must not
// be able to unfold into gigabytes.
inline constexpr qint64 ZMaxInflatedSize = qint64(256) * 1024 * 1024;

// Compresses in one stream (memory level 8, default strategy), feeding the input in
// blocks of 1 MiB.
QByteArray ZCompress(const QByteArray& input, int level, int windowBits);
// Inflates exactly one stream; trailing bytes or a truncated stream fail. `maxOutput`
// below 0 means no bound.
QByteArray ZDecompress(const QByteArray& input, int windowBits, qint64 maxOutput = ZMaxInflatedSize);

// Standard Base64 with its "=" padding; line breaks (CR, LF) are ignored, anything else
// outside the alphabet makes the text not Base64 (nullopt).
std::optional<QByteArray> DecodeBase64Strict(QByteArray text);

// 32 lower-case hexadecimal digits.
QString MD5Hex(const QByteArray& bytes);

} // namespace vt
