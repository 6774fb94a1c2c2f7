// The alert boxes themselves on the offscreen platform, driven with QTest while they
// are open, and TUteis::Alerta reaching the prompt service.
#include "ScriptedPrompt.h"
#include "uAlerta.h"
#include "uAlertaTelaCheia.h"
#include "uUteis.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QCloseEvent>
#include <QSpontaneKeyEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Runs Acao once on the next box that comes on screen. A box still open after the
// action is closed by force (and reported), so a failing test never hangs.
class Roteiro {
public:
    // Must be built before the call that opens the box: that call blocks in the box's own event
    // loop, and this loop delivers the 5 ms ticks. The connection ends with FTimer, so the
    // captured pointer can't outlive the object.
    explicit Roteiro(std::function<void(TFAlertaBase&)> acao) : FAcao(std::move(acao))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Passo(); });
        FTimer.start(5);
    }
    // Set just before the action runs. Callers check it because the expectations inside an action
    // prove nothing if no box ever came up.
    bool Executou = false;
    // True when a later tick still finds the box on screen, meaning that the action's key or click
    // did not close it.
    bool FicouAberta = false;

private:
    void Passo()
    {
        // An action may run an event loop itself, by waiting or by opening a second box. A tick
        // arriving then would find Executou set and the box still visible, and would close it in
        // the middle of its action.
        if (FRodando)
            return;
        if (Executou) {
            if (FCaixa && FCaixa->isVisible()) {
                FicouAberta = true;
                // Ends the box's modal loop, so the blocked call returns and the test fails on
                // FicouAberta instead of hanging.
                FCaixa->done(0);
            }
            return;
        }
        // Polling by type ignores other modal windows; until a visible alert box is the active
        // one, the next tick looks again.
        auto* caixa = qobject_cast<TFAlertaBase*>(QApplication::activeModalWidget());
        if (!caixa || !caixa->isVisible())
            return;
        FCaixa = caixa;
        Executou = true;
        FRodando = true;
        FAcao(*caixa);
        FRodando = false;
    }

    std::function<void(TFAlertaBase&)> FAcao;
    QTimer FTimer;
    // Becomes null by itself if the box is destroyed, so a late tick never touches a dead one.
    QPointer<TFAlertaBase> FCaixa;
    bool FRodando = false;
};

// A key as the operator types it: to the control that has the focus.
void Tecla(TFAlertaBase& caixa, Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // When no control holds the focus, the key goes to the box itself.
    QTest::keyClick(caixa.focusWidget() ? caixa.focusWidget() : &caixa, tecla, mods);
}

class Alertas : public ::testing::Test {
protected:
    // With no prompt service installed, the TUteis calls open the real boxes, which is what
    // Roteiro waits for.
    void SetUp() override { plat::SetPromptService(nullptr); }
};

TEST_F(Alertas, AnswersByKindKeyAndClick)
{
    using Acao = std::function<void(TFAlertaBase&)>;
    const Acao esc = [](TFAlertaBase& c) { Tecla(c, Qt::Key_Escape); };
    const Acao sim = [](TFAlertaBase& c) { QTest::mouseClick(c.BtnConfirmar, Qt::LeftButton); };
    const Acao nao = [](TFAlertaBase& c) { QTest::mouseClick(c.BtnCancelar, Qt::LeftButton); };
    const Acao clicaTexto = [](TFAlertaBase& c) { QTest::mouseClick(c.texto, Qt::LeftButton); };
    const Acao clicaLabel2 = [](TFAlertaBase& c) { QTest::mouseClick(c.Label2, Qt::LeftButton); };
    const Acao clicaPainel = [](TFAlertaBase& c) { QTest::mouseClick(c.Panel2, Qt::LeftButton, {}, QPoint(2, 2)); };
    // A click on the message of a box with buttons, or F1 while Esc is the key, does
    // nothing: the box stays until its button is pressed.
    const Acao cliqueNaoFecha = [](TFAlertaBase& c) {
        QTest::mouseClick(c.texto, Qt::LeftButton);
        QTest::mouseClick(c.Panel2, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(c.isVisible());
        QTest::mouseClick(c.BtnConfirmar, Qt::LeftButton);
    };
    // Esc closes the box at the end; the false answer alone could not tell the two keys apart, so
    // the visibility check between them carries the case.
    const Acao f1NaoFecha = [](TFAlertaBase& c) {
        Tecla(c, Qt::Key_F1);
        EXPECT_TRUE(c.isVisible());
        Tecla(c, Qt::Key_Escape);
    };
    // Space presses the button that has the focus.
    const Acao espaco = [](TFAlertaBase& c) { Tecla(c, Qt::Key_Space); };

    // Esperado is the answer the call returns: true for the confirming button, false for the
    // cancelling one, Esc or a box without buttons. Space depends on the initial focus, so it
    // gives true for TASimNao and false for TANaoSim.
    struct Caso {
        const char* Nome;
        TTipoAlerta Tipo;
        Acao Fazer;
        bool Esperado;
    } casos[] = {
        {"esc box, Esc", TAPressioneESC, esc, false},
        {"esc box, click on the message", TAPressioneESC, clicaTexto, false},
        {"esc box, click on the closing line", TAPressioneESC, clicaLabel2, false},
        {"esc box, click on the panel", TAPressioneESC, clicaPainel, false},
        {"esc box, F1", TAPressioneESC, f1NaoFecha, false},
        {"yes/no, Sim", TASimNao, sim, true},
        {"yes/no, Não", TASimNao, nao, false},
        {"yes/no, Esc", TASimNao, esc, false},
        {"yes/no, click on the message", TASimNao, cliqueNaoFecha, true},
        {"yes/no, Space on the focus", TASimNao, espaco, true},
        {"no/yes, Space on the focus", TANaoSim, espaco, false},
        {"no/yes, Sim", TANaoSim, sim, true},
        {"confirm/cancel, Confirmar", TAConfirmaCancela, sim, true},
        {"confirm/cancel, Esc", TAConfirmaCancela, esc, false},
        {"custom, confirm", TAPersonalizado, sim, true},
    };
    for (const auto& caso : casos) {
        // Each row runs on both kinds of box, 15 rows making 30 boxes, and both must answer alike.
        for (bool telaCheia : {false, true}) {
            // A Roteiro acts on one box and then ignores the rest, so each call needs a new one.
            Roteiro r(caso.Fazer);
            const bool resposta = telaCheia ? TUteis::AlertaTelaCheia("Mensagem", caso.Tipo, "Gravar", "Voltar")
                                            : TUteis::AlertaNormal("Mensagem", caso.Tipo, "Gravar", "Voltar");
            EXPECT_TRUE(r.Executou) << caso.Nome;
            EXPECT_FALSE(r.FicouAberta) << caso.Nome << " full screen " << telaCheia;
            EXPECT_EQ(resposta, caso.Esperado) << caso.Nome << " full screen " << telaCheia;
        }
    }
    // Both globals point to a box only while it is open, so after the loop neither may be left
    // dangling.
    EXPECT_EQ(FAlerta, nullptr);
    EXPECT_EQ(FAlertaTelaCheia, nullptr);
}

TEST_F(Alertas, ButtonsCaptionsFocusAndClosingLineByKind)
{
    // "Gravar" and "Voltar" are passed for every kind, but only TAPersonalizado may show them.
    // TASimNao and TANaoSim share their captions and differ in which button starts with the focus.
    struct Caso {
        TTipoAlerta Tipo;
        bool Botoes;
        const char* Confirmar;
        const char* Cancelar;
        bool FocoNoCancelar;
    } casos[] = {
        {TAConfirmaCancela, true, "Confirmar", "Cancelar", false},
        {TASimNao, true, "Sim", "Não", false},
        {TAPressioneESC, false, "", "", false},
        {TANaoSim, true, "Sim", "Não", true},
        {TAPersonalizado, true, "Gravar", "Voltar", false},
    };
    for (const auto& caso : casos) {
        Roteiro r([&](TFAlertaBase& c) {
            EXPECT_EQ(c.TipoAlerta, caso.Tipo);
            EXPECT_EQ(c.GridPanel1->isVisible(), caso.Botoes) << caso.Tipo;
            EXPECT_EQ(c.Label2->isVisible(), !caso.Botoes) << caso.Tipo;
            if (caso.Botoes) {
                EXPECT_EQ(c.BtnConfirmar->text(), QString::fromUtf8(caso.Confirmar));
                EXPECT_EQ(c.BtnCancelar->text(), QString::fromUtf8(caso.Cancelar));
                EXPECT_EQ(c.focusWidget(), caso.FocoNoCancelar ? c.BtnCancelar : c.BtnConfirmar) << caso.Tipo;
            } else {
                EXPECT_EQ(c.Label2->text(), "Pressione ESC ou Click Aqui Para Continuar");
            }
            // The state before anything is pressed: the answer starts as false whatever the kind,
            // even where the focus is on the confirming button.
            EXPECT_EQ(c.Tecla, "esc");
            EXPECT_FALSE(c.Resposta);
            c.done(0);
        });
        TUteis::AlertaNormal("Mensagem", caso.Tipo, "Gravar", "Voltar");
        EXPECT_TRUE(r.Executou);
    }
}

TEST_F(Alertas, AltF4AndTheWindowManagersCloseDoNothing)
{
    for (auto tipo : {TAPressioneESC, TASimNao}) {
        Roteiro r([](TFAlertaBase& c) {
            Tecla(c, Qt::Key_F4, Qt::AltModifier);
            EXPECT_TRUE(c.isVisible());
            // What the window manager sends for Alt+F4 or its own close.
            QCloseEvent fechar;
            // A close event built in code counts as the program's own; this marks it as coming
            // from the window system.
            QSpontaneKeyEvent::setSpontaneous(&fechar);
            // Sent through notify because sendEvent would clear the spontaneous mark again.
            qApp->notify(&c, &fechar);
            EXPECT_TRUE(c.isVisible());
            // Esc must still work after both refused closings, and it is what produces the false
            // answer below.
            Tecla(c, Qt::Key_Escape);
        });
        EXPECT_FALSE(TUteis::AlertaNormal("Mensagem", tipo));
        EXPECT_TRUE(r.Executou);
        EXPECT_FALSE(r.FicouAberta);
    }
}

TEST_F(Alertas, TheMessageIsPlainTextAndCtrlCCopiesIt)
{
    // Markup and an ampersand, so that any interpretation as rich text would alter what is shown
    // or copied.
    const QString mensagem = QStringLiteral("<b>Falha</b> & <a href='x'>link</a>");
    Roteiro r([&](TFAlertaBase& c) {
        EXPECT_EQ(c.texto->textFormat(), Qt::PlainText);
        EXPECT_EQ(c.Label2->textFormat(), Qt::PlainText);
        EXPECT_EQ(c.texto->text(), mensagem);
        // Emptied first, so text left from earlier can't pass for the copy.
        QApplication::clipboard()->clear();
        Tecla(c, Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(c.isVisible());
        EXPECT_EQ(QApplication::clipboard()->text(), mensagem);
        Tecla(c, Qt::Key_Escape);
    });
    TUteis::AlertaNormal(mensagem, TAPressioneESC);
    EXPECT_TRUE(r.Executou);
}

TEST_F(Alertas, TheNormalBoxIsSizedToItsMessageAndCentred)
{
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    QSize curta, longa;
    QPoint posicaoCurta;
    {
        Roteiro r([&](TFAlertaBase& c) {
            curta = c.size();
            posicaoCurta = c.pos();
            c.done(0);
        });
        // The blanks around the text must not widen the box: it stays at the smallest width, 406.
        TUteis::AlertaNormal("   Ok   ", TAPressioneESC);
    }
    EXPECT_EQ(curta, QSize(406, 136));
    EXPECT_EQ(posicaoCurta, QPoint(tela.x() + tela.width() / 2 - 406 / 2, tela.y() + tela.height() / 2 - 136 / 2));
    // A long message wraps at half the screen: the box is 16 wider and 75 higher than
    // the wrapped text, and grows with its lines.
    const QString mensagem = QStringLiteral("Não foi possível importar o pedido da plataforma. ").repeated(12);
    QRect medida;
    {
        Roteiro r([&](TFAlertaBase& c) {
            longa = c.size();
            // Measured while the box is open, with the label's own font, since the label is gone
            // once the call returns. The text is trimmed as the box is expected to do.
            medida = QFontMetrics(c.texto->font())
                         .boundingRect(QRect(0, 0, tela.width() / 2, 0), Qt::TextWordWrap | Qt::TextExpandTabs,
                                       mensagem.trimmed());
            // The halves are truncated separately, and the order matters by a pixel: a screen 800
            // wide and a box 407 wide give 400 - 203 = 197, while (800 - 407) / 2 gives 196.
            EXPECT_EQ(c.pos(), QPoint(tela.x() + tela.width() / 2 - longa.width() / 2,
                                      tela.y() + tela.height() / 2 - longa.height() / 2));
            c.done(0);
        });
        TUteis::AlertaNormal(mensagem, TASimNao);
    }
    // Makes sure the message really wrapped to more than four lines; otherwise the size below
    // would say nothing about growth.
    EXPECT_GT(medida.height(), 4 * QFontMetrics(QFont()).height());
    EXPECT_EQ(longa, QSize(std::max(406, medida.width() + 16), medida.height() + 75));
    // As the width is never under 406, this bound can hold only on a screen at least 780 wide: 780
    // / 2 + 16 = 406.
    EXPECT_LE(longa.width(), tela.width() / 2 + 16);
}

TEST_F(Alertas, TheFullScreenBoxCoversTheScreenAndItsTimerClosesIt)
{
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    Roteiro r([&](TFAlertaBase& c) {
        auto& cheia = static_cast<TFAlertaTelaCheia&>(c);
        EXPECT_EQ(FAlertaTelaCheia, &cheia);
        EXPECT_EQ(cheia.size(), tela.size());
        EXPECT_EQ(cheia.BtnConfirmar->size(), QSize(201, 76));
        EXPECT_EQ(cheia.BtnCancelar->size(), QSize(238, 76));
        // The timer is set to ten seconds but not running, so the box does not close by itself
        // until something starts it.
        EXPECT_FALSE(cheia.tmFechaAlerta->isActive());
        EXPECT_EQ(cheia.tmFechaAlerta->interval(), 10000);
        // Starting with 1 ms replaces the stored interval, so the interval has to be checked
        // before this.
        cheia.tmFechaAlerta->start(1);
        // Waiting here runs the event loop inside the action, which lets the timer fire; it
        // returns as soon as the box is hidden.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !cheia.isVisible(); }, 5000));
    });
    // A box closed by its timer answers false, like a cancelled one.
    EXPECT_FALSE(TUteis::AlertaTelaCheia("Mensagem", TASimNao));
    EXPECT_TRUE(r.Executou);
    EXPECT_FALSE(r.FicouAberta);
}

TEST_F(Alertas, ABoxAskedForWhileAnotherIsOpenIsABoxOfItsOwn)
{
    bool interna = false;
    Roteiro externa([&](TFAlertaBase& c) {
        EXPECT_EQ(FAlerta, &c);
        // Created while the outer box is already open, yet it can't catch that one: its first tick
        // comes in the inner box's loop, when the inner box is the active modal window.
        Roteiro r([&](TFAlertaBase& c2) {
            EXPECT_NE(&c2, &c);
            EXPECT_EQ(FAlerta, &c2);
            QTest::mouseClick(c2.BtnConfirmar, Qt::LeftButton);
        });
        interna = TUteis::AlertaNormal("interna", TASimNao);
        EXPECT_TRUE(r.Executou);
        // Closing the inner box must give the global back to the outer one, not clear it.
        EXPECT_EQ(FAlerta, &c);
        EXPECT_TRUE(c.isVisible());
        // The outer box is refused while the inner one was confirmed, so an answer leaking from
        // one to the other would show.
        QTest::mouseClick(c.BtnCancelar, Qt::LeftButton);
    });
    EXPECT_FALSE(TUteis::AlertaNormal("externa", TASimNao));
    EXPECT_TRUE(interna);
    EXPECT_FALSE(externa.FicouAberta);
    EXPECT_EQ(FAlerta, nullptr);
}

TEST(AlertaPeloPrompt, EveryBoxGoesThroughThePromptService)
{
    testsupport::ScriptedPrompt prompt;
    // One answer for the first question; the two boxes after it find none queued and must return
    // false.
    prompt.Answer(plat::mrYes);
    EXPECT_FALSE(TUteis::ExibeAlertaTelaCheia());
    EXPECT_TRUE(TUteis::Alerta("Continuar?", TASimNao));
    EXPECT_FALSE(TUteis::Alerta("Aviso", TAPressioneESC));
    EXPECT_FALSE(Uteis.Alerta("Sem resposta", TAPersonalizado, "Gravar", "Voltar"));
    // Queued only now, so that the box without an answer above can't consume it. Both mrYes and
    // mrOk count as confirmation.
    prompt.Answer(plat::mrOk);
    EXPECT_TRUE(TUteis::AlertaTelaCheia("Tela cheia", TAConfirmaCancela));

    const auto& h = prompt.History();
    // Asserted rather than expected, because the entries are indexed below. Boxes that got no
    // scripted answer are recorded too.
    ASSERT_EQ(h.size(), 4);
    EXPECT_TRUE(h[0].Alerta);
    EXPECT_EQ(h[0].Text, "Continuar?");
    EXPECT_EQ(h[0].TipoAlerta, TASimNao);
    EXPECT_FALSE(h[0].TelaCheia);
    EXPECT_EQ(h[1].TipoAlerta, TAPressioneESC);
    EXPECT_FALSE(h[1].Question);
    EXPECT_EQ(h[2].BtnConfirmacao, "Gravar");
    EXPECT_EQ(h[2].BtnCancelamento, "Voltar");
    EXPECT_TRUE(h[3].TelaCheia);
    // No real box was created on the way to the service.
    EXPECT_EQ(FAlerta, nullptr);
}

} // namespace
