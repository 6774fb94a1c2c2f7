#pragma once
// The NFC-e (electronic consumer invoice) of a sale, table nfce; no platform table: its
// access key, protocol, receipt, the tax authority's answer, dates and contingency
// data. The system only reads it.

#include "vtEntidade.h"

#include <cstdint>

class TNFce : public vt::TvtEntidade {
    VT_ENTITY(TNFce)
public:
    int32_t Codnfce = 0;
    int32_t Codvenda = 0;
    QString Nprot;
    QString Recibo;
    QString Chnfe;
    QString Status;
    QString Cstat;
    QString Xmotivo;
    vt::TDateTime Dhrecibo;
    vt::TDateTime Dthoraretransmissao;
    vt::TDate Datanfce;
    QString Statusanterior;
    bool Naoconfirmada = false;
    QString Xmotivoanterior;
    vt::TDateTime Cont_dhcont;
    QString Cont_xjust;
    QString Cont_iddest;
    QString Cont_tpemis;
    QString Cont_finnfe;
    QString Cont_indfinal;
    QString Cont_indpres;
};
