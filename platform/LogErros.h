#pragma once
// The error log beside the program, one service for the whole process: records and
// controllers of every folder write their failures here without any box. The log is
// the program's file name with ".log" in the program's folder (PastaPrograma), UTF-8
// with CRLF line ends; at 20 MiB it moves to ".1" (one old generation). Screen
// captures go, as 24-bit bitmaps, to the folder "LOG" beside it. The log and the
// captures are owner-only (0600) and so is the folder (0700), whatever the umask.
// Any thread may write; the screen is captured on the GUI thread only (elsewhere the
// record goes without its picture line).
#include <QString>

namespace plat {

// Appends one record; blank Modulo, Tabela or Funcao leave their lines out. Raises
// plat::Exception when the log cannot be opened or written; a failed capture only
// leaves the picture line out.
void GravarErro(const QString& Modulo, const QString& Tabela, const QString& Funcao, const QString& MSGErro,
                bool TirarPrint);
void GravarErro(const QString& Funcao, const QString& MSGErro, bool TirarPrint);

QString ArquivoLog();
QString PastaLog();
// Full path of the capture of a record written now for a module.
QString NomeArquivoPrint(const QString& Modulo);
// Every screen into one 24-bit bitmap, owner-only; false when nothing could be taken
// (no display, the offscreen platform, a thread other than the GUI one). A failed
// save raises.
bool CapturarPrintTela(const QString& NomeArquivoBmp);

}
