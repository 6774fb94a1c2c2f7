#pragma once
// The rules of the IBS/CBS tax reform as TCacheRT keeps them: plain values,
// copied whole; empty is every text empty, every flag false, every number 0.

#include "vtTypes.h"

#include <QString>

#include <cstdint>

// The indicators of one CST code.
struct TRegraCST {
    QString Cst;
    bool IndIBSCBS = false;
    bool IndRedBC = false;
    bool IndRedAliq = false;
    bool IndTransfCred = false;
    bool IndDif = false;
    bool IndAjusteCompet = false;
    bool IndIBSCBSMono = false;
    bool IndCredPresIBSZFM = false;

    friend bool operator==(const TRegraCST&, const TRegraCST&) = default;
};

// The rules of one tax classification code (cClassTrib).
struct TRegraClassTrib {
    QString CClassTrib;
    QString Cst;
    vt::Currency PRedIBS;  // IBS reduction percentage
    vt::Currency PRedCBS;  // CBS reduction percentage
    bool IndTribRegular = false;
    bool IndCredPresOper = false;
    bool IndEstornoCred = false;
    bool MonofasiaPadrao = false;
    bool MonofasiaRetidaAnt = false;
    bool MonofasiaSujeitaRetencao = false;
    bool IndPercentualDiferencaBioCombustivel = false;
    QString TipoAliquota;
    int32_t Anexo = 0;

    friend bool operator==(const TRegraClassTrib&, const TRegraClassTrib&) = default;
};

// The rates in force for one date, state and municipality.
struct TAliquotasRT {
    vt::Currency PCBS;
    vt::Currency PIBSUF;
    vt::Currency PIBSMun;
    vt::Currency PIS;

    friend bool operator==(const TAliquotasRT&, const TAliquotasRT&) = default;
};
