#pragma once
#include <QString>

// The program's own folder holds "arquivo.ini", "ambientes.ini", the error
// log and the "LOG" folder. Tests point it elsewhere.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);  // empty: the executable's folder

// The deployment file with the platform presets and the designed connection
// secrets; $EP_AMBIENTES_INI overrides its place.
QString AmbientesIniPath();
