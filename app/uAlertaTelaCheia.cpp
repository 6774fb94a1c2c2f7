/*
 * Gives the shared alert box its full-screen measures and, in touch mode, a timer that closes it.
 * The base's showEvent calls AoExibirToque, which starts the timer if SegundosFechamento is above
 * 0, so that field must be set before the box is shown.
 */
#include "uAlertaTelaCheia.h"

#include <QTimer>

TFAlertaTelaCheia* FAlertaTelaCheia = nullptr;

namespace {

const TFAlertaBase::TDesenho kDesenho{.FonteTexto = QStringLiteral("Segoe UI"),
                                      .PixelsTexto = 32,
                                      .LivreAcima = 20,
                                      .FonteLabel2 = QStringLiteral("Segoe UI"),
                                      .PixelsLabel2 = 32,
                                      .Label2Negrito = true,
                                      .AlturaLabel2 = 40,
                                      .AlturaBotoes = 76,
                                      .LarguraConfirmar = 201,
                                      .LarguraCancelar = 238,
                                      .FonteBotoes = QStringLiteral("Segoe UI"),
                                      .PixelsBotoes = 32,
                                      .AfastamentoDoMeio = 30};

}  // namespace

TFAlertaTelaCheia::TFAlertaTelaCheia(QWidget* parent) : TFAlertaBase(kDesenho, parent)
{
    setObjectName(QStringLiteral("FAlertaTelaCheia"));
    tmFechaAlerta = new QTimer(this);
    tmFechaAlerta->setObjectName(QStringLiteral("tmFechaAlerta"));
    tmFechaAlerta->setInterval(10000);
    connect(tmFechaAlerta, &QTimer::timeout, this, [this] {
        // Stopped first because the timer repeats. This close() does not come from the window
        // system, so closeEvent lets it through and the answer stays false, also for a box with
        // buttons.
        tmFechaAlerta->stop();
        close();
    });
}

void TFAlertaTelaCheia::showEvent(QShowEvent* event)
{
    // Must precede the base call, which may start the timer; stopping afterwards would cancel the
    // new countdown.
    tmFechaAlerta->stop();
    TFAlertaBase::showEvent(event);
}

QString TFAlertaTelaCheia::TextoToque() const
{
    return QStringLiteral("Toque Na Tela Para Continuar.");
}

void TFAlertaTelaCheia::AoExibirToque()
{
    // A self-service screen closes the box by itself after the shop's time,
    // which its caller has; the box reads no database.
    if (SegundosFechamento > 0) {
        // Seconds to milliseconds: 15 becomes 15000, in place of the constructor's interval.
        tmFechaAlerta->setInterval(SegundosFechamento * 1000);
        tmFechaAlerta->start();
    }
}
