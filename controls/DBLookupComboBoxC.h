#pragma once
// The program's lookup box: items carry their key values; marks its caption
// label and offers "Limpar" in its pop-up menu.
#include "TituloControle.h"

#include <QComboBox>
#include <QVariant>
#include <functional>

class QMenu;

namespace plat {
class TDataSource;
}

class TDBLookupComboBoxC : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBoxC(QWidget* parent = nullptr);

    bool _01Obrigatorio() const { return FObrigatorio; }
    void Set_01Obrigatorio(bool value);
    QLabel* _02Titulo() const { return FTitulo.Titulo(); }
    void Set_02Titulo(QLabel* label) { FTitulo.SetTitulo(label); }
    bool _04VerificaDuplicado = false;  // held for the windows that set it

    std::function<void()> _OnEnter;
    std::function<void()> _OnExit;
    // After the key value changed.
    std::function<void()> _OnChange;

    // The bound field that "Limpar" clears.
    plat::TDataSource* DataSource = nullptr;
    QString DataField;

    void AddItem(const QString& text, const QVariant& key);
    QVariant KeyValue() const { return FKeyValue; }
    // Selects the item of that key; none when no item has it.
    void SetKeyValue(const QVariant& key);
    void Limpar();
    QMenu* PopupMenu() const { return FMenu; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void KeyValueChanged(const QVariant& key);

    TTituloControle FTitulo;
    bool FObrigatorio = false;
    QVariant FKeyValue;
    QMenu* FMenu = nullptr;
};
