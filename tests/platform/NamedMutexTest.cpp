// The single-instance lock: held by a running process means "already open";
// any other failure to take it is reported as what it is.
#include "Exception.h"
#include "NamedMutex.h"

#include <QFile>
#include <QTemporaryDir>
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

    // A folder without write permission (root writes anywhere: not checkable
    // as root).
    if (geteuid() != 0) {
        QTemporaryDir fechada;
        QFile::setPermissions(fechada.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_THROW(plat::TNamedMutex("Entregaponte", fechada.path()), plat::Exception);
        QFile::setPermissions(fechada.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

}  // namespace
