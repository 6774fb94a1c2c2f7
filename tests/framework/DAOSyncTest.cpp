// Sync pages and change dates on both real servers: pages of 300 rows with their
// counters, the change-date and company filters, empty tables, and the change-date
// criterion taken from a request.
#include "DAOServers.h"
#include "vtFuncoesSQL.h"

#include <gtest/gtest.h>

using namespace vt;
using daotest::MinutoDeMarco;
using daotest::Opcao;
using daotest::Vistos;

namespace {

class DAOSync : public daotest::DAONosDoisServidores {
protected:
    // Options for company 5, changed after every option of company 4.
    void OutraEmpresa(int n)
    {
        TObjectList<TOpcoesItens> lote;
        for (int i = 1; i <= n; ++i) {
            auto o = Opcao(1000 + i);
            o->Updated_at = MinutoDeMarco(2000 + i);
            lote.Add(std::move(o));
        }
        Dao<TOpcoesItens>()->Insert(false, lote, 5);
    }
};

TEST_P(DAOSync, PagesOfThreeHundredRowsWithTheirCounters)
{
    Semeia(301);
    TAtualizacaoApp<TOpcoesItens> primeira;
    primeira.Pagina = 1;
    primeira.Empresa_id = 4;
    Dao<TOpcoesItens>()->FindUpdate(primeira);
    ASSERT_NE(primeira.Dados(), nullptr);
    EXPECT_EQ(primeira.Dados()->Count(), 300);
    EXPECT_EQ((*primeira.Dados())[0].Codopcoesitens, 1); // in key order
    EXPECT_EQ(primeira.QtdRegistros, 301);
    EXPECT_EQ(primeira.QtdPagina, 2);
    EXPECT_EQ(primeira.MaxDate, MinutoDeMarco(301));
    EXPECT_EQ(primeira.DataInicio, MinutoDeMarco(301));

    // A later page answers with its rows only; the counters stay as the request had them.
    TAtualizacaoApp<TOpcoesItens> segunda;
    segunda.Pagina = 2;
    segunda.QtdPagina = 9;
    segunda.QtdRegistros = 8;
    segunda.MaxDate = MinutoDeMarco(7);
    Dao<TOpcoesItens>()->FindUpdate(segunda);
    ASSERT_EQ(segunda.Dados()->Count(), 1);
    EXPECT_EQ((*segunda.Dados())[0].Codopcoesitens, 301);
    EXPECT_EQ(segunda.QtdPagina, 9);
    EXPECT_EQ(segunda.QtdRegistros, 8);
    EXPECT_EQ(segunda.MaxDate, MinutoDeMarco(7));
    EXPECT_EQ(segunda.DataInicio, TDateTime());
}

TEST_P(DAOSync, ChangeDateAndCompanyNarrowThePage)
{
    Semeia(10);
    OutraEmpresa(2);
    SqlTrace::Recorder rec(false);
    TAtualizacaoApp<TOpcoesItens> att;
    att.Pagina = 1;
    att.Empresa_id = 4;
    att.DataInicio = MinutoDeMarco(6);
    Dao<TOpcoesItens>()->FindUpdate(att);
    // Options 7 to 10, and on PostgreSQL, which has no company column, also company 5's.
    EXPECT_EQ(att.Dados()->Count(), Pg() ? 6 : 4) << Vistos(rec);
    EXPECT_EQ(att.QtdRegistros, Pg() ? 6 : 4);
    EXPECT_EQ(att.QtdPagina, 1);
    EXPECT_EQ(att.MaxDate, MinutoDeMarco(Pg() ? 2002 : 10));
    EXPECT_EQ(att.DataInicio, att.MaxDate);
    // The newest change is the table's (the company's on MySQL), whatever the start date.
    EXPECT_FALSE(rec.Statements().last().contains("updated_at >")) << Vistos(rec);

    EXPECT_EQ(Dao<TOpcoesItens>()->UltimoUpdateData(4), Pg() ? "2024-03-02 18:22:00" : "2024-03-01 09:10:00");
    EXPECT_EQ(TvtFuncoesSQL::FromGZIP(Dao<TOpcoesItens>()->UltimoUpdate(5)), "2024-03-02 18:22:00");
    // A criterion on a column the entity lacks is dropped: the newest of the whole table.
    EXPECT_EQ(TvtFuncoesSQL::FromGZIP(Dao<TOpcoesItens>()->UltimoUpdateCl("12345678000199")),
              "2024-03-02 18:22:00");
}

TEST_P(DAOSync, EmptyTableKeepsTheStartDate)
{
    TAtualizacaoApp<TOpcoesItens> att;
    att.Pagina = 1;
    att.DataInicio = MinutoDeMarco(3);
    Dao<TOpcoesItens>()->FindUpdate(att);
    EXPECT_EQ(att.Dados()->Count(), 0);
    EXPECT_EQ(att.QtdRegistros, 0);
    EXPECT_EQ(att.QtdPagina, 0);
    EXPECT_EQ(att.MaxDate, MinutoDeMarco(3));
    EXPECT_EQ(att.DataInicio, MinutoDeMarco(3));

    EXPECT_EQ(Dao<TOpcoesItens>()->UltimoUpdateData(0), "1899-12-30 00:00:00");
    EXPECT_EQ(Dao<TOpcoesItens>()->UltimoUpdate(0), TvtFuncoesSQL::ToGZIP("1899-12-30 00:00:00"));
}

TEST_P(DAOSync, ChangeDateCriterionFromARequest)
{
    Semeia(10);
    struct Caso {
        const char* valor;
        bool criterio;
        int64_t linhas; // -1: the server may refuse the text
    } casos[] = {
        {"todos", false, 10},
        {"", false, 10},
        {"   ", false, 10},
        {"2024-03-01 09:04:00", true, 6},
        {"Todos", true, -1}, // the comparison with "todos" is exact
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        SqlTrace::Recorder rec(false);
        auto dao = Dao<TOpcoesItens>();
        dao->AddWhereUpdateAt(c.valor);
        try {
            const int32_t n = dao->Count();
            if (c.linhas >= 0) {
                EXPECT_EQ(n, c.linhas);
            }
        } catch (const std::exception&) {
            EXPECT_EQ(c.linhas, -1);
        }
        ASSERT_EQ(rec.Entries().size(), 1);
        EXPECT_EQ(rec.Entries()[0].Sql.contains("where (updated_at > :p_0)"), c.criterio) << Vistos(rec);
    }
}

FW_BOTH_SERVERS(DAOSync);

} // namespace
