// Item linking: the list of the account's unlinked platform items and the
// product picker, driven offscreen with real clicks and keys against the
// suite's databases.
#include "AppFixture.h"
#include "EsperaSessao.h"
#include "SondaSessao.h"
#include "DBComponents.h"
#include "DBGridC.h"
#include "ModalTest.h"
#include "UDM1.h"
#include "uAcoesPlataforma.h"
#include "uListaItensSiteSemVinculo.h"
#include "uListaProdutosOrvalis.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"
#include "uTrabalhadorSync.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::AppFixture;
using testsupport::QuandoModal;

class VinculoItensTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        WriteAmbientesIni(DefaultAmbientes());
        WriteArquivoIni(QStringLiteral("[bd]\nhost=127.0.0.1\nnome=%1\n").arg(PgName()));
        Local("delete from produto");
        Local("insert into produto (codproduto, descricao, preco, inativo) values "
              "(10, 'Banana', 3.5, false), (11, 'Calabresa Acebolada', 42, null), (12, 'CALDO VERDE', 1234.5, false), "
              "(13, 'Caldo Inativo', 5, true), (14, 'cal Mineira', 0, false)");
        Platform("delete from ws_itens");
        Platform("insert into ws_itens (id, user_id, nome_item, preco_item, codigo_orvalis) values "
                 "(1, 42, 'Pizza Calabresa ', 45.9, null), (2, 42, 'Caldo', 0, 0), (3, 42, 'Agua', 1234.5, -1), "
                 "(4, 42, 'Ligado', 10, 99999), (5, 43, 'Outra Conta', 10, null)");
        CreateModules();
        ASSERT_TRUE(testsupport::ReconectarTudo(FPrincipal->Sessao()));
        testsupport::TSondaSessao::DefinirUsuario(FPrincipal->Sessao(), 42);
    }

    QVariant Codigo(int id) { return PlatformValue(QStringLiteral("select codigo_orvalis from ws_itens where id = %1").arg(id)); }

    static QStringList Coluna(plat::TDBQuery& q, const char* campo)
    {
        QStringList l;
        const int i = q.FieldByName(campo).Index();
        for (int r = 0; r < q.RecordCount(); ++r)
            l << q.ValueAt(r, i).toString();
        return l;
    }

    // Shown, with what it asked the session for in place.
    static void Abrir(QDialog& d)
    {
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    }
};

TEST_F(VinculoItensTest, ListShowsOnlyTheAccountsUnlinkedItems)
{
    testsupport::TSondaSessao::Temporizador(FPrincipal->Sessao(), TTemporizador::ImportaPedidoRetaguarda).setInterval(30000);
    testsupport::TSondaSessao::Ligar(FPrincipal->Sessao(), TTemporizador::ImportaPedidoRetaguarda, true);
    TFListaItensSiteSemVinculo lista(FPrincipal->Sessao());
    Abrir(lista);
    EXPECT_EQ(lista.windowTitle(), "Itens do Site sem Vínculo");
    EXPECT_FALSE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoRetaguarda).isActive());
    EXPECT_EQ(Coluna(lista.QryItensSite, "nome_item"), QStringList({"Agua", "Caldo", "Pizza Calabresa "}));
    EXPECT_EQ(lista.lblTotal->text(), "Total de itens sem vínculo: 3 (Duplo clique para vincular)");
    auto* modelo = lista.DBGrid1->model();
    EXPECT_EQ(modelo->headerData(2, Qt::Horizontal).toString(), "Preço Site (R$)");
    EXPECT_EQ(modelo->data(modelo->index(0, 2)).toString(), "R$ 1.234,50");
    lista.reject();
    EXPECT_FALSE(lista.QryItensSite.Active());
    EXPECT_TRUE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoRetaguarda).isActive());

    // Nothing left, no login, no platform connection.
    Platform("update ws_itens set codigo_orvalis = 10 where user_id = 42");
    const struct {
        int userId;
        bool conectado;
        const char* texto;
    } casos[] = {{42, true, "Nenhum item pendente de vínculo encontrado!"},
                 {0, true, "Usuário não autenticado."},
                 {42, false, "Sem conexão com a nuvem."}};
    for (const auto& c : casos) {
        testsupport::TSondaSessao::DefinirUsuario(FPrincipal->Sessao(), c.userId);
        if (!c.conectado)
            testsupport::TSondaSessao::DefinirNuvemConectada(FPrincipal->Sessao(), false);
        TFListaItensSiteSemVinculo outra(FPrincipal->Sessao());
        Abrir(outra);
        EXPECT_EQ(outra.lblTotal->text(), c.texto);
        EXPECT_EQ(outra.DBGrid1->model()->rowCount(), 0);
        // Linking with nothing listed tells so.
        Prompts->Clear();
        QTest::mouseClick(outra.btnVincular, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        EXPECT_EQ(Prompts->Texts(), QStringList({"Nenhum item do site selecionado."}));
        outra.reject();
    }
}

// Right after a platform outage (the pause on, the last reconnection
// without the platform, which answers again): the list opened from the menu
// is read after the reconnection the menu asked for, and shows the items.
TEST_F(VinculoItensTest, ListOpenedRightAfterAnOutageShowsTheItems)
{
    TSessaoPrograma& s = FPrincipal->Sessao();
    testsupport::TSondaSessao::DefinirNuvemConectada(s, false);
    s.TratarErroTimers("Reconectar", "Falha na conexão");
    ASSERT_TRUE(s.PausaAtiva());
    QString texto;
    int linhas = -1;
    testsupport::QuandoModal([&](QWidget* w) {
        auto* lista = qobject_cast<TFListaItensSiteSemVinculo*>(w);
        ASSERT_NE(lista, nullptr);
        EXPECT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        texto = lista->lblTotal->text();
        linhas = lista->DBGrid1->model()->rowCount();
        lista->reject();
    });
    FPrincipal->miItensSemVinculo->trigger();
    EXPECT_EQ(texto, "Total de itens sem vínculo: 3 (Duplo clique para vincular)");
    EXPECT_EQ(linhas, 3);
    EXPECT_TRUE(s.NuvemConectada());
}

TEST_F(VinculoItensTest, MenuWithoutLoginAlertsAndOpensNothing)
{
    testsupport::TSondaSessao::DefinirUsuario(FPrincipal->Sessao(), 0);
    FPrincipal->miItensSemVinculo->trigger();
    EXPECT_EQ(Prompts->Texts(), QStringList({"Faça o login nas configurações antes de listar os itens."}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Enter on the selected item opens the picker; typing finds the product, a
// "no" to the question keeps the picker open, a "yes" links the one item and
// the list drops it.
TEST_F(VinculoItensTest, LinkingAnItemFromTheList)
{
    TFListaItensSiteSemVinculo lista(FPrincipal->Sessao());
    Abrir(lista);
    lista.QryItensSite.SetRecNo(2);  // Pizza Calabresa, id 1
    QString rotulo;
    QString selecionadoAposNao;
    bool abertoAposNao = false;
    QuandoModal(
        [&](QWidget* w) {
            auto* picker = qobject_cast<TFListaProdutosOrvalis*>(w);
            ASSERT_NE(picker, nullptr);
            ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
            EXPECT_EQ(picker->windowTitle(), "Vincular Produto Orvalis");
            rotulo = picker->lblItemSite->text();
            EXPECT_EQ(Coluna(picker->QryProdutos, "descricao"),
                      QStringList({"Banana", "CALDO VERDE", "Calabresa Acebolada", "cal Mineira"}));
            QTest::keyClicks(picker->edtpesquisa, "CALD");
            EXPECT_EQ(picker->QryProdutos.FieldByName("codproduto").AsInteger(), 12);
            QTest::keyClick(picker->edtpesquisa, Qt::Key_Down);
            EXPECT_EQ(picker->QryProdutos.FieldByName("codproduto").AsInteger(), 11);
            Prompts->Answer(plat::mrNo);
            QTest::keyClick(picker->edtpesquisa, Qt::Key_Return);
            abertoAposNao = picker->isVisible();
            selecionadoAposNao = picker->QryProdutos.FieldByName("descricao").AsString();
            Prompts->Answer(plat::mrYes);
            QTest::mouseClick(picker->btnConfirmar, Qt::LeftButton);
            ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        },
        &lista);
    QTest::keyClick(lista.DBGrid1, Qt::Key_Return);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));

    EXPECT_EQ(rotulo, "Item do Site: [ID 1] Pizza Calabresa - R$ 45,90");
    EXPECT_TRUE(abertoAposNao);
    EXPECT_EQ(selecionadoAposNao, "Calabresa Acebolada");
    const QString pergunta = "Confirma o vínculo do item do site:\r\n\"[ID 1] Pizza Calabresa\"\r\n\r\n"
                             "Ao produto do Orvalis:\r\n\"[11] Calabresa Acebolada\"?";
    EXPECT_EQ(Prompts->Texts(), QStringList({pergunta, pergunta, "Vínculo realizado com sucesso!"}));
    EXPECT_EQ(Codigo(1).toInt(), 11);
    EXPECT_EQ(Codigo(2).toInt(), 0);
    EXPECT_TRUE(Codigo(5).isNull());
    EXPECT_EQ(lista.lblTotal->text(), "Total de itens sem vínculo: 2 (Duplo clique para vincular)");
    lista.reject();
}

TEST_F(VinculoItensTest, PickerSearchAndLabel)
{
    TFListaProdutosOrvalis picker(FPrincipal->Sessao());
    picker.FIdItem = 2;
    picker.FLogin = FPrincipal->Sessao().LoginPlataforma();
    picker.FNomeItem = "Caldo %1";
    picker.FPrecoItem = 0;
    Abrir(picker);
    EXPECT_EQ(picker.lblItemSite->text(), "Item do Site: [ID 2] Caldo %1");
    EXPECT_EQ(picker.focusWidget(), picker.edtpesquisa);
    const struct {
        const char* texto;
        int codigo;
    } casos[] = {{"cal", 12}, {"CALA", 11}, {"cal m", 14}, {"caldo", 12}, {"   ", 12}, {"xyz", 12}, {"b", 10}};
    for (const auto& c : casos) {
        picker.edtpesquisa->clear();
        QTest::keyClicks(picker.edtpesquisa, c.texto);
        EXPECT_EQ(picker.QryProdutos.FieldByName("codproduto").AsInteger(), c.codigo) << c.texto;
    }
    // Down at the last product stays there, Up at the first too.
    picker.QryProdutos.SetRecNo(3);
    QTest::keyClick(picker.edtpesquisa, Qt::Key_Down);
    EXPECT_EQ(picker.QryProdutos.RecNo(), 3);
    picker.QryProdutos.SetRecNo(0);
    QTest::keyClick(picker.edtpesquisa, Qt::Key_Up);
    EXPECT_EQ(picker.QryProdutos.RecNo(), 0);
    picker.reject();
}

// The failure roads: each tells its text and leaves the picker open.
TEST_F(VinculoItensTest, PickerFailuresKeepItOpen)
{
    const int portaNuvem = FPrincipal->Sessao().Conexoes().Nuvem.Port;
    {
        TFListaProdutosOrvalis picker(FPrincipal->Sessao());
        picker.FIdItem = 2;
        picker.FLogin = FPrincipal->Sessao().LoginPlataforma();
        Abrir(picker);
        picker.QryProdutos.Close();
        QTest::mouseClick(picker.btnConfirmar, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        EXPECT_EQ(Prompts->Texts(), QStringList({"Nenhum produto selecionado no Orvalis."}));
        EXPECT_TRUE(picker.isVisible());
        picker.reject();
    }
    Local("insert into produto (codproduto, descricao, inativo) values (0, 'AAA Sem Codigo', false)");
    {
        Prompts->Clear();
        TFListaProdutosOrvalis picker(FPrincipal->Sessao());
        picker.FIdItem = 2;
        picker.FLogin = FPrincipal->Sessao().LoginPlataforma();
        Abrir(picker);
        QTest::keyClick(picker.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(Prompts->Texts(), QStringList({"Código do produto inválido."}));
        EXPECT_TRUE(picker.isVisible());

        // The platform gone when the link is written: the work's sessions
        // are made from the window's settings, which now name a dead port.
        Prompts->Clear();
        picker.QryProdutos.SetRecNo(1);
        DM1->DMConexaoNuvem.Disconnect();
        testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Nuvem.Port = 1;
        Prompts->Answer(plat::mrYes);
        QTest::mouseClick(picker.btnConfirmar, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        ASSERT_EQ(Prompts->Texts().size(), 2);
        EXPECT_TRUE(Prompts->Texts()[1].startsWith("Erro ao vincular item ao Orvalis: ")) << Prompts->Texts()[1].toStdString();
        EXPECT_TRUE(picker.isVisible());
        picker.reject();
        EXPECT_EQ(Codigo(2).toInt(), 0);
    }
    // The item deleted on the platform while the picker was open: nothing
    // linked, and the operator is told so.
    Platform("delete from ws_itens where id = 2");
    testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Nuvem.Port = portaNuvem;
    DM1->DMConexaoNuvem.Connect();
    {
        Prompts->Clear();
        TFListaProdutosOrvalis picker(FPrincipal->Sessao());
        picker.FIdItem = 2;
        picker.FLogin = FPrincipal->Sessao().LoginPlataforma();
        Abrir(picker);
        picker.QryProdutos.SetRecNo(1);
        Prompts->Answer(plat::mrYes);
        QTest::mouseClick(picker.btnConfirmar, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        ASSERT_EQ(Prompts->Texts().size(), 2);
        EXPECT_EQ(Prompts->Texts()[1],
                  "O item do site [ID 2] não está mais na plataforma para esta conta: nada foi vinculado.");
        EXPECT_TRUE(picker.isVisible());
        picker.reject();
    }
}

// The write itself: the account's one item, never another account's; a code
// of 0 or below refused.
TEST_F(VinculoItensTest, ServiceLinksOnlyTheAccountsItem)
{
    EXPECT_FALSE(TAcoesPlataforma::VincularItem(PlatformConn, 10, 43, 1));
    EXPECT_TRUE(Codigo(1).isNull());
    EXPECT_TRUE(TAcoesPlataforma::VincularItem(PlatformConn, 10, 42, 1));
    EXPECT_EQ(Codigo(1).toInt(), 10);
    // Linked to the same product again: MySQL changes no row, the link holds.
    EXPECT_TRUE(TAcoesPlataforma::VincularItem(PlatformConn, 10, 42, 1));
    EXPECT_FALSE(TAcoesPlataforma::VincularItem(PlatformConn, 10, 42, 77));  // no such item
    for (int codigo : {0, -5})
        EXPECT_THROW(TAcoesPlataforma::VincularItem(PlatformConn, codigo, 42, 2), plat::Exception);
    EXPECT_EQ(Codigo(2).toInt(), 0);
}

// The picker asks the session for the products and the link, done on the
// worker's own sessions: the window's local and platform connections stay
// closed throughout, and the picker keeps answering, its buttons off, while
// the link waits on a row another session holds.
TEST_F(VinculoItensTest, PickerWorksOnTheWorkersSessionsAndKeepsAnswering)
{
    DM1->ZConnection1.Disconnect();
    DM1->DMConexaoNuvem.Disconnect();
    const int iniciados = testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Iniciados();
    TFListaProdutosOrvalis picker(FPrincipal->Sessao());
    picker.FIdItem = 1;
    picker.FLogin = FPrincipal->Sessao().LoginPlataforma();
    picker.FNomeItem = "Pizza Calabresa";
    Abrir(picker);
    EXPECT_EQ(Coluna(picker.QryProdutos, "descricao"),
              QStringList({"Banana", "CALDO VERDE", "Calabresa Acebolada", "cal Mineira"}));
    EXPECT_TRUE(Prompts->Texts().isEmpty()) << Prompts->Texts().join(" | ").toStdString();

    // Another session holds the item's row; a timer on this thread lets it
    // go, which it can only do while the link waits without blocking us.
    PlatformConn.StartTransaction();
    PlatformConn.ExecSQL("select id from ws_itens where id = 1 for update");
    bool desligadoDuranteEspera = false;
    int ticks = 0;
    QTimer sonda;
    sonda.setInterval(50);
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        if (++ticks == 4) {
            desligadoDuranteEspera = !picker.btnConfirmar->isEnabled();
            PlatformConn.Commit();
        }
    });
    sonda.start();
    QTest::keyClicks(picker.edtpesquisa, "ban");
    Prompts->Answer(plat::mrYes);
    QTest::keyClick(picker.edtpesquisa, Qt::Key_Return);
    // The click handler has returned; the link is the session's, done after.
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    sonda.stop();

    EXPECT_GE(ticks, 4);
    EXPECT_TRUE(desligadoDuranteEspera);
    ASSERT_EQ(Prompts->Texts().size(), 2);
    EXPECT_EQ(Prompts->Texts()[1], "Vínculo realizado com sucesso!");
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(Codigo(1).toInt(), 10);
    EXPECT_EQ(testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).Iniciados() - iniciados, 2);
    EXPECT_FALSE(DM1->ZConnection1.Connected());
    EXPECT_FALSE(DM1->DMConexaoNuvem.Connected());
}
