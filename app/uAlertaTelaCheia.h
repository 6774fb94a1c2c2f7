#pragma once
// The full-screen alert box: the message large, over the whole screen.
#include "uAlertaBase.h"

class QTimer;

class TFAlertaTelaCheia : public TFAlertaBase {
    Q_OBJECT
public:
    explicit TFAlertaTelaCheia(QWidget* parent = nullptr);

    // Off unless touch mode asks for it; closes the box when it fires.
    QTimer* tmFechaAlerta = nullptr;
    // A self-service screen's time to close the box by itself, in seconds,
    // as the caller read it from the shop's settings; 0: it stays.
    int SegundosFechamento = 0;

protected:
    void showEvent(QShowEvent* event) override;
    QString TextoToque() const override;
    void AoExibirToque() override;
};

// The box on screen, if any (the innermost one while boxes are nested).
extern TFAlertaTelaCheia* FAlertaTelaCheia;
