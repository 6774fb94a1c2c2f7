// The catalogue export of the main window: the checks and the connection,
// then the export service with the settings it needs.
#include "UDM1.h"
#include "uComando.h"
#include "uExportadorCatalogo.h"
#include "uRelatorioSync.h"
#include "uPrincipal.h"

double TFPrincipal::EstoqueParaSite(double quantidade, double reserva, const QString& tipoReserva, double qtdDelivery)
{
    return TExportadorCatalogo::EstoqueParaSite(quantidade, reserva, tipoReserva, qtdDelivery);
}

void TFPrincipal::btnEnviarNuvemClick()
{
    // Never entered twice, nor inside an order pass, a reconnection, a
    // login or the show routine: the export reconnects.
    if (ConexoesEmUso())
        return;
    FExportando = true;
    try {
        EnviarCatalogo();
    } catch (const std::exception& e) {
        TratarErroTimers(QStringLiteral("EnviarNuvem"), plat::ErrorMessage(e));
    }
    FExportando = false;
}

void TFPrincipal::EnviarCatalogo()
{
    if (!DM1->ZConnection1.Connected() || !DM1->QConfiguracao2.Active()) {
        TratarErroTimers(QStringLiteral("EnviarNuvem"), QStringLiteral("Banco local desconectado"));
        return;
    }
    if (F(DM1->QConfiguracao2, "delivery_nao_atualizar_produtos").AsBoolean())
        return;
    if (!ReconectarTudo()) {
        TratarErroTimers(QStringLiteral("EnviarNuvem"), QStringLiteral("Falha ao conectar"));
        return;
    }
    if (user_id <= 0)
        return;
    auto& c1 = DM1->QConfiguracao;
    TParametrosCatalogo p;
    p.UserId = user_id;
    p.Reserva = F(c1, "delivery_qtdreserva").AsFloat();
    p.TipoReserva = F(c1, "delivery_tiporeserva").AsString();
    p.DiasSemMovimento = F(c1, "delivery_diassemmovimentacaonaoenviar").AsInteger();
    p.CodConfiguracao = F(c1, "codconfiguracao").AsInteger();
    FExportador->Exportar(p, *FRelatorio);
}
