#include "DBEditC.h"

#include <QFocusEvent>
#include <QKeyEvent>

TDBEditC::TDBEditC(QWidget* parent) : QLineEdit(parent)
{
    // Only the operator's typing is written; showing the field is not an edit.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { FLigacao.GravarTexto(t); });
}

void TDBEditC::SetDataSource(plat::TDataSource* source, const QString& campo)
{
    FLigacao.Ligar(source, campo, [this](const QVariant& v) {
        const QString t = TLigacaoCampo::Texto(v);
        if (t != text())
            setText(t);
    });
}

void TDBEditC::Set_01Obrigatorio(bool value)
{
    FObrigatorio = value;
    FTitulo.SetObrigatorio(value);
}

void TDBEditC::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    FTitulo.FocoRecebido(e, _OnEnter);
}

void TDBEditC::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    FTitulo.FocoPerdido(e, _OnExit);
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
