/*
 * Searches, sorts, counts and pages a window's query on the server. AbrirLista is the centre: it
 * applies the defaults, wraps the window's statement in a derived table, adds the search
 * conditions, counts the rows, opens one page and refreshes labels, buttons and field box. The
 * navigation, limit and search methods set PaginaAtual and then call it. FTipos keeps the fields
 * of the last opened result and decides which operators and conditions a field gets, so no field
 * has a known type before the first opening.
 */
#include "uPaginacao.h"
#include "Application.h"

#include "DBComponents.h"
#include "vtDateTime.h"
#include "vtFormatSettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace {

// The boxes' texts are compared with these words and with those in Sinal, so the items that
// CampoAlterado offers must match them letter for letter.
const QString kTodos = QStringLiteral("Todos");
const QString kEntre = QStringLiteral("Entre");

// Words at blanks and "*"; "|" keeps a phrase whole.
QStringList Palavras(const QString& texto)
{
    // Example: "ana |da silva|*rio" gives "ana", "da silva" and "rio".
    QStringList palavras;
    QString atual;
    bool frase = false;
    for (const QChar c : texto) {
        if (c == u'|')
            frase = !frase;
        else if (!frase && (c == u' ' || c == u'*')) {
            // Separators in a row, or at the start, make no empty words.
            if (!atual.isEmpty())
                palavras << atual;
            atual.clear();
        } else
            atual += c;
    }
    // The last word has no separator behind it; a phrase whose "|" was not closed ends here too.
    if (!atual.isEmpty())
        palavras << atual;
    return palavras;
}

// The comparison sign of a number or date condition; empty: none. "Entre"
// gives the lower bound to the first condition and the upper to the second.
QString Sinal(const QString& operador, int& entre)
{
    if (operador.isEmpty() || operador == u"Contém" || operador == u"Igual")
        return QStringLiteral("=");
    if (operador == u"Maior")
        return QStringLiteral(">");
    if (operador == u"Maior ou Igual")
        return QStringLiteral(">=");
    if (operador == u"Menor")
        return QStringLiteral("<");
    if (operador == u"Menor ou Igual")
        return QStringLiteral("<=");
    // The counter runs through the whole search: "10 20" gives >= 10 and <= 20, and a third value
    // gets no sign and therefore no condition.
    if (operador == kEntre && entre < 2)
        return entre++ == 0 ? QStringLiteral(">=") : QStringLiteral("<=");
    return {};
}

}

TPaginacao::TPaginacao(QObject* owner) : QObject(owner) {}

// PostgreSQL folds unquoted names to lower case, so a name with capitals, blanks or other signs is
// quoted and its inner quotes are doubled: nome stays nome, Nome becomes "Nome".
QString TPaginacao::Origem(const QString& fieldName)
{
    static const QRegularExpression simples(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (simples.match(fieldName).hasMatch())
        return fieldName;
    return u'"' + QString(fieldName).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString TPaginacao::SemMarcadores(const QString& caption)
{
    // The grid appends these same two strings to a sorted title; labels are compared after they
    // are off.
    return QString(caption).remove(QStringLiteral(" ↓")).remove(QStringLiteral(" ↑"));
}

void TPaginacao::SetCbCampoPesquisa(QComboBox* box)
{
    FCbCampoPesquisa = box;
    if (!box)
        return;
    connect(box, &QComboBox::activated, this, plat::Protegido([this] { CampoAlterado(); }));
    if (box->count() > 0) {
        // Selecting the first entry here is no choice of the operator's, so other listeners of the
        // box are not told.
        const QSignalBlocker b(box);
        box->setCurrentIndex(0);
    }
}

void TPaginacao::SetCbOperadorPesquisa(QComboBox* box)
{
    FCbOperadorPesquisa = box;
    if (!box)
        return;
    connect(box, &QComboBox::activated, this, plat::Protegido([this] { OperadorAlterado(); }));
    const QSignalBlocker b(box);
    box->clear();
    // Stays empty and disabled until CampoAlterado finds a field whose type has operators.
    box->setEnabled(false);
}

void TPaginacao::SetEdtPesquisa(QLineEdit* edit)
{
    FEdtPesquisa = edit;
    // FundoEdtPesquisa is read only here, so it has to be set before the edit is handed over.
    if (edit && !FundoEdtPesquisa.trimmed().isEmpty())
        edit->setPlaceholderText(FundoEdtPesquisa);
}

void TPaginacao::SetCbLimit(QComboBox* box)
{
    FCbLimit = box;
    if (!box)
        return;
    connect(box, &QComboBox::activated, this, plat::Protegido([this] { LimiteAlterado(); }));
    PaginaAtual = 1;
}

void TPaginacao::SetBtnPg(int numero, QAbstractButton* button)
{
    // Buttons are numbered 1 to 5; other numbers are ignored.
    if (numero < 1 || numero > 5)
        return;
    FBotoes[size_t(numero - 1)] = button;
    if (button)
        connect(button, &QAbstractButton::clicked, this, plat::Protegido([this, numero] {
            // Looked up at the click, not when connecting, because MostrarBotoes gives the buttons
            // new pages at each opening.
            PaginaAtual = FPaginasBotoes[size_t(numero - 1)];
            AbrirLista();
        }));
}

QList<TPaginacao::TCampoVisivel> TPaginacao::CamposVisiveis() const
{
    QList<TCampoVisivel> campos;
    // Campos, when filled, decides which fields can be searched and how they are labelled.
    // Otherwise the fields of the last result stand in, labelled with their own names.
    if (!Campos.isEmpty()) {
        for (const auto& c : Campos)
            campos.append({c.FieldName, c.Title.isEmpty() ? c.FieldName : c.Title});
    } else {
        for (const auto& t : FTipos)
            campos.append({t.first, t.first});
    }
    return campos;
}

TPaginacao::TTipoCampo TPaginacao::Tipo(const QString& fieldName) const
{
    for (const auto& t : FTipos) {
        if (t.first.compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        switch (t.second.id()) {
        // A field whose type the query does not know is searched as text.
        case QMetaType::UnknownType:
        case QMetaType::QString:
        case QMetaType::QChar:
            return TTipoCampo::Texto;
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Float:
        case QMetaType::Double:
            return TTipoCampo::Numero;
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime:
            return TTipoCampo::Data;
        case QMetaType::Bool:
            return TTipoCampo::Logico;
        default:
            return TTipoCampo::Outro;
        }
    }
    // A name that is not in the last result takes no search condition and no operators.
    return TTipoCampo::Outro;
}

int TPaginacao::ItensPorPagina() const
{
    // A default below 1 counts as 25, so the result is at least 1 on each path.
    const int padrao = ItensPorPaginaDefault < 1 ? 25 : ItensPorPaginaDefault;
    if (!FCbLimit)
        return padrao;
    bool ok = false;
    const int n = FCbLimit->currentText().trimmed().toInt(&ok);
    // Zero rows a page would divide the count by zero.
    return ok && n > 0 ? n : padrao;
}

void TPaginacao::AbrirLista()
{
    if (!Query)
        return;
    if (PaginaAtual < 1)
        PaginaAtual = 1;
    // Comes first because the defaults can change the search field, the operator and the order
    // used below.
    AplicarPadroes();
    if (CampoOrdenacao.trimmed().isEmpty()) {
        const auto campos = CamposVisiveis();
        if (!campos.isEmpty()) {
            CampoOrdenacao = Origem(campos.first().Nome);
            TextoCampoOrdenado = campos.first().Rotulo;
        }
    }
    Query->Close();
    // SqlOriginal is the statement without paging. The first opening takes it from the query;
    // later ones put it back, since the query then still holds the text built for the last page.
    if (!SqlOriginal.trimmed().isEmpty())
        Query->SetSQL(SqlOriginal);
    else
        SqlOriginal = Query->SQL();
    // Filled while the query holds the window's own statement, and before Contar, which copies the
    // values from it.
    if (PreencherParametros)
        PreencherParametros();

    // The window's statement stays whole inside a derived table: its own
    // where (with any "or"), grouping and order cannot mix with the search.
    QString original = SqlOriginal.trimmed();
    // A closing ";" would end the statement inside the parentheses.
    while (original.endsWith(u';'))
        original.chop(1);
    QString sql = QStringLiteral("select * from (\n") + original + QStringLiteral("\n) as q1");
    QList<QPair<QString, QVariant>> params;
    const QString pesquisa = MontarPesquisa(params);
    if (!pesquisa.isEmpty())
        sql += QStringLiteral(" where ") + pesquisa;
    // Counted before order and LIMIT are added, so the total covers all pages.
    Contar(sql, params);
    // Before the fields are known the first column orders the pages.
    sql += QStringLiteral(" order by ") + (CampoOrdenacao.trimmed().isEmpty() ? QStringLiteral("1") : CampoOrdenacao);
    // Page 3 with 25 rows a page skips (3 - 1) * 25 = 50 rows and shows the rows from 51 on.
    sql += QStringLiteral("\n   LIMIT :itenspagina OFFSET( :pagina - 1) * :itenspagina   ");
    Query->SetSQL(sql);
    for (const auto& p : params)
        Query->ParamByName(p.first) = p.second;
    Query->ParamByName(QStringLiteral("pagina")) = PaginaAtual;
    Query->ParamByName(QStringLiteral("itenspagina")) = ItensPorPagina();
    Query->Open();
    // Before PreencherCampos, which may take its entries from these fields.
    LembrarCampos();

    CalcularPagina();
    MostrarContadores();
    MostrarBotoes();
    PreencherCampos();
    if (DepoisAbrirLista)
        DepoisAbrirLista();
}

void TPaginacao::LembrarCampos()
{
    FTipos.clear();
    for (const auto& f : Query->Fields())
        FTipos.append({f->FieldName(), f->DataType()});
}

// Each default is used once and then cleared, so later openings keep what the operator chose. The
// defaults for field and operator wait until their box is there.
void TPaginacao::AplicarPadroes()
{
    if (!CampoPesquisaPadrao.trimmed().isEmpty() && FCbCampoPesquisa) {
        if (FCbCampoPesquisa->count() <= 1)
            PreencherCampos();
        const int i = FCbCampoPesquisa->findText(CampoPesquisaPadrao);
        {
            const QSignalBlocker b(FCbCampoPesquisa);
            FCbCampoPesquisa->setCurrentIndex(i < 0 ? 0 : i);
        }
        // Called by hand, as setting the index does not emit activated. It also fills the operator
        // box, in which the next block looks for its own default.
        CampoAlterado();
        CampoPesquisaPadrao.clear();
    }
    if (!OperadorPadrao.trimmed().isEmpty() && FCbOperadorPesquisa && FCbOperadorPesquisa->count() > 0) {
        const int i = FCbOperadorPesquisa->findText(OperadorPadrao);
        {
            const QSignalBlocker b(FCbOperadorPesquisa);
            FCbOperadorPesquisa->setCurrentIndex(i < 0 ? 0 : i);
        }
        OperadorAlterado();
        OperadorPadrao.clear();
    }
    if (!OrdenacaoPadrao.trimmed().isEmpty()) {
        CampoOrdenacao = OrdenacaoPadrao;
        // An order without a direction can be a bare field name; its label then becomes the text
        // of the sorted field.
        if (!OrdenacaoPadrao.contains(QStringLiteral(" ASC"), Qt::CaseInsensitive) &&
            !OrdenacaoPadrao.contains(QStringLiteral(" DESC"), Qt::CaseInsensitive))
            for (const auto& c : CamposVisiveis())
                if (Origem(c.Nome) == OrdenacaoPadrao || c.Nome == OrdenacaoPadrao)
                    TextoCampoOrdenado = c.Rotulo;
        OrdenacaoPadrao.clear();
    }
}

QString TPaginacao::MontarPesquisa(QList<QPair<QString, QVariant>>& params)
{
    if (TextoPesquisar.trimmed().isEmpty())
        return {};
    if (FCbCampoPesquisa)
        CampoPesquisar = FCbCampoPesquisa->currentText();
    // A disabled operator box counts as no operator: "contains" for text, equality for numbers and
    // dates.
    OperadorPesquisa = FCbOperadorPesquisa && FCbOperadorPesquisa->isEnabled() ? FCbOperadorPesquisa->currentText()
                                                                                : QString();
    QStringList campos;
    for (const auto& c : CamposVisiveis())
        if (CampoPesquisar == kTodos || SemMarcadores(c.Rotulo) == SemMarcadores(CampoPesquisar))
            campos << c.Nome;
    const bool entre = OperadorPesquisa == kEntre;
    // Shared by all words and fields of this search, so that "Entre" can tell its first bound from
    // its second.
    int limites = 0;
    QStringList partes;
    // Every word that gives a condition has to match, in any of the fields: "ana rio" over nome
    // and cidade gives ( nome ilike :pesquisa_0 or cidade ilike :pesquisa_1 ) and ( nome ilike
    // :pesquisa_2 or cidade ilike :pesquisa_3 ).
    for (const QString& palavra : Palavras(TextoPesquisar)) {
        QStringList condicoes;
        for (const QString& campo : campos) {
            const QString c = CondicaoCampo(campo, palavra, limites, params);
            if (!c.isEmpty())
                condicoes << c;
        }
        // A word that fits no field, such as "abc" on a number field, adds nothing to the search.
        if (condicoes.isEmpty())
            continue;
        partes << (entre ? condicoes.join(QStringLiteral(" and "))
                         : QStringLiteral("( ") + condicoes.join(QStringLiteral(" or ")) + QStringLiteral(" )"));
    }
    return partes.join(QStringLiteral(" and "));
}

QString TPaginacao::CondicaoCampo(const QString& campo, const QString& palavra, int& entre,
                                  QList<QPair<QString, QVariant>>& params) const
{
    const QString coluna = Origem(campo);
    const auto parametro = [&params](const QVariant& valor) {
        // Numbered by the list's length, so each value has its own name. What was typed reaches
        // the statement as a parameter, not as part of its text.
        const QString nome = QStringLiteral("pesquisa_%1").arg(params.size());
        params.append({nome, valor});
        return u':' + nome;
    };
    const vt::FormatSettings fs = vt::FormatSettings::regional();
    switch (Tipo(campo)) {
    case TTipoCampo::Texto:
        if (OperadorPesquisa.isEmpty() || OperadorPesquisa == u"Contém")
            return coluna + QStringLiteral(" ilike ") + parametro(u'%' + palavra + u'%');
        if (OperadorPesquisa == u"Igual")
            return coluna + QStringLiteral(" = ") + parametro(palavra);
        return {};
    case TTipoCampo::Numero: {
        int64_t inteiro = 0;
        double decimal = 0;
        QVariant valor;
        // Tried as a whole number, then as a decimal in the regional format. Zero counts only when
        // typed as "0"; "00" gives no condition.
        if (vt::TryStrToInt64(palavra, inteiro) && (inteiro != 0 || palavra == u"0"))
            valor = qlonglong(inteiro);
        else if (vt::TryStrToFloat(palavra, decimal, fs) && decimal != 0)
            valor = decimal;
        else
            return {};
        // Asked only once the word has proved to be a number, so an unreadable word does not use
        // up a bound of "Entre".
        const QString sinal = Sinal(OperadorPesquisa, entre);
        return sinal.isEmpty() ? QString() : coluna + u' ' + sinal + u' ' + parametro(valor);
    }
    case TTipoCampo::Data: {
        double data = 0;
        if (!vt::TryStrToDateTime(palavra, data, fs))
            return {};
        const QString sinal = Sinal(OperadorPesquisa, entre);
        return sinal.isEmpty() ? QString() : coluna + u' ' + sinal + u' ' + parametro(vt::ToQDateTime(data));
    }
    case TTipoCampo::Logico: {
        // Compared without regard to letter case; the chosen operator plays no part for a Boolean.
        const QString p = palavra.toUpper();
        if (p == u"SIM" || p == u"TRUE")
            return coluna + QStringLiteral(" is true");
        if (p == u"NÃO" || p == u"NAO" || p == u"FALSE")
            return coluna + QStringLiteral(" is false");
        return {};
    }
    case TTipoCampo::Outro:
        return {};
    }
    return {};
}

void TPaginacao::Contar(const QString& sql, const QList<QPair<QString, QVariant>>& params)
{
    // Without a connection TotalRegistros keeps its former value.
    if (!Query->Connection())
        return;
    // A query of its own, so that the count does not disturb the statement and parameters of the
    // list.
    plat::TDBQuery contagem(Query->Connection());
    contagem.SetSQL(QStringLiteral("select count(*) as totalregistros from ( ") + sql + QStringLiteral(" ) as q1"));
    // The same values as the list: the window's parameters and the search words.
    for (auto& p : contagem.Params())
        if (const plat::TDBParam* daLista = Query->FindParam(p.Name))
            p.Value = daLista->Value;
    for (const auto& p : params)
        contagem.ParamByName(p.first) = p.second;
    contagem.Open();
    TotalRegistros = contagem.FieldByName(QStringLiteral("totalregistros")).AsInteger();
}

void TPaginacao::CalcularPagina()
{
    const int n = ItensPorPagina();
    // Rounds up: 60 rows at 25 a page give (60 + 24) / 25 = 3 pages. Page 2 then shows 26 to 50,
    // and page 3 starts at 51 and ends at 60, the total.
    PaginaTotal = (TotalRegistros + n - 1) / n;
    if (TotalRegistros == 0) {
        // Nothing to show: no "de 1 até 25 de 0".
        RegistroInicial = RegistroFinal = 0;
        return;
    }
    RegistroInicial = PaginaAtual < 2 ? 1 : n * (PaginaAtual - 1) + 1;
    RegistroFinal = PaginaAtual == PaginaTotal ? TotalRegistros : RegistroInicial + n - 1;
}

void TPaginacao::MostrarContadores()
{
    TextoTotalRegistros = QStringLiteral("Mostrando de %1 até %2 de %3 registros")
                              .arg(RegistroInicial)
                              .arg(RegistroFinal)
                              .arg(TotalRegistros);
    TextoTotalPagina = QStringLiteral("Pagina %1 / %2").arg(PaginaAtual).arg(PaginaTotal);
    if (LbRegistros)
        LbRegistros->setText(TextoTotalRegistros);
    if (LbPagina)
        LbPagina->setText(TextoTotalPagina);
}

void TPaginacao::MostrarBotoes()
{
    // The five buttons form a window that moves with the current page. Of 10 pages, page 2 shows 1
    // to 5, page 5 shows 3 to 7 and page 9 shows 6 to 10.
    for (int i = 5; i >= 1; --i) {
        int pagina = i;
        if (PaginaAtual > PaginaTotal - 3)
            pagina = PaginaTotal - 5 + i;
        else if (PaginaAtual > 3)
            pagina = PaginaAtual - 3 + i;
        // Kept even when no button is set; the click handler reads its page from here.
        FPaginasBotoes[size_t(i - 1)] = pagina;
        QAbstractButton* b = FBotoes[size_t(i - 1)];
        if (!b)
            continue;
        // With 3 pages the numbers run from -1 to 3; the first two buttons get no text and are
        // disabled.
        b->setText(pagina > 0 ? QString::number(pagina) : QString());
        b->setEnabled(pagina > 0);
        QFont f = b->font();
        f.setBold(pagina == PaginaAtual);
        b->setFont(f);
    }
}

void TPaginacao::PreencherCampos()
{
    if (!FCbCampoPesquisa)
        return;
    const QString atual = FCbCampoPesquisa->currentText();
    const QString lembrado = atual != kTodos && !atual.trimmed().isEmpty() ? atual : kTodos;
    const QSignalBlocker b(FCbCampoPesquisa);
    FCbCampoPesquisa->clear();
    FCbCampoPesquisa->addItem(kTodos);
    for (const auto& c : CamposVisiveis())
        FCbCampoPesquisa->addItem(SemMarcadores(c.Rotulo));
    const int i = FCbCampoPesquisa->findText(lembrado);
    FCbCampoPesquisa->setCurrentIndex(i < 0 ? 0 : i);
}

void TPaginacao::CampoAlterado()
{
    // Only the edit is emptied. TextoPesquisar, which the list is built from, is not touched here.
    if (FEdtPesquisa) {
        FEdtPesquisa->clear();
        FEdtPesquisa->setPlaceholderText(QStringLiteral("  "));
    }
    CampoPesquisar.clear();
    if (!Query || !FCbOperadorPesquisa)
        return;
    const QSignalBlocker b(FCbOperadorPesquisa);
    FCbOperadorPesquisa->clear();
    FCbOperadorPesquisa->setEnabled(false);
    const QString campo = FCbCampoPesquisa ? FCbCampoPesquisa->currentText() : QString();
    if (campo == kTodos)
        return;
    for (const auto& c : CamposVisiveis()) {
        if (SemMarcadores(c.Rotulo) != SemMarcadores(campo))
            continue;
        QStringList operadores;
        switch (Tipo(c.Nome)) {
        case TTipoCampo::Texto:
            operadores = {QStringLiteral("Contém"), QStringLiteral("Igual")};
            break;
        case TTipoCampo::Numero:
        case TTipoCampo::Data:
            operadores = {QStringLiteral("Igual"), QStringLiteral("Maior"), QStringLiteral("Maior ou Igual"),
                          QStringLiteral("Menor"), QStringLiteral("Menor ou Igual"), kEntre};
            break;
        // Booleans and fields of other types have no operators to choose from.
        default:
            break;
        }
        if (operadores.isEmpty())
            return;
        FCbOperadorPesquisa->addItems(operadores);
        FCbOperadorPesquisa->setEnabled(true);
        FCbOperadorPesquisa->setCurrentIndex(0);
        return;
    }
}

void TPaginacao::OperadorAlterado()
{
    if (FEdtPesquisa)
        FEdtPesquisa->clear();
    CampoPesquisar.clear();
    if (!FEdtPesquisa)
        return;
    const QString campo = FCbCampoPesquisa ? FCbCampoPesquisa->currentText() : QString();
    const bool entre = FCbOperadorPesquisa && FCbOperadorPesquisa->currentText() == kEntre;
    // With "Entre" on the field Valor the hint reads "De: Valor Até: Valor", as two values are
    // expected.
    FEdtPesquisa->setPlaceholderText(entre ? QStringLiteral("De: ") + campo + QStringLiteral(" Até: ") + campo
                                           : QStringLiteral("  "));
}

void TPaginacao::LimiteAlterado()
{
    // The old page number means other rows under a new page size, so the list starts over.
    PaginaAtual = 1;
    AbrirLista();
}

void TPaginacao::AdicionaPesquisa()
{
    // The typed text takes effect only here; without an edit TextoPesquisar is used as it was set.
    if (FEdtPesquisa)
        TextoPesquisar = FEdtPesquisa->text();
    PaginaAtual = 1;
    AbrirLista();
}

void TPaginacao::Ir_Primeira()
{
    PaginaAtual = 1;
    AbrirLista();
}

void TPaginacao::Ir_Anterior()
{
    PaginaAtual = std::max(1, PaginaAtual - 1);
    AbrirLista();
}

void TPaginacao::Ir_Proxima()
{
    // An empty list has PaginaTotal 0, which min passes on; AbrirLista raises it to 1.
    PaginaAtual = std::min(PaginaAtual + 1, PaginaTotal);
    AbrirLista();
}

void TPaginacao::Ir_Ultima()
{
    // Relies on the total of the last opening; 0 becomes page 1 in AbrirLista here too.
    PaginaAtual = PaginaTotal;
    AbrirLista();
}

void TPaginacao::RestoreSqlQuery()
{
    // Gives the query its own statement back, without wrapping, search or LIMIT, and does not open
    // it.
    if (Query && !SqlOriginal.isEmpty())
        Query->SetSQL(SqlOriginal);
}
