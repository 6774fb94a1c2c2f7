/*
 * Keeps a key value apart from the selected item, so a key may be set before its item exists:
 * AddItem selects the item when it arrives. SetKeyValue and the operator's pick meet in
 * KeyValueChanged, which stores the key and calls _OnChange only for a different one. Limpar also
 * empties the bound field.
 */
#include "DBLookupComboBoxC.h"
#include "Application.h"

#include "DataSource.h"

#include <QFocusEvent>
#include <QMenu>

TDBLookupComboBoxC::TDBLookupComboBoxC(QWidget* parent) : QComboBox(parent)
{
    FMenu = new QMenu(this);
    QAction* limpar = FMenu->addAction(QStringLiteral("Limpar"));
    limpar->setObjectName(QStringLiteral("Limpar"));
    connect(limpar, &QAction::triggered, this, plat::Protegido([this] { Limpar(); }));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FMenu->popup(mapToGlobal(p)); });
    connect(this, &QComboBox::activated, this,
            [this](int i) { plat::Protegido([this, i] { KeyValueChanged(itemData(i)); })(); });
}

void TDBLookupComboBoxC::Set_01Obrigatorio(bool value)
{
    FObrigatorio = value;
    FTitulo.SetObrigatorio(value);
}

void TDBLookupComboBoxC::AddItem(const QString& text, const QVariant& key)
{
    addItem(text, key);
    if (FKeyValue.isValid() && key == FKeyValue)
        setCurrentIndex(count() - 1);
}

void TDBLookupComboBoxC::SetKeyValue(const QVariant& key)
{
    // findData gives -1 for an unknown key, which selects nothing; the key is stored all the same.
    // setCurrentIndex does not emit activated, so the change is reported once, by the next line.
    setCurrentIndex(findData(key));
    KeyValueChanged(key);
}

void TDBLookupComboBoxC::KeyValueChanged(const QVariant& key)
{
    // Validity is compared as well, so going from no key at all to a valid one counts as a change.
    if (key == FKeyValue && key.isValid() == FKeyValue.isValid())
        return;
    FKeyValue = key;
    if (_OnChange)
        _OnChange();
}

void TDBLookupComboBoxC::Limpar()
{
    SetKeyValue(0);
    plat::TDBQuery* q = DataSource ? DataSource->DataSet() : nullptr;
    // Without an open row or a bound field only the box itself is reset.
    if (!q || !q->Active() || q->IsEmpty() || DataField.isEmpty())
        return;
    q->Edit();
    // The field becomes null, while the box's own key is 0.
    q->FieldByName(DataField).SetValue(QVariant());
}

void TDBLookupComboBoxC::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    FTitulo.FocoRecebido(e, _OnEnter);
}

void TDBLookupComboBoxC::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    FTitulo.FocoPerdido(e, _OnExit);
}
