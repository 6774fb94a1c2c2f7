#pragma once
// A window's controls off while work it asked for runs (the window keeps
// painting and answering), so a second click or Enter cannot ask for the same
// work again; on and the focus back where it was afterwards. Held by the
// work's completion, it may outlive the window: then it does nothing.
#include <QPointer>
#include <QWidget>

class TControlesDesligados {
public:
    explicit TControlesDesligados(QWidget& janela) : FJanela(&janela), FFoco(janela.focusWidget())
    {
        janela.setEnabled(false);
    }
    ~TControlesDesligados()
    {
        if (!FJanela)
            return;
        FJanela->setEnabled(true);
        if (FFoco)
            FFoco->setFocus();
    }
    TControlesDesligados(const TControlesDesligados&) = delete;
    TControlesDesligados& operator=(const TControlesDesligados&) = delete;

private:
    QPointer<QWidget> FJanela;
    QPointer<QWidget> FFoco;
};
