/*
 * Fills, counts and clears up the rows the tests work on, the same way for either server. Semeia
 * builds its options with Opcao, dated by MinutoDeMarco, and inserts them over the case's
 * connection. TearDown empties the pool for that connection before the base teardown runs.
 */
#include "DAOServers.h"

#include "vtDateTime.h"
#include "vtPoolQuery.h"

using namespace vt;

namespace daotest {

void DAONosDoisServidores::TearDown()
{
    // The connection goes with the case; so must what the pool keeps for it.
    TvtPoolQuery::LimparConexao(&conn);
    TabelasNosDoisServidores::TearDown();
}

void DAONosDoisServidores::Semeia(int n)
{
    TObjectList<TOpcoesItens> lote;
    for (int i = 1; i <= n; ++i)
        lote.Add(Opcao(i));
    Dao<TOpcoesItens>()->Insert(false, lote, 4);
}

int64_t DAONosDoisServidores::Linhas(const QString& tabela)
{
    return rttitest::Escalar(conn, "select count(*) from " + tabela);
}

TDateTime MinutoDeMarco(int minutos)
{
    // Dates count in days, so 7 minutes add 7 / 1440.0; with an integer divisor that would be 0.
    return TDateTime(EncodeDateTime(2024, 3, 1, 9, 0, 0, 0) + minutos / 1440.0);
}

std::unique_ptr<TOpcoesItens> Opcao(int32_t codigo)
{
    auto o = std::make_unique<TOpcoesItens>();
    o->Codopcoesitens = codigo;
    o->Empresa_id = 4;
    o->Codgrupoopcoes = codigo % 3 + 1;
    o->Descricao = QString("Opção %1").arg(codigo);
    o->Posicao = codigo;
    o->Updated_at = MinutoDeMarco(codigo);
    return o;
}

std::string Vistos(const SqlTrace::Recorder& rec)
{
    return rec.Statements().join("\n").toStdString();
}

} // namespace daotest
