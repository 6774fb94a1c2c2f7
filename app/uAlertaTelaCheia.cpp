#include "uAlertaTelaCheia.h"
#include "DBComponents.h"
#include "dbDMConexao.h"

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
        tmFechaAlerta->stop();
        close();
    });
}

void TFAlertaTelaCheia::showEvent(QShowEvent* event)
{
    tmFechaAlerta->stop();
    TFAlertaBase::showEvent(event);
}

QString TFAlertaTelaCheia::TextoToque() const
{
    return QStringLiteral("Toque Na Tela Para Continuar.");
}

void TFAlertaTelaCheia::AoExibirToque()
{
    // A self-service screen closes the box by itself after the shop's time.
    try {
        if (!DMConexao)
            return;
        plat::TDBQuery q(&DMConexao->DBPostgres);
        q.SetSQL(QStringLiteral("select pdv_tempoexibicaoalerta_autoatendimento from configuracao"));
        q.Open();
        const int segundos = q.IsEmpty() ? 0 : q.Fields()[0]->AsInteger();
        if (segundos > 0) {
            tmFechaAlerta->setInterval(segundos * 1000);
            tmFechaAlerta->start();
        }
    } catch (...) {
    }
}
