/*
 * Keeps one folder override for the whole process behind a mutex; while it is empty, readers get
 * the executable's folder.
 */
#include "PastaPrograma.h"

#include <QCoreApplication>
#include <QMutex>

namespace plat {
namespace {
QMutex gLock;
QString gPasta;
}

QString PastaPrograma()
{
    QMutexLocker lock(&gLock);
    return gPasta.isEmpty() ? QCoreApplication::applicationDirPath() : gPasta;
}

void SetPastaPrograma(const QString& pasta)
{
    QMutexLocker lock(&gLock);
    gPasta = pasta;
}
}
