/*
 * Keeps one read of a few settings per thread while a TConfiguracaoUnica is open. Valores reads on
 * the first ask and then answers from tValores; Esquecer and LerCom discard what was kept. Each
 * read passes through ComBaixaFixada before it is stored or returned, so the switches pinned by a
 * TBaixaFixada survive a fresh read. All the state is thread_local, so a scope has no effect on
 * other threads.
 */
#include "Controller.ConfiguracaoUnica.h"

#include "DBComponents.h"
#include "vtConexaoLocal.h"
#include "vtObjectList.h"
#include "vtPoolQuery.h"

#include <optional>
#include <stdexcept>

namespace {

thread_local int tEscopos = 0;
// Empty means not read yet; a read that found no rows is still a value, with both Tem flags false.
thread_local std::optional<TValoresConfiguracao> tValores;
// The stock's switches a TBaixaFixada holds (restaurant, recipe).
thread_local std::optional<std::pair<bool, bool>> tBaixaFixada;

TValoresConfiguracao ComBaixaFixada(TValoresConfiguracao v)
{
    if (tBaixaFixada) {
        v.BaixaEstoqueRestaurante = tBaixaFixada->first;
        v.BaixaComposicao = tBaixaFixada->second;
    }
    return v;
}

// Each table's first row as the database returns it, in one row that is
// there even when both tables are empty; a side without rows comes back as
// NULLs. `extras`: more columns of the caller's.
QString Texto(const configuracaounica::TLeituraExtra& extra)
{
    return QStringLiteral("select c.*, c2.*") +
           (extra.Colunas.isEmpty() ? QString() : QStringLiteral(", ") + extra.Colunas) +
           QStringLiteral(" from (select 1) as um left join (select true as tem_configuracao, sequenciaunificada, "
                          "zerarsequenciadiaria, utilizarbaixaestoquerestaurante, "
                          "utilizabaixaautomaticacomposicao from configuracao limit 1) c on true left join (select "
                          "true as tem_configuracao2, identificacaoacrescimo, rest_quebrarlinhaobsitens from "
                          "configuracao2 limit 1) c2 on true") +
           extra.Juncoes;
}

TValoresConfiguracao Le(const configuracaounica::TLeituraExtra& extra = {})
{
    const auto r = vt::TvtPoolQuery::Alugar(&vt::TConexaoLocal::Atual(), Texto(extra), false);
    auto& q = *r;
    if (extra.Parametros)
        extra.Parametros(q);
    q.Open();
    TValoresConfiguracao v;
    // The settings' left joins always leave one row, so only the caller's own joins can empty the
    // answer. Ler is not called then.
    if (q.IsEmpty())
        return v;
    if (extra.Ler)
        extra.Ler(q);
    auto campo = [&q](const char* nome) -> plat::TDBField& { return q.FieldByName(QLatin1String(nome)); };
    v.TemConfiguracao = campo("tem_configuracao").AsBoolean();
    v.TemConfiguracao2 = campo("tem_configuracao2").AsBoolean();
    v.SequenciaUnificada = campo("sequenciaunificada").AsBoolean();
    v.ZerarSequenciaDiaria = campo("zerarsequenciadiaria").AsBoolean();
    v.BaixaEstoqueRestaurante = campo("utilizarbaixaestoquerestaurante").AsBoolean();
    v.BaixaComposicao = campo("utilizabaixaautomaticacomposicao").AsBoolean();
    v.IdentificacaoAcrescimo = campo("identificacaoacrescimo").AsString();
    v.Rest_QuebrarLinhaObsItens = campo("rest_quebrarlinhaobsitens").AsBoolean();
    return v;
}

} // namespace

TConfiguracaoUnica::TConfiguracaoUnica()
{
    // Only the step from 0 to 1 clears; a nested scope goes from 1 to 2 and keeps the values.
    if (tEscopos++ == 0)
        tValores.reset();
}

TConfiguracaoUnica::~TConfiguracaoUnica()
{
    if (--tEscopos == 0)
        tValores.reset();
}

namespace configuracaounica {

const TValoresConfiguracao* Valores()
{
    if (tEscopos == 0)
        return nullptr;
    // Assigned only after Le returns, so a read that raises leaves nothing behind.
    if (!tValores)
        tValores = ComBaixaFixada(Le());
    // Points into tValores: use it at once, since Esquecer, LerCom or the end of the outermost
    // scope invalidates it.
    return &*tValores;
}

void Esquecer()
{
    tValores.reset();
}

TValoresConfiguracao LerCom(const TLeituraExtra& extra)
{
    // Cleared first, so a raise below cannot leave older values in place.
    tValores.reset();
    const TValoresConfiguracao v = ComBaixaFixada(Le(extra));
    if (!v.TemConfiguracao)
        vt::RaiseArgumentOutOfRange();
    if (tEscopos > 0)
        tValores = v;
    return v;
}

const TValoresConfiguracao* Valores(bool TValoresConfiguracao::*temLinha)
{
    const TValoresConfiguracao* v = Valores();
    if (v && !(v->*temLinha)) {
        // v dangles from here on; the raise keeps it from being returned.
        Esquecer();
        vt::RaiseArgumentOutOfRange();
    }
    return v;
}

// Saves the outer pin so that the destructor restores it. A nested pin takes values already
// pinned, hence the same switches.
TBaixaFixada::TBaixaFixada() : FAnterior(tBaixaFixada)
{
    const TValoresConfiguracao* v = Valores();
    if (!v)
        throw std::logic_error("TBaixaFixada fora de um escopo de TConfiguracaoUnica");
    tBaixaFixada = std::pair{v->BaixaEstoqueRestaurante, v->BaixaComposicao};
}

TBaixaFixada::~TBaixaFixada()
{
    tBaixaFixada = FAnterior;
}

} // namespace configuracaounica
