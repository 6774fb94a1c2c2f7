// The per-order import against the local throwaway servers: 500 platform
// orders of 3 items (two own products and one composed of a 3-ingredient
// recipe) imported one by one, as the period tool does, beside a baseline
// that writes the same customer, delivery, item, balance, production and
// payment rows with prepared statements, one transaction per order. The two
// sides take turns in blocks of orders, so both meet the same moments of the
// machine; each block's stock moves and, after each round, every row each
// side wrote are compared, column by column, and a difference ends the run
// naming it. "--rapido": 40 orders in blocks of 10, one round.
//
//   scripts/dbs.sh start && build/bench/importacao_bench && scripts/dbs.sh stop
#include "Application.h"
#include "BenchOpcoes.h"
#include "BenchSupport.h"
#include "RegistroEstoqueItens.h"
#include "DBComponents.h"
#include "SqlTrace.h"
#include "TestDatabases.h"
#include "uDMImportarPeriodo.h"
#include "uImportacaoTarune.h"
#include "uOrigemPedido.h"
#include "uPedidoPlataforma.h"
#include "vtConexaoLocal.h"

#include <QElapsedTimer>
#include <algorithm>
#include <map>
#include <string>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kItens = 3;
// The platform database the shop stores, whose orders ours records.
const char* const kBanco = "bench";

struct TTamanho {
    int Pedidos, Bloco, Rodadas;
};

void Semear(plat::TDBConnection& local, plat::TDBConnection& nuvem, int pedidos)
{
    local.ExecSQL("delete from configuracao; delete from configuracao2");
    local.ExecSQL("insert into configuracao (codconfiguracao, utilizarbaixaestoquerestaurante, "
                  "utilizabaixaautomaticacomposicao) values (1, true, true)");
    local.ExecSQL("insert into configuracao2 (codconfiguracao, identificacaoacrescimo) values (1, '+')");
    local.ExecSQL("insert into cidade (codcidade, nomecidade, uf) values (1, 'São Paulo', 'SP')");
    local.ExecSQL("insert into emitente (codemitente, razaosocial, codcidade) values (1, 'Loja', 1)");
    local.ExecSQL("insert into formapagamento (codformapagamento, descricao) values (2, 'Cartão')");
    local.ExecSQL("insert into produto (codproduto, descricao, tipo, quantidade) values (1, 'Pizza', 'Normal', 1e6), "
                  "(2, 'Refri', 'Normal', 1e6), (3, 'Lanche', 'Composto', 0), (20, 'Pão', 'Normal', 1e6), "
                  "(21, 'Carne', 'Normal', 1e6), (22, 'Queijo', 'Normal', 1e6)");
    local.ExecSQL("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) values (20, 3, 1), "
                  "(21, 3, 0.5), (22, 3, 0.25)");
    bench::SemearPlataforma(nuvem, pedidos, kItens);
    // Made as the period tool's batch makes it: the rounds time its rows.
    origempedido::Garantir(local, QLatin1String(kBanco));
}

// The tables the two sides write (the record of each delivery's platform
// database ours alone).
const char* const kTabelasEscritas =
    "producaoproduto, producao, produtoentrega, pagamentoparcial, entrega, cliente, entregaponte_origem_pedido";

// Outside the timing: no delivery, no customer, the balances as seeded. The
// emptied tables are vacuumed and analyzed, as autovacuum keeps a shop's, so
// that every round starts from the same pages and statistics, not from the
// dead rows of the rounds before.
void Limpar(plat::TDBConnection& local, plat::TDBConnection& nuvem)
{
    for (const QString& tabela : QString::fromLatin1(kTabelasEscritas).split(QStringLiteral(", ")))
        local.ExecSQL(QStringLiteral("delete from ") + tabela);
    local.ExecSQL(QStringLiteral("vacuum analyze ") + QLatin1String(kTabelasEscritas));
    local.ExecSQL("update produto set quantidade = case when codproduto = 3 then 0 else 1e6 end");
    nuvem.ExecSQL("update ws_pedidos set enviado = 0");
}

struct Medida {
    double segundos = 0;
    qsizetype instrucoes = 0;

    Medida& operator+=(const Medida& m)
    {
        segundos += m.segundos;
        instrucoes += m.instrucoes;
        return *this;
    }
};

// The orders as the period tool lists them, read before the timing.
QList<TPedidoPlataforma> Listar(plat::TDBConnection& nuvem)
{
    return LerPedidosPendentes(nuvem, 1).Pedidos;
}

// Our side: the period tool's import, order by order.
class Nossa {
public:
    Nossa(const QString& pg, plat::TDBConnection& nuvem, TDMImportarPeriodo& dm)
        : FPedidos(Listar(nuvem)), FAmbiente{FLocal, nuvem, dm, QLatin1String(kBanco), TConfigPedidos{}}
    {
        // The main window's own session, for the reads of committed rows.
        testsupport::ConfigurePg(FLocal, pg);
        FLocal.Connect();
        FAmbiente.Config.IdentificacaoAcrescimo = QStringLiteral("+");
    }

    Medida Importar(int de, int ate)
    {
        vt::SqlTrace::Recorder rec(false);
        QElapsedTimer t;
        t.start();
        for (int i = de; i < ate; ++i) {
            const TPedidoPlataforma& p = FPedidos[i];
            const auto r = TImportacaoTarune::ImportarPedido(FAmbiente, p);
            if (r.Situacao != TSituacaoImportacao::siImportado || !r.Mensagem.isEmpty())
                throw std::runtime_error(QStringLiteral("pedido %1: %2").arg(p.Id).arg(r.Mensagem).toStdString());
        }
        return {t.nsecsElapsed() / 1e9, rec.Entries().size()};
    }

private:
    plat::TDBConnection FLocal;
    const QList<TPedidoPlataforma> FPedidos;
    TAmbienteImportacao FAmbiente;
};

// The same rows, knowing each item's way in advance: the benches' per-order
// baseline, its rows marked apart from ours in the same shop.
class Referencia {
public:
    Referencia(plat::TDBConnection& local, plat::TDBConnection& nuvem)
        : FPedidos(Listar(nuvem)),
          FGravacao(local.Db(), nuvem.Db(), {{1, {}}, {2, {}}, {3, {{20, 1.0}, {21, 0.5}, {22, 0.25}}}}, true)
    {
    }

    Medida Gravar(int de, int ate)
    {
        qsizetype n = 0;
        QElapsedTimer t;
        t.start();
        for (int i = de; i < ate; ++i)
            n += FGravacao.Gravar(FPedidos[i]);
        return {t.nsecsElapsed() / 1e9, n};
    }

private:
    const QList<TPedidoPlataforma> FPedidos;
    bench::TPorPedidoReferencia FGravacao;
};

// One round: the orders in blocks, each block imported by our side and written
// by the baseline in turn (which goes first alternates), so that both sides
// meet the same moments of a shared, noisy machine. Both must move the same
// stock in every block and write the same rows in the round.
std::pair<Medida, Medida> Rodada(bench::TBancos& bancos, TDMImportarPeriodo& dm, const TTamanho& tam,
                                 bench::TAlternancia& turnos)
{
    Limpar(bancos.Local, bancos.Nuvem());
    Nossa nossa(bancos.PgName, bancos.Nuvem(), dm);
    Referencia base(bancos.Local, bancos.Nuvem());
    Medida a, b;
    for (int de = 0, bloco = 0; de < tam.Pedidos; de += tam.Bloco, ++bloco) {
        const int ate = std::min(de + tam.Bloco, tam.Pedidos);
        std::map<int, double> movidoNossa, movidoBase;
        for (const bool nossaVez : turnos.Par()) {
            const auto antes = bench::Saldos(bancos.Local);
            if (nossaVez)
                a += nossa.Importar(de, ate);
            else
                b += base.Gravar(de, ate);
            (nossaVez ? movidoNossa : movidoBase) = bench::Movido(antes, bench::Saldos(bancos.Local));
        }
        if (movidoNossa != movidoBase)
            throw std::runtime_error("as duas importações não moveram o mesmo estoque no bloco " +
                                     std::to_string(bloco) + ":\n  " +
                                     bench::DiferencasEstoque(movidoNossa, "nosso", movidoBase, "referência"));
    }
    // Every row each side wrote, column by column, ours by its orders' ids,
    // the baseline's by their negation.
    const auto& tabelas = bench::TabelasPorPedido();
    const std::string diferencas =
        bench::Diferencas(bench::LerGravado(bancos.Local, tabelas, "e.codigopedidotarunedelivery > 0"), "nosso",
                          bench::LerGravado(bancos.Local, tabelas, "e.codigopedidotarunedelivery < 0"), "referência");
    if (!diferencas.empty())
        throw std::runtime_error("as duas importações não gravaram as mesmas linhas:\n  " + diferencas);
    return {a, b};
}

}  // namespace

int main(int argc, char** argv)
{
    const bool rapido = bench::Rapido(argc, argv);
    const TTamanho tam = rapido ? TTamanho{40, 10, 1} : TTamanho{500, 50, 5};
    bench::SemTela();
    plat::TApplication app(argc, argv);
    RegistrarAdaptadoresEstoque();
    try {
        bench::TBancos bancos;
        Semear(bancos.Local, bancos.Nuvem(), tam.Pedidos);
        // Statistics, as a shop's database has them from autovacuum: without
        // them the planner takes the freshly filled tables for empty and scans
        // them where a key lookup belongs.
        bancos.Local.ExecSQL("analyze");
        // No autovacuum pass in the middle of a round: its passes come at
        // random moments and change plans and page counts under whichever
        // side happens to be running.
        QStringList tabelas = QString::fromLatin1(kTabelasEscritas).split(QStringLiteral(", "));
        tabelas << QStringLiteral("produto");
        for (const QString& tabela : tabelas)
            bancos.Local.ExecSQL(QStringLiteral("alter table %1 set (autovacuum_enabled = false)").arg(tabela));
        vt::TConexaoLocal::TRegistro registro(bancos.Local);
        TDMImportarPeriodo dm(bancos.Local);

        // A warm-up round (none in the small run), then the rounds in turn.
        std::vector<double> nossos, bases;
        bench::TAlternancia turnos;
        qsizetype instrNossa = 0, instrBase = 0;
        for (int rodada = rapido ? 1 : 0; rodada <= tam.Rodadas; ++rodada) {
            const auto [a, b] = Rodada(bancos, dm, tam, turnos);
            if (rodada == 0) {
                turnos.Aquecimento();
                continue;
            }
            nossos.push_back(a.segundos);
            bases.push_back(b.segundos);
            turnos.Rodada(a.segundos / b.segundos);
            instrNossa = a.instrucoes;
            instrBase = b.instrucoes;
        }
        const double nosso = bench::Mediana(nossos), base = bench::Mediana(bases);
        std::printf("per-order import, %d orders x %d items (2 own, 1 composed of 3), one by one "
                    "(median of %d rounds each; the sides take turns in blocks of %d orders)\n",
                    tam.Pedidos, kItens, tam.Rodadas, tam.Bloco);
        std::printf("  ours:     %7.3f s  %8.1f orders/s  %5.1f statements/order\n", nosso, tam.Pedidos / nosso,
                    double(instrNossa) / tam.Pedidos);
        std::printf("  baseline: %7.3f s  %8.1f orders/s  %5.1f statements/order\n", base, tam.Pedidos / base,
                    double(instrBase) / tam.Pedidos);
        std::printf("  ratio ours/baseline: %.2f (goal: at most 3.5, each round at most 4)\n", nosso / base);
        turnos.Imprimir();

        // Where the time goes: the same import with the shop's stock settings
        // off, so the item writer stores the rows and moves no stock.
        bancos.Local.ExecSQL("update configuracao set utilizarbaixaestoquerestaurante = false, "
                             "utilizabaixaautomaticacomposicao = false");
        Limpar(bancos.Local, bancos.Nuvem());
        const Medida semEstoque = Nossa(bancos.PgName, bancos.Nuvem(), dm).Importar(0, tam.Pedidos);
        std::printf("  ours without stock moves: %7.3f s  %8.1f orders/s  %5.1f statements/order\n",
                    semEstoque.segundos, tam.Pedidos / semEstoque.segundos, double(semEstoque.instrucoes) / tam.Pedidos);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "importacao_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
