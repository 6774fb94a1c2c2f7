// The main window's order list and status lines as the operator reads them:
// the row the operator picked stays current across passes (the order a
// failed pass stopped on becomes current), the date reads whole, a long
// status line is cut at a word with the whole text in its tooltip, and an
// order tick that found the export running runs as soon as it ends.
#include "DBGridC.h"
#include "RestauranteFixture.h"
#include "SondaSessao.h"
#include "EsperaSessao.h"
#include "UDM1.h"
#include "uLinhaStatus.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"
#include "uTrabalhadorSync.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

using testsupport::ItemPlataforma;
using testsupport::PedidoPlataforma;

namespace {

class ListaPedidosTest : public testsupport::RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        CriarJanela();
    }
    // An order the passes leave pending: its item is linked to no product.
    void Pendente(int id)
    {
        PedidoPlataforma p;
        p.Id = id;
        p.Telefone = QStringLiteral("119876%1").arg(id, 5, 10, QLatin1Char('0'));
        p.Itens = {ItemPlataforma{999, 1, 10, "Não", "Sem vínculo", {}}};
        InserirPedido(p);
    }
    void Passar()
    {
        FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    }
    static int Atual() { return DM1->QVerificar_ws_pedidos.FieldByName("id").AsInteger(); }
    static int LinhaDaGrade() { return FPrincipal->DBGridC1->currentIndex().row(); }
};

TEST_F(ListaPedidosTest, ThePickedOrderStaysCurrentAndAFailedPassShowsWhereItStopped)
{
    for (int id : {501, 502, 503})
        Pendente(id);
    Passar();
    ASSERT_EQ(DM1->QVerificar_ws_pedidos.RecordCount(), 3);

    // The operator picks the second row; the passes keep it current.
    FPrincipal->DBGridC1->selectRow(1);
    ASSERT_EQ(Atual(), 502);
    Passar();
    Passar();
    EXPECT_EQ(Atual(), 502);
    EXPECT_EQ(LinhaDaGrade(), 1);

    // A new order does not move it; an order that left the list gives the first row.
    Pendente(500);
    Passar();
    EXPECT_EQ(Atual(), 502);
    Platform("update ws_pedidos set enviado = 1 where id = 502");
    Passar();
    EXPECT_EQ(DM1->QVerificar_ws_pedidos.RecNo(), 0);

    // A pass whose connection is lost on an order ends there, and that order
    // is current: the one to skip.
    PedidoPlataforma p;
    p.Id = 504;
    p.Telefone = QStringLiteral("11987650504");
    InserirPedido(p);
    FPrincipal->DBGridC1->selectRow(0);
    testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).InjetarFalhaImportador = [](const QString& passo) {
        if (passo == "cliente")
            throw plat::EConexaoPerdida(QStringLiteral("falha injetada"));
    };
    Passar();
    EXPECT_TRUE(FPrincipal->Sessao().PausaAtiva());
    EXPECT_EQ(Atual(), 504);
    EXPECT_EQ(FPrincipal->DBGridC1->model()->index(LinhaDaGrade(), 0).data().toString(), "Cliente Teste");
}

TEST_F(ListaPedidosTest, TheDateColumnShowsTheWholeDateAndTheStatusLinesStayOneLine)
{
    for (QLabel* linha : {FPrincipal->Label1, FPrincipal->Label2})
        EXPECT_NE(qobject_cast<TLinhaStatus*>(linha), nullptr) << linha->objectName().toStdString();
    Pendente(510);
    MostrarPendentes();
    TDBGridC* grade = FPrincipal->DBGridC1;
    const QString data = grade->model()->index(0, 1).data().toString();
    EXPECT_EQ(data, "14/12/2026 12:30:00");
    // As wide as its contents ask, or wider.
    const int largura = grade->columnWidth(1);
    grade->resizeColumnToContents(1);
    EXPECT_GE(largura, grade->columnWidth(1));
}

// Both status lines are one line: a long text shows its start up to a whole
// word and "…", and the tooltip has it whole; a text that fits shows whole,
// without a tooltip.
TEST(LinhaStatus, LongTextCutAtAWordWithTheWholeTextInTheTooltip)
{
    TLinhaStatus linha;
    linha.resize(260, 20);
    linha.show();
    const QString longo = QStringLiteral("Pedido P1: Item \"Suco Natural\" não possui código Orvalis na nuvem; Item "
                                         "\"Item ID 998\" não possui código Orvalis na nuvem");
    linha.setText(longo);
    const QString visivel = linha.TextoVisivel();
    ASSERT_TRUE(visivel.endsWith(u'…')) << visivel.toStdString();
    const QString inicio = visivel.chopped(1);
    EXPECT_TRUE(longo.startsWith(inicio));
    EXPECT_EQ(longo.at(inicio.size()), u' ') << visivel.toStdString();
    EXPECT_LE(linha.fontMetrics().horizontalAdvance(visivel), linha.contentsRect().width());
    EXPECT_EQ(linha.text(), longo);
    QHelpEvent dica(QEvent::ToolTip, QPoint(5, 5), linha.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&linha, &dica);
    EXPECT_EQ(QToolTip::text(), longo);

    linha.setText(QStringLiteral("Pedidos verificados"));
    EXPECT_EQ(linha.TextoVisivel(), "Pedidos verificados");
    QApplication::sendEvent(&linha, &dica);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
}

// The order tick falls due while the catalogue export runs: it waits, and
// runs as soon as the export ends, not an order interval later.
TEST_F(ListaPedidosTest, AnOrderTickThatFoundTheExportRunningRunsWhenItEnds)
{
    Local("update configuracao set delivery_tempoverificacaopedido = 600000");
    ASSERT_TRUE(testsupport::ReconectarTudo(FPrincipal->Sessao()));
    FPrincipal->Sessao().AplicarConfiguracaoTimers();
    ASSERT_TRUE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoSiteRestaurante).isActive());
    PedidoPlataforma p;
    p.Id = 520;
    InserirPedido(p);

    auto chegou = std::make_shared<std::atomic<bool>>(false);
    auto liberar = std::make_shared<std::atomic<bool>>(false);
    testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).InjetarFalhaExportador = [chegou, liberar](const QString&) {
        if (*chegou)
            return;
        *chegou = true;
        for (int i = 0; i < 4000 && !*liberar; ++i)
            QThread::msleep(5);
    };
    FPrincipal->btnEnviarNuvemClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chegou->load(); }, 20000));
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    EXPECT_EQ(Contar("select count(*) from entrega"), 0);
    *liberar = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Contar("select count(*) from entrega") == 1; }, 20000));
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_TRUE(Enviado(520));
    EXPECT_TRUE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoSiteRestaurante).isActive());
}

}  // namespace
