#include "uAlertaTelaCheia.h"
#include "DBComponents.h"
#include "dbDMConexao.h"

#include <QTimer>

TFAlertaTelaCheia* FAlertaTelaCheia = nullptr;

namespace {

TFAlertaBase::TDesenho Desenho()
{
    TFAlertaBase::TDesenho d;
    d.FonteTexto = QStringLiteral("Segoe UI");
    d.PixelsTexto = 32;
    d.LivreAcima = 20;
    d.LivreAbaixo = 25;
    d.FonteLabel2 = QStringLiteral("Segoe UI");
    d.PixelsLabel2 = 32;
    d.Label2Negrito = true;
    d.AlturaLabel2 = 40;
    d.AlturaBotoes = 76;
    d.LarguraConfirmar = 201;
    d.LarguraCancelar = 238;
    d.FonteBotoes = QStringLiteral("Segoe UI");
    d.PixelsBotoes = 32;
    d.AfastamentoDoMeio = 30;
    return d;
}

}  // namespace

TFAlertaTelaCheia::TFAlertaTelaCheia(QWidget* parent) : TFAlertaBase(Desenho(), parent)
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
