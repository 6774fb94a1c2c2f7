/*
 * Joins a combo box to one query field and to its caption label: the field's text selects an item,
 * the operator's pick goes back through FLigacao, and focus changes restyle the caption before the
 * handlers run.
 */
#include "DBComboBoxC.h"
#include "Application.h"

#include <QFocusEvent>

TDBComboBoxC::TDBComboBoxC(QWidget* parent) : QComboBox(parent)
{
    // activated fires for the operator's choice but not for setCurrentIndex, so showing a field is
    // not written back as an edit.
    connect(this, &QComboBox::activated, this,
            [this](int i) { plat::Protegido([this, i] { FLigacao.Gravar(itemText(i)); })(); });
}

void TDBComboBoxC::SetDataSource(plat::TDataSource* source, const QString& campo)
{
    FLigacao.Ligar(source, campo, [this](const QVariant& v) { setCurrentIndex(findText(TLigacaoCampo::Texto(v))); });
}

void TDBComboBoxC::Set_01Obrigatorio(bool value)
{
    FObrigatorio = value;
    FTitulo.SetObrigatorio(value);
}

void TDBComboBoxC::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    FTitulo.FocoRecebido(e, _OnEnter);
}

void TDBComboBoxC::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    FTitulo.FocoPerdido(e, _OnExit);
}
