#pragma once
// Shared helpers of the program: the error log with its alert box, the alert boxes,
// the Base64-GZip text and the IBPT estimate. The log itself is the platform's
// (LogErros.h), which records and controllers outside app/ write directly.
// TTipoMovimentacao and TTipoProduto are declared with the stock engine.
#include "Prompt.h"
#include "TiposEstoque.h"

#include <QString>

class TFAlerta;

// The buttons of an alert box; the platform's, since the prompt service carries them.
using TTipoAlerta = plat::TTipoAlerta;
using enum plat::TTipoAlerta;

class TUteis {
public:
    // Appends one record to the error log (raises when it cannot be written), then
    // shows MSGErro in a TAPressioneESC box when ExibeMensagem.
    static void GravarErro(const QString& Modulo, const QString& Tabela, const QString& Funcao,
                           const QString& MSGErro, bool ExibeMensagem, bool TirarPrint);
    static void GravarErro(const QString& Funcao, const QString& MSGErro, bool ExibeMensagem, bool TirarPrint);
    static void GravarErro(const QString& Funcao, const QString& MSGErro, bool TirarPrint);

    // The log file and the capture folder, beside the program.
    static QString ArquivoLog();
    static QString PastaLog();
    // Full path of the capture of a record written now for a module.
    static QString NomeArquivoPrint(const QString& Modulo);
    // Every screen into one 24-bit bitmap; false when nothing could be taken.
    static bool CapturarPrintTela(const QString& NomeArquivoBmp);

    // A modal alert box through the prompt service; true when confirmed. The captions
    // count for TAPersonalizado only.
    static bool Alerta(const QString& Texto, TTipoAlerta TipoAlerta,
                       const QString& btnConfirmacao = QString(), const QString& btnCancelamento = QString());
    static bool AlertaNormal(const QString& Texto, TTipoAlerta TipoAlerta,
                             const QString& btnConfirmacao = QString(), const QString& btnCancelamento = QString());
    // `segundosFechamento`: a self-service screen's time to close the box by
    // itself (its settings' value, as the caller has it; 0: it stays).
    static bool AlertaTelaCheia(const QString& Texto, TTipoAlerta TipoAlerta,
                                const QString& btnConfirmacao = QString(), const QString& btnCancelamento = QString(),
                                int segundosFechamento = 0);
    // Whether Alerta uses the full-screen box: only a point-of-sale program asks its
    // settings, and this one is a back-office program.
    static bool ExibeAlertaTelaCheia();
    // Sizes a normal box to its message (at least 406 x 136, at most half the
    // screen wide plus 16) and centres it on the screen.
    static void AjustaTamanhoAlerta(TFAlerta* vAlerta, const QString& Msg);
    // No touch-screen mode; Esc closes an alert box.
    static bool _PdvTouch() { return false; }
    static bool _SairComEsc() { return true; }

    // The Base64-GZip form of a text (long dashboard request bodies).
    static QString toGZIP(const QString& jsonString);
    // The approximate tax of a value by the IBPT row of an NCM code; 0 without a row.
    static double CalculaIbpt(const QString& Ncm, double ValorTotal);
};

// The name callers reach the helpers through; it holds nothing.
inline constexpr TUteis Uteis{};
