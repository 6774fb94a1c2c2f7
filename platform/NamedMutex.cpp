#include "NamedMutex.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace plat {

TNamedMutex::TNamedMutex(const QString& name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    FLock = std::make_unique<QLockFile>(folder + u'/' + name + QStringLiteral(".lock"));
    // Only a dead owner makes the lock stale, never its age.
    FLock->setStaleLockTime(0);
    FAlreadyExisted = !FLock->tryLock(0);
}

TNamedMutex::~TNamedMutex() = default;

}
