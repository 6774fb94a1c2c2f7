/*
 * Gives the shared alert box its normal look; measures not named in kDesenho keep the defaults of
 * TDesenho.
 */
#include "uAlerta.h"

TFAlerta* FAlerta = nullptr;

namespace {

const TFAlertaBase::TDesenho kDesenho{.FonteTexto = QStringLiteral("MS Reference Sans Serif"),
                                      .FonteLabel2 = QStringLiteral("MS Sans Serif")};

}  // namespace

TFAlerta::TFAlerta(QWidget* parent) : TFAlertaBase(kDesenho, parent)
{
    setObjectName(QStringLiteral("FAlerta"));
    resize(406, 136);
}

QString TFAlerta::TextoToque() const
{
    return QStringLiteral("Toque Aqui Para Continuar.");
}
