/*
 * Turns a CST value of IBS and CBS into the text of its code by searching a fixed table.
 */
#include "IbsCbs.h"

#include <array>
#include <utility>

QString CSTIBSCBSToStr(TCSTIBSCBS Cst)
{
    // The size is written out, so a new enumerator needs both its pair and a larger count.
    static constexpr std::array<std::pair<TCSTIBSCBS, const char*>, 18> codigos{{
        {TCSTIBSCBS::CSTIBSCBSNenhum, ""}, {TCSTIBSCBS::cst000, "000"}, {TCSTIBSCBS::cst010, "010"},
        {TCSTIBSCBS::cst011, "011"},       {TCSTIBSCBS::cst200, "200"}, {TCSTIBSCBS::cst210, "210"},
        {TCSTIBSCBS::cst220, "220"},       {TCSTIBSCBS::cst221, "221"}, {TCSTIBSCBS::cst222, "222"},
        {TCSTIBSCBS::cst400, "400"},       {TCSTIBSCBS::cst410, "410"}, {TCSTIBSCBS::cst510, "510"},
        {TCSTIBSCBS::cst550, "550"},       {TCSTIBSCBS::cst620, "620"}, {TCSTIBSCBS::cst800, "800"},
        {TCSTIBSCBS::cst810, "810"},       {TCSTIBSCBS::cst820, "820"}, {TCSTIBSCBS::cst830, "830"},
    }};
    // For cst200 the search passes four pairs and returns "200" from the fifth.
    for (const auto& [codigo, texto] : codigos)
        if (codigo == Cst)
            return QString::fromLatin1(texto);
    return QString();
}
