// The build's link graph: no library links one that links it back, and no
// folder includes a header of a library it does not link. Each rule is shown
// first to catch a fault planted in the real graph.
#include "GrafoBibliotecas.h"
#include "TestDatabases.h"

#include <QFile>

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
    fontes["stock"].append(TFonte{"stock/Plantado.cpp", {"vtEstoque.h", "Controller.ProdutoEntrega.h"}});
    fontes["config"].append(TFonte{"config/Plantado.cpp", {"uPrincipal.h"}});
    EXPECT_EQ(Linhas(InclusoesForaDoAlcance(g, fontes, raiz)),
              "config/Plantado.cpp: uPrincipal.h (app)\nstock/Plantado.cpp: Controller.ProdutoEntrega.h (items)");
}
