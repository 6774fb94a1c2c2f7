// The .xlsx package: a zip of XML parts. The workbook part lists the sheets; the
// first worksheet's cells are read with the shared texts and the styles that say
// which numbers are dates.
#include "vtExcelReader.Folha.h"

#include "vtDateTime.h"
#include "vtException.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <zip.h>

namespace vt::excel {

namespace {

// Characters the file format cannot carry as they are (a carriage return, say) are
// written as _xHHHH_.
QString DecodificaEscapes(const QString& s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    static const QRegularExpression re(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype ultimo = 0;
    auto it = re.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out += s.mid(ultimo, m.capturedStart() - ultimo);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        ultimo = m.capturedEnd();
    }
    return out + s.mid(ultimo);
}

[[noreturn]] void Invalido(const QString& arquivo, const QString& detalhe = QString())
{
    QString msg = QStringLiteral("O arquivo \"%1\" não é uma planilha .xlsx válida").arg(arquivo);
    if (!detalhe.isEmpty())
        msg += QStringLiteral(": ") + detalhe;
    throw Exception(msg);
}

// ------------------------------------------------------------------ package

class Pacote {
public:
    explicit Pacote(const QString& arquivo) : FArquivo(arquivo)
    {
        int erro = 0;
        FZip = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
        if (!FZip)
            Invalido(arquivo, QStringLiteral("o pacote compactado está danificado ou incompleto"));
    }
    ~Pacote() { zip_discard(FZip); }
    Pacote(const Pacote&) = delete;
    Pacote& operator=(const Pacote&) = delete;

    bool Tem(const QString& nome) const
    {
        return zip_name_locate(FZip, nome.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    QByteArray Le(const QString& nome) const
    {
        const zip_int64_t indice = zip_name_locate(FZip, nome.toUtf8().constData(), ZIP_FL_NOCASE);
        zip_stat_t st;
        if (indice < 0 || zip_stat_index(FZip, zip_uint64_t(indice), 0, &st) != 0)
            Invalido(FArquivo, QStringLiteral("parte %1 ausente").arg(nome));
        zip_file_t* f = zip_fopen_index(FZip, zip_uint64_t(indice), 0);
        if (!f)
            Invalido(FArquivo, QStringLiteral("parte %1 ilegível").arg(nome));
        QByteArray dados;
        char bloco[65536];
        zip_int64_t lidos;
        while ((lidos = zip_fread(f, bloco, sizeof bloco)) > 0)
            dados.append(bloco, qsizetype(lidos));
        zip_fclose(f);
        if (lidos < 0)
            Invalido(FArquivo, QStringLiteral("parte %1 ilegível").arg(nome));
        return dados;
    }

    const QString& Arquivo() const { return FArquivo; }

private:
    QString FArquivo;
    zip_t* FZip = nullptr;
};

void VerificaXml(const QXmlStreamReader& xml, const Pacote& pacote, const QString& parte)
{
    if (xml.hasError())
        Invalido(pacote.Arquivo(), QStringLiteral("%1: %2").arg(parte, xml.errorString()));
}

QString Atributo(const QXmlStreamReader& xml, const char* nome)
{
    return xml.attributes().value(QLatin1StringView(nome)).toString();
}

// The relationship id of an element (r:id), whatever prefix the file gives it.
QString IdDeRelacao(const QXmlStreamReader& xml)
{
    for (const auto& a : xml.attributes())
        if (a.name() == u"id" && a.namespaceUri().contains(u"relationships"))
            return a.value().toString();
    return QString();
}

// Where a relationship of `origem` (a part's path) points: targets are relative to
// the part's folder unless they start with "/".
QString Resolve(const QString& origem, const QString& alvo)
{
    if (alvo.startsWith(u'/'))
        return alvo.mid(1);
    QStringList partes = origem.section(u'/', 0, -2).split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : alvo.split(u'/', Qt::SkipEmptyParts)) {
        if (p == u"..") {
            if (!partes.isEmpty())
                partes.removeLast();
        } else if (p != u".") {
            partes << p;
        }
    }
    return partes.join(u'/');
}

struct Relacao {
    QString tipo;
    QString alvo;
};

// The relationships of a part, by id.
QHash<QString, Relacao> Relacoes(const Pacote& pacote, const QString& parte)
{
    const QString nome = parte.contains(u'/') ? parte.section(u'/', 0, -2) + QStringLiteral("/_rels/") +
                                                    parte.section(u'/', -1) + QStringLiteral(".rels")
                                              : QStringLiteral("_rels/") + parte + QStringLiteral(".rels");
    QHash<QString, Relacao> relacoes;
    if (!pacote.Tem(nome))
        return relacoes;
    QXmlStreamReader xml(pacote.Le(nome));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"Relationship")
            relacoes.insert(Atributo(xml, "Id"), {Atributo(xml, "Type"), Resolve(parte, Atributo(xml, "Target"))});
    }
    VerificaXml(xml, pacote, nome);
    return relacoes;
}

QString AlvoDoTipo(const QHash<QString, Relacao>& relacoes, QStringView sufixo)
{
    for (const auto& r : relacoes)
        if (r.tipo.endsWith(sufixo))
            return r.alvo;
    return QString();
}

// The text of a string item: plain, or the runs of rich text, leaving out phonetic
// guides. The reader is on the item's start element and ends on its end element.
QString TextoRico(QXmlStreamReader& xml)
{
    QString texto;
    int profundidade = 1, fonetica = 0;
    while (profundidade > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"t" && fonetica == 0) {
                texto += xml.readElementText();  // ends on its own end element
                continue;
            }
            ++profundidade;
            if (xml.name() == u"rPh")
                ++fonetica;
        } else if (xml.isEndElement()) {
            --profundidade;
            if (xml.name() == u"rPh")
                --fonetica;
        }
    }
    return texto;
}

QStringList TextosCompartilhados(const Pacote& pacote, const QString& parte)
{
    QStringList textos;
    if (parte.isEmpty() || !pacote.Tem(parte))
        return textos;
    QXmlStreamReader xml(pacote.Le(parte));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            textos << DecodificaEscapes(TextoRico(xml));
    }
    VerificaXml(xml, pacote, parte);
    return textos;
}

// Whether a number format shows a date or a time: it has day, month, year, hour or
// second codes outside quoted text, escapes and bracketed colours or conditions
// ("[h]" and the like count as time).
bool FormatoDeData(const QString& codigo)
{
    for (qsizetype i = 0; i < codigo.size(); ++i) {
        const QChar c = codigo.at(i);
        if (c == u'"') {
            const qsizetype fim = codigo.indexOf(u'"', i + 1);
            i = fim < 0 ? codigo.size() : fim;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype fim = codigo.indexOf(u']', i + 1);
            const QString dentro = codigo.mid(i + 1, (fim < 0 ? codigo.size() : fim) - i - 1).toLower();
            if (!dentro.isEmpty() && dentro.count(dentro.at(0)) == dentro.size() &&
                (dentro.at(0) == u'h' || dentro.at(0) == u'm' || dentro.at(0) == u's'))
                return true;
            i = fim < 0 ? codigo.size() : fim;
        } else if (QStringLiteral("dDmMyYhHsS").contains(c)) {
            return true;
        }
    }
    return false;
}

bool FormatoPadraoDeData(int id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

// Per cell style index: whether numbers in that style are dates.
QList<bool> EstilosDeData(const Pacote& pacote, const QString& parte)
{
    QList<bool> estilos;
    if (parte.isEmpty() || !pacote.Tem(parte))
        return estilos;
    QHash<int, QString> formatos;
    QXmlStreamReader xml(pacote.Le(parte));
    bool emCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt")
                formatos.insert(Atributo(xml, "numFmtId").toInt(), Atributo(xml, "formatCode"));
            else if (xml.name() == u"cellXfs")
                emCellXfs = true;
            else if (emCellXfs && xml.name() == u"xf") {
                const int id = Atributo(xml, "numFmtId").toInt();
                estilos << (formatos.contains(id) ? FormatoDeData(formatos.value(id)) : FormatoPadraoDeData(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            emCellXfs = false;
        }
    }
    VerificaXml(xml, pacote, parte);
    return estilos;
}

// "AB12" -> column 28, row 12; false when the reference is not a cell's.
bool LeReferencia(QStringView ref, int& linha, int& coluna)
{
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && ref.at(i).isLetter() && c <= 16384) {
        c = c * 26 + (ref.at(i).toUpper().unicode() - u'A' + 1);
        ++i;
    }
    bool ok = false;
    const int l = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || l < 1 || c < 1 || c > 16384)
        return false;
    linha = l;
    coluna = c;
    return true;
}

// The workbook part, as the package's own relationships name it.
QString ParteDoLivro(const Pacote& pacote)
{
    const QString livro = AlvoDoTipo(Relacoes(pacote, QString()), u"/officeDocument");
    return livro.isEmpty() ? QStringLiteral("xl/workbook.xml") : livro;
}

// Days between the two date systems a workbook may use.
constexpr double kDias1904 = 1462;

// What the workbook says about its cells: the first worksheet's part, its shared
// texts, which cell styles show dates, and its date system.
struct Livro {
    QString arquivo;
    QString planilha;
    QStringList textos;
    QList<bool> estilosDeData;
    bool data1904 = false;

    explicit Livro(const Pacote& pacote) : arquivo(pacote.Arquivo())
    {
        const QString parte = ParteDoLivro(pacote);
        const auto relacoes = Relacoes(pacote, parte);
        QXmlStreamReader xml(pacote.Le(parte));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"workbookPr") {
                const QString v = Atributo(xml, "date1904");
                data1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
            } else if (xml.name() == u"sheet" && planilha.isEmpty()) {
                // Chart sheets are listed among the sheets too; the first worksheet counts.
                const auto r = relacoes.value(IdDeRelacao(xml));
                if (r.tipo.endsWith(u"/worksheet"))
                    planilha = r.alvo;
            }
        }
        VerificaXml(xml, pacote, parte);
        if (planilha.isEmpty())
            Invalido(arquivo, QStringLiteral("nenhuma planilha encontrada"));
        textos = TextosCompartilhados(pacote, AlvoDoTipo(relacoes, u"/sharedStrings"));
        estilosDeData = EstilosDeData(pacote, AlvoDoTipo(relacoes, u"/styles"));
    }

    // A cell's value from its type attribute, style and the text of its value.
    Variant Valor(const QString& tipo, int estilo, const QString& bruto, const QString& referencia) const
    {
        if (tipo == u"s") {
            bool ok = false;
            const int i = bruto.trimmed().toInt(&ok);
            if (!ok || i < 0 || i >= textos.size())
                Invalido(arquivo, QStringLiteral("texto compartilhado %1 inexistente na célula %2").arg(bruto, referencia));
            return textos.at(i);
        }
        if (tipo == u"str" || tipo == u"inlineStr")
            return DecodificaEscapes(bruto);
        if (tipo == u"b")
            return bruto.trimmed() == u"1";
        if (tipo == u"e")
            return Variant::null();
        if (tipo == u"d") {
            const QDateTime dt = QDateTime::fromString(bruto.trimmed(), Qt::ISODateWithMs);
            return dt.isValid() ? Variant(TDateTime(FromQDateTime(dt))) : Variant(bruto);
        }
        bool ok = false;
        const double numero = bruto.trimmed().toDouble(&ok);
        if (!ok)
            Invalido(arquivo, QStringLiteral("número inválido na célula %1").arg(referencia));
        if (estilo >= 0 && estilo < estilosDeData.size() && estilosDeData.at(estilo))
            return TDateTime(data1904 ? numero + kDias1904 : numero);
        return numero;
    }
};

} // namespace

TFolhaLida LeFolhaXlsx(const QString& AFileName)
{
    const Pacote pacote(AFileName);
    const Livro livro(pacote);
    const QString planilha = livro.planilha;

    TFolhaLida folha;
    TAreaUsada area;
    QXmlStreamReader xml(pacote.Le(planilha));
    int linha = 0, coluna = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const int r = Atributo(xml, "r").toInt();
            linha = r > 0 ? r : linha + 1;
            coluna = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        const QString referencia = Atributo(xml, "r");
        int l = 0, c = 0;
        if (LeReferencia(referencia, l, c)) {
            linha = l;
            coluna = c;
        } else {
            ++coluna;
        }
        if (linha < 1)
            linha = 1;
        area.Inclui(linha, coluna);  // a cell without a value counts too

        const QString tipo = Atributo(xml, "t");
        const int estilo = Atributo(xml, "s").toInt();
        QString bruto;
        bool temValor = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v") {
                bruto = xml.readElementText();
                temValor = true;
            } else if (xml.name() == u"is") {
                bruto = TextoRico(xml);
                temValor = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        if (!temValor)
            continue;

        folha.Celulas.insert(ChaveDaCelula(linha, coluna), livro.Valor(tipo, estilo, bruto, referencia));
    }
    VerificaXml(xml, pacote, planilha);
    folha.Linhas = area.Linhas();
    folha.Colunas = area.Colunas();
    return folha;
}

} // namespace vt::excel
