#pragma once
// The program's edit: marks its caption label and can take digits only.
#include "LigacaoCampo.h"
#include "TituloControle.h"

#include <QLineEdit>
#include <functional>

class TDBEditC : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEditC(QWidget* parent = nullptr);

    // Shows the field and writes what is typed into the query's cached edit.
    void SetDataSource(plat::TDataSource* source, const QString& campo);
    const TLigacaoCampo& Ligacao() const { return FLigacao; }

    bool _01Obrigatorio() const { return FObrigatorio; }
    void Set_01Obrigatorio(bool value);
    QLabel* _02Titulo() const { return FTitulo.Titulo(); }
    void Set_02Titulo(QLabel* label) { FTitulo.SetTitulo(label); }
    // Typing is limited to digits, "," and "."; pasted text is not filtered.
    bool _03SomenteNumeros = false;
    // Held for the windows that set them.
    bool _04VerificaDuplicado = false;
    QString _05FormulaEntrada;
    QString _06FormulaSaida;

    std::function<void()> _OnEnter;
    std::function<void()> _OnExit;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TTituloControle FTitulo;
    bool FObrigatorio = false;
    TLigacaoCampo FLigacao;
};
