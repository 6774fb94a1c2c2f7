// The settings dialog, driven offscreen with real clicks and keys over the
// main data module's settings queries on the suite's databases.
#include "AppFixture.h"
#include "EsperaSessao.h"
#include "SondaSessao.h"
#include "DBCheckBox.h"
#include "DBComboBoxC.h"
#include "DBEditC.h"
#include "ModalTest.h"
#include "UDM1.h"
#include "uConfiguracao.h"
#include "uGravacaoConfiguracoes.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"

#include <QApplication>
#include <QClipboard>
#include <QRect>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

using testsupport::AppFixture;

class ConfiguracaoDialogoTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        WriteAmbientesIni(DefaultAmbientes());
        WriteArquivoIni(QStringLiteral("[bd]\nhost=127.0.0.1\nnome=%1\n").arg(PgName()));
        Local("update configuracao set delivery_tiporeserva = 'VALOR', delivery_qtdreserva = 2, "
              "delivery_tempoverificacao = 60000, delivery_tempoverificacaopedido = 30000");
        CreateModules();
        ASSERT_TRUE(testsupport::ReconectarLocal(FPrincipal->Sessao()));
        testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Rest.BaseURL = Http->BaseUrl() + "/api";
        Answer("{\"user_id\": 42, \"erro\": \"\"}");
    }

    void Answer(const QByteArray& body)
    {
        tools::HttpStandIn::Response r;
        r.Body = body;
        r.ContentType = "application/json";
        Http->SetResponse("/api/autenticar.php", r);
    }

    static void Digitar(QWidget* w, const QString& texto)
    {
        auto* e = qobject_cast<QLineEdit*>(w);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }

    // Both rows as SetUp leaves them.
    void LinhasDoInicio()
    {
        Local("delete from configuracao");
        Local("delete from configuracao2");
        Local(QStringLiteral("insert into configuracao (codconfiguracao, delivery_nomebanco, delivery_usuario, "
                             "delivery_senha, delivery_tiporeserva, delivery_qtdreserva, delivery_tempoverificacao, "
                             "delivery_tempoverificacaopedido) values (1, '%1', 'loja', 'segredo', 'VALOR', 2, 60000, "
                             "30000)")
                  .arg(MyName()));
        Local("insert into configuracao2 (codconfiguracao) values (1)");
    }
    int LinhasDe(const QString& tabela) { return LocalValue("select count(*) from " + tabela).toInt(); }
    // The controls of each table, by the column each is named after.
    static QStringList ControlesDe(const QString& tabela)
    {
        if (tabela == "configuracao")
            return {"delivery_usuario", "delivery_senha", "delivery_nomebanco", "delivery_producao",
                    "delivery_tiporeserva", "delivery_qtdreserva", "delivery_tempoverificacao",
                    "delivery_tempoverificacaopedido", "delivery_diassemmovimentacaonaoenviar"};
        return {"delivery_nao_atualizar_produtos", "delivery_nao_atualizar_pedidos", "delivery_usar_restaurante",
                "zerasequenciadiariadeliveryerestaurante", "importardositeesalvarcomofechada", "importaraberto",
                "importaremandamento", "importarfinalizado", "naoimprimirimportacaodelivery"};
    }

    QVariant Configuracao(const QString& coluna) { return LocalValue("select " + coluna + " from configuracao"); }
    QVariant Configuracao2(const QString& coluna) { return LocalValue("select " + coluna + " from configuracao2"); }
    // A row as text, column by column.
    QVariantList Linhas(const QString& sql)
    {
        QVariantList linha;
        plat::TDBQuery q(&LocalConn);
        q.SetSQL(sql);
        q.Open();
        for (const auto& campo : q.Fields())
            linha << campo->AsString();
        return linha;
    }
};

TEST_F(ConfiguracaoDialogoTest, ControlsShowTheRowAndTheDialogPausesTheTimers)
{
    testsupport::TSondaSessao::Temporizador(FPrincipal->Sessao(), TTemporizador::EnviaCadastros).setInterval(60000);
    testsupport::TSondaSessao::Ligar(FPrincipal->Sessao(), TTemporizador::EnviaCadastros, true);
    testsupport::TSondaSessao::Temporizador(FPrincipal->Sessao(), TTemporizador::ImportaPedidoRetaguarda).setInterval(30000);
    testsupport::TSondaSessao::Ligar(FPrincipal->Sessao(), TTemporizador::ImportaPedidoRetaguarda, true);
    // A font small enough for the two columns to need less height than the
    // design's 615, so that its height is the one the dialog must open at.
    const QFont fonte = QApplication::font();
    const auto devolverFonte = qScopeGuard([fonte] { QApplication::setFont(fonte); });
    QFont pequena = fonte;
    pequena.setPixelSize(8);
    QApplication::setFont(pequena);
    TFConfiguracao dlg(FPrincipal->Sessao());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(dlg.windowTitle(), "Configuração");
    ASSERT_LT(dlg.sizeHint().height(), 615) << "a font that leaves the design's height binding";
    EXPECT_EQ(dlg.height(), 615);
    // At least the design's width, and wide and high enough for every
    // control it shows: each whole inside the dialog, none squeezed below
    // the least it can be drawn at.
    EXPECT_GE(dlg.width(), 295);
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(&dlg))
            continue;
        const QRect onde(w->mapTo(&dlg, QPoint(0, 0)), w->size());
        const QSize minimo = w->minimumSizeHint();
        const std::string nome = (w->metaObject()->className() + QStringLiteral(" ") + w->objectName()).toStdString();
        EXPECT_TRUE(dlg.rect().contains(onde)) << nome;
        if (minimo.isValid()) {
            EXPECT_GE(w->width(), minimo.width()) << nome;
            EXPECT_GE(w->height(), minimo.height()) << nome;
        }
    }
    EXPECT_FALSE(FPrincipal->Sessao().Temporizador(TTemporizador::EnviaCadastros).isActive());
    EXPECT_FALSE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoRetaguarda).isActive());
    EXPECT_EQ(DM1->QConfiguracao.GetState(), plat::TDBQuery::State::Edit);
    EXPECT_EQ(DM1->QConfiguracao2.GetState(), plat::TDBQuery::State::Edit);

    auto* tipo = dlg.findChild<TDBComboBoxC*>("delivery_tiporeserva");
    ASSERT_NE(tipo, nullptr);
    QStringList itens;
    for (int i = 0; i < tipo->count(); ++i)
        itens << tipo->itemText(i);
    EXPECT_EQ(itens, QStringList({"VALOR", "PORCENTAGEM"}));
    EXPECT_EQ(tipo->currentText(), "VALOR");

    auto* senha = dlg.findChild<TDBEditC*>("delivery_senha");
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(senha->text(), "segredo");
    const QChar mascara(dlg.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, senha));
    EXPECT_EQ(senha->displayText(), QString(7, mascara)) << "one mask character for each of the password's";
    EXPECT_EQ(dlg.findChild<TDBEditC*>("delivery_usuario")->text(), "loja");
    EXPECT_EQ(dlg.findChild<TDBEditC*>("delivery_tempoverificacao")->text(), "60000");

    const char* checks[] = {"delivery_producao", "delivery_nao_atualizar_produtos", "delivery_nao_atualizar_pedidos",
                            "delivery_usar_restaurante", "zerasequenciadiariadeliveryerestaurante",
                            "importardositeesalvarcomofechada", "importaraberto", "importaremandamento",
                            "importarfinalizado", "naoimprimirimportacaodelivery"};
    for (const char* c : checks)
        EXPECT_NE(dlg.findChild<TDBCheckBox*>(c), nullptr) << c;
    // Both rows there: nothing to say, every control takes edits.
    EXPECT_FALSE(dlg.lblFaltando->isVisible());
    for (const QString& tabela : {QStringLiteral("configuracao"), QStringLiteral("configuracao2")})
        for (const QString& nome : ControlesDe(tabela)) {
            QWidget* controle = dlg.findChild<QWidget*>(nome);
            ASSERT_NE(controle, nullptr) << nome.toStdString();
            EXPECT_TRUE(controle->isEnabled()) << nome.toStdString();
        }
    dlg.reject();
}

TEST_F(ConfiguracaoDialogoTest, GravarStoresBothRows)
{
    TFConfiguracao dlg(FPrincipal->Sessao());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    Digitar(dlg.findChild<TDBEditC*>("delivery_usuario"), "outra");
    Digitar(dlg.findChild<TDBEditC*>("delivery_qtdreserva"), "3,5");
    auto* tipo = dlg.findChild<TDBComboBoxC*>("delivery_tiporeserva");
    tipo->setFocus();
    QTest::keyClick(tipo, Qt::Key_Down);
    QTest::mouseClick(dlg.findChild<TDBCheckBox*>("delivery_usar_restaurante"), Qt::LeftButton);
    QTest::mouseClick(dlg.findChild<TDBCheckBox*>("importaraberto"), Qt::LeftButton);
    QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));

    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(Configuracao("delivery_usuario").toString(), "outra");
    EXPECT_DOUBLE_EQ(Configuracao("delivery_qtdreserva").toDouble(), 3.5);
    EXPECT_EQ(Configuracao("delivery_tiporeserva").toString(), "PORCENTAGEM");
    EXPECT_EQ(Configuracao("delivery_senha").toString(), "segredo");
    EXPECT_TRUE(Configuracao2("delivery_usar_restaurante").toBool());
    EXPECT_TRUE(Configuracao2("importaraberto").toBool());
    EXPECT_FALSE(Configuracao2("importarfinalizado").toBool());
    EXPECT_FALSE(DM1->QConfiguracao.UpdatesPending());
    EXPECT_FALSE(DM1->QConfiguracao2.UpdatesPending());
}

// The number fields take digits (the reserve one decimal separator too), up
// to what their columns hold: letters typed leave only the digits, and
// "Gravar" stores the numbers.
TEST_F(ConfiguracaoDialogoTest, NumberFieldsTakeDigitsOnly)
{
    TFConfiguracao dlg(FPrincipal->Sessao());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    const struct {
        const char* campo;
        const char* digitado;
        const char* fica;
    } casos[] = {
        {"delivery_diassemmovimentacaonaoenviar", "12345678901", "123456789"},
        {"delivery_tempoverificacao", "15000abc", "15000"},
        {"delivery_tempoverificacaopedido", "2x0.0,00", "20000"},
        {"delivery_diassemmovimentacaonaoenviar", "7 dias", "7"},
        {"delivery_qtdreserva", "2,5a0,1", "2,501"},
    };
    for (const auto& c : casos) {
        auto* edit = dlg.findChild<TDBEditC*>(c.campo);
        ASSERT_NE(edit, nullptr) << c.campo;
        EXPECT_TRUE(edit->_03SomenteNumeros) << c.campo;
        Digitar(edit, QString::fromUtf8(c.digitado));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.fica)) << c.campo << " <- " << c.digitado;
    }
    QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_FALSE(dlg.isVisible()) << dlg.lblErro->text().toStdString();
    EXPECT_EQ(Configuracao("delivery_tempoverificacao").toInt(), 15000);
    EXPECT_EQ(Configuracao("delivery_tempoverificacaopedido").toInt(), 20000);
    EXPECT_EQ(Configuracao("delivery_diassemmovimentacaonaoenviar").toInt(), 7);
    EXPECT_DOUBLE_EQ(Configuracao("delivery_qtdreserva").toDouble(), 2.501);
    EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva());
}

// The rows are read and stored on a session of the worker's thread, never on
// the window's own (closed here), and both rows go in one transaction: when
// the second is refused neither is stored, the dialog keeps the edits and
// says why; once the refusal is gone the same edits are stored, and the
// window holds the new settings.
TEST_F(ConfiguracaoDialogoTest, RowsReadAndStoredOffTheWindowsSessionBothOrNeither)
{
    DM1->ZConnection1.Disconnect();
    DM1->QConfiguracao.Close();
    DM1->QConfiguracao2.Close();
    Local("create function recusar_configuracao2() returns trigger language plpgsql as "
          "$$ begin raise exception 'configuracao2 recusada'; end $$");
    Local("create trigger recusar before update on configuracao2 for each row execute function recusar_configuracao2()");
    const auto semGatilho = qScopeGuard([this] {
        Local("drop trigger if exists recusar on configuracao2");
        Local("drop function if exists recusar_configuracao2()");
    });

    TFConfiguracao dlg(FPrincipal->Sessao());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_FALSE(dlg.lblErro->isVisible()) << dlg.lblErro->text().toStdString();
    EXPECT_EQ(dlg.findChild<TDBEditC*>("delivery_usuario")->text(), "loja");
    Digitar(dlg.findChild<TDBEditC*>("delivery_usuario"), "nova");
    QTest::mouseClick(dlg.findChild<TDBCheckBox*>("delivery_usar_restaurante"), Qt::LeftButton);
    QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));

    EXPECT_TRUE(dlg.isVisible());
    ASSERT_TRUE(dlg.lblErro->isVisible());
    EXPECT_TRUE(dlg.lblErro->text().contains("configuracao2 recusada")) << dlg.lblErro->text().toStdString();
    EXPECT_EQ(Configuracao("delivery_usuario").toString(), "loja");
    EXPECT_FALSE(Configuracao2("delivery_usar_restaurante").toBool());
    EXPECT_EQ(dlg.findChild<TDBEditC*>("delivery_usuario")->text(), "nova");
    EXPECT_TRUE(dlg.isEnabled());

    Local("drop trigger recusar on configuracao2");
    QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_FALSE(dlg.isVisible()) << dlg.lblErro->text().toStdString();
    EXPECT_EQ(Configuracao("delivery_usuario").toString(), "nova");
    EXPECT_TRUE(Configuracao2("delivery_usar_restaurante").toBool());
    EXPECT_FALSE(DM1->ZConnection1.Connected());
    ASSERT_TRUE(FPrincipal->Sessao().Configuracoes().Lidas());
    EXPECT_EQ(FPrincipal->Sessao().Configuracoes().Configuracao->Delivery_Usuario, "nova");
    EXPECT_TRUE(FPrincipal->Sessao().Configuracoes().Configuracao2->Delivery_Usar_Restaurante);
}

// The local server cannot be reached as the dialog opens: it says so, and
// "Gravar" stores nothing and keeps the dialog open.
TEST_F(ConfiguracaoDialogoTest, RowsThatCouldNotBeReadAreNeverStored)
{
    DM1->QConfiguracao.Close();
    DM1->QConfiguracao2.Close();
    const int porta = FPrincipal->Sessao().Conexoes().Local.Port;
    testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Local.Port = 1;
    const auto devolve = qScopeGuard([porta] { testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Local.Port = porta; });
    TFConfiguracao dlg(FPrincipal->Sessao());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_TRUE(dlg.lblErro->isVisible());
    EXPECT_TRUE(dlg.lblErro->text().startsWith("As configurações não foram lidas: ")) << dlg.lblErro->text().toStdString();
    QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.lblErro->text(), "As configurações não foram gravadas: não foi possível lê-las do banco local.");
    EXPECT_EQ(Configuracao("delivery_usuario").toString(), "loja");
    dlg.reject();
}

// Cancelar, Esc and the close button store nothing, and no later write of
// the settings rows brings the discarded edits back.
TEST_F(ConfiguracaoDialogoTest, EveryOtherWayOutDiscardsTheEdits)
{
    const std::function<void(TFConfiguracao&)> saidas[] = {
        [](TFConfiguracao& d) { QTest::mouseClick(d.PngBitBtn2, Qt::LeftButton); },
        [](TFConfiguracao& d) { d.close(); },
        [](TFConfiguracao& d) { QTest::keyClick(&d, Qt::Key_Escape); },
    };
    int n = 0;
    for (const auto& sair : saidas) {
        SCOPED_TRACE(n++);
        TFConfiguracao dlg(FPrincipal->Sessao());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        Digitar(dlg.findChild<TDBEditC*>("delivery_usuario"), "descartado");
        Digitar(dlg.findChild<TDBEditC*>("delivery_tempoverificacao"), "1");
        QTest::mouseClick(dlg.findChild<TDBCheckBox*>("delivery_nao_atualizar_pedidos"), Qt::LeftButton);
        sair(dlg);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(DM1->QConfiguracao.UpdatesPending());
        EXPECT_FALSE(DM1->QConfiguracao2.UpdatesPending());
        EXPECT_EQ(DM1->QConfiguracao.FieldByName("delivery_usuario").AsString(), "loja");

        // What would write the settings rows next stores nothing of it.
        plat::TDBQuery::GravarEdicoes(LocalConn, DM1->QConfiguracao.CopiarEdicoes());
        plat::TDBQuery::GravarEdicoes(LocalConn, DM1->QConfiguracao2.CopiarEdicoes());
        EXPECT_EQ(Configuracao("delivery_usuario").toString(), "loja");
        EXPECT_EQ(Configuracao("delivery_tempoverificacao").toInt(), 60000);
        EXPECT_FALSE(Configuracao2("delivery_nao_atualizar_pedidos").toBool());
    }
}

TEST_F(ConfiguracaoDialogoTest, TestarLoginUsesTheTypedTextsWithoutSavingThem)
{
    TFConfiguracao dlg(FPrincipal->Sessao());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    Digitar(dlg.findChild<TDBEditC*>("delivery_senha"), "digitada");
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Prompts->Texts(), QStringList({"Login efetuado com sucesso!"}));
    ASSERT_EQ(Http->Requests().size(), 1);
    const QUrlQuery form(QString::fromUtf8(Http->Requests()[0].Body));
    EXPECT_EQ(form.queryItemValue("usuario", QUrl::FullyDecoded), "loja");
    EXPECT_EQ(form.queryItemValue("senha", QUrl::FullyDecoded), "digitada");
    // Only a test: the program's own session is not this login.
    EXPECT_EQ(FPrincipal->Sessao().UsuarioPlataforma(), 0);

    // Refused: one box with the platform's words; a session that holds stays.
    testsupport::TSondaSessao::DefinirUsuario(FPrincipal->Sessao(), 7);
    Prompts->Clear();
    Answer("{\"erro\": \"Usuário ou senha inválidos\"}");
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Prompts->Texts(), QStringList({"Não foi possível realizar Login!\r\nUsuário ou senha inválidos"}));
    EXPECT_EQ(FPrincipal->Sessao().UsuarioPlataforma(), 7);
    EXPECT_EQ(Configuracao("delivery_senha").toString(), "segredo");
    dlg.reject();
    EXPECT_EQ(Configuracao("delivery_senha").toString(), "segredo");
}

TEST_F(ConfiguracaoDialogoTest, PassarEnviadoFlagsOnlyTheAccountsUnsentOrdersAndTellsHowMany)
{
    ASSERT_TRUE(testsupport::Login(FPrincipal->Sessao(), "loja", "segredo", true));
    Platform("delete from ws_pedidos");
    Platform("insert into ws_pedidos (id, user_id, enviado) values (1, 42, 0), (2, 42, 0), (3, 42, 1), (4, 43, 0)");
    TFConfiguracao dlg(FPrincipal->Sessao());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));

    // Without a login nothing is asked and nothing runs: the line says why.
    testsupport::TSondaSessao::DefinirUsuario(FPrincipal->Sessao(), 0);
    QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(PlatformValue("select count(*) from ws_pedidos where enviado = 1").toInt(), 1);
    EXPECT_TRUE(Prompts->Texts().isEmpty());
    EXPECT_TRUE(dlg.lblErro->isVisible());
    EXPECT_EQ(dlg.lblErro->text(), "Faça o login nas configurações antes de passar os pedidos para enviado.");

    // It asks first: "Não" writes nothing, "Sim" flags the account's unsent
    // orders and tells how many.
    testsupport::TSondaSessao::DefinirUsuario(FPrincipal->Sessao(), 42);
    Prompts->Answer(plat::mrNo);
    QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(PlatformValue("select count(*) from ws_pedidos where enviado = 1").toInt(), 1);
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(PlatformValue("select group_concat(id order by id) from ws_pedidos where enviado = 1").toString(),
              "1,2,3");
    EXPECT_EQ(dlg.lblErro->text(), "2 pedido(s) marcado(s) como enviado(s).");
    const QString pergunta =
        "Marcar todos os pedidos pendentes da conta como enviados? Eles não serão mais importados.";
    EXPECT_EQ(Prompts->Texts(), QStringList({pergunta, pergunta}));
    ASSERT_EQ(Prompts->History().size(), 2);
    EXPECT_EQ(Prompts->History()[0].TipoAlerta, plat::TASimNao);
    // Nothing left pending: said so.
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(dlg.lblErro->text(), "Nenhum pedido pendente.");
    EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva());

    // The platform refuses the statement: told in the dialog, which stays
    // open, and no pause begins for it.
    Platform("rename table ws_pedidos to ws_pedidos_fora");
    const auto devolve = qScopeGuard([this] { Platform("rename table ws_pedidos_fora to ws_pedidos"); });
    Prompts->Answer(plat::mrYes);
    QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_TRUE(dlg.lblErro->isVisible());
    EXPECT_TRUE(dlg.lblErro->text().startsWith("Os pedidos não foram passados para enviado: "))
        << dlg.lblErro->text().toStdString();
    EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva());
    dlg.reject();
}

// What the dialog can tell is wrong never reaches the server: "Gravar" names
// the field and what it takes on the dialog's line, the cursor goes to it,
// nothing is stored, the dialog stays open and the program is not paused. A
// row that already holds 0 or nothing shows it, and is refused the same way.
TEST_F(ConfiguracaoDialogoTest, FieldsTheDialogRefusesNeverReachTheServer)
{
    const QString reserva = "Reserva: informe um número (por exemplo 5 ou 2,5) ou deixe em branco.";
    const QString cadastros = "Cadastros: informe o intervalo em milissegundos, maior que zero.";
    const QString pedidos = "Importar Pedidos: informe o intervalo em milissegundos, maior que zero.";
    const QString cadastrosGrande =
        "Cadastros: intervalo grande demais; o maior aceito é 2147483647 milissegundos.";
    const QString pedidosGrande =
        "Importar Pedidos: intervalo grande demais; o maior aceito é 2147483647 milissegundos.";
    const struct {
        const char* campo;
        const char* texto;  // nullptr: as the row holds it
        bool colado;
        QString linha;
        const char* guardado = nullptr;  // what the row holds before ("update configuracao set ...")
    } casos[] = {
        {"delivery_qtdreserva", ",", false, reserva},
        {"delivery_qtdreserva", ".", true, reserva},
        {"delivery_tempoverificacao", "", false, cadastros},
        {"delivery_tempoverificacao", "0", false, cadastros},
        {"delivery_tempoverificacao", "000", true, cadastros},
        {"delivery_tempoverificacaopedido", "", true, pedidos},
        {"delivery_tempoverificacaopedido", "0", false, pedidos},
        {"delivery_tempoverificacaopedido", nullptr, false, pedidos, "delivery_tempoverificacaopedido = 0"},
        {"delivery_tempoverificacao", nullptr, false, cadastros, "delivery_tempoverificacao = null"},
        {"delivery_tempoverificacao", "2147483648", false, cadastrosGrande},
        {"delivery_tempoverificacaopedido", "9999999999", true, pedidosGrande},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " <- " + (c.texto ? c.texto : "(guardado)"));
        Local("update configuracao set delivery_usuario = 'loja', delivery_qtdreserva = 2, "
              "delivery_tempoverificacao = 60000, delivery_tempoverificacaopedido = 30000");
        if (c.guardado)
            Local(QStringLiteral("update configuracao set ") + QLatin1String(c.guardado));
        const QVariantList antes = Linhas("select delivery_usuario, delivery_qtdreserva, delivery_tempoverificacao, "
                                          "delivery_tempoverificacaopedido from configuracao");
        TFConfiguracao dlg(FPrincipal->Sessao());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        auto* edit = dlg.findChild<TDBEditC*>(c.campo);
        ASSERT_NE(edit, nullptr);
        Digitar(dlg.findChild<TDBEditC*>("delivery_usuario"), "outra");
        if (c.texto && c.colado) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.texto));
            edit->setFocus();
            edit->selectAll();
            edit->paste();
        } else if (c.texto) {
            Digitar(edit, QString::fromUtf8(c.texto));
        }
        if (c.texto) {
            ASSERT_EQ(edit->text(), QString::fromUtf8(c.texto));
        }
        QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.lblErro->isVisible());
        EXPECT_EQ(dlg.lblErro->text(), c.linha);
        EXPECT_EQ(dlg.focusWidget(), edit);
        EXPECT_EQ(Linhas("select delivery_usuario, delivery_qtdreserva, delivery_tempoverificacao, "
                         "delivery_tempoverificacaopedido from configuracao"),
                  antes);
        EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva());
        dlg.reject();
    }

    // What it takes: a separator beside a digit, and an empty reserve (stored
    // as nothing).
    const struct {
        const char* texto;
        QVariant guardado;
    } aceitos[] = {{"5,", 5.0}, {",5", 0.5}, {"", QVariant()}};
    for (const auto& c : aceitos) {
        SCOPED_TRACE(c.texto);
        TFConfiguracao dlg(FPrincipal->Sessao());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        Digitar(dlg.findChild<TDBEditC*>("delivery_tempoverificacao"), "60000");
        Digitar(dlg.findChild<TDBEditC*>("delivery_tempoverificacaopedido"), "30000");
        Digitar(dlg.findChild<TDBEditC*>("delivery_qtdreserva"), QString::fromUtf8(c.texto));
        QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        EXPECT_FALSE(dlg.isVisible()) << dlg.lblErro->text().toStdString();
        const QVariant guardado = Configuracao("delivery_qtdreserva");
        EXPECT_EQ(guardado.isNull(), c.guardado.isNull());
        if (!c.guardado.isNull()) {
            EXPECT_DOUBLE_EQ(guardado.toDouble(), c.guardado.toDouble());
        }
    }
}

// The interval fields take every value their integer column holds: ten
// digits typed stay as typed and the largest value is stored as it is; more
// than ten never cut what is there (typed, the key is refused; pasted, the
// field stays as it was). Refusals are told on one line, replaced, and the
// dialog keeps its size.
TEST_F(ConfiguracaoDialogoTest, IntervalFieldsTakeEveryValueTheirColumnHolds)
{
    TFConfiguracao dlg(FPrincipal->Sessao());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    auto* cadastros = dlg.findChild<TDBEditC*>("delivery_tempoverificacao");
    auto* pedidos = dlg.findChild<TDBEditC*>("delivery_tempoverificacaopedido");
    ASSERT_TRUE(cadastros && pedidos);
    Prompts->Clear();
    const QSize tamanho = dlg.size();

    // Two refusals, one after the other: the line says the last one.
    Digitar(cadastros, "4294967295");
    EXPECT_EQ(cadastros->text(), "4294967295");
    QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(dlg.lblErro->text(), "Cadastros: intervalo grande demais; o maior aceito é 2147483647 milissegundos.");
    Digitar(cadastros, "60000");
    Digitar(pedidos, "");
    QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(dlg.lblErro->text(), "Importar Pedidos: informe o intervalo em milissegundos, maior que zero.");
    EXPECT_EQ(dlg.size(), tamanho);

    const struct {
        TDBEditC* campo;
        const char* digitado;
        const char* fica;
        bool colado;
    } casos[] = {
        {cadastros, "1000000000", "1000000000", false},
        {pedidos, "2147483647", "2147483647", false},
        {cadastros, "12345678901", "1234567890", false},  // the eleventh key is refused
        {pedidos, "99999999999", "2147483647", true},     // pasted whole or not at all
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        if (c.colado) {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(c.digitado));
            c.campo->setFocus();
            c.campo->selectAll();
            c.campo->paste();
        } else {
            Digitar(c.campo, QString::fromLatin1(c.digitado));
        }
        EXPECT_EQ(c.campo->text(), QString::fromLatin1(c.fica));
    }
    Digitar(cadastros, "2147483647");
    QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_FALSE(dlg.isVisible()) << dlg.lblErro->text().toStdString();
    EXPECT_EQ(Configuracao("delivery_tempoverificacao").toLongLong(), 2147483647);
    EXPECT_EQ(Configuracao("delivery_tempoverificacaopedido").toLongLong(), 2147483647);
    for (const auto& mostrado : Prompts->History())
        EXPECT_FALSE(mostrado.Question) << "no question before storing: " << mostrado.Text.toStdString();
}

// The menu entry: the dialog opens modally; once it closes the account logs
// in again telling its outcome, and the catalogue button and badge follow the
// stored switch.
TEST_F(ConfiguracaoDialogoTest, MenuOpensTheDialogAndClosingLogsInAndSetsTheBadges)
{
    ASSERT_TRUE(testsupport::ReconectarTudo(FPrincipal->Sessao()));
    Http->ClearRequests();
    bool aberto = false;
    testsupport::QuandoModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TFConfiguracao*>(w);
        ASSERT_NE(dlg, nullptr);
        // The rows are in place once the session has read them.
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        aberto = FConfiguracao == dlg;
        QTest::mouseClick(dlg->findChild<TDBCheckBox*>("delivery_nao_atualizar_produtos"), Qt::LeftButton);
        QTest::mouseClick(dlg->PngBitBtn1, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    });
    FPrincipal->ParmetrosDoSistema1->trigger();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_TRUE(aberto);
    EXPECT_EQ(FConfiguracao, nullptr);
    EXPECT_TRUE(Configuracao2("delivery_nao_atualizar_produtos").toBool());
    EXPECT_FALSE(FPrincipal->btnEnviarNuvem->isEnabled());
    EXPECT_TRUE(FPrincipal->pnlBadgeProdutos->isHidden());
    EXPECT_TRUE(FPrincipal->lblDescProdutos->isHidden());
    // The start routine's silent login, then the menu's own.
    EXPECT_EQ(Http->Requests().size(), 2);
    EXPECT_EQ(FPrincipal->Sessao().UsuarioPlataforma(), 42);

    // A failing login is told to the operator; the switch back shows the badge.
    Answer("{\"erro\": \"Conta bloqueada\"}");
    Prompts->Clear();
    testsupport::QuandoModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TFConfiguracao*>(w);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        QTest::mouseClick(dlg->findChild<TDBCheckBox*>("delivery_nao_atualizar_produtos"), Qt::LeftButton);
        QTest::mouseClick(dlg->PngBitBtn1, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    });
    FPrincipal->ParmetrosDoSistema1->trigger();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_TRUE(Prompts->Texts().contains("Conta bloqueada"));
    EXPECT_TRUE(FPrincipal->btnEnviarNuvem->isEnabled());
    EXPECT_FALSE(FPrincipal->pnlBadgeProdutos->isHidden());
    EXPECT_EQ(FPrincipal->Sessao().UsuarioPlataforma(), 0);
}

// A platform database's name typed with blanks around it, which look like
// nothing on screen, is stored without them: the login that closing makes
// reaches that database, and nothing pauses.
TEST_F(ConfiguracaoDialogoTest, ADatabaseNameTypedWithBlanksAroundItIsStoredWithout)
{
    ASSERT_TRUE(testsupport::ReconectarTudo(FPrincipal->Sessao()));
    Local("update configuracao set delivery_nomebanco = 'outro'");
    testsupport::QuandoModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TFConfiguracao*>(w);
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        Digitar(dlg->findChild<TDBEditC*>("delivery_nomebanco"), QStringLiteral("  %1 ").arg(MyName()));
        QTest::mouseClick(dlg->PngBitBtn1, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    });
    FPrincipal->ParmetrosDoSistema1->trigger();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(FConfiguracao, nullptr);
    EXPECT_EQ(Configuracao("delivery_nomebanco").toString(), MyName());
    EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva());
    EXPECT_EQ(FPrincipal->Sessao().UsuarioPlataforma(), 42);
    EXPECT_TRUE(Prompts->Texts().isEmpty()) << Prompts->Texts().join('\n').toStdString();
}

// The store itself, apart from the dialog: the point of sale writes other
// columns of the same rows while the dialog is open, and keeps them; a
// failure at either row's write or at the commit stores neither row.
TEST_F(ConfiguracaoDialogoTest, StoringWritesOnlyTheEditedColumnsOfBothRowsOrNeither)
{
    const struct {
        const char* falhaEm;  // nullptr: no failure
    } casos[] = {{"configuracao"}, {"configuracao2"}, {"commit"}, {nullptr}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.falhaEm ? caso.falhaEm : "sem falha");
        Local("update configuracao set delivery_qtdreserva = 2, delivery_tempoverificacao = 60000");
        Local("update configuracao2 set delivery_usar_restaurante = false, importaraberto = false");
        plat::TDBQuery c1(&LocalConn), c2(&LocalConn);
        for (auto [q, tabela] : {std::pair{&c1, "configuracao"}, std::pair{&c2, "configuracao2"}}) {
            q->SetSQL(QStringLiteral("select * from %1").arg(QLatin1String(tabela)));
            q->UpdatingTable = QLatin1String(tabela);
            q->KeyFields = {QStringLiteral("codconfiguracao")};
            q->Open();
            q->Edit();
        }
        c1.FieldByName("delivery_qtdreserva").SetValue(5);
        c2.FieldByName("delivery_usar_restaurante").SetValue(true);
        const TEdicoesConfiguracoes edicoes{c1.CopiarEdicoes(), c2.CopiarEdicoes()};
        // Meanwhile the point of sale changes other columns of both rows.
        Local("update configuracao set delivery_tempoverificacao = 45000");
        Local("update configuracao2 set importaraberto = true");

        plat::TDBConnection sessao;
        sessao.AplicarConfiguracao(LocalConn.Configuracao());
        sessao.Connect();
        const QString falhaEm = caso.falhaEm ? QString::fromLatin1(caso.falhaEm) : QString();
        try {
            const TGravacaoConfiguracoes gravacao = GravarConfiguracoes(sessao, edicoes, {}, [&](const QString& passo) {
                if (passo == falhaEm)
                    throw std::runtime_error("falha injetada");
            });
            EXPECT_TRUE(falhaEm.isEmpty());
            EXPECT_TRUE(gravacao.Gravado());
        } catch (const std::runtime_error&) {
            EXPECT_FALSE(falhaEm.isEmpty());
        }
        EXPECT_FALSE(sessao.InTransaction());
        const bool gravou = falhaEm.isEmpty();
        EXPECT_EQ(Configuracao("delivery_qtdreserva").toDouble(), gravou ? 5 : 2);
        EXPECT_EQ(Configuracao2("delivery_usar_restaurante").toBool(), gravou);
        EXPECT_EQ(Configuracao("delivery_tempoverificacao").toInt(), 45000);
        EXPECT_TRUE(Configuracao2("importaraberto").toBool());
    }
}

// A table without its row (deleted by the point of sale, by hand): the dialog
// names what it could not find, and the controls of that row take neither a
// click nor a key, so no edit can be made that nothing would store. "Gravar"
// stores the other row's edits and makes up no row.
TEST_F(ConfiguracaoDialogoTest, ATableWithoutItsRowIsToldAndItsControlsTakeNoEdit)
{
    const QString login = "login, reserva, tempos de atualização e dias sem movimentação (tabela configuracao)";
    const QString opcoes = "as opções do quadro Configurações (tabela configuracao2)";
    const struct {
        QStringList semLinha;
        QString aviso;
    } casos[] = {
        {{"configuracao2"},
         "Configurações não encontradas no banco local: " + opcoes +
             ". Esses campos não foram lidos e ficam bloqueados até que o registro exista no banco local."},
        {{"configuracao"},
         "Configurações não encontradas no banco local: " + login +
             ". Esses campos não foram lidos e ficam bloqueados até que o registro exista no banco local."},
        {{"configuracao", "configuracao2"},
         "Configurações não encontradas no banco local: " + login + " e " + opcoes +
             ". Esses campos não foram lidos e ficam bloqueados até que os registros existam no banco local."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.semLinha.join(u',').toStdString());
        LinhasDoInicio();
        for (const QString& t : c.semLinha)
            Local("delete from " + t);
        TFConfiguracao dlg(FPrincipal->Sessao());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        ASSERT_TRUE(dlg.lblFaltando->isVisible());
        EXPECT_EQ(dlg.lblFaltando->text(), c.aviso);
        EXPECT_FALSE(dlg.lblErro->isVisible()) << dlg.lblErro->text().toStdString();

        for (const QString& tabela : {QStringLiteral("configuracao"), QStringLiteral("configuracao2")}) {
            const bool temLinha = !c.semLinha.contains(tabela);
            for (const QString& nome : ControlesDe(tabela)) {
                QWidget* controle = dlg.findChild<QWidget*>(nome);
                ASSERT_NE(controle, nullptr) << nome.toStdString();
                EXPECT_EQ(controle->isEnabled(), temLinha) << nome.toStdString();
            }
        }
        // What an operator would try on the missing row changes nothing on screen.
        if (c.semLinha.contains("configuracao2")) {
            auto* chave = dlg.findChild<TDBCheckBox*>("delivery_nao_atualizar_pedidos");
            QTest::mouseClick(chave, Qt::LeftButton);
            EXPECT_FALSE(chave->isChecked());
        } else {
            QTest::mouseClick(dlg.findChild<TDBCheckBox*>("delivery_usar_restaurante"), Qt::LeftButton);
        }
        if (c.semLinha.contains("configuracao")) {
            auto* usuario = dlg.findChild<TDBEditC*>("delivery_usuario");
            usuario->setFocus();
            QTest::keyClicks(usuario, "nova");
            EXPECT_EQ(usuario->text(), "");
        } else {
            Digitar(dlg.findChild<TDBEditC*>("delivery_usuario"), "nova");
        }

        QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        EXPECT_FALSE(dlg.isVisible()) << dlg.lblErro->text().toStdString();
        for (const QString& t : c.semLinha)
            EXPECT_EQ(LinhasDe(t), 0) << t.toStdString() << ": no row is made up";
        if (!c.semLinha.contains("configuracao")) {
            EXPECT_EQ(Configuracao("delivery_usuario").toString(), "nova");
        }
        if (!c.semLinha.contains("configuracao2")) {
            EXPECT_TRUE(Configuracao2("delivery_usar_restaurante").toBool());
        }
        EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva());
    }
}

// An edited row deleted by another machine after the dialog opened, also
// while "Gravar" waits for that row: nothing of either row is stored, the
// dialog stays open with the edits on screen and says why, and the program
// is not paused for it. Once the row is back the same edits are stored. A
// row deleted that held no edit loses nothing: the other row is stored.
TEST_F(ConfiguracaoDialogoTest, GravarStoresNothingWhenAnEditedRowIsGoneAndKeepsTheEdits)
{
    const QString naoGravadas = "As configurações não foram gravadas: configurações não encontradas no banco local.";
    const struct {
        const char* tabela;
        bool enquantoGrava;  // deleted in a transaction that commits while "Gravar" waits for the row
        bool editada;        // the deleted row holds edits
        QString aviso;
    } casos[] = {
        {"configuracao2", false, true,
         "Configurações não encontradas no banco local ao gravar: as opções do quadro Configurações (tabela "
         "configuracao2); o registro foi apagado depois que esta janela abriu. Nada foi gravado e suas alterações "
         "continuam na tela."},
        {"configuracao", false, true,
         "Configurações não encontradas no banco local ao gravar: login, reserva, tempos de atualização e dias sem "
         "movimentação (tabela configuracao); o registro foi apagado depois que esta janela abriu. Nada foi gravado e "
         "suas alterações continuam na tela."},
        {"configuracao2", true, true, QString()},
        {"configuracao", true, true, QString()},
        {"configuracao2", false, false, QString()},
    };
    for (const auto& c : casos) {
        const QString tabela = QString::fromLatin1(c.tabela);
        SCOPED_TRACE(tabela.toStdString() + (c.enquantoGrava ? " enquanto grava" : "") +
                     (c.editada ? "" : " sem edição"));
        LinhasDoInicio();
        TFConfiguracao dlg(FPrincipal->Sessao());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        ASSERT_FALSE(dlg.lblFaltando->isVisible());
        auto* usuario = dlg.findChild<TDBEditC*>("delivery_usuario");
        auto* restaurante = dlg.findChild<TDBCheckBox*>("delivery_usar_restaurante");
        if (c.editada || tabela != "configuracao")
            Digitar(usuario, "nova");
        if (c.editada || tabela != "configuracao2")
            QTest::mouseClick(restaurante, Qt::LeftButton);

        if (c.enquantoGrava) {
            LocalConn.StartTransaction();
            Local("delete from " + tabela);
            QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
            const bool esperou = AguardarEsperaPorTrava();
            LocalConn.Commit();
            ASSERT_TRUE(esperou) << "\"Gravar\" waits for the row the other machine holds";
        } else {
            Local("delete from " + tabela);
            QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
        }
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        EXPECT_EQ(LinhasDe(tabela), 0) << "no row is made up";
        EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva());

        if (!c.editada) {
            EXPECT_FALSE(dlg.isVisible()) << dlg.lblErro->text().toStdString();
            EXPECT_EQ(Configuracao("delivery_usuario").toString(), "nova");
            continue;
        }
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_TRUE(dlg.lblErro->isVisible());
        EXPECT_EQ(dlg.lblErro->text(), naoGravadas);
        ASSERT_TRUE(dlg.lblFaltando->isVisible());
        if (!c.aviso.isEmpty()) {
            EXPECT_EQ(dlg.lblFaltando->text(), c.aviso);
        }
        // Neither row stored; the edits still on screen and pending.
        if (tabela == "configuracao2") {
            EXPECT_EQ(Configuracao("delivery_usuario").toString(), "loja");
        } else {
            EXPECT_FALSE(Configuracao2("delivery_usar_restaurante").toBool());
        }
        EXPECT_EQ(usuario->text(), "nova");
        EXPECT_TRUE(restaurante->isChecked());
        EXPECT_TRUE(dlg.isEnabled());

        // The row back as it was: the same edits are stored.
        if (tabela == "configuracao")
            Local(QStringLiteral("insert into configuracao (codconfiguracao, delivery_nomebanco, delivery_usuario, "
                                 "delivery_senha, delivery_tempoverificacao, delivery_tempoverificacaopedido) values "
                                 "(1, '%1', 'loja', 'segredo', 60000, 30000)")
                      .arg(MyName()));
        else
            Local("insert into configuracao2 (codconfiguracao) values (1)");
        QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        EXPECT_FALSE(dlg.isVisible()) << dlg.lblErro->text().toStdString();
        EXPECT_EQ(Configuracao("delivery_usuario").toString(), "nova");
        EXPECT_TRUE(Configuracao2("delivery_usar_restaurante").toBool());
    }
}

// A till holding a settings row as "Gravar" stores: the dialog says what it
// waits for while the store waits, briefly (the session's own wait for a row
// is set far longer here), then tells the refusal whole, wrapped in as many
// lines as it takes; nothing is stored, no pause begins, the edits stay.
// Once the row is free, "Gravar" stores them.
TEST_F(ConfiguracaoDialogoTest, ARowAnotherProgramHoldsIsWaitedForBrieflyAndTheRefusalReadsWhole)
{
    plat::TConfiguracaoConexao& local = testsupport::TSondaSessao::Conexoes(FPrincipal->Sessao()).Local;
    local.StatementTimeoutSeconds = 300;
    local.LockTimeoutSeconds = 240;
    for (const char* tabela : {"configuracao", "configuracao2"}) {
        SCOPED_TRACE(tabela);
        LinhasDoInicio();
        TFConfiguracao dlg(FPrincipal->Sessao());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        auto* usuario = dlg.findChild<TDBEditC*>("delivery_usuario");
        auto* restaurante = dlg.findChild<TDBCheckBox*>("delivery_usar_restaurante");
        Digitar(usuario, "nova");
        QTest::mouseClick(restaurante, Qt::LeftButton);

        LocalConn.StartTransaction();
        Local(QStringLiteral("select 1 from %1 for update").arg(QLatin1String(tabela)));
        QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
        const bool esperou = AguardarEsperaPorTrava();
        // What it waits for is queued to the session's thread before the
        // store waits: delivered alone, the store's end still to come.
        QCoreApplication::sendPostedEvents(&testsupport::TSondaSessao::Trabalhos(FPrincipal->Sessao()),
                                           QEvent::MetaCall);
        const bool visivel = dlg.lblErro->isVisible();
        const QString esperando = dlg.lblErro->text();
        const bool terminou = testsupport::AguardarTrabalho(FPrincipal->Sessao(), 60000);
        const QString guardado = LocalValue(QStringLiteral("select count(*) from configuracao c, configuracao2 c2 "
                                                           "where c.delivery_usuario = 'nova' or "
                                                           "c2.delivery_usar_restaurante"))
                                     .toString();
        LocalConn.Rollback();
        ASSERT_TRUE(esperou) << "\"Gravar\" waits for the row the till holds";
        EXPECT_TRUE(visivel);
        EXPECT_EQ(esperando, TextoEsperaConfiguracoes());
        ASSERT_TRUE(terminou) << "the store waited past its short wait";

        EXPECT_EQ(guardado, "0") << "nothing stored";
        EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva());
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_TRUE(dlg.lblErro->isVisible());
        EXPECT_EQ(dlg.lblErro->text(),
                  QStringLiteral("As configurações não foram gravadas: ") +
                      plat::TextoRegistroEmUso(
                          QStringLiteral("o registro das configurações (tabela %1) não foi liberado a tempo")
                              .arg(QLatin1String(tabela))));
        // Read whole: wrapped, as high as its lines, inside the dialog grown
        // for them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.height() >= dlg.minimumHeight(); }));
        QLabel* linha = dlg.lblErro;
        EXPECT_TRUE(linha->wordWrap());
        EXPECT_GE(linha->height(), linha->heightForWidth(linha->width()));
        EXPECT_TRUE(dlg.rect().contains(QRect(linha->mapTo(&dlg, QPoint(0, 0)), linha->size())));
        EXPECT_EQ(usuario->text(), "nova");
        EXPECT_TRUE(restaurante->isChecked());
        EXPECT_TRUE(dlg.isEnabled());

        QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        EXPECT_FALSE(dlg.isVisible()) << dlg.lblErro->text().toStdString();
        EXPECT_EQ(Configuracao("delivery_usuario").toString(), "nova");
        EXPECT_TRUE(Configuracao2("delivery_usar_restaurante").toBool());
    }

    // Rows held only to check a key that refers to them keep nothing the
    // store writes: stored at once, while they are held.
    LinhasDoInicio();
    TFConfiguracao dlg(FPrincipal->Sessao());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    Digitar(dlg.findChild<TDBEditC*>("delivery_usuario"), "chave");
    QTest::mouseClick(dlg.findChild<TDBCheckBox*>("delivery_usar_restaurante"), Qt::LeftButton);
    LocalConn.StartTransaction();
    Local("select 1 from configuracao, configuracao2 for key share");
    QTest::mouseClick(dlg.PngBitBtn1, Qt::LeftButton);
    const bool terminou = testsupport::AguardarTrabalho(FPrincipal->Sessao(), 60000);
    const QString lido = Configuracao("delivery_usuario").toString();
    LocalConn.Rollback();
    ASSERT_TRUE(terminou);
    EXPECT_FALSE(dlg.isVisible()) << dlg.lblErro->text().toStdString();
    EXPECT_EQ(lido, "chave");
    EXPECT_TRUE(Configuracao2("delivery_usar_restaurante").toBool());
}
