// The spreadsheet reader on small workbooks written here: header lookup, cell types,
// empty cells, rows, the first worksheet, and files it must refuse; and on one
// workbook saved by a spreadsheet application in both formats (planilhas/).
#include "QtPrinters.h"
#include "RTTIEntities.h"
#include "TestDatabases.h"
#include "vtDAO.h"
#include "vtDateTime.h"
#include "vtException.h"
#include "vtExcelReader.h"
#include "vtFormatSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <zip.h>

using namespace vt;

namespace {

// ------------------------------------------------------- a tiny xlsx writer

struct Folha {
    // Goes into an XML attribute unescaped, so a name must be free of ampersands, angle brackets
    // and quotes.
    QString nome;
    // Pasted as is, without escaping, which also lets a test hand over XML that is not well
    // formed.
    QString linhas;  // the <row> elements of <sheetData>
};

// A workbook described by its parts. Cells in linhas point into the lists below by position from
// 0: t="s" makes the cell value an index into textos, and the s attribute is an index into
// estilos. Reordering a list therefore changes what the cells mean.
struct Livro {
    // In the order of the workbook's own sheet list; the reader is expected to read the first.
    QList<Folha> folhas;
    QStringList textos;     // shared strings
    QString formatos;       // <numFmt> elements
    QList<int> estilos;     // numFmtId of each cell style
    bool data1904 = false;
};

// Default namespace of the workbook, worksheet, shared strings and styles parts.
const char* const kNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves twice: as the namespace behind the r: prefix, and as the stem of the relationship types,
// such as kRel followed by /worksheet.
const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Queues one part of the package. A failed ASSERT returns from this function alone, so EscreveXlsx
// carries on with the next part and the test is still marked as failed.
void Grava(zip_t* zip, const QString& nome, const QString& conteudo)
{
    const QByteArray dados = conteudo.toUtf8();
    // libzip reads the buffer when the archive is closed, long after dados is gone, so the bytes
    // need a copy of their own on the heap.
    void* copia = malloc(size_t(dados.size()));
    memcpy(copia, dados.constData(), size_t(dados.size()));
    // The last argument, 1, hands the copy to libzip, which releases it with free(); that is why
    // it comes from malloc and not from new.
    zip_source_t* fonte = zip_source_buffer(zip, copia, zip_uint64_t(dados.size()), 1);
    ASSERT_NE(fonte, nullptr);
    // The result is the index of the entry, 0 for the first one, and -1 on failure; hence the
    // comparison with 0.
    ASSERT_GE(zip_file_add(zip, nome.toUtf8().constData(), fonte, ZIP_FL_OVERWRITE), 0);
}

QString Escapa(QString s)
{
    // The ampersand has to go first. In the other order "a<b" would become "a&lt;b" and then
    // "a&amp;lt;b", which reads back as "a&lt;b".
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
}

// The worksheets go into files in reverse order, so only the workbook's own list and
// its relationships say which one comes first.
void EscreveXlsx(const QString& caminho, const Livro& livro)
{
    int erro = 0;
    zip_t* zip = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(zip, nullptr);
    const int n = int(livro.folhas.size());
    // With two sheets, sheet 0 is stored as sheet2.xml and sheet 1 as sheet1.xml.
    auto arquivoDaFolha = [n](int i) { return QString("worksheets/sheet%1.xml").arg(n - i); };

    QString tipos = R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                    R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
    Grava(zip, "[Content_Types].xml", tipos);
    Grava(zip, "_rels/.rels",
          QString(R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type="%1/officeDocument" Target="xl/workbook.xml"/></Relationships>)")
              .arg(kRel));

    QString folhas, relacoes;
    for (int i = 0; i < n; ++i) {
        // %2 occurs twice, so one argument fills both the sheetId and the relationship id. The
        // same id is given to the relationship below, and that is the link from a sheet's name to
        // its file.
        folhas += QString(R"(<sheet name="%1" sheetId="%2" r:id="rIdS%2"/>)").arg(livro.folhas[i].nome).arg(i + 1);
        // The first arg() takes %1; the two-argument call then fills the lowest markers left, %2
        // and %3.
        relacoes += QString(R"(<Relationship Id="rIdS%1" Type="%2/worksheet" Target="%3"/>)")
                        .arg(i + 1).arg(kRel, arquivoDaFolha(i));
        Grava(zip, "xl/" + arquivoDaFolha(i),
              QString(R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%1" xmlns:r="%2"><sheetData>%3</sheetData></worksheet>)")
                  .arg(kNs, kRel, livro.folhas[i].linhas));
    }
    relacoes += QString(R"(<Relationship Id="rIdT" Type="%1/sharedStrings" Target="sharedStrings.xml"/>)").arg(kRel);
    // This target starts at the root of the package, while the sheets and shared strings have
    // targets relative to xl/. The reader has to resolve both forms.
    relacoes += QString(R"(<Relationship Id="rIdE" Type="%1/styles" Target="/xl/styles.xml"/>)").arg(kRel);
    Grava(zip, "xl/workbook.xml",
          QString(R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%1" xmlns:r="%2">%3<sheets>%4</sheets></workbook>)")
              .arg(kNs, kRel, livro.data1904 ? R"(<workbookPr date1904="1"/>)" : "", folhas));
    Grava(zip, "xl/_rels/workbook.xml.rels",
          QString(R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%1</Relationships>)")
              .arg(relacoes));

    QString textos;
    // An entry that starts with a rich-text run is XML already and is wrapped without escaping.
    // Plain text is escaped and marked to preserve its spaces, so that " nome " reaches the reader
    // with its blanks and the header test has something to trim.
    for (const QString& t : livro.textos)
        textos += t.startsWith("<r>") ? "<si>" + t + "</si>" : "<si><t xml:space=\"preserve\">" + Escapa(t) + "</t></si>";
    Grava(zip, "xl/sharedStrings.xml",
          QString(R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%1">%2</sst>)").arg(kNs, textos));

    QString xfs;
    for (int id : livro.estilos)
        xfs += QString(R"(<xf numFmtId="%1" fontId="0"/>)").arg(id);
    // The cellStyleXfs block holds an xf with a date format ahead of the real cell styles. A
    // reader that counted it would move each style index by one and take general cells for dates.
    Grava(zip, "xl/styles.xml",
          QString(R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="%1"><numFmts>%2</numFmts>)"
                  R"(<cellStyleXfs><xf numFmtId="14"/></cellStyleXfs><cellXfs>%3</cellXfs></styleSheet>)")
              .arg(kNs, livro.formatos, xfs));
    // Until here the parts are only queued: closing writes the file, and a reader opened earlier
    // would not find them.
    ASSERT_EQ(zip_close(zip), 0);
}

// Gives each test its own temporary folder, removed with the fixture, and a way to turn a Livro
// into a file in it.
class ExcelReader : public ::testing::Test {
protected:
    // The expected texts depend on the Brazilian settings: the decimal comma in "2,5" and the
    // day-first order in "15/03/2023".
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        FormatSettings::setRegional(FormatSettings::brazilian());
    }
    // Writes the workbook under a new name and returns its path. The counter goes up before use,
    // giving livro1.xlsx, livro2.xlsx and so on, so a test with several workbooks does not
    // overwrite one that a reader was opened on.
    QString Arquivo(const Livro& livro)
    {
        const QString caminho = dir.filePath(QString("livro%1.xlsx").arg(++contador));
        EscreveXlsx(caminho, livro);
        return caminho;
    }

    QTemporaryDir dir;
    int contador = 0;
};

// Styles: 0 general, 1 short date (built in), 2 custom date-time, 3 custom number
// with quoted letters, 4 elapsed hours.
Livro LivroDeTipos()
{
    Livro livro;
    // Entry 4 is rich text: its runs "ri" and "co" are joined to "rico", and the phonetic run with
    // "x" is left out. In entry 5, _x000D_ is the escape for a carriage return. Entry 6 looks like
    // a date but is text, and must not be read as one.
    livro.textos = {" nome ", "valor", "Texto", "Yes", "<r><t>ri</t></r><r><rPr/><t>co</t></r><rPh><t>x</t></rPh>",
                    "linha_x000D_quebrada", "15/03/2023"};
    // The quoted word in format 165 contains d and s, which are date letters outside quotes; the
    // cell must still be a number. The bracketed hours in 166 do make a date.
    livro.formatos = R"(<numFmt numFmtId="164" formatCode="dd/mm/yyyy hh:mm"/>)"
                     R"(<numFmt numFmtId="165" formatCode="&quot;dias&quot; 0.00"/>)"
                     R"(<numFmt numFmtId="166" formatCode="[h]:mm"/>)";
    // A cell with s="2" thus has format 164, and one with no s attribute is expected to read as
    // general.
    livro.estilos = {0, 14, 164, 165, 166};
    // Row 8 has a formula with its stored result, "2", which is what gets read, and an error value
    // beside it. Row 9 has no cell in column A and a styled cell without a value in B.
    livro.folhas = {{"Dados",
                     R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)"
                     R"(<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2"><v>42</v></c></row>)"
                     R"(<row r="3"><c r="A3" t="inlineStr"><is><t>em linha</t></is></c><c r="B3"><v>2.5</v></c></row>)"
                     R"(<row r="4"><c r="A4" t="s"><v>3</v></c><c r="B4" t="b"><v>1</v></c></row>)"
                     R"(<row r="5"><c r="A5" t="s"><v>4</v></c><c r="B5" s="1"><v>45000</v></c></row>)"
                     R"(<row r="6"><c r="A6" t="s"><v>5</v></c><c r="B6" s="2"><v>45000.5</v></c></row>)"
                     R"(<row r="7"><c r="A7" t="s"><v>6</v></c><c r="B7" s="3"><v>7</v></c></row>)"
                     R"(<row r="8"><c r="A8" t="str"><f>1+1</f><v>2</v></c><c r="B8" t="e"><v>#N/A</v></c></row>)"
                     R"(<row r="9"><c r="B9" s="1"/></row>)"
                     R"(<row r="10"><c r="A10"><v>1</v></c><c r="B10" s="4"><v>1.25</v></c></row>)"}};
    return livro;
}

TEST_F(ExcelReader, FindsColumnsByTrimmedHeaderInAnyCase)
{
    Livro livro;
    // Columns A and C have the same header once trimmed and compared without case. Their values
    // differ, "a" and "b", so the test can tell which column was chosen.
    livro.textos = {" nome ", "Valor", "NOME", "a", "b"};
    livro.folhas = {{"F", R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>)"
                          R"(<row r="2"><c r="A2" t="s"><v>3</v></c><c r="B2"><v>7</v></c><c r="C2" t="s"><v>4</v></c></row>)"}};
    // First is not called: a new reader already stands on the first data row.
    TvtExcelReader r(Arquivo(livro));
    // The name asked for is trimmed as well, not just the header in the sheet.
    for (const char* nome : {"NOME", "Nome", "nome", "  nome\t"}) {
        EXPECT_TRUE(r.FieldExists(nome)) << nome;
        TvtExcelField* f = r.FieldByName(nome);
        ASSERT_NE(f, nullptr) << nome;
        EXPECT_EQ(f->AsString(), QString("a")) << "the first of repeated headers wins";
    }
    EXPECT_EQ(r.FieldByName("VALOR")->AsInteger(), 7);
    EXPECT_FALSE(r.FieldExists("codigo"));
    // An unknown header gives a null pointer and no exception, so a caller has to check before
    // using the field.
    EXPECT_EQ(r.FieldByName("codigo"), nullptr);
}

TEST_F(ExcelReader, CellTypesAndTheirConversions)
{
    TvtExcelReader r(Arquivo(LivroDeTipos()));
    // One entry for each of rows 2 to 10 of LivroDeTipos, in sheet order, since the loop below
    // walks both together. A row added there needs an entry here at the same place.
    const struct {
        const char* texto;      // column "nome" of the row
        Variant::Type tipo;     // of column "valor"
        const char* asString;
        // A fraction is not truncated: 2.5 gives 0. Booleans and dates give 0 too, as an integer
        // and as a float.
        int32_t asInteger;
        double asFloat;
        // Being nonzero is not enough: 42 and 7 are false.
        bool asBoolean;
        // Days since 30/12/1899, with the time as a fraction. So 1.25 is one day and a quarter
        // later, 31/12/1899 06:00, and 45000.5 is noon on 15/03/2023. Cells that are not dates
        // give 0.
        double asDateTime;
    } linhas[] = {
        {"Texto", Variant::Type::Double, "42", 42, 42, false, 0},
        {"em linha", Variant::Type::Double, "2,5", 0, 2.5, false, 0},
        {"Yes", Variant::Type::Boolean, "True", 0, 0, true, 0},
        {"rico", Variant::Type::DateTime, "15/03/2023", 0, 0, false, 45000},
        {"linha\rquebrada", Variant::Type::DateTime, "15/03/2023 12:00:00", 0, 0, false, 45000.5},
        {"15/03/2023", Variant::Type::Double, "7", 7, 7, false, 0},
        {"2", Variant::Type::Null, "", 0, 0, false, 0},
        {"", Variant::Type::Empty, "", 0, 0, false, 0},
        {"1", Variant::Type::DateTime, "31/12/1899 06:00:00", 0, 0, false, 1.25},
    };
    r.First();
    for (const auto& l : linhas) {
        ASSERT_FALSE(r.Eof()) << l.texto;
        TvtExcelField* nome = r.FieldByName("nome");
        ASSERT_NE(nome, nullptr);
        EXPECT_EQ(nome->AsString(), QString(l.texto));
        EXPECT_EQ(nome->AsDateTime().value, 0) << "a date written as text is no date";
        // A copy of the text, so the messages below do not rely on the first field after the next
        // FieldByName call.
        const QString rotulo = nome->AsString();
        TvtExcelField* f = r.FieldByName("valor");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Value().type(), l.tipo) << rotulo.toStdString();
        // The error value reads as Null and the cell without a value as Empty. The types stay
        // distinct, but IsNull holds for both.
        EXPECT_EQ(f->IsNull(), l.tipo == Variant::Type::Null || l.tipo == Variant::Type::Empty) << rotulo.toStdString();
        EXPECT_EQ(f->AsString(), QString(l.asString)) << rotulo.toStdString();
        EXPECT_EQ(f->AsInteger(), l.asInteger) << rotulo.toStdString();
        EXPECT_DOUBLE_EQ(f->AsFloat(), l.asFloat) << rotulo.toStdString();
        EXPECT_EQ(f->AsBoolean(), l.asBoolean) << rotulo.toStdString();
        EXPECT_DOUBLE_EQ(f->AsDateTime().value, l.asDateTime) << rotulo.toStdString();
        r.Next();
    }
    // Shows that the sheet has no more rows than the table; the check inside the loop covers the
    // opposite case.
    EXPECT_TRUE(r.Eof());
}

TEST_F(ExcelReader, TruthOfTextsAndNumbers)
{
    Livro livro;
    livro.textos = {"v", "yes", "YES", "true", "sim", "0"};
    QString linhas = R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)";
    // Each fragment completes the opening tag of its cell, so an entry that begins with the
    // closing bracket is a cell without a type, that is, a number.
    const QStringList celulas = {R"(t="s"><v>1</v>)", R"(t="s"><v>2</v>)", R"(t="s"><v>3</v>)", R"(t="s"><v>4</v>)",
                                 R"(t="s"><v>5</v>)", R"(><v>1</v>)", R"(><v>2</v>)", R"(t="b"><v>0</v>)"};
    // The header takes row 1, so fragment 0 becomes cell A2. The first arg() fills both places
    // where %1 stands.
    for (int i = 0; i < celulas.size(); ++i)
        linhas += QString(R"(<row r="%1"><c r="A%1" %2</c></row>)").arg(i + 2).arg(celulas[i]);
    livro.folhas = {{"F", linhas}};
    TvtExcelReader r(Arquivo(livro));
    QList<bool> lidos;
    for (r.First(); !r.Eof(); r.Next())
        lidos << r.FieldByName("v")->AsBoolean();
    // "yes", "YES" and "true" count as true, while "sim" and the text "0" do not. Of the numbers,
    // 1 is true and 2 is false; the last cell is a boolean false.
    EXPECT_EQ(lidos, QList<bool>({true, true, true, false, false, true, false, false}));
}

TEST_F(ExcelReader, RowsFollowTheUsedRange)
{
    Livro soCabecalho;
    soCabecalho.textos = {"nome"};
    soCabecalho.folhas = {{"F", R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"}};
    TvtExcelReader vazio(Arquivo(soCabecalho));
    // The header row is not data, so a sheet with nothing else is at its end from the start.
    EXPECT_TRUE(vazio.Eof());

    // A missing row in the middle still counts; First goes back to it.
    Livro comBuraco;
    comBuraco.textos = {"n"};
    comBuraco.folhas = {{"F", R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2"><v>1</v></c></row>)"
                              R"(<row r="4"><c r="A4"><v>3</v></c></row>)"}};
    TvtExcelReader r(Arquivo(comBuraco));
    QStringList lidos;
    for (r.First(); !r.Eof(); r.Next())
        lidos << r.FieldByName("n")->AsString();
    // The used range goes from row 1 to row 4. Without the header that is three rows, and row 3,
    // absent from the XML, reads as an empty text.
    EXPECT_EQ(lidos, QStringList({"1", "", "3"}));
    r.First();
    EXPECT_EQ(r.FieldByName("n")->AsInteger(), 1);

    // A used range that starts below the first row counts only its own rows, read from
    // the worksheet's row 2 on; its header row is empty.
    Livro abaixo;
    abaixo.folhas = {{"F", R"(<row r="3"><c r="A3"><v>1</v></c></row><row r="4"><c r="A4"><v>2</v></c></row>)"
                           R"(<row r="5"><c r="A5"><v>3</v></c></row>)"}};
    TvtExcelReader deslocado(Arquivo(abaixo));
    int passos = 0;
    for (deslocado.First(); !deslocado.Eof(); deslocado.Next())
        ++passos;
    // Rows 3 to 5 are three used rows; one is counted as the header, which leaves two steps.
    EXPECT_EQ(passos, 2);
    // With an empty header cell, the empty name is one that can be found.
    EXPECT_TRUE(deslocado.FieldExists(""));
}

TEST_F(ExcelReader, ReadsTheFirstWorksheetAndTheDateSystemOfTheWorkbook)
{
    Livro livro;
    livro.textos = {"quando", "primeira", "segunda"};
    livro.estilos = {0, 14};
    livro.data1904 = true;
    // Both sheets have the header "quando", so finding the field proves nothing by itself. The
    // second sheet is stored as sheet1.xml and has text in A2: a reader that went by file name
    // would get 0 as the date.
    livro.folhas = {{"Primeira", R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" s="1"><v>0</v></c></row>)"},
                    {"Segunda", R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>2</v></c></row>)"}};
    TvtExcelReader r(Arquivo(livro));
    // Day 0 of the 1904 system is 1 January 1904.
    EXPECT_DOUBLE_EQ(r.FieldByName("quando")->AsDateTime().value, EncodeDate(1904, 1, 1));
}

// ------------------------------------------- one workbook saved in both formats

// planilhas/produtos.xlsx and produtos.xls: the same workbook saved by LibreOffice
// Calc in each format. Its first sheet, "Produtos", is the one read; the second,
// "Outra", has a different row under the same header.
QString Planilha(const char* nome)
{
    // The workbooks are read from the source tree, not from the temporary folder.
    return testsupport::SourceDir() + "/tests/framework/planilhas/" + nome;
}

const char* const kGemeas[] = {"produtos.xlsx", "produtos.xls"};

// Dates are compared to the millisecond: a workbook keeps them as day fractions.
constexpr double kUmMilissegundo = 1.0 / 86400000;

TEST_F(ExcelReader, BothFormatsGiveTheSameCells)
{
    // The rows of the first sheet in order. The third has the empty cells, which both formats must
    // report as Empty and not as zero or false.
    const struct {
        double codigo;
        const char* descricao;
        double preco;
        double validade, conferido, hora;  // 0: an empty cell
        int ativo;                         // -1: an empty cell
        const char* obs;                   // null: an empty cell
    } linhas[] = {
        {1, "Pão de queijo", 4.5, EncodeDate(2024, 2, 29), EncodeDateTime(2024, 3, 1, 9, 30, 15, 0),
         EncodeTime(10, 45, 0, 0), 1, "Sem glúten"},
        {2, "Açaí 500 ml", 12.75, EncodeDate(1999, 12, 31), EncodeDate(2023, 10, 15), EncodeTime(23, 59, 59, 0), 0,
         nullptr},
        {3, "Café coado", 0.1, 0, 0, 0, -1, "Último lote"},
    };
    for (const char* arquivo : kGemeas) {
        SCOPED_TRACE(arquivo);
        // Needed for the one difference between the formats that this test allows, the type of a
        // truth value.
        const bool xls = QString(arquivo).endsWith(".xls");
        TvtExcelReader r(Planilha(arquivo));
        // A header that is not found ends the case.
        auto campo = [&r](const char* cabecalho) {
            TvtExcelField* f = r.FieldByName(cabecalho);
            // A fatal gtest assertion returns without a value, which a lambda that returns a field
            // cannot do. The exception ends the test, and gtest reports it as a failure.
            if (!f)
                throw std::runtime_error(std::string("no header ") + cabecalho);
            return f;
        };
        r.First();
        for (const auto& l : linhas) {
            ASSERT_FALSE(r.Eof()) << l.descricao;
            SCOPED_TRACE(l.descricao);
            // Case is ignored for accented letters too: this header is "código" here and "Código"
            // in the next test, on the same files.
            TvtExcelField* f = campo("código");
            EXPECT_EQ(f->Value().type(), Variant::Type::Double);
            EXPECT_EQ(f->AsInteger(), int(l.codigo));
            EXPECT_EQ(campo(" DESCRIçãO ")->Value(), Variant(QString(l.descricao)));
            f = campo("Preço");
            EXPECT_EQ(f->Value().type(), Variant::Type::Double);
            EXPECT_DOUBLE_EQ(f->AsFloat(), l.preco);
            for (const auto& [cabecalho, data] : {std::pair{"Validade", l.validade}, std::pair{"Conferido", l.conferido},
                                                  std::pair{"Hora", l.hora}}) {
                f = campo(cabecalho);
                // The table's 0 means an empty cell, so the expected type follows from it.
                EXPECT_EQ(f->Value().type(), data == 0 ? Variant::Type::Empty : Variant::Type::DateTime) << cabecalho;
                // No special case for empty cells: their AsDateTime is 0, the same number that
                // marks them in the table.
                EXPECT_NEAR(f->AsDateTime().value, data, kUmMilissegundo) << cabecalho;
            }
            f = campo("Ativo");
            EXPECT_EQ(f->IsNull(), l.ativo < 0);
            // An empty cell, -1 in the table, must read as false.
            EXPECT_EQ(f->AsBoolean(), l.ativo == 1);
            // An .xls keeps a truth value as the number 0 or 1.
            if (xls && l.ativo >= 0) {
                EXPECT_EQ(f->Value(), Variant(double(l.ativo)));
            }
            f = campo("obs");
            EXPECT_EQ(f->Value().type(), l.obs ? Variant::Type::String : Variant::Type::Empty);
            // A QString made from a null pointer is null and compares equal to an empty one, so
            // empty cells need no branch here.
            EXPECT_EQ(f->AsString(), QString(l.obs));
            r.Next();
        }
        EXPECT_TRUE(r.Eof());
    }
}

TEST_F(ExcelReader, BothFormatsLoadTheSameEntities)
{
    // Entity column on the left, sheet header on the right.
    const QMap<QString, QString> mapa = {{"codigo", "Código"},  {"texto", "Descrição"}, {"valor", "Preço"},
                                         {"dia", "Validade"},   {"momento", "Conferido"}, {"hora", "Hora"},
                                         {"logico", "Ativo"},   {"ntexto", "Obs"}};
    // No statement runs: the object needs no connection to load a workbook.
    auto carrega = [&](const char* arquivo) {
        return TvtDAO<rttitest::TTodosTeste>::New(nullptr, false)->LoadFromExcel(Planilha(arquivo), mapa);
    };
    const auto xlsx = carrega("produtos.xlsx");
    const auto xls = carrega("produtos.xls");
    ASSERT_EQ(xlsx->Count(), 3);
    // Checked as fatal before the loop, because the loop runs up to the .xlsx count and indexes
    // both lists with it.
    ASSERT_EQ(xls->Count(), xlsx->Count());
    for (int i = 0; i < xlsx->Count(); ++i) {
        const auto& a = (*xlsx)[i];
        const auto& b = (*xls)[i];
        SCOPED_TRACE(a.Texto.toStdString());
        EXPECT_EQ(b.Codigo, a.Codigo);
        EXPECT_EQ(b.Texto, a.Texto);
        EXPECT_EQ(b.Valor, a.Valor);
        EXPECT_NEAR(b.Dia.value, a.Dia.value, kUmMilissegundo);
        EXPECT_NEAR(b.Momento.value, a.Momento.value, kUmMilissegundo);
        EXPECT_NEAR(b.Hora.value, a.Hora.value, kUmMilissegundo);
        // The .xls has the number 0 or 1 in this column, yet it must load as the same truth value.
        EXPECT_EQ(b.Logico, a.Logico);
        EXPECT_EQ(b.NTexto, a.NTexto);
    }
    // A few values, so the twins are not merely equally wrong.
    EXPECT_EQ((*xls)[0].Codigo, 1);
    EXPECT_EQ((*xls)[1].Texto, QString("Açaí 500 ml"));
    EXPECT_TRUE((*xls)[0].Logico);
    EXPECT_FALSE((*xls)[1].Logico);
    EXPECT_DOUBLE_EQ((*xls)[0].Dia.value, EncodeDate(2024, 2, 29));
    EXPECT_EQ((*xls)[2].NTexto.GetValueOrDefault(), QString("Último lote"));
}

// -------------------------------------------------------------- refusals

QByteArray Conteudo(const QString& caminho)
{
    // Gives an empty array when the file cannot be opened. The test below asserts that both are
    // not empty, so a missing workbook is not taken for a refused one.
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(ExcelReader, RefusesWhatItCannotReadNamingTheFileAndTheFault)
{
    const QByteArray xls = Conteudo(Planilha("produtos.xls"));
    const QByteArray xlsx = Conteudo(Planilha("produtos.xlsx"));
    ASSERT_FALSE(xls.isEmpty());
    ASSERT_FALSE(xlsx.isEmpty());
    // The same compound file with its workbook stream under another name, as a
    // text document's would be.
    QByteArray semLivro = xls;
    // The stream name is stored as UTF-16, two bytes a letter, so its 8 letters take 16 bytes. The
    // length is given because a C string would end at the first zero byte. The new name is as long
    // as the old, which keeps the rest of the file in place.
    semLivro.replace(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16), QByteArray("W\0x\0r\0k\0b\0o\0o\0k\0", 16));
    // Had the pattern not been found, the case below would use an intact workbook.
    ASSERT_NE(semLivro, xls);

    // The content decides the format, not the extension: texto.xls is refused as neither format,
    // while cabecalho.xls, 8 leading bytes and 504 zeros, is taken for an .xls and refused as
    // damaged.
    const struct {
        const char* nome;
        QByteArray conteudo;
        const char* motivo;
    } casos[] = {
        {"vazio.xlsx", QByteArray(), "não é uma planilha do Excel (.xlsx ou .xls): o arquivo está vazio."},
        {"texto.xls", "nome;valor\n1;2\n",
         "não é uma planilha do Excel (.xlsx ou .xls): o conteúdo não é de nenhum dos dois formatos."},
        {"cortado.xls", xls.left(1024), "não é uma planilha .xls válida: o arquivo está incompleto ou danificado"},
        {"cabecalho.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'),
         "não é uma planilha .xls válida: o arquivo está incompleto ou danificado"},
        {"documento.xls", semLivro, "não é uma planilha .xls válida: não contém uma pasta de trabalho do Excel"},
        {"cortado.xlsx", xlsx.left(xlsx.size() / 2),
         "não é uma planilha .xlsx válida: o pacote compactado está danificado ou incompleto"},
    };
    for (const auto& c : casos) {
        const QString caminho = dir.filePath(c.nome);
        {
            // The inner block closes the file, and so flushes it, before the reader opens the same
            // path.
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conteudo);
        }
        try {
            TvtExcelReader r(caminho);
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << c.nome << " was read";
        } catch (const Exception& e) {
            // The message must open with the full path, so that a user with several files knows
            // which one was refused.
            EXPECT_TRUE(e.message().startsWith(QString("O arquivo \"%1\" ").arg(caminho))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.motivo))) << e.message().toStdString();
        }
    }

    // A file that does not exist is reported by the exception for failed opening, not as a bad
    // spreadsheet.
    EXPECT_THROW(TvtExcelReader r(dir.filePath("nao-existe.xlsx")), EFOpenError);

    // A package whose sheet is not well-formed XML.
    Livro quebrado;
    // The c element is left open. The package itself is sound, so the refusal has to come from
    // parsing the sheet.
    quebrado.folhas = {{"F", R"(<row r="1"><c r="A1"><v>1</v></row>)"}};
    EXPECT_THROW(TvtExcelReader r(Arquivo(quebrado)), Exception);
}

} // namespace
