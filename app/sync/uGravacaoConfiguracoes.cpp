/*
 * Reads the two settings rows and writes the operator's edits to both as one unit of work on the
 * caller's connection.
 */
#include "uGravacaoConfiguracoes.h"

#include "vtUnidadeConjunta.h"

TLinhasConfiguracoes LerLinhasConfiguracoes(plat::TDBConnection& local, const QString& sqlConfiguracao,
                                            const QString& sqlConfiguracao2)
{
    TLinhasConfiguracoes linhas;
    for (auto [sql, destino] : {std::pair{sqlConfiguracao, &linhas.Configuracao},
                                std::pair{sqlConfiguracao2, &linhas.Configuracao2}}) {
        // The query lives for one turn of the loop, so its rows are copied out before it goes.
        plat::TDBQuery q(&local);
        q.SetSQL(sql);
        q.Open();
        *destino = q.CopiarLinhas();
    }
    return linhas;
}

void GravarConfiguracoes(plat::TDBConnection& local, const TEdicoesConfiguracoes& edicoes,
                         const std::function<void(const QString&)>& pontoDeFalha)
{
    auto ponto = [&](const char* passo) {
        if (pontoDeFalha)
            pontoDeFalha(QString::fromLatin1(passo));
    };
    // An exception from either write or from pontoDeFalha skips Commit, and the unit goes out of
    // scope uncommitted.
    vt::TUnidadeConjunta unidade(local, vt::TUnidadeConjunta::TModo::Propria);
    ponto("configuracao");
    plat::TDBQuery::GravarEdicoes(local, edicoes.Configuracao);
    ponto("configuracao2");
    plat::TDBQuery::GravarEdicoes(local, edicoes.Configuracao2);
    ponto("commit");
    unidade.Commit();
}
