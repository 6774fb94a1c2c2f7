#pragma once
// A window's controls off while it waits for work it asked for (the window
// keeps painting and answering), so a second click or Enter cannot ask for
// the same work again; on and the focus back where it was afterwards.
#include <QPointer>
#include <QWidget>

class TControlesDesligados {
public:
    explicit TControlesDesligados(QWidget& janela) : FJanela(janela), FFoco(janela.focusWidget())
    {
        FJanela.setEnabled(false);
    }
    ~TControlesDesligados()
    {
        FJanela.setEnabled(true);
        if (FFoco)
            FFoco->setFocus();
    }
    TControlesDesligados(const TControlesDesligados&) = delete;
    TControlesDesligados& operator=(const TControlesDesligados&) = delete;

private:
    QWidget& FJanela;
    QPointer<QWidget> FFoco;
};
