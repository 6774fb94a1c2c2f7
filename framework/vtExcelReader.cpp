/*
 * Loads a worksheet into memory when the reader is built, then serves it as a header and a cursor
 * over rows. The file's first bytes choose the loader, and both loaders return the same sparse
 * cell table with its size. Row 1 becomes a list of normalised names whose positions give the
 * columns. FieldByName joins such a column with the current row and wraps the cell in a field,
 * which converts the value on request; moving the cursor only changes a number.
 */
#include "vtExcelReader.h"

#include "TextoAscii.h"
#include "vtException.h"
#include "vtExcelReader.Folha.h"
#include "vtFormatSettings.h"

#include <QFile>

namespace vt {

namespace {

// Changes only a to z; accented letters keep their case, so "Descrição" becomes "DESCRIçãO".
QString MaiusculasAscii(QString s)
{
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return s;
}

// Applied to header cells and to requested names alike, so lookups can compare for plain equality.
QString NomeDeCabecalho(const QString& s)
{
    return MaiusculasAscii(plat::Apara(s));
}

QString Texto(const Variant& v)
{
    return v.isNullOrEmpty() ? QString() : v.toString();
}

enum class TFormato { Xlsx, Xls };

// The format is told by the file's first bytes, whatever its name says: a zip
// package is an .xlsx, an OLE compound file an .xls.
TFormato FormatoDoArquivo(const QString& AFileName)
{
    QFile arquivo(AFileName);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(AFileName, arquivo.errorString()));
    const QByteArray inicio = arquivo.read(8);
    static const QByteArray kCompostoOle("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // A file shorter than eight bytes cannot match here, as the comparison covers the whole
    // signature.
    if (inicio == kCompostoOle)
        return TFormato::Xls;
    if (inicio.startsWith("PK"))
        return TFormato::Xlsx;
    const QString motivo = inicio.isEmpty() ? QStringLiteral("o arquivo está vazio")
                                            : QStringLiteral("o conteúdo não é de nenhum dos dois formatos");
    throw Exception(
        QStringLiteral("O arquivo \"%1\" não é uma planilha do Excel (.xlsx ou .xls): %2.").arg(AFileName, motivo));
}

} // namespace

// ------------------------------------------------------------------- field

QString TvtExcelField::AsString() const
{
    return IsNull() ? QString() : FValue.toString();
}

int32_t TvtExcelField::AsInteger() const
{
    int32_t v = 0;
    return TryStrToInt(AsString(), v) ? v : 0;
}

double TvtExcelField::AsFloat() const
{
    double v = 0;
    // Reads with the regional settings that AsString writes with, so a number's decimal separator
    // survives the trip through text.
    return TryStrToFloat(AsString(), v, FormatSettings::regional()) ? v : 0;
}

bool TvtExcelField::AsBoolean() const
{
    const QString s = AsString().toLower();
    return s == u"true" || s == u"yes" || s == u"1";
}

TDateTime TvtExcelField::AsDateTime() const
{
    return FValue.type() == Variant::Type::DateTime ? FValue.toDateTime() : TDateTime();
}

// ------------------------------------------------------------------ reader

TvtExcelReader::TvtExcelReader(const QString& AFileName)
{
    excel::TFolhaLida folha = FormatoDoArquivo(AFileName) == TFormato::Xls ? excel::LeFolhaXls(AFileName)
                                                                              : excel::LeFolhaXlsx(AFileName);
    FCelulas = std::move(folha.Celulas);
    FRowCount = folha.Linhas;
    FColCount = folha.Colunas;
    // Needs the cells and FColCount, so it comes after they are set.
    LoadHeader();
    FCurrentRow = 2;
}

TvtExcelReader::~TvtExcelReader() = default;

Variant TvtExcelReader::Celula(int ARow, int ACol) const
{
    // A missing key yields a default Variant, which is how a cell without a value reads.
    return FCelulas.value(excel::ChaveDaCelula(ARow, ACol));
}

void TvtExcelReader::LoadHeader()
{
    FHeader.clear();
    // Blank headers are added too, so that index i always stands for column i + 1.
    for (int coluna = 1; coluna <= FColCount; ++coluna)
        FHeader << NomeDeCabecalho(Texto(Celula(1, coluna)));
}

bool TvtExcelReader::FieldExists(const QString& AName) const
{
    return FHeader.contains(NomeDeCabecalho(AName));
}

TvtExcelField* TvtExcelReader::FieldByName(const QString& AName)
{
    // Dropped before the search, so the previous pointer dies even when the name is not found.
    FLastField.reset();
    const qsizetype indice = FHeader.indexOf(NomeDeCabecalho(AName));
    if (indice < 0)
        return nullptr;
    // A row past the end still gives a field, with an empty value.
    FLastField = std::make_unique<TvtExcelField>(Celula(FCurrentRow, int(indice) + 1));
    return FLastField.get();
}

} // namespace vt
