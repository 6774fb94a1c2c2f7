/*
 * Locates the program's folder and the ini file; a non-empty EP_AMBIENTES_INI replaces the whole
 * file path, not just the folder.
 */
#include "uAppPaths.h"
#include <QCoreApplication>

namespace {
QString gFolder;
}

QString ProgramFolder()
{
    return gFolder.isEmpty() ? QCoreApplication::applicationDirPath() : gFolder;
}

void SetProgramFolder(const QString& folder)
{
    gFolder = folder;
}

QString AmbientesIniPath()
{
    const QString env = qEnvironmentVariable("EP_AMBIENTES_INI");
    return env.isEmpty() ? ProgramFolder() + QStringLiteral("/ambientes.ini") : env;
}
