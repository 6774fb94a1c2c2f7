#pragma once
// The program's own libraries as the build links them, read from the file the
// top CMakeLists writes at configure time, and the two rules checked on it.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace estrutura {

struct TBiblioteca {
    QString Pasta;        // relative to the source folder
    QStringList Ligacoes; // the project's own libraries it links directly
    QStringList Externas; // what else it links directly by name (Qt6::Widgets, ZLIB::ZLIB)
};
using TGrafo = QMap<QString, TBiblioteca>;

// Lines "name|folder|link;link;..." (links may be generator expressions).
TGrafo LerGrafo(const QString& texto);
// Only the program's libraries: not those of tests/, bench/ or tools/.
TGrafo SoDoPrograma(const TGrafo& grafo);
// Every loop, once, as "a -> b -> a".
QStringList Lacos(const TGrafo& grafo);
// What a library reaches through its links, itself left out.
QSet<QString> Alcance(const TGrafo& grafo, const QString& biblioteca);

// The libraries that may reach Qt Widgets: the program body and those that
// link it directly. Each other one of the program that reaches one of them
// (or Qt Widgets itself), as "library -> widget library".
QStringList AlcancamJanelas(const TGrafo& grafo, const QString& programa);

// One source file of a library's folder with the headers it includes in quotes.
struct TFonte {
    QString Caminho;
    QStringList Inclusoes;
    QString Texto;
};
// The program folders' sources (each folder alone; a subfolder that is a library
// of its own is read as that library).
QMap<QString, QList<TFonte>> LerFontes(const TGrafo& grafo, const QString& raiz);
// Each include of a header that lives in another library's folder which the
// including library does not reach, as "file: header (library)".
QStringList InclusoesForaDoAlcance(const TGrafo& grafo, const QMap<QString, QList<TFonte>>& fontes,
                                   const QString& raiz);
// Each line of a source outside platform and framework that opens or ends a
// transaction below the unit of work (TDBUnitOfWork, TDBTransaction,
// StartTransaction), as "file:line".
QStringList TransacoesCruas(const QMap<QString, QList<TFonte>>& fontes);

// The program's windows are the sources of the program body's folder that
// declare a widget class (one with a Qt widget or a widget of the program's
// among its bases) or define its members: the tool windows, the main window,
// the boxes.
//
// Those that reach the work themselves: include the worker, name a database
// connection or hold a statement. Each as "file:line: what".
QStringList JanelasQueFazemOTrabalho(const QMap<QString, QList<TFonte>>& fontes);
// Those whose includes reach `cabecalho`, through the program's headers as
// the compiler resolves them; each as "file: a.h -> b.h -> cabecalho".
QStringList JanelasQueAlcancam(const QMap<QString, QList<TFonte>>& fontes, const QString& cabecalho);
// The road of includes from the program's header or source named `de` to
// the header `ate` ("a.h", "b.h", "ate"), empty when it reaches it not.
QStringList CaminhoDeInclusoes(const QMap<QString, QList<TFonte>>& fontes, const QString& de, const QString& ate);
// Each line of the program's code that processes events by hand, as "file:line".
QStringList ProcessEventsNoPrograma(const QMap<QString, QList<TFonte>>& fontes);

} // namespace estrutura
