#pragma once
// A device that runs the shop's apps (table dispositivos on both sides): its IMEI, the
// app mode it runs in, the cash register it serves and, for a device that takes
// payments through a terminal, that terminal's device code. The system only reads it.

#include "vtEntidade.h"

#include <cstdint>

class TDispositivos : public vt::TvtEntidade {
    VT_ENTITY(TDispositivos)
public:
    int32_t ID = 0; // platform only
    int32_t Coddispositivos = 0;
    QString Imei;
    bool Ativo = false;
    int32_t Codmovimentoacumulado = 0;
    bool Controlacaixa = false;
    QString Ns;
    vt::TDateTime Created_at;
    vt::TDateTime Updated_at;
    int32_t Empresa_Id = 0; // platform only
    QString ModalidadeApp; // "Terminal Recebimento" for a payment terminal
    int32_t CodCaixa = 0; // the register served; local only, as the five after it
    bool Online = false;
    bool UsaTerminalRecebimento = false;
    bool ImprimirNoTerminalRecebimento = false;
    int32_t CodDispositivoTr = 0; // the payment terminal's Coddispositivos; 0: none
    bool Wsv2 = false;
    QString ImeiTerminalRecebimento; // no column on either side; nothing sets it
    QString AutoatendimentoModalidade;
    QString AutoatendimentoDestino;
    bool AutoatendimentoPerguntaConsumo = false;
    bool AutoatendimentoPedeCpf = false;
    QString AppCardapiodigitalModalidade; // local only
};
