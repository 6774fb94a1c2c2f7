/*
 * Carries an entity to and from JSON text and builds the gzip and file forms on top of it. ToGzip
 * and SaveToFile start from ToJSON, while ParseGzip and LoadFromFile end in Parse. The dump folder
 * is one setting for the whole process, guarded by a mutex.
 */
#include "vtEntidade.h"

#include "Clock.h"
#include "vtFuncoesSQL.h"
#include "vtJson.h"
#include "vtZLib.Types.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QStringDecoder>

namespace vt {

namespace {

QMutex folderMutex;
QString dumpFolder;

} // namespace

QString TvtEntidade::ToJSON() const
{
    return TvtJson::ObjectToJsonString(this, false);
}

bool TvtEntidade::Parse(const QString& psJSON)
{
    try {
        return TvtJson::JsonToObject(psJSON, *this);
    } catch (const std::exception&) {
        return false;
    }
}

QString TvtEntidade::ToGzip() const
{
    return TvtFuncoesSQL::ToGZIP(ToJSON());
}

bool TvtEntidade::ParseGzip(const QString& vGzip)
{
    const QString json = TvtFuncoesSQL::FromGZIP(vGzip);
    if (json.trimmed().isEmpty())
        return false;
    return Parse(json);
}

QString TvtEntidade::SaveToFile(const QString& Nome) const
{
    // MM is the month and mm the minute; with no seconds in the name, two saves of one Nome within
    // the same minute share a file.
    const QString fileName = Nome + QStringLiteral("_%1.json").arg(plat::Now().toString(QStringLiteral("dd_MM_yyyy-HH_mm")));
    WriteBytesToFile(QDir(PastaArquivos()).filePath(fileName), (ToJSON() + u'\n').toUtf8());
    return fileName;
}

bool TvtEntidade::LoadFromFile(const QString& aFileName)
{
    const QByteArray bytes = ReadBytesFromFile(aFileName);
    // A byte-order mark names the encoding (and is dropped); without one the text is UTF-8.
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decode(encoding);
    return Parse(decode(bytes));
}

QString TvtEntidade::PastaArquivos()
{
    QMutexLocker lock(&folderMutex);
    // An empty setting selects the executable's folder, so setting an empty string restores the
    // default. The returned copy is made while the lock is held.
    return dumpFolder.isEmpty() ? QCoreApplication::applicationDirPath() : dumpFolder;
}

void TvtEntidade::SetPastaArquivos(const QString& folder)
{
    QMutexLocker lock(&folderMutex);
    dumpFolder = folder;
}

} // namespace vt
