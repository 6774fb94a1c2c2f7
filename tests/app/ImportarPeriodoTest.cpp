// The period import tool: its listing against the suite's platform and local
// databases, the window driven offscreen with real clicks and keys, and the
// batch with its stop button, log lines, summary and restart flags.
#include "AppFixture.h"
#include "EsperaSessao.h"
#include "SondaSessao.h"
#include "Clock.h"
#include "DBGridC.h"
#include "ModalTest.h"
#include "RestauranteFixture.h"
#include "UDM1.h"
#include "dbDMConexao.h"
#include "uAlerta.h"
#include "uDMImportarPeriodo.h"
#include "uImportacaoPeriodo.h"
#include "uImportarPeriodo.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"
#include "uSessaoPlataforma.h"
#include "uTrabalhadorSync.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

using testsupport::AppFixture;
using testsupport::QuandoModal;

namespace importar_periodo_test {
namespace {

const QDateTime kAgora(QDate(2026, 3, 10), QTime(15, 0));

}  // namespace

class ImportarPeriodoTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        plat::SetClock([] { return kAgora; });
        WriteAmbientesIni(DefaultAmbientes());
        WriteArquivoIni(QStringLiteral("[bd]\nhost=127.0.0.1\nnome=%1\n").arg(PgName()));
        Platform("delete from ws_pedidos");
        Local("delete from entrega");
        CreateModules();
        ASSERT_TRUE(testsupport::ReconectarLocal(FPrincipal->Sessao()));
        testsupport::TSondaSessao::DefinirUsuario(FPrincipal->Sessao(), 42);
        DMImportarPeriodo = new TDMImportarPeriodo(DMConexao->DBPostgres, DM1->DMConexaoNuvem);
    }

    void TearDown() override
    {
        Janela.reset();
        delete DMImportarPeriodo;
        DMImportarPeriodo = nullptr;
        plat::SetClock({});
        AppFixture::TearDown();
    }

    // A platform order of the account 42 unless told otherwise.
    void Pedido(int id, const QString& status, const QString& data, int enviado = 0, int userId = 42)
    {
        Platform(QStringLiteral("insert into ws_pedidos (id, user_id, codigo_pedido, data, status, enviado, nome, "
                                "telefone, forma_pagamento, total) values (%1, %2, 'C%1', '%3', '%4', %5, "
                                "'Cliente%20%1', '1199999%1', 'Pix', 10.5)")
                     .arg(id)
                     .arg(userId)
                     .arg(data, status)
                     .arg(enviado));
    }
    void EntregaLocal(int pedidoId, const QString& status = QStringLiteral("Fechada"))
    {
        Local(QStringLiteral("insert into entrega (status, codigopedidotarunedelivery) values ('%1', %2)")
                  .arg(status)
                  .arg(pedidoId));
    }

    static QStringList Coluna(QAbstractItemModel* m, int coluna)
    {
        QStringList l;
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->data(m->index(r, coluna)).toString();
        return l;
    }
    QStringList Ids() { return Coluna(Janela->grdPedidos->model(), 0); }
    QStringList Linhas() const
    {
        // The log without its time stamps.
        QStringList l;
        for (const QString& linha : Janela->mmLog->toPlainText().split(u'\n', Qt::SkipEmptyParts))
            l << linha.mid(11);
        return l;
    }

    void Abrir()
    {
        Janela = std::make_unique<TFImportarPeriodo>(FPrincipal->Sessao(), *DMImportarPeriodo);
        Janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Janela.get()));
    }
    void Listar(const QDate& inicio, const QDate& fim)
    {
        Janela->dtpInicio->setDate(inicio);
        Janela->dtpFim->setDate(fim);
        QTest::mouseClick(Janela->btnListar, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    }

    std::unique_ptr<TFImportarPeriodo> Janela;
};

TEST_F(ImportarPeriodoTest, WindowOpensWithItsControlsAndPausesTheTimers)
{
    // Restaurant mode stored; no tick comes by itself while the test runs.
    Local("update configuracao set delivery_tempoverificacao = 30000, delivery_tempoverificacaopedido = 30000");
    Local("update configuracao2 set delivery_usar_restaurante = true");
    ASSERT_TRUE(testsupport::RelerConfiguracoes(FPrincipal->Sessao()));
    FPrincipal->Sessao().AplicarConfiguracaoTimers();
    ASSERT_TRUE(FPrincipal->Sessao().Ligado(TTemporizador::ImportaPedidoSiteRestaurante));
    Abrir();
    EXPECT_EQ(Janela->windowTitle(), "Importar pedidos do site por período");
    EXPECT_EQ(Janela->size(), QSize(990, 610).expandedTo(Janela->minimumSize()));
    EXPECT_EQ(Janela->gbFiltro->title(), " Filtro ");
    EXPECT_EQ(Janela->dtpInicio->date(), QDate(2026, 3, 3));
    EXPECT_EQ(Janela->dtpFim->date(), QDate(2026, 3, 10));
    for (QCheckBox* c : {Janela->chkAberto, Janela->chkAndamento, Janela->chkFinalizado})
        EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    EXPECT_EQ(QStringList({Janela->chkAberto->text(), Janela->chkAndamento->text(), Janela->chkFinalizado->text()}),
              QStringList({"Aberto", "Em Andamento", "Finalizado"}));
    QStringList titulos;
    auto* m = Janela->grdPedidos->model();
    for (int c = 0; c < m->columnCount(); ++c)
        titulos << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, QStringList({"Pedido", "Cod. site", "Data", "Cliente", "Telefone", "Status site", "Pagamento",
                                    "Total", "Situação"}));
    EXPECT_EQ(Janela->grdPedidos->columnWidth(8), 140);
    EXPECT_TRUE(Janela->mmLog->isReadOnly());
    EXPECT_EQ(Janela->btnFechar->text(), "Fechar");
    EXPECT_EQ(Janela->pbProgresso->value(), 0);
    EXPECT_TRUE(Janela->lblResumo->text().isEmpty());

    EXPECT_FALSE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoSiteRestaurante).isActive());
    EXPECT_FALSE(FPrincipal->Sessao().Temporizador(TTemporizador::EnviaCadastros).isActive());
    EXPECT_FALSE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoRetaguarda).isActive());
    // "Fechar" closes it and the timers run as the settings say.
    QTest::mouseClick(Janela->btnFechar, Qt::LeftButton);
    EXPECT_FALSE(Janela->isVisible());
    EXPECT_TRUE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoSiteRestaurante).isActive());
    EXPECT_TRUE(FPrincipal->Sessao().Temporizador(TTemporizador::EnviaCadastros).isActive());
    EXPECT_FALSE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoRetaguarda).isActive());
}

// The menu: no login alerts and opens nothing; with a login it opens the one
// tool modally, and asking again while it is open does nothing.
TEST_F(ImportarPeriodoTest, MenuNeedsLoginAndOpensOneTool)
{
    testsupport::TSondaSessao::DefinirUsuario(FPrincipal->Sessao(), 0);
    FPrincipal->ImportarPorPeriodo1->trigger();
    EXPECT_EQ(Prompts->Texts(), QStringList({"Faça o login nas configurações antes de importar por período."}));
    EXPECT_EQ(Prompts->History()[0].TipoAlerta, plat::TAPressioneESC);
    EXPECT_EQ(FImportarPeriodo, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    testsupport::TSondaSessao::DefinirUsuario(FPrincipal->Sessao(), 42);
    Prompts->Clear();
    TFImportarPeriodo* aberta = nullptr;
    bool segundaAbriu = false;
    QuandoModal([&](QWidget* w) {
        aberta = qobject_cast<TFImportarPeriodo*>(w);
        ASSERT_NE(aberta, nullptr);
        EXPECT_EQ(FImportarPeriodo, aberta);
        FPrincipal->ImportarPorPeriodo1->trigger();
        segundaAbriu = QApplication::activeModalWidget() != w;
        QTest::keyClick(w, Qt::Key_Escape);
    });
    FPrincipal->ImportarPorPeriodo1->trigger();
    EXPECT_NE(aberta, nullptr);
    EXPECT_FALSE(segundaAbriu);
    EXPECT_EQ(FImportarPeriodo, nullptr);
    EXPECT_TRUE(Prompts->Texts().isEmpty());
}

TEST_F(ImportarPeriodoTest, DateAndStatusChecksRunNoQuery)
{
    Pedido(1, "Aberto", "2026-03-05 10:00:00");
    Abrir();
    Listar(QDate(2026, 3, 6), QDate(2026, 3, 5));
    EXPECT_EQ(Prompts->Texts(), QStringList({"A data final deve ser maior ou igual à data inicial."}));
    EXPECT_FALSE(DMImportarPeriodo->QPedidosPeriodo.Active());

    Prompts->Clear();
    for (QCheckBox* c : {Janela->chkAberto, Janela->chkAndamento, Janela->chkFinalizado})
        QTest::mouseClick(c, Qt::LeftButton);
    Listar(QDate(2026, 3, 5), QDate(2026, 3, 5));
    EXPECT_EQ(Prompts->Texts(), QStringList({"Marque ao menos um status."}));
    EXPECT_EQ(Prompts->History()[0].TipoAlerta, plat::TAPressioneESC);
    EXPECT_FALSE(DMImportarPeriodo->QPedidosPeriodo.Active());
}

// One day lists the whole day; the account's not-yet-sent orders of the
// ticked statuses only, in date order, each beside its local state.
TEST_F(ImportarPeriodoTest, ListingShowsTheStatesOfTheFilteredOrders)
{
    Pedido(10, "Aberto", "2026-03-05 00:00:00");
    Pedido(11, "Em Andamento", "2026-03-05 23:59:59");
    Pedido(12, "Finalizado", "2026-03-05 12:00:00");
    Pedido(13, "Cancelado", "2026-03-05 12:00:00");     // never asked for by the window
    Pedido(14, "Finalizado", "2026-03-06 00:00:00");    // the next day
    Pedido(15, "Finalizado", "2026-03-04 23:59:59");    // the day before
    Pedido(16, "Aberto", "2026-03-05 09:00:00", 1);     // already sent
    Pedido(17, "Aberto", "2026-03-05 09:00:00", 0, 43); // another account
    EntregaLocal(12);
    EntregaLocal(99);  // some other order's delivery
    Abrir();
    Listar(QDate(2026, 3, 5), QDate(2026, 3, 5));
    EXPECT_TRUE(Prompts->Texts().isEmpty()) << Prompts->Texts().join(" | ").toStdString();
    EXPECT_EQ(Ids(), QStringList({"10", "12", "11"}));
    auto* m = Janela->grdPedidos->model();
    EXPECT_EQ(Coluna(m, 8), QStringList({"Pendente", "Já importado", "Pendente"}));
    EXPECT_EQ(Coluna(m, 3), QStringList({"Cliente 10", "Cliente 12", "Cliente 11"}));
    EXPECT_EQ(Coluna(m, 7), QStringList({"10,50", "10,50", "10,50"}));
    EXPECT_EQ(Janela->lblResumo->text(), "3 pedido(s) pendente(s) no período");
    EXPECT_EQ(Janela->IdsPendentes(), QList<int32_t>({10, 11}));

    // Only the ticked statuses.
    QTest::mouseClick(Janela->chkAberto, Qt::LeftButton);
    QTest::mouseClick(Janela->chkFinalizado, Qt::LeftButton);
    QTest::mouseClick(Janela->btnListar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Ids(), QStringList({"11"}));
    EXPECT_EQ(Janela->lblResumo->text(), "1 pedido(s) pendente(s) no período");

    // The four states, cancelled orders asked for directly; the status
    // compared in any letter case.
    Platform("update ws_pedidos set status = 'CANCELADO' where id = 10");
    EntregaLocal(13, "Cancelada");
    // The data module asked directly, on sessions the test opens for it.
    DMConexao->DBPostgres.Connect();
    DM1->DMConexaoNuvem.Connect();
    auto& dm = *DMImportarPeriodo;
    QStringList etapas;
    dm.ListarPedidos(42, MyName(), QDateTime(QDate(2026, 3, 5), QTime(0, 0)), QDateTime(QDate(2026, 3, 6), QTime(0, 0)), true,
                     true, true, true, [&](const QString& t) { etapas << t; });
    EXPECT_EQ(etapas, QStringList({"Consultando pedidos na nuvem...", "Conferindo o que já foi importado..."}));
    EXPECT_EQ(Coluna(m, 0), QStringList({"10", "12", "13", "11"}));
    EXPECT_EQ(Coluna(m, 8), QStringList({"Cancelado no site", "Já importado", "Cancelar no Orvalis", "Pendente"}));
    EXPECT_EQ(dm.IdsPendentes(), QList<int32_t>({13, 11}));
    EXPECT_EQ(dm.PedidosNaLoja().keys().size(), 2);

    // Nothing found: the dictionary of the last listing is empty too.
    etapas.clear();
    dm.ListarPedidos(42, MyName(), QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 1, 2), QTime(0, 0)), true,
                     true, true, true, [&](const QString& t) { etapas << t; });
    EXPECT_EQ(etapas, QStringList({"Consultando pedidos na nuvem..."}));
    EXPECT_TRUE(dm.PedidosNaLoja().isEmpty());
    EXPECT_EQ(m->rowCount(), 0);
}

TEST_F(ImportarPeriodoTest, SummaryTexts)
{
    const struct {
        TResumoImportacaoPeriodo resumo;
        const char* texto;
    } casos[] = {
        {{0, 0, 0, 0, false}, "Importados 0 | cancelados 0 | ignorados 0 | erros 0"},
        {{3, 1, 2, 4, false}, "Importados 3 | cancelados 1 | ignorados 2 | erros 4"},
        {{3, 0, 0, 0, true}, "Importados 3 | cancelados 0 | ignorados 0 | erros 0 | parado pelo operador"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.resumo.Texto(), c.texto);
}

// "Marcar como enviados" flags the orders the operator was shown, of the
// account and the filter, and nothing else: not one that arrived after the
// listing, and it says so when some of those shown had been taken meanwhile.
TEST_F(ImportarPeriodoTest, MarkingFlagsTheListedOrdersOfTheAccount)
{
    Pedido(20, "Aberto", "2026-03-05 10:00:00");
    Pedido(21, "Finalizado", "2026-03-05 11:00:00");
    Pedido(22, "Cancelado", "2026-03-05 11:00:00");    // status not in the filter
    Pedido(23, "Aberto", "2026-03-04 11:00:00");       // before the period
    Pedido(24, "Aberto", "2026-03-05 11:00:00", 0, 43);  // another account
    Abrir();
    // Nothing listed yet.
    QTest::mouseClick(Janela->btnMarcarEnviados, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Prompts->Texts(), QStringList({"Não há pedidos filtrados para marcar."}));

    Listar(QDate(2026, 3, 5), QDate(2026, 3, 5));
    ASSERT_EQ(Ids(), QStringList({"20", "21"}));
    Pedido(25, "Em Andamento", "2026-03-05 12:00:00");  // arrives after the listing
    // "No" changes nothing.
    Prompts->Clear();
    Prompts->Answer(plat::mrNo);
    QTest::mouseClick(Janela->btnMarcarEnviados, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Prompts->Texts(), QStringList({"Deseja marcar como enviados todos os 2 pedido(s) filtrado(s)?"}));
    EXPECT_EQ(Prompts->History()[0].TipoAlerta, plat::TASimNao);
    EXPECT_EQ(PlatformValue("select count(*) from ws_pedidos where enviado = 1").toInt(), 0);

    Prompts->Clear();
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(Janela->btnMarcarEnviados, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Prompts->Texts(), QStringList({"Deseja marcar como enviados todos os 2 pedido(s) filtrado(s)?",
                                             "2 pedido(s) marcado(s) como enviado(s) com sucesso!"}));
    auto marcados = [this] {
        QStringList ids;
        plat::TDBQuery q(&PlatformConn);
        q.SetSQL("select id from ws_pedidos where enviado = 1 order by id");
        q.Open();
        for (; !q.Eof(); q.Next())
            ids << q.Fields()[0]->AsString();
        return ids;
    };
    EXPECT_EQ(marcados(), QStringList({"20", "21"}));
    EXPECT_EQ(Linhas(), QStringList({"2 pedido(s) marcado(s) como enviado(s) na nuvem."}));
    EXPECT_EQ(Ids(), QStringList({"25"}));
    EXPECT_EQ(Janela->lblResumo->text(), "1 pedido(s) pendente(s) no período");
    EXPECT_TRUE(Janela->btnImportar->isEnabled());
    EXPECT_EQ(Janela->btnFechar->text(), "Fechar");

    // Two shown, one of them taken by the timers meanwhile: the other is
    // flagged, and the count says why it is not two.
    Pedido(26, "Aberto", "2026-03-05 13:00:00");
    Listar(QDate(2026, 3, 5), QDate(2026, 3, 5));
    ASSERT_EQ(Ids(), QStringList({"25", "26"}));
    Platform("update ws_pedidos set enviado = 1 where id = 26");
    Janela->mmLog->clear();
    Prompts->Clear();
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(Janela->btnMarcarEnviados, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    const QString aviso = "1 de 2 pedido(s) listado(s) marcado(s) como enviado(s): os outros 1 já não estavam "
                          "pendentes na nuvem com este filtro.";
    EXPECT_EQ(Prompts->Texts(), QStringList({"Deseja marcar como enviados todos os 2 pedido(s) filtrado(s)?", aviso}));
    EXPECT_EQ(Linhas(), QStringList({"1 pedido(s) marcado(s) como enviado(s) na nuvem.", aviso}));
    EXPECT_EQ(marcados(), QStringList({"20", "21", "25", "26"}));
}

// The program's session as the tool sees it, except that renewing the
// platform connection is only counted: the window's own connections stay as
// the test leaves them.
class SessaoSemRenovacao : public ISessaoPlataforma {
public:
    explicit SessaoSemRenovacao(TSessaoPrograma& principal) : P(principal) {}
    TEstadoTimers PausarTimers() override { return P.PausarTimers(); }
    void RestaurarTimers(const TEstadoTimers& estado) override { P.RestaurarTimers(estado); }
    void RestaurarTimersDepois(const TEstadoTimers& estado) override { P.RestaurarTimersDepois(estado); }
    int32_t UsuarioPlataforma() const override { return P.UsuarioPlataforma(); }
    TLoginPlataforma LoginPlataforma() const override { return P.LoginPlataforma(); }
    void ReconectarNuvem() override { ++Renovacoes; }
    bool NuvemConectada() const override { return P.NuvemConectada(); }
    void FalhaNoPrograma(const QString& mensagem) override { P.FalhaNoPrograma(mensagem); }
    void PararTrabalho(TIdTrabalho id) override { P.PararTrabalho(id); }
    void ListarPeriodo(const TFiltroPeriodo& f, std::shared_ptr<TAvisosPeriodo> a, TConclusao<TListagemPeriodo> fim) override
    {
        P.ListarPeriodo(f, std::move(a), std::move(fim));
    }
    TIdTrabalho ImportarPeriodo(const TLoginPlataforma& l, const QList<int32_t>& ids, const TFiltroPeriodo& f,
                                std::shared_ptr<TAvisosPeriodo> a, TConclusao<TResumoImportacaoPeriodo> fim) override
    {
        return P.ImportarPeriodo(l, ids, f, std::move(a), std::move(fim));
    }
    void MarcarPeriodoEnviados(const TLoginPlataforma& l, const QList<int32_t>& ids, const TFiltroPeriodo& f,
                               TConclusao<int> fim) override
    {
        P.MarcarPeriodoEnviados(l, ids, f, std::move(fim));
    }
    void ItensSemVinculo(TConclusao<TItensListados> fim) override { P.ItensSemVinculo(std::move(fim)); }
    void ProdutosAtivos(TConclusao<TLinhas> fim) override { P.ProdutosAtivos(std::move(fim)); }
    void VincularItem(const TLoginPlataforma& l, int32_t cod, int32_t id, TConclusao<bool> fim) override
    {
        P.VincularItem(l, cod, id, std::move(fim));
    }

    TSessaoPrograma& P;
    int Renovacoes = 0;
};

// The listing and the marking run on the worker's own sessions: with the
// window's local and platform connections closed, the listed orders are
// flagged and the window's connections stay closed. A marking whose platform
// cannot be reached flags nothing and gives the buttons back.
TEST_F(ImportarPeriodoTest, MarkingRunsOnTheWorkersSessions)
{
    Pedido(20, "Aberto", "2026-03-05 10:00:00");
    Pedido(21, "Finalizado", "2026-03-05 11:00:00");
    Pedido(23, "Aberto", "2026-03-04 11:00:00");  // before the period
    DM1->ZConnection1.Disconnect();
    DM1->DMConexaoNuvem.Disconnect();
    SessaoSemRenovacao sessao(FPrincipal->Sessao());
    Janela = std::make_unique<TFImportarPeriodo>(sessao, *DMImportarPeriodo);
    Janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Janela.get()));
    Listar(QDate(2026, 3, 5), QDate(2026, 3, 5));
    ASSERT_EQ(Ids(), QStringList({"20", "21"}));

    const int iniciados = testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Iniciados();
    Prompts->Clear();
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(Janela->btnMarcarEnviados, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Prompts->Texts(), QStringList({"Deseja marcar como enviados todos os 2 pedido(s) filtrado(s)?",
                                             "2 pedido(s) marcado(s) como enviado(s) com sucesso!"}));
    EXPECT_EQ(PlatformValue("select group_concat(id order by id) from ws_pedidos where enviado = 1").toString(),
              "20,21");
    EXPECT_EQ(Linhas(), QStringList({"2 pedido(s) marcado(s) como enviado(s) na nuvem."}));
    EXPECT_TRUE(Ids().isEmpty());
    // The marking and the listing after it.
    EXPECT_EQ(testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Iniciados() - iniciados, 2);
    EXPECT_EQ(sessao.Renovacoes, 3);
    EXPECT_FALSE(DM1->ZConnection1.Connected());
    EXPECT_FALSE(DM1->DMConexaoNuvem.Connected());

    // The platform unreachable when the marking runs.
    Pedido(26, "Aberto", "2026-03-05 13:00:00");
    Listar(QDate(2026, 3, 5), QDate(2026, 3, 5));
    ASSERT_EQ(Ids(), QStringList({"26"}));
    const int portaNuvem = FPrincipal->Sessao().Conexoes().Nuvem.Port;
    testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Nuvem.Port = 1;
    Prompts->Clear();
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(Janela->btnMarcarEnviados, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Nuvem.Port = portaNuvem;
    EXPECT_EQ(Prompts->Texts(), QStringList({"Deseja marcar como enviados todos os 1 pedido(s) filtrado(s)?"}));
    EXPECT_EQ(PlatformValue("select count(*) from ws_pedidos where enviado = 1").toInt(), 2);
    EXPECT_EQ(Linhas(), QStringList({"2 pedido(s) marcado(s) como enviado(s) na nuvem."}));
    EXPECT_TRUE(Janela->btnMarcarEnviados->isEnabled());
    EXPECT_EQ(Janela->btnFechar->text(), "Fechar");
    EXPECT_EQ(Ids(), QStringList({"26"}));
    Janela.reset();  // before the session it holds
}

// More orders than one statement binds go in parts: each one asked for,
// and none other, is flagged.
TEST_F(ImportarPeriodoTest, MarkingManyOrdersFlagsEachOneAskedFor)
{
    QStringList valores;
    for (int id = 1000; id < 2200; ++id)
        valores << QStringLiteral("(%1, 42, 'C%1', '2026-03-05 10:00:00', 'Aberto', 0, 'Cliente', '11999', 'Pix', 1)")
                       .arg(id);
    Platform("insert into ws_pedidos (id, user_id, codigo_pedido, data, status, enviado, nome, telefone, "
             "forma_pagamento, total) values " + valores.join(u','));
    // The data module asked directly, on sessions the test opens for it.
    DMConexao->DBPostgres.Connect();
    DM1->DMConexaoNuvem.Connect();
    auto& dm = *DMImportarPeriodo;
    dm.ListarPedidos(42, MyName(), QDateTime(QDate(2026, 3, 5), QTime(0, 0)), QDateTime(QDate(2026, 3, 6), QTime(0, 0)), true,
                     true, true, false);
    const QList<int32_t> ids = dm.IdsListados();
    ASSERT_EQ(ids.size(), 1200);
    EXPECT_EQ(dm.MarcarComoEnviados(ids.mid(0, 1001)), 1001);
    EXPECT_EQ(PlatformValue("select count(*) from ws_pedidos where enviado = 1").toInt(), 1001);
    EXPECT_EQ(PlatformValue("select min(id) from ws_pedidos where enviado = 0").toInt(), ids[1001]);
}

// ------------------------------------------------------------------ batches

// Orders of the account 1 of the restaurant fixture, imported for real
// through the per-order import.
class ImportarPeriodoLoteTest : public testsupport::RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        plat::SetClock([] { return QDateTime(QDate(2026, 12, 14), QTime(15, 0)); });
        CriarJanela();
        DMImportarPeriodo = new TDMImportarPeriodo(DMConexao->DBPostgres, DM1->DMConexaoNuvem);
    }

    void TearDown() override
    {
        Janela.reset();
        delete DMImportarPeriodo;
        DMImportarPeriodo = nullptr;
        plat::SetClock({});
        RestauranteFixture::TearDown();
    }

    void Abrir()
    {
        Janela = std::make_unique<TFImportarPeriodo>(FPrincipal->Sessao(), *DMImportarPeriodo);
        Janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Janela.get()));
    }
    void Pedido(int id, const QString& status = QStringLiteral("Aberto"), int produto = 101)
    {
        testsupport::PedidoPlataforma p;
        p.Id = id;
        p.Status = status;
        p.Telefone = QStringLiteral("119876%1").arg(id, 5, 10, QLatin1Char('0'));
        p.Itens = {testsupport::ItemPlataforma{produto, 1, 25, "Não", "Pizza", {}}};
        InserirPedido(p);
    }
    QStringList Log() const
    {
        QStringList l;
        for (const QString& linha : Janela->mmLog->toPlainText().split(u'\n', Qt::SkipEmptyParts))
            l << linha.mid(11);
        return l;
    }
    int Sequencia(int pedido)
    {
        return LocalValue(QStringLiteral("select sequenciadiariaentrega from entrega where "
                                         "codigopedidotarunedelivery = %1").arg(pedido)).toInt();
    }

    std::unique_ptr<TFImportarPeriodo> Janela;
};

// Ten pending orders, "Parar" clicked while the third is imported: three
// are imported and flagged, the rest stay listed. While the batch runs the
// buttons are off, the window refuses to close, and the restart flag the
// first numbering cleared is set again afterwards; the counter's flag,
// which was off, stays off.
TEST_F(ImportarPeriodoLoteTest, BatchOfTenStoppedAfterThree)
{
    for (int id = 1; id <= 10; ++id)
        Pedido(id);
    Config1("zerarsequenciadiaria = true, zerarsequenciadiariabalcao = false");
    Abrir();
    QTest::mouseClick(Janela->btnListar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_EQ(Janela->grdPedidos->model()->rowCount(), 10);

    bool durante = false, fechouDurante = true, flagDurante = true;
    auto clicou = std::make_shared<std::atomic<bool>>(false);
    QString resumoAoParar;
    const auto sonda = QObject::connect(Janela->pbProgresso, &QProgressBar::valueChanged, Janela.get(), [&](int v) {
        if (v == 1) {
            durante = Janela->btnFechar->text() == "Parar" && !Janela->btnImportar->isEnabled() &&
                      !Janela->btnListar->isEnabled() && !Janela->btnMarcarEnviados->isEnabled() &&
                      !Janela->gbFiltro->isEnabled() && Janela->Importando();
            QTest::keyClick(Janela.get(), Qt::Key_Escape);
            Janela->close();
            fechouDurante = !Janela->isVisible();
            flagDurante = LocalValue("select zerarsequenciadiaria from configuracao").toBool();
        }
        if (v == 3) {
            // Clicked as the third order finishes: no fourth one starts.
            QTest::mouseClick(Janela->btnFechar, Qt::LeftButton);
            resumoAoParar = Janela->lblResumo->text();
            *clicou = true;
        }
    });
    // The worker waits after the third order until the click has come, as
    // the operator's click would land while it is still on that order.
    testsupport::TSondaSessao::AposPedidoPeriodo(FPrincipal->Sessao()) = [clicou](plat::TDBConnection&, int feitos) {
        for (int i = 0; feitos == 3 && !*clicou && i < 2000; ++i)
            QThread::msleep(5);
    };
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(Janela->btnImportar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));

    const QString resumo = "Importados 3 | cancelados 0 | ignorados 0 | erros 0 | parado pelo operador";
    EXPECT_EQ(Prompts->Texts(),
              QStringList({"Importar 10 pedido(s) mantendo a data do pedido?", "Aguarde o término da importação.",
                           "Aguarde o término da importação.", resumo + "\r\nVeja o detalhe no log."}));
    EXPECT_EQ(Prompts->History()[0].TipoAlerta, plat::TASimNao);
    EXPECT_TRUE(durante);
    EXPECT_FALSE(fechouDurante);
    EXPECT_FALSE(flagDurante);
    EXPECT_EQ(resumoAoParar, "Parando após o pedido atual...");
    EXPECT_EQ(Contar("select count(*) from entrega"), 3);
    for (int id = 1; id <= 10; ++id)
        EXPECT_EQ(Enviado(id), id <= 3) << id;
    EXPECT_EQ(Sequencia(1), 1);
    EXPECT_TRUE(LocalValue("select zerarsequenciadiaria from configuracao").toBool());
    EXPECT_FALSE(LocalValue("select zerarsequenciadiariabalcao from configuracao").toBool());
    EXPECT_EQ(Janela->pbProgresso->value(), 3);
    EXPECT_EQ(Janela->lblResumo->text(), resumo);
    EXPECT_EQ(Log(), QStringList({resumo}));
    EXPECT_EQ(Janela->grdPedidos->model()->rowCount(), 7);
    EXPECT_EQ(Janela->btnFechar->text(), "Fechar");
    EXPECT_TRUE(Janela->btnImportar->isEnabled());
    EXPECT_TRUE(Janela->gbFiltro->isEnabled());
    EXPECT_FALSE(Janela->Importando());
    EXPECT_TRUE(Janela->isVisible());

    // The stop was that batch's: the next one imports every order left.
    QObject::disconnect(sonda);
    testsupport::TSondaSessao::AposPedidoPeriodo(FPrincipal->Sessao()) = nullptr;
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(Janela->btnImportar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Contar("select count(*) from entrega"), 10);
    for (int id = 1; id <= 10; ++id)
        EXPECT_TRUE(Enviado(id)) << id;
}

// "Parar" on a batch still waiting behind a timer pass: the pass ends whole,
// the batch never starts and ends as a stopped batch that imported nothing,
// and the tool can be closed at once; the pass itself was not stopped.
TEST_F(ImportarPeriodoLoteTest, BatchStoppedWhileItWaitsBehindAPass)
{
    for (int id = 1; id <= 3; ++id)
        Pedido(id);
    Abrir();
    QTest::mouseClick(Janela->btnListar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_EQ(Janela->grdPedidos->model()->rowCount(), 3);

    // A timer pass over the same orders, held on its first one.
    auto chegou = std::make_shared<std::atomic<bool>>(false);
    auto liberar = std::make_shared<std::atomic<bool>>(false);
    auto guarda = qScopeGuard([liberar] { *liberar = true; });
    testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).InjetarFalhaImportador =
        PresoNoPasso("cliente", chegou, liberar);
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(QTest::qWaitFor([chegou] { return chegou->load(); }, 20000));
    auto pedidosDoLote = std::make_shared<std::atomic<int>>(0);
    testsupport::TSondaSessao::AposPedidoPeriodo(FPrincipal->Sessao()) =
        [pedidosDoLote](plat::TDBConnection&, int) { ++*pedidosDoLote; };

    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(Janela->btnImportar, Qt::LeftButton);
    ASSERT_TRUE(Janela->Importando());
    EXPECT_EQ(FPrincipal->Sessao().TrabalhosNaFila(), 1);
    QTest::mouseClick(Janela->btnFechar, Qt::LeftButton);
    EXPECT_FALSE(testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).ParadaPedida());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Janela->Importando(); }, 5000));
    EXPECT_EQ(Janela->btnFechar->text(), "Fechar");
    EXPECT_EQ(FPrincipal->Sessao().Trabalho(), TTrabalho::PassagemPedidos);

    *liberar = true;
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    const QString resumo = "Importados 0 | cancelados 0 | ignorados 0 | erros 0 | parado pelo operador";
    EXPECT_EQ(*pedidosDoLote, 0);
    EXPECT_EQ(Contar("select count(*) from entrega"), 3);
    for (int id = 1; id <= 3; ++id)
        EXPECT_TRUE(Enviado(id)) << id;
    EXPECT_EQ(Janela->lblResumo->text(), resumo);
    EXPECT_EQ(Log(), QStringList({resumo}));
    EXPECT_EQ(Prompts->Texts(), QStringList({"Importar 3 pedido(s) mantendo a data do pedido?",
                                             resumo + "\r\nVeja o detalhe no log."}));
    Janela->close();
    EXPECT_FALSE(Janela->isVisible());
}

// The box asking to wait opens while the batch runs and is still up when the
// batch ends (its own event loop brings the end): the end takes it away
// before telling the summary, so no "Aguarde" is left after the batch.
TEST_F(ImportarPeriodoLoteTest, TheWaitBoxGoesWhenTheBatchEnds)
{
    // The real box for the wait; every other one answered by the script.
    struct Prompt : testsupport::ScriptedPrompt {
        bool Alerta(const plat::TPedidoAlerta& p) override
        {
            if (p.Texto != "Aguarde o término da importação.") {
                AguardeVisivelDepois |= FAlerta && FAlerta->isVisible();
                return ScriptedPrompt::Alerta(p);
            }
            ScriptedPrompt::Alerta(p);
            ++Abertas;
            const bool r = p.Exibir();
            ++Fechadas;
            return r;
        }
        int Abertas = 0, Fechadas = 0;
        bool AguardeVisivelDepois = false;
    };
    Prompts.reset();
    auto* prompt = new Prompt;
    Prompts.reset(prompt);

    for (int id = 1; id <= 3; ++id)
        Pedido(id);
    Abrir();
    QTest::mouseClick(Janela->btnListar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_EQ(Janela->grdPedidos->model()->rowCount(), 3);
    // Were the batch's end never to close the box, the test would.
    bool fechadaPeloTeste = false;
    QTimer seguranca;
    seguranca.setSingleShot(true);
    QObject::connect(&seguranca, &QTimer::timeout, [&] {
        if (prompt->Fechadas < prompt->Abertas && FAlerta) {
            fechadaPeloTeste = true;
            FAlerta->reject();
        }
    });
    QObject::connect(Janela->pbProgresso, &QProgressBar::valueChanged, Janela.get(), [&](int v) {
        if (v != 1)
            return;
        seguranca.start(60000);
        Janela->close();
    });
    prompt->Answer(plat::mrYes);
    QTest::mouseClick(Janela->btnImportar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt->Fechadas == prompt->Abertas; }, 70000));

    EXPECT_EQ(prompt->Abertas, 1);
    EXPECT_FALSE(fechadaPeloTeste);
    EXPECT_FALSE(prompt->AguardeVisivelDepois);
    const QString resumo = "Importados 3 | cancelados 0 | ignorados 0 | erros 0";
    EXPECT_EQ(prompt->Texts(), QStringList({"Importar 3 pedido(s) mantendo a data do pedido?",
                                            "Aguarde o término da importação.", resumo + "\r\nVeja o detalhe no log."}));
    EXPECT_TRUE(Janela->isVisible());
    EXPECT_FALSE(Janela->Importando());
}

// One batch over every outcome: imported, an item without a product, an id
// the listing no longer holds, an order a delivery appeared for after the
// listing, and a cancelled one whose local delivery is cancelled now.
TEST_F(ImportarPeriodoLoteTest, EachOutcomeIsCountedAndLogged)
{
    Pedido(24);
    Abrir();
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(Janela->btnListar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    QTest::mouseClick(Janela->btnImportar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_TRUE(Enviado(24));
    Platform("update ws_pedidos set status = 'Cancelado', enviado = 0 where id = 24");

    Pedido(21);
    Pedido(22, "Em Andamento", 109);  // its item is linked to nothing
    Pedido(23, "Finalizado");
    // The window lists no cancelled order; the data module is asked
    // directly, on sessions the test opens for it.
    DMConexao->DBPostgres.Connect();
    DM1->DMConexaoNuvem.Connect();
    DMImportarPeriodo->ListarPedidos(1, MyName(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                                     QDateTime(QDate(2026, 12, 15), QTime(0, 0)), true, true, true, true);
    ASSERT_EQ(DMImportarPeriodo->IdsPendentes(), QList<int32_t>({21, 22, 23, 24}));
    Local("insert into entrega (status, codigopedidotarunedelivery) values ('Fechada', 23)");
    Janela->mmLog->clear();
    Prompts->Clear();
    Prompts->Answer(plat::mrYes);
    Janela->ImportarLista({21, 22, 999, 23, 24});
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));

    const QString resumo = "Importados 1 | cancelados 1 | ignorados 1 | erros 2";
    ASSERT_EQ(Prompts->Texts().size(), 2);
    EXPECT_EQ(Prompts->Texts()[0], "Importar 5 pedido(s) mantendo a data do pedido?");
    EXPECT_EQ(Prompts->Texts()[1], resumo + "\r\nVeja o detalhe no log.");
    const QStringList log = Log();
    ASSERT_GE(log.size(), 3);
    EXPECT_TRUE(log[0].startsWith("pedido 22 (COD SITE P22, 14/12 12:30) -> ERRO: ")) << log[0].toStdString();
    EXPECT_EQ(log[1], "pedido 999 -> ERRO: não está mais na lista");
    EXPECT_EQ(log.last(), resumo);
    EXPECT_TRUE(Enviado(21));
    EXPECT_FALSE(Enviado(22));
    EXPECT_TRUE(Enviado(24));
    EXPECT_EQ(LocalValue("select status from entrega where codigopedidotarunedelivery = 24").toString(), "Cancelada");
    EXPECT_EQ(Contar("select count(*) from entrega where codigopedidotarunedelivery = 22"), 0);
}

// "Sair" while a batch runs: one stop covers every job, so the batch ends
// after the order in progress and the session then says the program may end.
TEST_F(ImportarPeriodoLoteTest, SairDuringABatchEndsItAfterTheOrderInProgress)
{
    for (int id = 1; id <= 6; ++id)
        Pedido(id);
    Abrir();
    QTest::mouseClick(Janela->btnListar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_EQ(Janela->grdPedidos->model()->rowCount(), 6);

    QSignalSpy fim(&FPrincipal->Sessao(), &TSessaoPrograma::Fechar);
    // The worker waits after the second order until "Sair" has come.
    auto saiu = std::make_shared<std::atomic<bool>>(false);
    testsupport::TSondaSessao::AposPedidoPeriodo(FPrincipal->Sessao()) = [saiu](plat::TDBConnection&, int feitos) {
        for (int i = 0; feitos == 2 && !*saiu && i < 2000; ++i)
            QThread::msleep(5);
    };
    QObject::connect(Janela->pbProgresso, &QProgressBar::valueChanged, Janela.get(), [&](int v) {
        if (v == 2 && !*saiu) {
            FPrincipal->Sair1->trigger();
            EXPECT_EQ(fim.count(), 0);
            *saiu = true;
        }
    });
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(Janela->btnImportar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));

    EXPECT_TRUE(*saiu);
    EXPECT_EQ(fim.count(), 1);
    EXPECT_EQ(Contar("select count(*) from entrega"), 2);
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ(Enviado(id), id <= 2) << id;
}

// Nothing pending: the alert, and no question.
TEST_F(ImportarPeriodoLoteTest, NothingToImport)
{
    Abrir();
    QTest::mouseClick(Janela->btnImportar, Qt::LeftButton);
    QTest::mouseClick(Janela->btnListar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    QTest::mouseClick(Janela->btnImportar, Qt::LeftButton);
    EXPECT_EQ(Prompts->Texts(), QStringList({"Nenhum pedido para importar.", "Nenhum pedido para importar."}));
    // A "no" to the question imports nothing.
    Pedido(31);
    QTest::mouseClick(Janela->btnListar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    Prompts->Clear();
    Prompts->Answer(plat::mrNo);
    QTest::mouseClick(Janela->btnImportar, Qt::LeftButton);
    EXPECT_EQ(Prompts->Texts(), QStringList({"Importar 1 pedido(s) mantendo a data do pedido?"}));
    EXPECT_FALSE(Enviado(31));
    EXPECT_EQ(Contar("select count(*) from entrega"), 0);
}

// A settings row missing when the batch starts: nothing is imported on
// values made up in its place; the batch says why, and the order stays
// pending for when the row is back.
TEST_F(ImportarPeriodoLoteTest, ASettingsRowMissingImportsNothing)
{
    Pedido(51);
    Abrir();
    QTest::mouseClick(Janela->btnListar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    Local("create table configuracao2_guardada as select * from configuracao2");
    Local("delete from configuracao2");
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(Janela->btnImportar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    Local("insert into configuracao2 select * from configuracao2_guardada");
    Local("drop table configuracao2_guardada");
    EXPECT_EQ(Prompts->Texts().last(),
              "A importação parou: configurações não encontradas no banco local");
    EXPECT_EQ(Contar("select count(*) from entrega"), 0);
    EXPECT_EQ(Contar("select count(*) from pedidovenda"), 0);
    EXPECT_FALSE(Enviado(51));
}

// The platform session dies between two orders: the next order fails in the
// database layer and is logged, the platform connection is renewed, and the
// batch goes on with the order after it.
TEST_F(ImportarPeriodoLoteTest, LostPlatformSessionIsRenewedBeforeTheNextOrder)
{
    for (int id = 41; id <= 43; ++id)
        Pedido(id);
    Abrir();
    QTest::mouseClick(Janela->btnListar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    // The batch's own platform session, on the worker, dies after the first order.
    testsupport::TSondaSessao::AposPedidoPeriodo(FPrincipal->Sessao()) = [this](plat::TDBConnection& nuvem, int feitos) {
        if (feitos != 1)
            return;
        plat::TDBQuery sessao(&nuvem);
        sessao.SetSQL("select connection_id()");
        sessao.Open();
        plat::TDBConnection outra;
        testsupport::ConfigureMy(outra, MyName());
        outra.Connect();
        outra.ExecSQL(QStringLiteral("kill %1").arg(sessao.Fields()[0]->AsLargeInt()));
    };
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(Janela->btnImportar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));

    const QString resumo = "Importados 2 | cancelados 0 | ignorados 0 | erros 1";
    EXPECT_EQ(Janela->lblResumo->text(), resumo);
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 2) << log.join(" / ").toStdString();
    EXPECT_TRUE(log[0].startsWith("pedido 42 (COD SITE P42, 14/12 12:30) -> ERRO: ")) << log[0].toStdString();
    EXPECT_TRUE(Enviado(41));
    EXPECT_FALSE(Enviado(42));
    EXPECT_TRUE(Enviado(43));
    EXPECT_EQ(Contar("select count(*) from entrega where codigopedidotarunedelivery = 42"), 0);
    EXPECT_TRUE(FPrincipal->Sessao().NuvemConectada());
}
}  // namespace importar_periodo_test
