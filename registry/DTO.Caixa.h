#pragma once
// A cash register (point-of-sale terminal) of the shop, table caixa; no platform table.
// The system only reads it, by codcaixa: the mapping declares no key, so the writes
// that address a row by its key are refused before anything is sent.

#include "vtEntidade.h"

#include <cstdint>

class TCaixa : public vt::TvtEntidade {
    VT_ENTITY(TCaixa)
public:
    int32_t Codcaixa = 0;
    bool EmContigencia = false;
    vt::TDateTime DataHoraEntradaContigencia;
    int32_t QtdEmContigencia = 0;
    bool AtualizarContigencia = false;
    int32_t Codmodeloserie = 0;
    QString Codvenda; // a text column, not the sale's integer code
    QString Status;
    QString Numerocaixa; // the number the shop gives the register
    int32_t Codmovimentoacumulado = 0;
    int32_t CodFuncionarioAberturaDia = 0;
    bool PdvComandaTouch = false;
    QString PortaPinPad;
    int32_t SequenciaDiaria = 0;
    bool Mp_Ativo = false;
    QString Mp_Caixa;
    QString Mp_Qrcode;
    bool AutoAtendimento = false;
    bool OperadorAberto = false;
    vt::TDateTime DataDiaAberto;
    bool ControlaCaixa = false;
    bool Restaurante = false;
};
