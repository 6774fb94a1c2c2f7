#pragma once
// The caption label of an input control: bold while the control has the
// focus, bold and underlined when the field is obligatory.
#include <QFont>
#include <QFocusEvent>
#include <QPointer>

#include <functional>

#include <QLabel>

class TTituloControle {
public:
    QLabel* Titulo() const { return FTitulo; }
    // Does not restyle the label.
    void SetTitulo(QLabel* label) { FTitulo = label; }
    void SetObrigatorio(bool obrigatorio);
    void Entrar();
    void Sair();
    // The control's own focus events: the label is marked and the caller's
    // handler runs, except for the focus moving to and from the control's own
    // pop-up, which the control never left.
    void FocoRecebido(const QFocusEvent* e, const std::function<void()>& aoEntrar);
    void FocoPerdido(const QFocusEvent* e, const std::function<void()>& aoSair);

private:
    QPointer<QLabel> FTitulo;
    QFont FFonteAntes;
    bool FEntrou = false;
};
