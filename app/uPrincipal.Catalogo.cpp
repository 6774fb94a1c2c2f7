// The catalogue export of the main window: the checks and the connection
// here, the export itself on the worker with the settings it needs.
#include "UDM1.h"
#include "uComando.h"
#include "uExportadorCatalogo.h"
#include "uRelatorioSync.h"
#include "uTrabalhadorSync.h"
#include "uPrincipal.h"

#include <QLabel>
#include <QTimer>
#include <utility>

double TFPrincipal::EstoqueParaSite(double quantidade, double reserva, const QString& tipoReserva, double qtdDelivery)
{
    return TExportadorCatalogo::EstoqueParaSite(quantidade, reserva, tipoReserva, qtdDelivery);
}

void TFPrincipal::btnEnviarNuvemClick()
{
    IniciarExportacao({});
}

void TFPrincipal::IniciarExportacao(std::function<void()> depois)
{
    auto terminar = [this, depois] {
        FExportando = false;
        if (depois)
            depois();
        TickPedidosAposExportacao();
    };
    // Never entered twice, nor inside an order pass, a reconnection, a
    // login or the show routine: the export reconnects.
    if (ConexoesEmUso()) {
        if (depois)
            depois();
        return;
    }
    FExportando = true;
    try {
        if (EnviarCatalogo([this, terminar](const QString& erro) {
                if (!erro.isEmpty())
                    TratarErroTimers(QStringLiteral("EnviarNuvem"), erro);
                terminar();
            }))
            return;
    } catch (const std::exception& e) {
        TratarErroTimers(QStringLiteral("EnviarNuvem"), plat::ErrorMessage(e));
    }
    terminar();
}

void TFPrincipal::TickPedidosAposExportacao()
{
    QTimer* timer = std::exchange(FPedidosAposExportacao, nullptr);
    if (!timer)
        return;
    // After the events the export's end queued; a timer the pause, a tool or
    // the settings switched off meanwhile stays off.
    QTimer::singleShot(0, this, [this, timer] {
        if (!timer->isActive())
            return;
        if (timer == tImportaPedidoRetaguarda)
            tImportaPedidoRetaguardaTimer();
        else if (timer == tImportaPedidoSiteRestaurante)
            tImportaPedidoSiteRestauranteTimer();
    });
}

bool TFPrincipal::EnviarCatalogo(std::function<void(const QString&)> depois)
{
    if (!FLocalConectado || !FConfiguracoes.Lidas()) {
        TratarErroTimers(QStringLiteral("EnviarNuvem"), QStringLiteral("Banco local desconectado"));
        return false;
    }
    if (C2().Delivery_Nao_Atualizar_Produtos) {
        Label1->setText(QStringLiteral("Envio de produtos desligado nas configurações"));
        return false;
    }
    // The reconnection runs on the worker, the export after it.
    return IniciarReconexao([this, depois = std::move(depois)](bool reconectou) {
        switch (DecidirAposReconexao(EstadoTick(), reconectou)) {
        case TDecisaoTick::Pausar:
            depois(ComBanco(QStringLiteral("Falha ao conectar")));
            return;
        case TDecisaoTick::Trabalhar:
            break;
        default:
            depois(QString());
            return;
        }
        try {
            if (!ExportarCatalogo(depois))
                depois(QString());
        } catch (const std::exception& e) {
            depois(plat::ErrorMessage(e));
        }
    });
}

bool TFPrincipal::ExportarCatalogo(const std::function<void(const QString&)>& depois)
{
    if (user_id <= 0) {
        // Said, not silent: the operator sees why nothing went.
        Label1->setText(FLoginRecusado.isEmpty()
                            ? QStringLiteral("Produtos não enviados: login na plataforma não efetuado")
                            : QStringLiteral("Produtos não enviados: login recusado pela plataforma (") +
                                  FLoginRecusado + u')');
        return false;
    }
    const TParametrosCatalogo p = ParametrosCatalogoDe(C1(), user_id);
    return IniciarTrabalho([p](TAmbienteTrabalho& A, TRelatorioSync& relatorio) { A.Exportador().Exportar(p, relatorio); },
                           [depois](const TResultadoTrabalho& r) { depois(r.Ok ? QString() : r.Mensagem); });
}
