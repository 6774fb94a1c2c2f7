#pragma once
// TBlob: the value of a blob-column property: its bytes (zlib-compressed or not, as the
// caller chose) and their Base64 text, with conversions to pictures.

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;
class QImage;
class QSqlField;

namespace vt {

// The picture formats a byte signature can name.
enum class TGraphicClass { None, TWICImage, TBitmap, TJPEGImage, TPngImage, TMetafile, TGIFImage, TIcon };

class TBlob {
public:
    // Raises "Column [name] must have blob value" for a field that holds no bytes.
    void SetBlobField(const QSqlField& value, bool aCompression);
    void BuildBlobFieldToStream(bool aCompression);
    void SetBytes(const QByteArray& value);

    // Base64 of the bytes, computed again.
    QString ToBytesString() const { return GetEncodeBase64(); }
    // The Base64 text as stored.
    QString ToString() const { return FBase64String; }
    bool ToStringBytes(const QString& aString) { return GetDecodeBase64(aString); }
    // Standard Base64 in lines of 76 characters separated by CR LF.
    QString GetEncodeBase64() const;
    // Strict: text that is not Base64 (line breaks aside) answers false and changes nothing.
    bool GetDecodeBase64(const QString& value);

    const QByteArray& ToBytes() const { return FBase64Bytes; }
    int ToSize() const { return int(FBase64Bytes.size()); }

    void LoadFromFile(const QString& aFileName, bool aCompression);
    void SaveToFile(const QString& fileName) const;

    static QByteArray StreamToByteArray(QIODevice* aStream);
    // zlib stream (window bits 15) at the default level, from the source's position to its end.
    static void CompressStream(QIODevice* aSource, QIODevice* aTarget);
    // Rewinds both devices and inflates the source into the target.
    static void DecompressStream(QIODevice* aSource, QIODevice* aTarget);
    // Picture format from the first bytes; fewer than 44 bytes name none.
    static bool FindGraphicClass(const char* aBuffer, qint64 aBufferSize, TGraphicClass& aGraphicClass);

    // No bytes clear the picture; bytes of no known format (or one this build cannot
    // read, such as metafiles) raise EInvalidGraphic "Invalid image".
    void ToPicture(QImage& aPicture, bool aCompression) const;
    // The bytes read as a BMP, without format detection.
    void ToBitmap(QImage& aBitmap, bool aCompression) const;

    friend bool operator==(const TBlob& a, const TBlob& b) { return a.FBase64Bytes == b.FBase64Bytes; }

private:
    QByteArray pictureBytes(bool aCompression) const;

    QString FBase64String;
    QByteArray FBase64Bytes;
    std::shared_ptr<const QSqlField> FBlobField; // the field last given to SetBlobField
};

} // namespace vt
