#include "DBEditC.h"

#include <QFocusEvent>
#include <QKeyEvent>

TDBEditC::TDBEditC(QWidget* parent) : QLineEdit(parent) {}

void TDBEditC::Set_01Obrigatorio(bool value)
{
    FObrigatorio = value;
    FTitulo.SetObrigatorio(value);
}

void TDBEditC::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // Back from its own pop-up the control never left.
    if (e->reason() == Qt::PopupFocusReason)
        return;
    FTitulo.Entrar();
    if (_OnEnter)
        _OnEnter();
}

void TDBEditC::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason)
        return;
    FTitulo.Sair();
    if (_OnExit)
        _OnExit();
}

void TDBEditC::keyPressEvent(QKeyEvent* e)
{
    // Shortcuts (the clipboard's among them) and control characters such as
    // backspace pass: only typed characters are filtered.
    const bool atalho = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (_03SomenteNumeros && !atalho && e->text().size() == 1) {
        const QChar c = e->text().front();
        const bool permitido = c.unicode() < 0x20 || (c >= u'0' && c <= u'9') || c == u',' || c == u'.';
        if (!permitido) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}
