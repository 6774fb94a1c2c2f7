#pragma once
// A named, process-wide mutex: the first process that creates a name holds it
// until it ends; a later one learns that it already existed. It is a lock file
// in the user's runtime folder; a lock left by a process that died is taken
// over, as such a mutex disappears with its process.
#include <QString>
#include <memory>

class QLockFile;

namespace plat {

class TNamedMutex {
public:
    // Throws plat::Exception, naming the lock file and the cause, when the
    // lock can be neither taken nor found held (an unwritable folder, a
    // path that is no folder): that is not "another copy is running".
    explicit TNamedMutex(const QString& name);
    // The same in a folder of the caller's choice.
    TNamedMutex(const QString& name, const QString& folder);
    ~TNamedMutex();
    // True when another running process holds the name.
    bool AlreadyExisted() const { return FAlreadyExisted; }

private:
    std::unique_ptr<QLockFile> FLock;
    bool FAlreadyExisted = false;
};

}
