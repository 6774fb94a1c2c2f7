// The single-instance lock: held by a running process means "already open";
// any other failure to take it is reported as what it is.
#include "Exception.h"
#include "NamedMutex.h"
#include "Xvfb.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(NamedMutex, HeldByALiveProcessOrFree)
{
    QTemporaryDir pasta;
    plat::TNamedMutex primeira("Entregaponte", pasta.path());
    EXPECT_FALSE(primeira.AlreadyExisted());
    // This process is alive: a second claim finds the name taken.
    plat::TNamedMutex segunda("Entregaponte", pasta.path());
    EXPECT_TRUE(segunda.AlreadyExisted());
    plat::TNamedMutex outroNome("Outro", pasta.path());
    EXPECT_FALSE(outroNome.AlreadyExisted());
}

TEST(NamedMutex, AFolderThatCannotHoldTheLockIsAnError)
{
    QTemporaryDir pasta;
    // A file where the folder should be: no lock can be made there, and
    // nobody holds it either.
    QFile arquivo(pasta.path() + "/arquivo");
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    const QString dentroDeArquivo = pasta.path() + "/arquivo/runtime";
    try {
        plat::TNamedMutex trava("Entregaponte", dentroDeArquivo);
        FAIL() << "sem erro; já existia: " << trava.AlreadyExisted();
    } catch (const plat::Exception& e) {
        EXPECT_TRUE(e.message().contains(dentroDeArquivo)) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("Já Estava Aberto"));
    }
}

// A folder the process may not write to. Root writes anywhere, so as root the
// case runs as the user "nobody" (its effective id only, given back at the
// end); where that cannot be done the case says so instead of passing.
TEST(NamedMutex, AFolderWithoutWritePermissionIsAPermissionError)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString fechada = pasta.path() + "/fechada";
    ASSERT_TRUE(QDir().mkdir(fechada));
    // Anyone may pass through and read; nobody may write.
    const auto todos = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                       QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(pasta.path(), todos | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(fechada, todos));

    constexpr uid_t kNobody = 65534;
    const bool comoRoot = geteuid() == 0;
    if (comoRoot && seteuid(kNobody) != 0) {
        const std::string motivo = std::strerror(errno);
        if (testsupport::EmCI())
            FAIL() << "não verificado como root: seteuid(" << kNobody << ") falhou: " << motivo;
        GTEST_SKIP() << "não verificado como root: seteuid(" << kNobody << ") falhou: " << motivo;
    }
    const auto devolver = qScopeGuard([comoRoot] {
        if (comoRoot && seteuid(0) != 0)
            std::abort();  // the rest of the suite must not run as another user
    });
    ASSERT_NE(geteuid(), 0u);
    try {
        plat::TNamedMutex trava("Entregaponte", fechada);
        FAIL() << "sem erro; já existia: " << trava.AlreadyExisted();
    } catch (const plat::Exception& e) {
        EXPECT_TRUE(e.message().startsWith("Sem permissão")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(fechada + "/Entregaponte.lock")) << e.message().toStdString();
    }
}

}  // namespace
