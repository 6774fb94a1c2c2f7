// The .xls workbook of the older versions, read through FreeXL. FreeXL hands a date
// cell back as text ("yyyy-mm-dd", with " hh:mm:ss" for a date-time, a time alone
// as "hh:mm:ss"), already in the workbook's date system, and a truth value as the
// number 0 or 1.
#include "vtExcelReader.Folha.h"

#include "vtDateTime.h"
#include "vtException.h"

#include <QDate>
#include <QTime>
#include <QFile>
#include <freexl.h>

namespace vt::excel {

namespace {

// Callers can use it as the last statement of a failed check, since it throws and never returns.
[[noreturn]] void Invalido(const QString& arquivo, const QString& detalhe)
{
    throw Exception(QStringLiteral("O arquivo \"%1\" não é uma planilha .xls válida: %2").arg(arquivo, detalhe));
}

// Turns a FreeXL code into the phrase that Invalido puts after the colon. Codes are grouped by
// what the user can make of them, so several structural errors share one text; a code not listed
// keeps its number in the message.
QString MotivoDoErro(int codigo)
{
    switch (codigo) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("o arquivo não pôde ser lido");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("memória insuficiente para lê-lo");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("o arquivo está incompleto ou danificado");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("não contém uma pasta de trabalho do Excel");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return QStringLiteral("a tabela de textos está danificada");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("os textos estão numa codificação que não é lida");
    case FREEXL_ILLEGAL_RK_VALUE:
        return QStringLiteral("um número está danificado");
    default:
        return QStringLiteral("o arquivo está danificado (erro %1 do FreeXL)").arg(codigo);
    }
}

// "A1" for row 0, column 0.
QString Referencia(unsigned int linha, unsigned short coluna)
{
    QString letras;
    // Column letters are base 26 without a zero, hence the c - 1 in both the digit and the carry.
    // Column 27 counted from 0 gives c = 28: 27 % 26 = 1 puts B, then c = 27 / 26 = 1 puts A in
    // front, making "AB".
    for (int c = int(coluna) + 1; c > 0; c = (c - 1) / 26)
        letras.prepend(QChar(u'A' + (c - 1) % 26));
    return letras + QString::number(linha + 1);
}

class TLivroXls {
public:
    explicit TLivroXls(const QString& arquivo) : FArquivo(arquivo)
    {
        // FreeXL wants its handle closed even when the open fails.
        const int r = freexl_open(QFile::encodeName(arquivo).constData(), &FHandle);
        if (r != FREEXL_OK)
            Invalido(arquivo, MotivoDoErro(r));
    }
    ~TLivroXls()
    {
        if (FHandle)
            freexl_close(FHandle);
    }
    // A copy would hold the same handle, and both destructors would close it.
    TLivroXls(const TLivroXls&) = delete;
    TLivroXls& operator=(const TLivroXls&) = delete;

    // Returns only what a successful query stored, since Confere raises on any other result.
    unsigned int Info(unsigned short oQue) const
    {
        unsigned int valor = FREEXL_UNKNOWN;
        Confere(freexl_get_info(FHandle, oQue, &valor));
        return valor;
    }
    // For calls whose failure concerns the workbook as a whole. LeFolhaXls checks cell reads
    // itself, to add the cell's address to the message.
    void Confere(int r) const
    {
        if (r != FREEXL_OK)
            Invalido(FArquivo, MotivoDoErro(r));
    }
    const void* Handle() const { return FHandle; }
    const QString& Arquivo() const { return FArquivo; }

private:
    QString FArquivo;
    const void* FHandle = nullptr;
};

// Date and time are read apart, so no time zone can shift or refuse them.
Variant DataDoTexto(unsigned char tipo, const char* texto)
{
    const QString s = QString::fromLatin1(texto);
    // The date is the first ten characters and the time the last eight: "2024-03-05 14:30:00"
    // splits into "2024-03-05" and "14:30:00". A date alone leaves "24-03-05" as its time, which
    // does not parse.
    const QDate data = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime hora = QTime::fromString(s.right(8), QStringLiteral("HH:mm:ss"));
    // Only the halves that the cell type promises have to parse, so the failed time of a plain
    // date is ignored. A text that does not fit is returned as it is instead of rejecting the
    // workbook.
    if ((tipo != FREEXL_CELL_TIME && !data.isValid()) || (tipo != FREEXL_CELL_DATE && !hora.isValid()))
        return s;
    // The half that the type lacks counts as zero: midnight for a date, day 0 for a time.
    return TDateTime(ComposeDateTime(tipo == FREEXL_CELL_TIME ? 0.0 : FromQDate(data),
                                     tipo == FREEXL_CELL_DATE ? 0.0 : FromQTime(hora)));
}

Variant Valor(const FreeXL_CellValue& celula)
{
    switch (celula.type) {
    case FREEXL_CELL_INT:
        // Integers become doubles, so every numeric cell has the one type that TvtExcelField
        // documents.
        return double(celula.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return celula.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(celula.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return DataDoTexto(celula.type, celula.value.text_value);
    // Empty cells are skipped before this call, so only a type not listed above ends here, as a
    // cell without a value.
    default:
        return Variant();
    }
}

} // namespace

// Checks the workbook, then copies every filled cell into the table, so nothing in the result
// depends on the FreeXL handle, which livro closes on return. Any failure raises; a partly read
// sheet is never returned.
TFolhaLida LeFolhaXls(const QString& AFileName)
{
    const TLivroXls livro(AFileName);
    // An encrypted workbook would read as noise.
    if (livro.Info(FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        Invalido(AFileName, QStringLiteral("a pasta de trabalho é protegida por senha"));
    // Tested before sheet 0 is selected, so a workbook without sheets gets its own message instead
    // of a FreeXL error.
    if (livro.Info(FREEXL_BIFF_SHEET_COUNT) == 0)
        Invalido(AFileName, QStringLiteral("nenhuma planilha encontrada"));
    // The dimensions and cell calls below take no sheet number: they work on the active worksheet,
    // so this selection has to come first.
    livro.Confere(freexl_select_active_worksheet(livro.Handle(), 0));
    unsigned int linhas = 0;
    unsigned short colunas = 0;
    livro.Confere(freexl_worksheet_dimensions(livro.Handle(), &linhas, &colunas));

    TFolhaLida folha;
    TAreaUsada area;
    for (unsigned int l = 0; l < linhas; ++l)
        for (unsigned short c = 0; c < colunas; ++c) {
            FreeXL_CellValue celula;
            const int r = freexl_get_cell_value(livro.Handle(), l, c, &celula);
            if (r != FREEXL_OK)
                Invalido(AFileName, QStringLiteral("célula %1: %2").arg(Referencia(l, c), MotivoDoErro(r)));
            // An empty cell is neither stored nor counted, so blank cells at the edges of FreeXL's
            // dimensions do not widen the used range.
            if (celula.type == FREEXL_CELL_NULL)
                continue;
            // FreeXL counts from 0 and the table from 1: its cell (0, 0) is stored as row 1,
            // column 1, under the key 1 * 20000 + 1 = 20001.
            area.Inclui(int(l) + 1, int(c) + 1);
            folha.Celulas.insert(ChaveDaCelula(int(l) + 1, int(c) + 1), Valor(celula));
        }
    folha.Linhas = area.Linhas();
    folha.Colunas = area.Colunas();
    return folha;
}

} // namespace vt::excel
