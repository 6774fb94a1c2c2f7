#pragma once
// The caption label of an input control: bold while the control has the
// focus, bold and underlined when the field is obligatory.
#include <QFont>
#include <QPointer>

#include <QLabel>

class TTituloControle {
public:
    QLabel* Titulo() const { return FTitulo; }
    // Does not restyle the label.
    void SetTitulo(QLabel* label) { FTitulo = label; }
    void SetObrigatorio(bool obrigatorio);
    void Entrar();
    void Sair();

private:
    QPointer<QLabel> FTitulo;
    QFont FFonteAntes;
    bool FEntrou = false;
};
