#pragma once
// The settings dialog's two rows (configuracao, configuracao2): read as
// stored now, and the operator's edits stored. The rows are shared with the
// point of sale, so only the columns the operator edited are written.
#include "DBComponents.h"

#include <functional>

struct TLinhasConfiguracoes {
    plat::TDBQuery::TLinhas Configuracao, Configuracao2;
};

struct TEdicoesConfiguracoes {
    plat::TDBQuery::TEdicoes Configuracao, Configuracao2;
};

// Both rows by the dialog's two statements, on the caller's local session.
TLinhasConfiguracoes LerLinhasConfiguracoes(plat::TDBConnection& local, const QString& sqlConfiguracao,
                                            const QString& sqlConfiguracao2);
// Both rows' edits as one unit of work on the caller's local session: a
// refusal stores neither. `pontoDeFalha` (tests) is called before each row's
// write ("configuracao", "configuracao2") and before the commit ("commit").
void GravarConfiguracoes(plat::TDBConnection& local, const TEdicoesConfiguracoes& edicoes,
                         const std::function<void(const QString&)>& pontoDeFalha = {});
