// The build's link graph: no library links one that links it back, no folder
// includes a header of a library it does not link, no library below the
// program reaches Qt Widgets, and transactions are opened below the unit of
// work only where it is made. Each rule is shown to catch a fault planted in
// the real graph.
#include "GrafoBibliotecas.h"
#include "TestDatabases.h"

#include <QFile>
#include <algorithm>

#include <gtest/gtest.h>

using namespace estrutura;

namespace {

TGrafo GrafoDoBuild()
{
    QFile f(QStringLiteral(EP_GRAFO_BIBLIOTECAS));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("no library graph at " EP_GRAFO_BIBLIOTECAS " (written when CMake configures)");
    return SoDoPrograma(LerGrafo(QString::fromUtf8(f.readAll())));
}

QString Linhas(const QStringList& l) { return l.join(u'\n'); }

} // namespace

TEST(GrafoBibliotecas, ReadsLinksThroughGeneratorExpressionsAndLeavesOthersOut)
{
    const TGrafo g = LerGrafo(QStringLiteral("app|app|$<LINK_LIBRARY:WHOLE_ARCHIVE,orders>;Qt6::Core;platform\n"
                                             "orders|orders|platform;PkgConfig::PQ\n"
                                             "platform|platform|\n"
                                             "test_support|tests/support|platform\n"));
    EXPECT_EQ(g["app"].Ligacoes, QStringList({"orders", "platform"}));
    EXPECT_EQ(g["orders"].Ligacoes, QStringList({"platform"}));
    EXPECT_TRUE(g["platform"].Ligacoes.isEmpty());
    EXPECT_EQ(SoDoPrograma(g).keys(), QStringList({"app", "orders", "platform"}));
}

TEST(GrafoBibliotecas, TheProgramLinksOneWay)
{
    const TGrafo g = GrafoDoBuild();
    for (const char* b : {"platform", "framework", "config", "registry", "controls", "stock", "items", "orders",
                          "app_sync", "app"})
        EXPECT_TRUE(g.contains(b)) << b;
    EXPECT_EQ(Linhas(Lacos(g)), "");

    // The record libraries never reach the services or the program body.
    for (const char* registro : {"config", "registry", "stock", "items", "orders", "dashboard"}) {
        if (!g.contains(registro))
            continue;
        const QSet<QString> alcance = Alcance(g, registro);
        EXPECT_FALSE(alcance.contains("app_sync")) << registro;
        EXPECT_FALSE(alcance.contains("app")) << registro;
    }
    EXPECT_FALSE(Alcance(g, "stock").contains("items"));
    EXPECT_FALSE(Alcance(g, "items").contains("orders"));
}

TEST(GrafoBibliotecas, APlantedBackLinkIsALoop)
{
    TGrafo g = GrafoDoBuild();
    ASSERT_EQ(Linhas(Lacos(g)), "");
    g["stock"].Ligacoes << "orders";  // orders reaches stock: now stock reaches orders back
    const QStringList lacos = Lacos(g);
    ASSERT_FALSE(lacos.isEmpty());
    EXPECT_TRUE(lacos.filter("stock").size() == lacos.size()) << Linhas(lacos).toStdString();
    EXPECT_TRUE(Linhas(lacos).contains("orders")) << Linhas(lacos).toStdString();
}

TEST(GrafoBibliotecas, EveryFolderIncludesOnlyWhatItLinks)
{
    const TGrafo g = GrafoDoBuild();
    const QString raiz = testsupport::SourceDir();
    auto fontes = LerFontes(g, raiz);
    ASSERT_FALSE(fontes.value("stock").isEmpty());
    EXPECT_EQ(Linhas(InclusoesForaDoAlcance(g, fontes, raiz)), "");

    // As the stock exit once named the delivery items.
    fontes["stock"].append(TFonte{"stock/Plantado.cpp", {"vtEstoque.h", "Controller.ProdutoEntrega.h"}, {}});
    fontes["config"].append(TFonte{"config/Plantado.cpp", {"uPrincipal.h"}, {}});
    EXPECT_EQ(Linhas(InclusoesForaDoAlcance(g, fontes, raiz)),
              "config/Plantado.cpp: uPrincipal.h (app)\nstock/Plantado.cpp: Controller.ProdutoEntrega.h (items)");
}

// Only the program and its windows show widgets. The widget libraries are
// those that link Qt Widgets themselves: the application object and the
// prompts (platform_janelas) and the data-aware controls (controls); the
// controls are widgets by nature, so the rule is who may link them: the
// program alone.
TEST(GrafoBibliotecas, OnlyTheProgramReachesWidgets)
{
    TGrafo g = GrafoDoBuild();
    QStringList janelas;
    for (auto it = g.cbegin(); it != g.cend(); ++it)
        if (it->Externas.contains("Qt6::Widgets"))
            janelas << it.key();
    EXPECT_EQ(janelas, QStringList({"app", "controls", "platform_janelas"}));
    EXPECT_EQ(Linhas(AlcancamJanelas(g, "app")), "");
    for (const char* abaixo : {"platform", "framework", "config", "registry", "stock", "items", "orders", "dashboard",
                               "app_sync"})
        EXPECT_FALSE(g[abaixo].Externas.contains("Qt6::Widgets")) << abaixo;

    // The services borrowing a grid, and a record library a message box.
    g["app_sync"].Ligacoes << "controls";
    g["orders"].Ligacoes << "platform_janelas";
    EXPECT_EQ(Linhas(AlcancamJanelas(g, "app")),
              "app_sync -> controls\napp_sync -> platform_janelas\napp_sync_pedidos -> platform_janelas\n"
              "dashboard -> platform_janelas\norders -> platform_janelas");
}

// Records and services open their writes as units of work
// (vt::TUnidadeConjunta); the plain transaction below it belongs to platform
// and framework, which build the unit on it.
TEST(GrafoBibliotecas, RawTransactionsStayInPlatformAndFramework)
{
    const TGrafo g = GrafoDoBuild();
    auto fontes = LerFontes(g, testsupport::SourceDir());
    EXPECT_EQ(Linhas(TransacoesCruas(fontes)), "");

    fontes["app_sync"].append(TFonte{"app/sync/Plantado.cpp", {},
                                     "// plat::TDBUnitOfWork is named in a comment only\n"
                                     "void f(plat::TDBConnection& c) {\n"
                                     "    c.StartTransaction();\n"
                                     "    plat::TDBTransaction t(c);\n"
                                     "}\n"});
    fontes["framework"].append(TFonte{"framework/Plantado.cpp", {}, "plat::TDBUnitOfWork u(c);\n"});
    EXPECT_EQ(Linhas(TransacoesCruas(fontes)),
              "app/sync/Plantado.cpp:3\napp/sync/Plantado.cpp:4");
}

// The windows show and forward: none reaches the worker, even through
// another header, names a database connection or holds a statement; and no
// code of the program processes events by hand to wait for work.
TEST(GrafoBibliotecas, WindowsAskTheSessionAndNothingWaitsByHand)
{
    const TGrafo g = GrafoDoBuild();
    auto fontes = LerFontes(g, testsupport::SourceDir());
    ASSERT_FALSE(fontes.value("app").isEmpty());
    EXPECT_EQ(Linhas(JanelasQueFazemOTrabalho(fontes)), "");
    EXPECT_EQ(Linhas(JanelasQueAlcancam(fontes, "uTrabalhadorSync.h")), "");
    EXPECT_EQ(Linhas(ProcessEventsNoPrograma(fontes)), "");
    // The tools' interface carries values only; the session's header names
    // the worker and the runner by a forward declaration.
    for (const char* c : {"uTrabalhadorSync.h", "DBComponents.h", "uDMImportarPeriodo.h"})
        EXPECT_EQ(CaminhoDeInclusoes(fontes, "uSessaoFerramentas.h", c).join(" -> "), "") << c;
    for (const char* c : {"uTrabalhadorSync.h", "uExecutorTrabalhos.h"})
        EXPECT_EQ(CaminhoDeInclusoes(fontes, "uSessaoPrograma.h", c).join(" -> "), "") << c;

    // As the windows once did.
    fontes["app"].append(TFonte{"app/uPlantada.cpp", {"uTrabalhadorSync.h"},
                                "class TPlantada : public QDialog {};\n"
                                "#include \"uTrabalhadorSync.h\"\n"
                                "void f() { plat::TDBConnection c; } // a TDBConnection in a comment counts not\n"
                                "void g(plat::TDBQuery& q) { q.SetSQL(DM1->QConfiguracao.SQL()); }\n"
                                "const char* h = \"update ws_pedidos set enviado = 1\";\n"
                                "void i() { QCoreApplication::processEvents(); }\n"});
    // A box of the program's, a widget by its base alone, that reads the
    // settings itself; and a window that reaches the worker through a
    // header of the services.
    fontes["app"].append(TFonte{"app/uPlantadaCaixa.cpp", {"uPlantadaCaixa.h"},
                                "void TPlantadaCaixa::AoExibir() { q.SetSQL(QStringLiteral(\"select 1\")); }\n"});
    fontes["app"].append(TFonte{"app/uPlantadaCaixa.h", {"uAlertaBase.h"},
                                "class TPlantadaCaixa : public TFAlertaBase {\n};\n"});
    fontes["app"].append(TFonte{"app/uPlantadaFerramenta.cpp", {"uPlantadaFerramenta.h", "uPlantadoServico.h"},
                                "TPlantadaFerramenta::TPlantadaFerramenta() {}\n"});
    fontes["app"].append(TFonte{"app/uPlantadaFerramenta.h", {},
                                "class TPlantadaFerramenta : public QWidget {\n};\n"});
    fontes["app_sync"].append(TFonte{"app/sync/uPlantadoServico.h", {"uSessaoFerramentas.h", "uExecutorTrabalhos.h"}, {}});
    // Below the windows a statement is at home.
    fontes["app_sync"].append(TFonte{"app/sync/Plantado.cpp", {}, "const char* s = \"select 1\";\n"});
    EXPECT_EQ(Linhas(JanelasQueFazemOTrabalho(fontes)),
              "app/uPlantada.cpp:2: o trabalhador\napp/uPlantada.cpp:3: uma conexão\napp/uPlantada.cpp:4: SQL\n"
              "app/uPlantada.cpp:5: SQL\napp/uPlantadaCaixa.cpp:1: SQL");
    EXPECT_EQ(Linhas(JanelasQueAlcancam(fontes, "uTrabalhadorSync.h")),
              "app/uPlantada.cpp: uTrabalhadorSync.h\n"
              "app/uPlantadaFerramenta.cpp: uPlantadoServico.h -> uExecutorTrabalhos.h -> uTrabalhadorSync.h");
    EXPECT_EQ(Linhas(ProcessEventsNoPrograma(fontes)), "app/uPlantada.cpp:6");
}

// The session composes units of one job each: no unit of its folder reaches
// the session's header, even through another, so each is read and built
// without it and reaches the session only through what it was given.
TEST(GrafoBibliotecas, TheSessionsUnitsStandWithoutTheSession)
{
    const TGrafo g = GrafoDoBuild();
    auto fontes = LerFontes(g, testsupport::SourceDir());
    const auto quemAlcanca = [&fontes] {
        QStringList achados;
        for (const TFonte& f : fontes.value("app_sync")) {
            const QString nome = f.Caminho.section(u'/', -1);
            if (!f.Caminho.startsWith(QLatin1String("app/sync/sessao/")) || nome.startsWith("uSessaoPrograma."))
                continue;
            const QStringList caminho = CaminhoDeInclusoes(fontes, nome, "uSessaoPrograma.h");
            if (!caminho.isEmpty())
                achados << nome + QStringLiteral(": ") + caminho.join(" -> ");
        }
        return achados;
    };
    const QList<TFonte> sincronia = fontes.value("app_sync");
    ASSERT_TRUE(std::any_of(sincronia.begin(), sincronia.end(),
                            [](const TFonte& f) { return f.Caminho.endsWith("sessao/uPassagensDePedidos.h"); }));
    EXPECT_EQ(Linhas(quemAlcanca()), "");

    // A unit that reaches back, through a header of its own.
    fontes["app_sync"].append(TFonte{"app/sync/sessao/uPlantadaUnidade.h", {"uPlantadoApoio.h"}, {}});
    fontes["app_sync"].append(TFonte{"app/sync/sessao/uPlantadoApoio.h", {"uSessaoPrograma.h"}, {}});
    EXPECT_EQ(Linhas(quemAlcanca()), "uPlantadaUnidade.h: uPlantadoApoio.h -> uSessaoPrograma.h\n"
                                     "uPlantadoApoio.h: uSessaoPrograma.h");
}
