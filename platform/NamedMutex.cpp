/*
 * Makes one attempt at a lock file, without waiting, and sorts the outcome: held by this object,
 * held elsewhere, or an exception.
 */
#include "NamedMutex.h"
#include "Exception.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace plat {

namespace {

QString PastaDeExecucao()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

}  // namespace

TNamedMutex::TNamedMutex(const QString& name) : TNamedMutex(name, PastaDeExecucao()) {}

TNamedMutex::TNamedMutex(const QString& name, const QString& folder)
{
    const QString path = folder + u'/' + name + QStringLiteral(".lock");
    // QLockFile creates no missing folders; mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Não foi possível criar a pasta da trava de instância única %1").arg(folder));
    FLock = std::make_unique<QLockFile>(path);
    // Only a dead owner makes the lock stale, never its age.
    FLock->setStaleLockTime(0);
    if (FLock->tryLock(0))
        return;
    switch (FLock->error()) {
    // No exception here: the object lives on without the lock, and callers must ask
    // AlreadyExisted.
    case QLockFile::LockFailedError:
        FAlreadyExisted = true;
        return;
    case QLockFile::PermissionError:
        throw Exception(QStringLiteral("Sem permissão para criar a trava de instância única %1").arg(path));
    default:
        throw Exception(QStringLiteral("Não foi possível criar a trava de instância única %1").arg(path));
    }
}

// Defined where QLockFile is a complete type, as unique_ptr needs; destroying FLock releases a
// held lock.
TNamedMutex::~TNamedMutex() = default;

}
