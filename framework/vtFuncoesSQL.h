#pragma once
// Base64-GZip texts and the small text helpers of the SQL builder.

#include "GanchoTexto.h"

#include <QString>

namespace vt {

// Diagnostic hook: when set, the data-access layer reports statement timings through it.
// Empty by default; any thread may set, clear or call it.
extern plat::TGanchoTexto vtLogDiagnostico;

class TvtFuncoesSQL {
public:
    // One line of standard Base64 of the gzip stream (level 9) of the text's UTF-8 bytes.
    // Failures raise EZLibException.
    static QString ToGZIP(const QString& aTexto);
    // The text a Base64-GZip text carries; any other text (plain JSON, broken Base64, a
    // zlib stream, a stream that would inflate past 256 MiB) comes back unchanged.
    static QString FromGZIP(const QString& aTexto);
    // The first `Tamanho` characters (UTF-16 units); all of a shorter text, none for Tamanho <= 0.
    // A surrogate pair the cut would split is left out whole.
    static QString CortaString(const QString& aValue, int Tamanho);
    // 1-based position of the last occurrence of the needle, ASCII case ignored and
    // overlaps counted; 0 when there is none or the needle is empty.
    static int UltimaPosicao(const QString& AAgulha, const QString& APalheiro);

private:
    // Values written into statement text: only the mapper's and the criteria's literal
    // forms use them, and the data-access object for the names of a key's sequence (the
    // tests reach them through vtLiterais.h); everything else binds parameters. A text
    // is cut to its size before it goes through these, never after.
    friend class TvtRTTIBase;
    friend class TCampoValor;
    friend class TvtDAOBase;
    friend class TvtFuncoesSQLLiterais;

    // Each single quote becomes a blank, then each backslash is doubled.
    static QString RemoveInvalidosSql(const QString& aValue);
    // The text as an SQL string literal of the side: between apostrophes, apostrophes
    // inside doubled and, on MySQL, where a backslash escapes inside quotes, backslashes
    // doubled too, so a value can never end the literal early.
    static QString Citado(const QString& aValue, bool IsPG);
};

} // namespace vt
