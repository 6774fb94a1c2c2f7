#pragma once
// What the spreadsheet reader takes from a workbook of either format: the cells of
// its first worksheet and the size of the used range. Used by vtExcelReader only.

#include "vtVariant.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <cstdint>

namespace vt::excel {

inline int64_t ChaveDaCelula(int Linha, int Coluna)
{
    return int64_t(Linha) * 20000 + Coluna;
}

// The cells by row and column, 1-based; a cell without a value is not there.
struct TFolhaLida {
    QHash<int64_t, Variant> Celulas;
    int Linhas = 1;   // rows of the used range
    int Colunas = 1;  // columns of the used range
};

// The used range: from the first to the last row and column that hold a cell. An
// empty sheet still has one cell, as Excel reports it.
class TAreaUsada {
public:
    void Inclui(int Linha, int Coluna)
    {
        FMinLinha = FMinLinha == 0 ? Linha : std::min(FMinLinha, Linha);
        FMaxLinha = std::max(FMaxLinha, Linha);
        FMinColuna = FMinColuna == 0 ? Coluna : std::min(FMinColuna, Coluna);
        FMaxColuna = std::max(FMaxColuna, Coluna);
    }
    int Linhas() const { return FMinLinha == 0 ? 1 : FMaxLinha - FMinLinha + 1; }
    int Colunas() const { return FMinColuna == 0 ? 1 : FMaxColuna - FMinColuna + 1; }

private:
    int FMinLinha = 0, FMaxLinha = 0, FMinColuna = 0, FMaxColuna = 0;
};

// The first worksheet of an .xlsx (a zip package) or of an .xls (the binary format
// of the older versions). Both raise, naming the file, when it cannot be read.
TFolhaLida LeFolhaXlsx(const QString& Arquivo);
TFolhaLida LeFolhaXls(const QString& Arquivo);

} // namespace vt::excel
