#pragma once
// The normal alert box: at least 406 x 136, sized to its message and centred on the
// screen (TUteis::AjustaTamanhoAlerta).
#include "uAlertaBase.h"

class TFAlerta : public TFAlertaBase {
    Q_OBJECT
public:
    explicit TFAlerta(QWidget* parent = nullptr);

protected:
    QString TextoToque() const override;
};

// The box on screen, if any (the innermost one while boxes are nested).
extern TFAlerta* FAlerta;
