/*
 * Builds the alert box once and prepares it for each message. Prepara comes before showing,
 * because showEvent reads the kind and the hidden buttons to choose the focus, then sets the
 * closing key and line. Keys reach Tecla_ through the event filter when a control has the focus
 * and through keyPressEvent when the box has it. Buttons, closing key and click all end in Fecha,
 * which stores the answer and ends the dialog.
 */
#include "uAlertaBase.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An empty family or a size of 0 leaves that part of the application's default font as it is.
QFont Fonte(const QString& familia, int pixels, bool negrito)
{
    QFont f;
    if (!familia.isEmpty())
        f.setFamily(familia);
    if (pixels > 0)
        f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

}  // namespace

TFAlertaBase::TFAlertaBase(const TDesenho& d, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(true);
    // The blue is seen only in the outer layout's 3-pixel margin, since Panel2 covers the rest.
    QPalette moldura = palette();
    moldura.setColor(QPalette::Window, QColor(0x66, 0x97, 0xD8));
    setPalette(moldura);
    setAutoFillBackground(true);

    auto* fora = new QVBoxLayout(this);
    fora->setContentsMargins(3, 3, 3, 3);
    // The box takes the size it is given; the message label wraps into it.
    fora->setSizeConstraint(QLayout::SetNoConstraint);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    QPalette branco = Panel2->palette();
    branco.setColor(QPalette::Window, Qt::white);
    branco.setColor(QPalette::WindowText, Qt::black);
    Panel2->setPalette(branco);
    Panel2->setAutoFillBackground(true);
    fora->addWidget(Panel2);

    auto* painel = new QVBoxLayout(Panel2);
    painel->setContentsMargins(0, d.LivreAcima, 0, 0);
    painel->setSpacing(0);

    texto = new QLabel(Panel2);
    texto->setObjectName(QStringLiteral("texto"));
    // Plain text, so a message holding "<" or "&" is shown as written and not read as markup.
    texto->setTextFormat(Qt::PlainText);
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    texto->setFont(Fonte(d.FonteTexto, d.PixelsTexto, true));
    // The label's own size hint is ignored, so a long message cannot squeeze the fixed rows; it
    // gets whatever height they leave.
    texto->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    painel->addWidget(texto, 1);
    painel->addSpacing(d.LivreAbaixo);

    GridPanel1 = new QWidget(Panel2);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    GridPanel1->setFixedHeight(d.AlturaBotoes);
    auto* grade = new QGridLayout(GridPanel1);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setVerticalSpacing(0);
    // The measure counts from the middle to one button, hence the doubling: 30 gives a gap of 60.
    // The equal column stretches and the inward alignments keep that gap centred while the row is
    // wide enough.
    grade->setHorizontalSpacing(2 * d.AfastamentoDoMeio);
    grade->setColumnStretch(0, 1);
    grade->setColumnStretch(1, 1);
    const QFont fonteBotoes = Fonte(d.FonteBotoes, d.PixelsBotoes, false);
    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), GridPanel1);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setFixedSize(d.LarguraConfirmar, d.AlturaBotoes);
    BtnConfirmar->setFont(fonteBotoes);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), GridPanel1);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setFixedSize(d.LarguraCancelar, d.AlturaBotoes);
    BtnCancelar->setFont(fonteBotoes);
    grade->addWidget(BtnConfirmar, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grade->addWidget(BtnCancelar, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    painel->addWidget(GridPanel1);

    Label2 = new QLabel(QStringLiteral("Pressione ESC para continuar."), Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFixedHeight(d.AlturaLabel2);
    Label2->setFont(Fonte(d.FonteLabel2, d.PixelsLabel2, d.Label2Negrito));
    painel->addWidget(Label2);

    connect(BtnConfirmar, &QPushButton::clicked, this, [this] { Fecha(true); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { Fecha(false); });

    // The box sees keys before its controls, and clicks on its message and panel.
    for (QWidget* w : {static_cast<QWidget*>(Panel2), static_cast<QWidget*>(texto), static_cast<QWidget*>(Label2),
                       GridPanel1, static_cast<QWidget*>(BtnConfirmar), static_cast<QWidget*>(BtnCancelar)})
        w->installEventFilter(this);
}

void TFAlertaBase::Prepara(const QString& Texto, TTipoAlerta Tipo, const QString& btnConfirmacao,
                           const QString& btnCancelamento)
{
    GridPanel1->setVisible(false);
    switch (Tipo) {
    case TAConfirmaCancela:
        BtnConfirmar->setText(QStringLiteral("Confirmar"));
        BtnCancelar->setText(QStringLiteral("Cancelar"));
        break;
    case TASimNao:
    // Same captions and same meaning as TASimNao: "Sim" stays the confirm button. Only the first
    // focus differs, in showEvent.
    case TANaoSim:
        BtnConfirmar->setText(QStringLiteral("Sim"));
        BtnCancelar->setText(QStringLiteral("Não"));
        break;
    case TAPersonalizado:
        BtnConfirmar->setText(btnConfirmacao);
        BtnCancelar->setText(btnCancelamento);
        break;
    case TAPressioneESC:
        break;
    }
    const bool botoes = Tipo != TAPressioneESC;
    GridPanel1->setVisible(botoes);
    // Set on the buttons as well as on their row: showEvent asks isHidden(), which tells a
    // widget's own state and not its parent's.
    BtnConfirmar->setVisible(botoes);
    BtnCancelar->setVisible(botoes);
    Label2->setVisible(!botoes);
    texto->setText(Texto);
    TipoAlerta = Tipo;
}

void TFAlertaBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
    // Cleared at each showing, so a box that ends without passing through Fecha answers no,
    // whatever it answered before.
    Resposta = false;
    // The focused button is the one Enter presses, so a TANaoSim box starts on the cancelling
    // answer. Without buttons the box takes the focus itself and gets the keys in keyPressEvent.
    if (!BtnConfirmar->isHidden())
        (TipoAlerta == TANaoSim ? BtnCancelar : BtnConfirmar)->setFocus();
    else
        setFocus();
    bool esc = false;
    try {
        esc = TUteis::_SairComEsc();
    } catch (...) {
        // Without the setting the box keeps its other key, F1: it still closes.
    }
    Tecla = esc ? QStringLiteral("esc") : QStringLiteral("f1");
    Label2->setText(esc ? QStringLiteral("Pressione ESC ou Click Aqui Para Continuar")
                        : QStringLiteral("Pressione F1 ou Click Aqui Para Continuar"));
    // Touch mode replaces only the line shown. Tecla keeps its value, so the key chosen above
    // still closes the box.
    if (TUteis::_PdvTouch()) {
        Label2->setText(TextoToque());
        AoExibirToque();
    }
}

void TFAlertaBase::closeEvent(QCloseEvent* event)
{
    // The window manager's close (Alt+F4 among others) does nothing: the box ends
    // only by its buttons, its key, a click or its timer.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    // A close() called by the program does pass, as from the full-screen box's timer. QDialog then
    // rejects, and Resposta stays false.
    QDialog::closeEvent(event);
}

bool TFAlertaBase::eventFilter(QObject* alvo, QEvent* event)
{
    // A key that Tecla_ takes stops here; the others go on to the control, so Tab, space and Enter
    // keep working.
    if (event->type() == QEvent::KeyPress)
        return Tecla_(static_cast<QKeyEvent*>(event));
    // Only a box without buttons closes by a click. The frame belongs to the box itself, which is
    // not filtered, so a click there does nothing.
    if (event->type() == QEvent::MouseButtonRelease && TipoAlerta == TAPressioneESC
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && (alvo == texto || alvo == Label2 || alvo == Panel2)) {
        Fecha(false);
        return true;
    }
    return QDialog::eventFilter(alvo, event);
}

void TFAlertaBase::keyPressEvent(QKeyEvent* event)
{
    // QDialog gets only what Tecla_ leaves, such as Enter for the default button. Its own handling
    // of Esc would reject the box even when F1 is the closing key.
    if (!Tecla_(event))
        QDialog::keyPressEvent(event);
}

bool TFAlertaBase::Tecla_(QKeyEvent* event)
{
    // Other modifier flags, such as the keypad's, are masked out before the exact comparison:
    // Ctrl+C copies the message, Ctrl+Shift+C does not.
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (event->key() == Qt::Key_C && mods == Qt::ControlModifier) {
        QApplication::clipboard()->setText(texto->text());
        return true;
    }
    if (event->key() == Qt::Key_F4 && (mods & Qt::AltModifier))
        return true;
    if (event->key() == Qt::Key_Escape) {
        if (Tecla == QLatin1String("esc"))
            Fecha(false);
        // Taken even when it closes nothing, so that it never reaches QDialog. With buttons on
        // screen the closing key counts as the cancelling answer.
        return true;
    }
    if (event->key() == Qt::Key_F1) {
        if (Tecla == QLatin1String("f1"))
            Fecha(false);
        return true;
    }
    return false;
}

void TFAlertaBase::Fecha(bool resposta)
{
    // Stored before done(), which emits the dialog's signals and ends exec(): whoever reads the
    // answer from there on finds it set.
    Resposta = resposta;
    done(resposta ? QDialog::Accepted : QDialog::Rejected);
}
