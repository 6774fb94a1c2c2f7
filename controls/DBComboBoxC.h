#pragma once
// The program's combo box: marks its caption label.
#include "LigacaoCampo.h"
#include "TituloControle.h"

#include <QComboBox>
#include <functional>

class TDBComboBoxC : public QComboBox {
    Q_OBJECT
public:
    explicit TDBComboBoxC(QWidget* parent = nullptr);

    // Shows the field's text among the items (none selected when it is not
    // one of them) and writes the operator's choice into the cached edit.
    void SetDataSource(plat::TDataSource* source, const QString& campo);
    const TLigacaoCampo& Ligacao() const { return FLigacao; }

    bool _01Obrigatorio() const { return FObrigatorio; }
    void Set_01Obrigatorio(bool value);
    QLabel* _02Titulo() const { return FTitulo.Titulo(); }
    void Set_02Titulo(QLabel* label) { FTitulo.SetTitulo(label); }

    std::function<void()> _OnEnter;
    std::function<void()> _OnExit;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    TTituloControle FTitulo;
    bool FObrigatorio = false;
    TLigacaoCampo FLigacao;
};
