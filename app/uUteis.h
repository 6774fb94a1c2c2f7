#pragma once
// Shared helpers of the program: the error log beside the program with its
// screen capture, the alert boxes, the Base64-GZip text and the IBPT estimate.
// TTipoMovimentacao and TTipoProduto, declared with the stock engine.
#include "TiposEstoque.h"

#include <QString>

enum TTipoAlerta { TAConfirmaCancela, TASimNao, TAPressioneESC, TANaoSim, TAPersonalizado };

class TUteis {
public:
    // Appends one record to the error log; raises when the log cannot be written.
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

    // The Base64-GZip form of a text (long dashboard request bodies).
    static QString toGZIP(const QString& jsonString);
    // The approximate tax of a value by the IBPT row of an NCM code; 0 without a row.
    static double CalculaIbpt(const QString& Ncm, double ValorTotal);

    static bool Alerta(const QString& Texto, TTipoAlerta TipoAlerta,
                       const QString& btnConfirmacao = QString(), const QString& btnCancelamento = QString());
};
