#include "uAlerta.h"

TFAlerta* FAlerta = nullptr;

namespace {

TFAlertaBase::TDesenho Desenho()
{
    TFAlertaBase::TDesenho d;
    d.FonteTexto = QStringLiteral("MS Reference Sans Serif");
    d.PixelsTexto = 16;
    d.LivreAcima = 0;
    d.LivreAbaixo = 25;
    d.FonteLabel2 = QStringLiteral("MS Sans Serif");
    d.PixelsLabel2 = 13;
    d.AlturaLabel2 = 17;
    d.AlturaBotoes = 28;
    d.LarguraConfirmar = 75;
    d.LarguraCancelar = 75;
    d.AfastamentoDoMeio = 0;
    return d;
}

}  // namespace

TFAlerta::TFAlerta(QWidget* parent) : TFAlertaBase(Desenho(), parent)
{
    setObjectName(QStringLiteral("FAlerta"));
    resize(406, 136);
}

QString TFAlerta::TextoToque() const
{
    return QStringLiteral("Toque Aqui Para Continuar.");
}
