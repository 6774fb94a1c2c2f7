/*
 * Holds the IBS and CBS figures of one item as a tree of plain structs, with TIBSCBS at the root.
 * Below it the ordinary taxation, the single-phase taxation and the credit groups sit side by
 * side, and small structs such as the deferral are shared by the state, municipal and federal
 * parts. Nothing here calculates or checks: whoever fills the tree must keep totals and parts in
 * agreement.
 */
#pragma once
// The IBS/CBS group of a fiscal-document item (tax reform), as a tax engine
// computes it for a sale item: plain values, every sub-group held by value, so
// a group the engine leaves out reads as zeros. TProdutoVenda copies it into
// its Ibscbs_ columns (CarregaTributosRtCalculado).

#include "vtDateTime.h"

#include <QString>

// The CST codes of IBS and CBS; CSTIBSCBSNenhum is "no code".
enum class TCSTIBSCBS {
    // Stays first: its value is 0, so a zeroed variable means no code. The values are positions,
    // not codes: cst200 is 4, so convert with CSTIBSCBSToStr and never by a cast.
    CSTIBSCBSNenhum,
    cst000,
    cst010,
    cst011,
    cst200,
    cst210,
    cst220,
    cst221,
    cst222,
    cst400,
    cst410,
    cst510,
    cst550,
    cst620,
    cst800,
    cst810,
    cst820,
    cst830,
};

// The three digits of the code; empty for CSTIBSCBSNenhum.
QString CSTIBSCBSToStr(TCSTIBSCBS Cst);

struct TIBSCBSgDif {
    double pDif = 0;
    double vDif = 0;
};

struct TIBSCBSgDevTrib {
    double vDevTrib = 0;
};

struct TIBSCBSgRed {
    double pRedAliq = 0;
    double pAliqEfet = 0;
};

struct TIBSCBSgIBSUF {
    double pIBSUF = 0;
    TIBSCBSgDif gDif;
    TIBSCBSgDevTrib gDevTrib;
    TIBSCBSgRed gRed;
    double vIBSUF = 0;
};

struct TIBSCBSgIBSMun {
    double pIBSMun = 0;
    TIBSCBSgDif gDif;
    TIBSCBSgDevTrib gDevTrib;
    TIBSCBSgRed gRed;
    double vIBSMun = 0;
};

struct TIBSCBSgCBS {
    double pCBS = 0;
    TIBSCBSgDif gDif;
    TIBSCBSgDevTrib gDevTrib;
    TIBSCBSgRed gRed;
    double vCBS = 0;
};

// CSTReg is a code of its own, separate from the CST of the item in TIBSCBS.
struct TIBSCBSgTribRegular {
    TCSTIBSCBS CSTReg = TCSTIBSCBS::CSTIBSCBSNenhum;
    QString cClassTribReg;
    double pAliqEfetRegIBSUF = 0;
    double vTribRegIBSUF = 0;
    double pAliqEfetRegIBSMun = 0;
    double vTribRegIBSMun = 0;
    double pAliqEfetRegCBS = 0;
    double vTribRegCBS = 0;
};

struct TIBSCBSgTribCompraGov {
    double pAliqIBSUF = 0;
    double vTribIBSUF = 0;
    double pAliqIBSMun = 0;
    double vTribIBSMun = 0;
    double pAliqCBS = 0;
    double vTribCBS = 0;
};

// vIBS stands beside the state and municipal amounts as a separate field; changing gIBSUF or
// gIBSMun does not update it.
struct TIBSCBSgIBSCBS {
    double vBC = 0;
    TIBSCBSgIBSUF gIBSUF;
    TIBSCBSgIBSMun gIBSMun;
    double vIBS = 0;
    TIBSCBSgCBS gCBS;
    TIBSCBSgTribRegular gTribRegular;
    TIBSCBSgTribCompraGov gTribCompraGov;
};

// Single-phase tax is charged per unit of quantity, not as a percentage of a price: 100 units at
// an adRemIBS of 0.5 make 50. Here both rates come before both amounts, while the next two structs
// put each rate beside its amount, so fill them by name and not by position.
struct TIBSCBSgMonoPadrao {
    double qBCMono = 0;
    double adRemIBS = 0;
    double adRemCBS = 0;
    double vIBSMono = 0;
    double vCBSMono = 0;
};

struct TIBSCBSgMonoReten {
    double qBCMonoReten = 0;
    double adRemIBSReten = 0;
    double vIBSMonoReten = 0;
    double adRemCBSReten = 0;
    double vCBSMonoReten = 0;
};

struct TIBSCBSgMonoRet {
    double qBCMonoRet = 0;
    double adRemIBSRet = 0;
    double vIBSMonoRet = 0;
    double adRemCBSRet = 0;
    double vCBSMonoRet = 0;
};

struct TIBSCBSgMonoDif {
    double pDifIBS = 0;
    double vIBSMonoDif = 0;
    double pDifCBS = 0;
    double vCBSMonoDif = 0;
};

struct TIBSCBSgIBSCBSMono {
    TIBSCBSgMonoPadrao gMonoPadrao;
    TIBSCBSgMonoReten gMonoReten;
    TIBSCBSgMonoRet gMonoRet;
    TIBSCBSgMonoDif gMonoDif;
    double vTotIBSMonoItem = 0;
    double vTotCBSMonoItem = 0;
};

struct TIBSCBSgTransfCred {
    double vIBS = 0;
    double vCBS = 0;
};

struct TIBSCBSgAjusteCompet {
    vt::TDate competApur;  // 0: none
    double vIBS = 0;
    double vCBS = 0;
};

struct TIBSCBSgEstornoCred {
    double vIBSEstCred = 0;
    double vCBSEstCred = 0;
};

struct TIBSCBSgCredPres {
    double pCredPres = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

// The base and the credit code are held once for both taxes; only the percentage and amounts are
// split between IBS and CBS.
struct TIBSCBSgCredPresOper {
    double vBCCredPres = 0;
    int cCredPres = 0;
    TIBSCBSgCredPres gIBSCredPres;
    TIBSCBSgCredPres gCBSCredPres;
};

struct TIBSCBSgCredPresIBSZFM {
    vt::TDate competApur;  // 0: none
    int tpCredPresIBSZFM = 0;
    double vCredPresIBSZFM = 0;
};

// The ordinary and the single-phase group both exist whatever the CST, so a zero amount cannot
// tell a group left out from one computed as zero.
struct TIBSCBS {
    TCSTIBSCBS CST = TCSTIBSCBS::CSTIBSCBSNenhum;
    QString cClassTrib;
    int indDoacao = 0;
    TIBSCBSgIBSCBS gIBSCBS;
    TIBSCBSgIBSCBSMono gIBSCBSMono;
    TIBSCBSgTransfCred gTransfCred;
    TIBSCBSgAjusteCompet gAjusteCompet;
    TIBSCBSgEstornoCred gEstornoCred;
    TIBSCBSgCredPresOper gCredPresOper;
    TIBSCBSgCredPresIBSZFM gCredPresIBSZFM;
};
