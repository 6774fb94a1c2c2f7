/*
 * Wraps zlib's streaming calls into functions that take and return whole byte arrays, and adds the
 * strict Base64 decoder and the MD5 text used beside them. Both zlib functions keep their stream
 * state local, so calls share nothing. Once initialised, that state must be released on each way
 * out, which is why the error paths end the stream before they throw.
 */
#include "vtZLib.Core.h"

#include <QCryptographicHash>
#include <limits>
#include <zlib.h>

namespace vt {

namespace {

constexpr qsizetype BlockSize = 1024 * 1024;

QString zlibMessage(const z_stream& zs, int rc)
{
    // zlib gives a detailed message only for some errors; otherwise the general text for the
    // return code serves.
    if (zs.msg)
        return QString::fromLatin1(zs.msg);
    return QString::fromLatin1(zError(rc));
}

} // namespace

QByteArray ZCompress(const QByteArray& input, int level, int windowBits)
{
    z_stream zs{};
    int rc = deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK)
        throw EZCompressionError(zlibMessage(zs, rc));
    QByteArray out;
    char buffer[64 * 1024];
    qsizetype offset = 0;
    // 2.5 MiB goes in as 1, 1 and 0.5 MiB, and only the last chunk carries Z_FINISH. The body runs
    // once even for empty input, which is needed to write a valid empty stream.
    do {
        const qsizetype chunk = qMin(BlockSize, input.size() - offset);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData() + offset));
        zs.avail_in = uInt(chunk);
        offset += chunk;
        const int flush = offset >= input.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            rc = deflate(&zs, flush);
            // Z_BUF_ERROR is no failure here: it appears when the previous pass filled the buffer
            // exactly and nothing was left to write.
            if (rc == Z_STREAM_ERROR) {
                deflateEnd(&zs);
                throw EZCompressionError(zlibMessage(zs, rc));
            }
            out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        } while (zs.avail_out == 0);
    } while (offset < input.size());
    deflateEnd(&zs);
    return out;
}

QByteArray ZDecompress(const QByteArray& input, int windowBits, qint64 maxOutput)
{
    z_stream zs{};
    int rc = inflateInit2(&zs, windowBits);
    if (rc != Z_OK)
        throw EZDecompressionError(zlibMessage(zs, rc));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    zs.avail_in = uInt(input.size());
    // Inflate straight into the result, doubling it as needed; one byte past the bound
    // is enough to know the bound was passed.
    const qint64 cap = maxOutput >= 0 ? maxOutput + 1 : std::numeric_limits<qsizetype>::max();
    QByteArray out;
    // With a bound of 100000 and 1000 bytes of input, the buffer starts at 65536 and then grows to
    // 100001, not 131072.
    out.resize(qsizetype(qMin<qint64>(qMax<qint64>(input.size() * 4, 64 * 1024), cap)));
    qint64 written = 0;
    auto fail = [&](const QString& msg) {
        inflateEnd(&zs);
        throw EZDecompressionError(msg);
    };
    for (;;) {
        if (written == out.size()) {
            if (written >= cap)
                fail(QStringLiteral("inflated data larger than %1 bytes").arg(maxOutput));
            out.resize(qsizetype(qMin<qint64>(written * 2, cap)));
        }
        // avail_out is a uInt, so a larger free space is offered in several passes.
        const qint64 room = qMin<qint64>(out.size() - written, std::numeric_limits<uInt>::max());
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        zs.avail_out = uInt(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        written += room - zs.avail_out;
        if (rc == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with a full buffer only asks for more room; with room left it means the
        // input ran out.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0))
            fail(rc == Z_BUF_ERROR ? QStringLiteral("unexpected end of stream") : zlibMessage(zs, rc));
        // All input is used and there was still room, yet no end marker came: the stream is cut
        // short.
        if (zs.avail_in == 0 && zs.avail_out != 0)
            fail(QStringLiteral("unexpected end of stream"));
    }
    // Catches a stream that ends exactly on the one extra byte, which leaves the loop before the
    // check at its top.
    if (maxOutput >= 0 && written > maxOutput)
        fail(QStringLiteral("inflated data larger than %1 bytes").arg(maxOutput));
    // Input left after the end marker fails, so gzip members joined together are refused too.
    const bool trailing = zs.avail_in != 0;
    inflateEnd(&zs);
    if (trailing)
        throw EZDecompressionError(QStringLiteral("data after the end of the stream"));
    out.truncate(qsizetype(written));
    return out;
}

std::optional<QByteArray> DecodeBase64Strict(QByteArray text)
{
    text.replace('\r', QByteArray()).replace('\n', QByteArray());
    // Qt accepts text whose padding was left off, so the length is checked here: "TWE=" decodes to
    // "Ma", "TWE" is refused.
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QString MD5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace vt
