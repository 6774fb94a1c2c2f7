// The stock exit against the local throwaway server: one delivery of 200 items
// (own products, origin products and composed products of 3-ingredient recipes,
// a third each) lowered item by item and then returned as a whole, inside one
// transaction of the caller; beside a baseline that runs the same balance,
// production and flag writes as prepared statements in one transaction, knowing
// each item's way in advance (no reads, no locks, no savepoints), its
// statements prepared before its timing starts. Both sides must lower the same
// quantities of the same products and give every balance back, or the
// benchmark stops with an error. "--rapido": 30 items, one round.
//
//   scripts/dbs.sh start && build/bench/estoque_bench && scripts/dbs.sh stop
#include "Application.h"
#include "BenchOpcoes.h"
#include "BenchSupport.h"
#include "RegistroEstoqueItens.h"
#include "SqlTrace.h"
#include "vtConexaoLocal.h"
#include "vtEstoque.Producao.h"
#include "vtEstoque.Saida.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Item i (1..n): product i; the first third own, the second "Produto Baixar"
// linked to 1000 + i (0.5 a unit), the last composed of 2001..2003 (1, 0.5,
// 0.25 a unit). Of 200: 1..67, 68..134 and 135..200.
enum class Via { Propria, Origem, Composto };
int UltimaPropria(int itens)
{
    return (itens + 2) / 3;
}
int UltimaOrigem(int itens)
{
    return (2 * itens + 2) / 3;
}
Via ViaDo(int i, int itens)
{
    return i <= UltimaPropria(itens) ? Via::Propria : i <= UltimaOrigem(itens) ? Via::Origem : Via::Composto;
}

void Semear(plat::TDBConnection& local, int itens)
{
    const int propria = UltimaPropria(itens), origem = UltimaOrigem(itens);
    local.ExecSQL("delete from configuracao");
    local.ExecSQL("insert into configuracao (utilizarbaixaestoquerestaurante, utilizabaixaautomaticacomposicao) "
                  "values (true, true)");
    local.ExecSQL(QStringLiteral("insert into produto (codproduto, descricao, tipo, quantidade) select g, 'Produto ' "
                                 "|| g, case when g <= %1 then 'Normal' when g <= %2 then 'Produto Baixar' else "
                                 "'Composto' end, case when g <= %1 then 1000000 else 0 end from generate_series(1, %3) g")
                      .arg(propria).arg(origem).arg(itens));
    local.ExecSQL(QStringLiteral("insert into produto (codproduto, descricao, tipo, quantidade) select 1000 + g, "
                                 "'Origem ' || g, 'Normal', 1000000 from generate_series(%1, %2) g")
                      .arg(propria + 1).arg(origem));
    local.ExecSQL("insert into produto (codproduto, descricao, tipo, quantidade) values "
                  "(2001, 'Pão', 'Normal', 1000000), (2002, 'Carne', 'Normal', 1000000), "
                  "(2003, 'Queijo', 'Normal', 1000000)");
    local.ExecSQL(QStringLiteral("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) "
                                 "select 1000 + g, g, 0.5 from generate_series(%1, %2) g")
                      .arg(propria + 1).arg(origem));
    local.ExecSQL(QStringLiteral("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) "
                                 "select i, g, q from generate_series(%1, %2) g, "
                                 "(values (2001, 1.0), (2002, 0.5), (2003, 0.25)) r(i, q)")
                      .arg(origem + 1).arg(itens));
    local.ExecSQL("insert into entrega (codentrega, status) values (1, 'Aberta')");
    local.ExecSQL(QStringLiteral("insert into produtoentrega (sequencia, codentrega, codproduto, quantidade) "
                                 "select g, 1, g, 2 from generate_series(1, %1) g")
                      .arg(itens));
}

// Back to "not lowered", outside the timing.
void Reiniciar(plat::TDBConnection& local)
{
    local.ExecSQL("update produtoentrega set baixouestoque = false, voltouestoque = false, codproducao = null, "
                  "codbaixar = null, quantidadeproduto = 0");
    local.ExecSQL("delete from producaoproduto");
    local.ExecSQL("delete from producao");
}

struct Medida {
    double segundos;
    qsizetype instrucoes;
};

// The balances once a side has lowered every item, before it returns them:
// read on its session, inside its transaction, neither timed nor counted.
std::map<int, double> SaldosBaixados(plat::TDBConnection& local)
{
    vt::SqlTrace::Recorder fora(false);
    return bench::Saldos(local);
}

Medida Nossa(plat::TDBConnection& local, int itens, std::map<int, double>& baixados)
{
    TvtEstoqueSaida saida(std::make_shared<TvtEstoqueProducao>());
    vt::SqlTrace::Recorder rec(false);
    QElapsedTimer t;
    t.start();
    local.StartTransaction();
    for (int i = 1; i <= itens; ++i)
        saida.BaixaItem(TTipoMovimentacao::tmEntrega, i);
    qint64 ns = t.nsecsElapsed();
    baixados = SaldosBaixados(local);
    t.restart();
    saida.VoltaOperacao(TTipoMovimentacao::tmEntrega, 1, false);
    local.Commit();
    ns += t.nsecsElapsed();
    return {ns / 1e9, rec.Entries().size()};
}

// Each item lowered and returned on its own, grouped by its way: where the
// statements and the time go. Rolled back.
void PorVia(plat::TDBConnection& local, int total)
{
    TvtEstoqueSaida saida(std::make_shared<TvtEstoqueProducao>());
    double tempo[3] = {};
    qsizetype instrucoes[3] = {}, itens[3] = {};
    local.StartTransaction();
    for (int i = 1; i <= total; ++i) {
        const int v = int(ViaDo(i, total));
        vt::SqlTrace::Recorder rec(false);
        QElapsedTimer t;
        t.start();
        saida.BaixaItem(TTipoMovimentacao::tmEntrega, i);
        saida.VoltaItem(TTipoMovimentacao::tmEntrega, i, false);
        tempo[v] += t.nsecsElapsed() / 1e9;
        instrucoes[v] += rec.Entries().size();
        ++itens[v];
    }
    local.Rollback();
    const char* nomes[] = {"own product     ", "origin product  ", "composed (3)    "};
    for (int v = 0; v < 3; ++v)
        std::printf("    %s %6.2f ms/item  %5.1f statements/item\n", nomes[v], 1000 * tempo[v] / itens[v],
                    double(instrucoes[v]) / itens[v]);
}

Medida Referencia(plat::TDBConnection& local, int itens, std::map<int, double>& baixados)
{
    QSqlDatabase db = local.Db();
    QSqlQuery move = bench::Preparada(db, "update produto set quantidade = quantidade + :q where codproduto = :c");
    QSqlQuery flags = bench::Preparada(db, "update produtoentrega set baixouestoque = :b, codproducao = :p, "
                                    "quantidadeproduto = :qb, codbaixar = :cb, voltouestoque = :v where sequencia = :s");
    QSqlQuery cab = bench::Preparada(db, "insert into producao (codentrega, codprodutogerado, qtdproducao, sequenciaitem, "
                                  "status, data, tipoentrada) values (1, :c, :q, :s, 'Produzido', current_date, false) "
                                  "returning codproducao");
    QSqlQuery linha = bench::Preparada(db, "insert into producaoproduto (codproducao, codprodutoproducao, quantidadeunt, "
                                    "quantidadetot) values (:p, :c, :u, :t)");
    QSqlQuery desfaz = bench::Preparada(db, "update producao set status = 'Desfeito' where codproducao = :p");
    QElapsedTimer t;
    t.start();
    qint64 ns = 0;
    qsizetype n = 0;
    db.transaction();
    const int ingredientes[] = {2001, 2002, 2003};
    const double porUnidade[] = {1.0, 0.5, 0.25};
    std::vector<int> producoes(itens + 1, 0);
    auto mover = [&](int cod, double q) {
        move.bindValue(":q", q);
        move.bindValue(":c", cod);
        bench::Executar(move);
        ++n;
    };
    auto marcar = [&](int s, bool voltou, int p, double qb, int cb) {
        flags.bindValue(":b", true);
        flags.bindValue(":p", p ? QVariant(p) : QVariant(QMetaType(QMetaType::Int)));
        flags.bindValue(":qb", qb);
        flags.bindValue(":cb", cb ? QVariant(cb) : QVariant(QMetaType(QMetaType::Int)));
        flags.bindValue(":v", voltou);
        flags.bindValue(":s", s);
        bench::Executar(flags);
        ++n;
    };
    for (int volta = 0; volta < 2; ++volta) {
        const double sinal = volta ? 1 : -1;
        for (int i = 1; i <= itens; ++i) {
            switch (ViaDo(i, itens)) {
            case Via::Propria:
                mover(i, sinal * 2);
                marcar(i, volta, 0, 0, 0);
                break;
            case Via::Origem:
                mover(1000 + i, sinal * 1);
                marcar(i, volta, 0, 1, 1000 + i);
                break;
            case Via::Composto:
                if (!volta) {
                    cab.bindValue(":c", i);
                    cab.bindValue(":q", 2.0);
                    cab.bindValue(":s", i);
                    bench::Executar(cab);
                    cab.next();
                    producoes[i] = cab.value(0).toInt();
                    ++n;
                }
                for (int k = 0; k < 3; ++k) {
                    if (!volta) {
                        linha.bindValue(":p", producoes[i]);
                        linha.bindValue(":c", ingredientes[k]);
                        linha.bindValue(":u", porUnidade[k]);
                        linha.bindValue(":t", porUnidade[k] * 2);
                        bench::Executar(linha);
                        ++n;
                    }
                    mover(ingredientes[k], sinal * porUnidade[k] * 2);
                }
                if (volta) {
                    desfaz.bindValue(":p", producoes[i]);
                    bench::Executar(desfaz);
                    ++n;
                }
                marcar(i, volta, producoes[i], 0, 0);
                break;
            }
        }
        if (!volta) {
            ns += t.nsecsElapsed();
            baixados = SaldosBaixados(local);
            t.restart();
        }
    }
    db.commit();
    ns += t.nsecsElapsed();
    return {ns / 1e9, n};
}

} // namespace

int main(int argc, char** argv)
{
    const bool rapido = bench::Rapido(argc, argv);
    const int itens = rapido ? 30 : 200;
    const int rodadas = rapido ? 1 : 5;
    bench::SemTela();
    plat::TApplication app(argc, argv);
    RegistrarAdaptadoresEstoque();
    try {
        bench::TBancos bancos;
        Semear(bancos.Local, itens);
        // Statistics, as a shop's database has them from autovacuum: without
        // them the planner takes the freshly filled tables for empty and scans
        // them where a key lookup belongs.
        bancos.Local.ExecSQL("analyze");
        vt::TConexaoLocal::TRegistro registro(bancos.Local);

        // Every balance as seeded: what each side lowered is measured from
        // here, and each gives everything back.
        const std::map<int, double> antes = bench::Saldos(bancos.Local);
        const auto semSaldoMovido = [&](const char* lado) {
            for (const auto& [produto, q] : bench::Movido(antes, bench::Saldos(bancos.Local)))
                if (q != 0)
                    throw std::runtime_error(std::string(lado) + " não devolveu o saldo do produto " +
                                             std::to_string(produto));
        };
        std::map<int, double> baixadosNossa, baixadosBase;

        // Warm-up of both sides (prepared statements, caches; none in the
        // small run), then the rounds; which side goes first alternates, so
        // both meet the same moments of a shared, noisy machine.
        if (!rapido) {
            Nossa(bancos.Local, itens, baixadosNossa);
            Reiniciar(bancos.Local);
            Referencia(bancos.Local, itens, baixadosBase);
            Reiniciar(bancos.Local);
        }
        std::vector<double> nossos, bases;
        bench::TAlternancia turnos;
        qsizetype instrNossa = 0, instrBase = 0;
        for (int r = 0; r < rodadas; ++r) {
            Medida a{}, b{};
            for (const bool nossa : turnos.Par()) {
                if (nossa) {
                    a = Nossa(bancos.Local, itens, baixadosNossa);
                    semSaldoMovido("a nossa saída");
                } else {
                    b = Referencia(bancos.Local, itens, baixadosBase);
                    semSaldoMovido("a referência");
                }
                Reiniciar(bancos.Local);
            }
            // Both sides lowered exactly the same quantities of the same
            // products: a side that moved less would print a flattering ratio.
            const std::map<int, double> movidoNossa = bench::Movido(antes, baixadosNossa);
            if (movidoNossa != bench::Movido(antes, baixadosBase))
                throw std::runtime_error("as duas saídas não baixaram as mesmas quantidades na rodada " +
                                         std::to_string(r + 1));
            if (std::all_of(movidoNossa.begin(), movidoNossa.end(), [](const auto& m) { return m.second == 0; }))
                throw std::runtime_error("nenhuma das saídas baixou estoque");
            nossos.push_back(a.segundos);
            bases.push_back(b.segundos);
            turnos.Rodada(a.segundos / b.segundos);
            instrNossa = a.instrucoes;
            instrBase = b.instrucoes;
        }

        const double nosso = bench::Mediana(nossos), base = bench::Mediana(bases);
        std::printf("stock exit, one delivery of %d items (own, origin, composed of 3; a third each) lowered and "
                    "returned\n(median of %d rounds each; which side goes first alternates; both lowered the same "
                    "quantities)\n",
                    itens, rodadas);
        std::printf("  ours:     %7.3f s  %7.0f items/s  %5.1f statements/item\n", nosso, itens / nosso,
                    double(instrNossa) / itens);
        std::printf("  baseline: %7.3f s  %7.0f items/s  %5.1f statements/item\n", base, itens / base,
                    double(instrBase) / itens);
        std::printf("  ratio ours/baseline: %.2f (goal: at most 4)\n", nosso / base);
        turnos.Imprimir();
        std::printf("  by way, each item lowered and returned alone (ours):\n");
        PorVia(bancos.Local, itens);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "estoque_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
