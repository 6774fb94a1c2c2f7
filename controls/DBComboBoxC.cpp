#include "DBComboBoxC.h"

#include <QFocusEvent>

TDBComboBoxC::TDBComboBoxC(QWidget* parent) : QComboBox(parent) {}

void TDBComboBoxC::Set_01Obrigatorio(bool value)
{
    FObrigatorio = value;
    FTitulo.SetObrigatorio(value);
}

void TDBComboBoxC::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    // Back from its own pop-up the control never left.
    if (e->reason() == Qt::PopupFocusReason)
        return;
    FTitulo.Entrar();
    if (_OnEnter)
        _OnEnter();
}

void TDBComboBoxC::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason)
        return;
    FTitulo.Sair();
    if (_OnExit)
        _OnExit();
}
