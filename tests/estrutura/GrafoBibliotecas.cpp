/*
 * Turns a text list of linked libraries into a graph, reads the sources in their folders, and
 * returns what breaks the layering as lists of text, empty when nothing is found. LerGrafo comes
 * first and SoDoPrograma can trim its result; Lacos, Alcance and AlcancamJanelas need just that
 * graph. LerFontes loads the files into a map by library, on which the source checks work. The
 * window checks pick their files through ClassesDeJanela and Janelas, then search lines or follow
 * includes with Caminho. Folder tests rely on paths relative to the root, with '/' between the
 * parts.
 */
#include "GrafoBibliotecas.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>

namespace estrutura {

// Works in two passes, since a link can name a library whose own line comes later: the first
// creates the libraries and collects their words, the second sorts the words. With the lines
// "a|src/a|b;Qt6::Core" and "b|src/b|", a gets b in Ligacoes and Qt6::Core in Externas. A repeated
// name keeps the last folder and adds up the words.
TGrafo LerGrafo(const QString& texto)
{
    TGrafo grafo;
    QMap<QString, QStringList> palavras;
    for (const QString& linha : texto.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList partes = linha.split(u'|');
        // An empty third part still counts as a part, so a library without links enters the graph.
        if (partes.size() < 3)
            continue;
        grafo[partes[0]].Pasta = partes[1];
        // "$<LINK_LIBRARY:WHOLE_ARCHIVE,app>" links app; "Qt6::Core" is not ours.
        static const QRegularExpression palavra(QStringLiteral("[A-Za-z0-9_:]+"));
        // The words of a generator expression are collected too: LINK_LIBRARY:WHOLE_ARCHIVE names
        // no library of the graph and ends up in Externas.
        for (auto it = palavra.globalMatch(partes[2]); it.hasNext();)
            palavras[partes[0]].append(it.next().captured());
    }
    for (auto it = palavras.cbegin(); it != palavras.cend(); ++it)
        for (const QString& p : it.value()) {
            // A library's own name among its words is dropped, so the graph holds no link from a
            // library to itself.
            if (p == it.key())
                continue;
            // The entry for it.key() exists since the first pass, so this adds no library that
            // could change what contains(p) answers for later words.
            QStringList& lista = grafo.contains(p) ? grafo[it.key()].Ligacoes : grafo[it.key()].Externas;
            if (!lista.contains(p))
                lista.append(p);
        }
    return grafo;
}

TGrafo SoDoPrograma(const TGrafo& grafo)
{
    TGrafo so;
    for (auto it = grafo.cbegin(); it != grafo.cend(); ++it) {
        // "tests/estrutura" gives "tests". The whole first part is compared, so a folder such as
        // "testsuite" stays in.
        const QString raiz = it->Pasta.section(u'/', 0, 0);
        if (raiz != QLatin1String("tests") && raiz != QLatin1String("bench") && raiz != QLatin1String("tools"))
            so.insert(it.key(), *it);
    }
    // Has to wait until the copy is complete, when the names that stay are known. Links to
    // libraries left out are dropped, not moved to Externas, so the result names no library in
    // Ligacoes that it lacks.
    for (TBiblioteca& b : so)
        b.Ligacoes.removeIf([&](const QString& l) { return !so.contains(l); });
    return so;
}

// Walks depth first from each library and carries the path so far; a link back into that path
// closes a loop. There is no mark for libraries already walked, so the work grows with the number
// of paths, not just of libraries.
QStringList Lacos(const TGrafo& grafo)
{
    QStringList lacos;
    QSet<QSet<QString>> vistos;
    std::function<void(const QStringList&)> anda = [&](const QStringList& caminho) {
        for (const QString& proxima : grafo.value(caminho.last()).Ligacoes) {
            const qsizetype i = caminho.indexOf(proxima);
            if (i >= 0) {
                // Cuts off the way that led to the loop: on the path x, a, b a link from b to a
                // has i = 1 and gives "a -> b -> a", without x.
                const QStringList laco = caminho.mid(i) << proxima;
                // The set forgets where the loop was entered: a -> b -> a and b -> a -> b both
                // have the key {a, b}, so the second is not listed again.
                const QSet<QString> chave(laco.cbegin(), laco.cend());
                if (!vistos.contains(chave)) {
                    vistos.insert(chave);
                    lacos << laco.join(QStringLiteral(" -> "));
                }
            } else {
                // The path is copied, so sibling branches don't see each other's steps. It grows
                // just by names not yet in it, which bounds the depth and ends the recursion.
                anda(QStringList(caminho) << proxima);
            }
        }
    };
    for (auto it = grafo.cbegin(); it != grafo.cend(); ++it)
        anda({it.key()});
    return lacos;
}

// Walks the links breadth first with a queue. With a -> b, b -> c and c -> a, the reach of a is
// {b, c}. A name the graph doesn't have gives an empty set, since value() then returns an empty
// library.
QSet<QString> Alcance(const TGrafo& grafo, const QString& biblioteca)
{
    QSet<QString> alcance;
    QStringList fila = grafo.value(biblioteca).Ligacoes;
    while (!fila.isEmpty()) {
        const QString b = fila.takeFirst();
        // Skipping what was seen ends the walk when the links form a loop; the first test keeps
        // the library itself out even when a loop leads back to it.
        if (b == biblioteca || alcance.contains(b))
            continue;
        alcance.insert(b);
        fila << grafo.value(b).Ligacoes;
    }
    return alcance;
}

// First gathers the libraries that link Qt6::Widgets directly, then looks for them in the reach of
// the others. If core links ui and ui links Qt6::Widgets, the result is "core -> ui".
QStringList AlcancamJanelas(const TGrafo& grafo, const QString& programa)
{
    static const QString widgets = QStringLiteral("Qt6::Widgets");
    QSet<QString> janelas;
    for (auto it = grafo.cbegin(); it != grafo.cend(); ++it)
        if (it->Externas.contains(widgets))
            janelas.insert(it.key());
    QStringList fora;
    for (auto it = grafo.cbegin(); it != grafo.cend(); ++it) {
        if (it.key() == programa || janelas.contains(it.key()))
            continue;
        QStringList alcancadas;
        for (const QString& b : Alcance(grafo, it.key()))
            if (janelas.contains(b))
                alcancadas << b;
        // A QSet has no fixed order; sorting here, with the graph's own key order outside, makes
        // the result the same on each run.
        alcancadas.sort();
        for (const QString& b : alcancadas)
            fora << it.key() + QStringLiteral(" -> ") + b;
    }
    // A widget library that links another widget library is fine; one that
    // links a library of the program above it is a loop, which Lacos tells.
    return fora;
}

// Lists each folder without its subfolders, in name order. A library with no file that could be
// read gets no entry in the map.
QMap<QString, QList<TFonte>> LerFontes(const TGrafo& grafo, const QString& raiz)
{
    // The multiline option lets ^ match at each line start; without it only an include at the top
    // of the text would be found. Includes in angle brackets don't match.
    static const QRegularExpression inclusao(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                             QRegularExpression::MultilineOption);
    QMap<QString, QList<TFonte>> fontes;
    for (auto it = grafo.cbegin(); it != grafo.cend(); ++it) {
        const QDir pasta(QDir(raiz).filePath(it->Pasta));
        for (const QString& nome : pasta.entryList({"*.h", "*.cpp"}, QDir::Files, QDir::Name)) {
            QFile f(pasta.filePath(nome));
            // A file that can't be opened is left out without a word, so the checks don't see it.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            TFonte fonte{it->Pasta + u'/' + nome, {}, {}};
            const QString texto = QString::fromUtf8(f.readAll());
            fonte.Texto = texto;
            for (auto m = inclusao.globalMatch(texto); m.hasNext();)
                fonte.Inclusoes << m.next().captured(1);
            fontes[it.key()].append(fonte);
        }
    }
    return fontes;
}

// Headers are matched by bare file name. If core/a.cpp includes "ui.h" from the folder of ui and
// core has no link path to ui, the result is "core/a.cpp: ui.h (ui)".
QStringList InclusoesForaDoAlcance(const TGrafo& grafo, const QMap<QString, QList<TFonte>>& fontes,
                                   const QString& raiz)
{
    // Which library's folder holds each header of the program.
    QHash<QString, QString> donoDoCabecalho;
    // The folders are listed again from disk, so `raiz` must be the one given to LerFontes. If two
    // libraries have a header of the same name, the later one in key order owns it.
    for (auto it = grafo.cbegin(); it != grafo.cend(); ++it)
        for (const QString& nome : QDir(QDir(raiz).filePath(it->Pasta)).entryList({"*.h"}, QDir::Files))
            donoDoCabecalho.insert(nome, it.key());
    QStringList fora;
    for (auto it = fontes.cbegin(); it != fontes.cend(); ++it) {
        const QSet<QString> alcance = Alcance(grafo, it.key());
        for (const TFonte& fonte : it.value())
            for (const QString& cabecalho : fonte.Inclusoes) {
                const QString dono = donoDoCabecalho.value(cabecalho);
                // An empty owner means the name is no header of these libraries, such as one from
                // outside, and is passed over.
                if (!dono.isEmpty() && dono != it.key() && !alcance.contains(dono))
                    fora << QStringLiteral("%1: %2 (%3)").arg(fonte.Caminho, cabecalho, dono);
            }
    }
    return fora;
}

QStringList TransacoesCruas(const QMap<QString, QList<TFonte>>& fontes)
{
    static const QRegularExpression crua(
        QStringLiteral("\\b(TDBUnitOfWork|TDBTransaction)\\b|\\bStartTransaction\\s*\\("));
    QStringList achadas;
    for (const QList<TFonte>& lista : fontes)
        for (const TFonte& fonte : lista) {
            const QString pasta = fonte.Caminho.section(u'/', 0, 0);
            // These two top folders may use the raw transaction classes and calls; sources
            // elsewhere are searched.
            if (pasta == QLatin1String("platform") || pasta == QLatin1String("framework"))
                continue;
            const QStringList linhas = fonte.Texto.split(u'\n');
            for (qsizetype i = 0; i < linhas.size(); ++i) {
                // What follows "//" is cut off first, so a comment that mentions one of the names
                // isn't reported.
                const QString codigo = linhas[i].section(QStringLiteral("//"), 0, 0);
                if (crua.match(codigo).hasMatch())
                    achadas << QStringLiteral("%1:%2").arg(fonte.Caminho).arg(i + 1);
            }
        }
    return achadas;
}

namespace {

// The code of a line, its comment left out.
QString Codigo(const QString& linha)
{
    return linha.section(QStringLiteral("//"), 0, 0);
}

// The classes the program declares that are widgets: a Qt widget class among
// their bases, or a class of the program that is one.
QSet<QString> ClassesDeJanela(const QMap<QString, QList<TFonte>>& fontes)
{
    // Inheritance is followed through the program's classes only, not through Qt's, so a Qt base
    // missing from this list is not seen as a widget.
    static const QSet<QString> doQt{
        "QWidget",     "QDialog",        "QMainWindow",  "QFrame",     "QLabel",       "QLineEdit",
        "QComboBox",   "QCheckBox",      "QTableView",   "QTreeView",  "QListView",    "QPlainTextEdit",
        "QTextEdit",   "QAbstractButton", "QPushButton", "QToolButton", "QGroupBox",   "QProgressBar",
        "QSpinBox",    "QDateEdit",      "QDateTimeEdit", "QTabWidget", "QStackedWidget", "QMessageBox",
        "QScrollArea", "QAbstractScrollArea", "QAbstractItemView", "QHeaderView", "QSplitter", "QStatusBar",
        "QMenu",       "QMenuBar",       "QToolBar"};
    static const QRegularExpression declaracao(
        QStringLiteral("\\b(?:class|struct)\\s+(\\w+)\\s*(?:final\\s*)?:\\s*([^{;]+)\\{"));
    static const QRegularExpression acesso(QStringLiteral("\\b(public|protected|private|virtual)\\b"));
    QMap<QString, QStringList> bases;
    for (const QList<TFonte>& lista : fontes)
        for (const TFonte& fonte : lista)
            for (auto m = declaracao.globalMatch(fonte.Texto); m.hasNext();) {
                const auto achado = m.next();
                for (QString base : achado.captured(2).split(u',')) {
                    // Leaves the bare class name, as the keys and the list above have it: "public
                    // virtual ui::TBase<int>" becomes "TBase".
                    base = base.remove(acesso).trimmed().section(u'<', 0, 0).section(QStringLiteral("::"), -1);
                    if (!base.isEmpty())
                        bases[achado.captured(1)] << base;
                }
            }
    QSet<QString> janelas;
    // Repeats until a pass adds nothing, because a class can come before its base in key order.
    // With TA : TB and TB : QDialog, the first pass adds TB, the second TA, and the third ends the
    // loop. The set only grows, so it does end.
    for (bool mudou = true; mudou;) {
        mudou = false;
        for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
            if (janelas.contains(it.key()))
                continue;
            for (const QString& base : it.value())
                if (doQt.contains(base) || janelas.contains(base)) {
                    janelas.insert(it.key());
                    mudou = true;
                    break;
                }
        }
    }
    return janelas;
}

// The program body's sources (app/, not its services) that declare a widget
// class or define its members: its windows, the main window and the boxes
// included.
QList<const TFonte*> Janelas(const QMap<QString, QList<TFonte>>& fontes)
{
    const QSet<QString> classes = ClassesDeJanela(fontes);
    QStringList nomes(classes.cbegin(), classes.cend());
    // For a class TBox the first half finds its declaration with bases, the second finds "TBox::"
    // as in member definitions.
    const QRegularExpression janela(QStringLiteral("\\b(?:class|struct)\\s+(%1)\\b\\s*(?:final\\s*)?:|\\b(%1)::")
                                        .arg(nomes.join(u'|')));
    QList<const TFonte*> achadas;
    // Needed before the search: without names the second half would be an empty group before "::"
    // and match text such as "std::".
    if (nomes.isEmpty())
        return achadas;
    for (const QList<TFonte>& lista : fontes)
        for (const TFonte& fonte : lista)
            if (fonte.Caminho.startsWith(QLatin1String("app/")) && !fonte.Caminho.startsWith(QLatin1String("app/sync/")) &&
                janela.match(fonte.Texto).hasMatch())
                achadas << &fonte;
    // The pointers lead into `fontes`, so they hold only while the caller keeps that map alive and
    // unchanged.
    return achadas;
}

} // namespace

QStringList JanelasQueFazemOTrabalho(const QMap<QString, QList<TFonte>>& fontes)
{
    // The SQL rule wants a quote before the verb and a space after it: "select * from" matches and
    // "selected" doesn't. It ignores case, so other quoted text that starts with "Update " matches
    // as well.
    static const struct {
        QRegularExpression Padrao;
        const char* Oque;
    } regras[] = {
        {QRegularExpression(QStringLiteral("#include\\s*\"(uTrabalhadorSync|uTrabalhoAguardado)\\.h\"")), "o trabalhador"},
        {QRegularExpression(QStringLiteral("\\b(TDBConnection|ZConnection1|DMConexaoNuvem|DBPostgres|GetConn)\\b")),
         "uma conexão"},
        {QRegularExpression(QStringLiteral("\\b(SetSQL|ExecSQL)\\s*\\(|\\.SQL\\s*\\(\\)|\"\\s*(select|insert|update|delete)\\s"),
                            QRegularExpression::CaseInsensitiveOption),
         "SQL"},
    };
    QStringList achadas;
    for (const TFonte* fonte : Janelas(fontes)) {
        const QStringList linhas = fonte->Texto.split(u'\n');
        // The rules are tried one by one on the line, so a line that breaks two of them is listed
        // twice.
        for (qsizetype i = 0; i < linhas.size(); ++i)
            for (const auto& regra : regras)
                if (regra.Padrao.match(Codigo(linhas[i])).hasMatch())
                    achadas << QStringLiteral("%1:%2: %3").arg(fonte->Caminho).arg(i + 1).arg(QString::fromUtf8(regra.Oque));
    }
    // Sorts as text, not by line number: ":10:" comes before ":9:" in the same file.
    achadas.sort();
    return achadas;
}

namespace {

// From the includes `inclusoes`, a shortest road of quoted includes to
// `alvo`, resolved by name among the program's headers (every folder of the
// program is on the include path); empty when there is none.
QStringList Caminho(const QMap<QString, QList<TFonte>>& fontes, const QStringList& inclusoes, const QString& alvo)
{
    QHash<QString, const TFonte*> porNome;
    for (const QList<TFonte>& lista : fontes)
        for (const TFonte& fonte : lista)
            if (fonte.Caminho.endsWith(QLatin1String(".h")))
                porNome.insert(fonte.Caminho.section(u'/', -1), &fonte);
    // Maps a header to the one that included it first, and doubles as the set of those seen, so
    // headers that include each other don't loop. The starting includes map to an empty name,
    // which marks the beginning of the road.
    QHash<QString, QString> vindoDe;
    QStringList fila;
    for (const QString& c : inclusoes)
        if (!vindoDe.contains(c)) {
            vindoDe.insert(c, QString());
            fila << c;
        }
    // Goes by index because the queue grows meanwhile. Headers are taken in order of distance, so
    // the first road to `alvo` is a shortest one. A name that is no header of the program leads no
    // further, but can itself be the target.
    for (qsizetype i = 0; i < fila.size() && !vindoDe.contains(alvo); ++i)
        if (const TFonte* h = porNome.value(fila[i]))
            for (const QString& c : h->Inclusoes)
                if (!vindoDe.contains(c)) {
                    vindoDe.insert(c, fila[i]);
                    fila << c;
                }
    if (!vindoDe.contains(alvo))
        return {};
    QStringList caminho{alvo};
    // Follows the links backwards: with x.h from b.h, b.h from a.h and a.h from the start, it
    // builds a.h, b.h, x.h. A target included directly gives just itself.
    for (QString c = vindoDe.value(alvo); !c.isEmpty(); c = vindoDe.value(c))
        caminho.prepend(c);
    return caminho;
}

} // namespace

QStringList JanelasQueAlcancam(const QMap<QString, QList<TFonte>>& fontes, const QString& cabecalho)
{
    QStringList achadas;
    for (const TFonte* janela : Janelas(fontes)) {
        const QStringList caminho = Caminho(fontes, janela->Inclusoes, cabecalho);
        if (!caminho.isEmpty())
            achadas << janela->Caminho + QStringLiteral(": ") + caminho.join(QStringLiteral(" -> "));
    }
    achadas.sort();
    return achadas;
}

// Takes the first file with that bare name in the map's order. A name not found gives an empty
// list too, just like a road that doesn't exist.
QStringList CaminhoDeInclusoes(const QMap<QString, QList<TFonte>>& fontes, const QString& de, const QString& ate)
{
    for (const QList<TFonte>& lista : fontes)
        for (const TFonte& fonte : lista)
            if (fonte.Caminho.section(u'/', -1) == de)
                return Caminho(fontes, fonte.Inclusoes, ate);
    return {};
}

// Goes through the files of all folders in `fontes`, with none exempt as in TransacoesCruas, and
// looks for the call with its parenthesis outside "//" comments.
QStringList ProcessEventsNoPrograma(const QMap<QString, QList<TFonte>>& fontes)
{
    static const QRegularExpression processa(QStringLiteral("\\bprocessEvents\\s*\\("));
    QStringList achadas;
    for (const QList<TFonte>& lista : fontes)
        for (const TFonte& fonte : lista) {
            const QStringList linhas = fonte.Texto.split(u'\n');
            for (qsizetype i = 0; i < linhas.size(); ++i)
                if (processa.match(Codigo(linhas[i])).hasMatch())
                    achadas << QStringLiteral("%1:%2").arg(fonte.Caminho).arg(i + 1);
        }
    return achadas;
}

} // namespace estrutura
