#pragma once
// The program's own folder: it holds "arquivo.ini", "ambientes.ini", the error log
// and the "LOG" folder. Tests point it elsewhere.
#include <QString>

namespace plat {
QString PastaPrograma();
// Empty: the executable's folder again.
void SetPastaPrograma(const QString& pasta);
}
