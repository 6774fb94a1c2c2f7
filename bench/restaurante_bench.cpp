// Restaurant order import against the local throwaway servers: one pass over
// 500 pending orders of 3 items, as the sync worker runs it (the settings as
// stored now, the pending orders, the import) on sessions of its own, beside a
// baseline that writes the same rows with prepared statements, one
// transaction per order. Which side goes first alternates from round to
// round; after each, its rows are counted, and the two counts must agree.
// "--rapido": 30 orders, one round.
//
//   scripts/dbs.sh start && build/bench/restaurante_bench && scripts/dbs.sh stop
#include "Application.h"
#include "BenchOpcoes.h"
#include "BenchSupport.h"
#include "Controller.ConfiguracoesDelivery.h"
#include "DBComponents.h"
#include "RegistroEstoqueItens.h"
#include "SqlTrace.h"
#include "TestDatabases.h"
#include "uImportacaoTarune.h"
#include "uImportadorPedidos.h"
#include "uOrigemPedido.h"
#include "uPassagemPedidos.h"
#include "uPedidoPlataforma.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kItens = 3;
constexpr int kUserId = 1;
// The platform database the shop stores, whose orders ours records.
const char* const kBanco = "bench";

void Exec(plat::TDBConnection& c, const QString& sql)
{
    c.ExecSQL(sql);
}

void Semear(plat::TDBConnection& local, plat::TDBConnection& nuvem, int pedidos)
{
    Exec(local, "delete from configuracao; delete from configuracao2");
    Exec(local, QStringLiteral("insert into configuracao (codconfiguracao, delivery_tempoverificacaopedido, "
                               "delivery_nomebanco) values (1, 30000, '%1')")
                    .arg(QLatin1String(kBanco)));
    Exec(local, "insert into configuracao2 (codconfiguracao, delivery_usar_restaurante, importaraberto, "
                "identificacaoacrescimo) values (1, true, true, '+')");
    Exec(local, "insert into cidade (nomecidade, uf) values ('São Paulo', 'SP')");
    Exec(local, "insert into formapagamento (codformapagamento, descricao) values (1, 'Dinheiro'), (2, 'Cartão')");
    Exec(local, "insert into produto (codproduto, descricao) values (1, 'Pizza'), (2, 'Refri'), (3, 'Lanche')");
    bench::SemearPlataforma(nuvem, pedidos, kItens);
    // Made as the program's first pass makes it: the rounds time its rows, not its making.
    origempedido::Garantir(local, QLatin1String(kBanco));
}

// Every turn starts from the same empty shop: emptied by truncate, no dead
// rows of the turns before are left for a pass to read past, whenever
// autovacuum comes (a delete left each run at its mercy: the same binary
// measured 2.2 in one run and 2.9 in the next).
void Limpar(plat::TDBConnection& local, plat::TDBConnection& nuvem)
{
    Exec(local, "truncate produtoentrega, pagamentoparcial, entrega, cliente, entregaponte_origem_pedido");
    Exec(nuvem, "update ws_pedidos set enviado = 0");
}

// What a side wrote: deliveries, items, payments, customers, flagged orders.
struct TContagem {
    int Entregas = 0, Itens = 0, Pagamentos = 0, Clientes = 0, Enviados = 0;
    bool operator==(const TContagem&) const = default;
    std::string Texto() const
    {
        return QStringLiteral("%1 entregas, %2 itens, %3 pagamentos, %4 clientes, %5 pedidos marcados")
            .arg(Entregas)
            .arg(Itens)
            .arg(Pagamentos)
            .arg(Clientes)
            .arg(Enviados)
            .toStdString();
    }
};

int Contar(plat::TDBConnection& c, const QString& sql)
{
    plat::TDBQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    return q.Fields()[0]->AsInteger();
}

TContagem Contagem(plat::TDBConnection& local, plat::TDBConnection& nuvem)
{
    TContagem c;
    c.Entregas = Contar(local, "select count(*) from entrega where codigopedidotarunedelivery is not null");
    c.Itens = Contar(local, "select count(*) from produtoentrega");
    c.Pagamentos = Contar(local, "select count(*) from pagamentoparcial");
    c.Clientes = Contar(local, "select count(*) from cliente");
    c.Enviados = Contar(nuvem, "select count(*) from ws_pedidos where enviado = 1");
    return c;
}

// The baseline on sessions of its own, its statements prepared before the
// timing.
double Referencia(const QString& pgName, const QString& myName)
{
    plat::TDBConnection local, nuvem;
    testsupport::ConfigurePg(local, pgName);
    testsupport::ConfigureMy(nuvem, myName);
    local.Connect();
    nuvem.Connect();
    return bench::PassagemReferencia(local.Db(), nuvem.Db());
}

// One restaurant pass as the worker runs it: the settings as stored now, the
// account's pending orders (their rows copied for the window's list), the import.
void Passagem(TImportadorPedidos& importador, plat::TDBConnection& nuvem, TRelatorioSync& relatorio)
{
    TPassagemPedidos passagem;
    PassarPedidos(importador, nuvem, kUserId, std::nullopt, true, relatorio, passagem);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool rapido = bench::Rapido(argc, argv);
    bench::SemTela();
    plat::TApplication app(argc, argv);
    RegistrarAdaptadoresEstoque();
    const int pedidos = rapido ? 30 : 500;
    const int rodadas = rapido ? 1 : 5;
    try {
        bench::TBancos bancos;
        Semear(bancos.Local, bancos.Nuvem(), pedidos);
        bench::TSessoesTrabalho sessoes(bancos);
        TImportadorPedidos importador(sessoes.Local, sessoes.Nuvem);
        bench::TRelatorioBench relatorio;

        // A warm-up of each side (none in the small run), then the rounds of
        // each, in turn, which goes first alternating; the median of each side
        // is kept (the machine is shared and noisy).
        std::vector<double> bases, nossos;
        bench::TAlternancia turnos;
        qsizetype instrNossa = 0, instrBase = 0;
        for (int rodada = rapido ? 1 : 0; rodada <= rodadas; ++rodada) {
            double b = 0, n = 0;
            TContagem contaBase, contaNossa;
            for (const bool nossaVez : turnos.Par()) {
                Limpar(bancos.Local, bancos.Nuvem());
                vt::SqlTrace::Recorder rec(false);
                if (nossaVez) {
                    QElapsedTimer t;
                    t.start();
                    Passagem(importador, sessoes.Nuvem, relatorio);
                    n = t.nsecsElapsed() / 1e9;
                    relatorio.Verificar();
                    instrNossa = rec.Entries().size();
                } else {
                    b = Referencia(bancos.PgName, bancos.MyName());
                    instrBase = rec.Entries().size();
                }
                (nossaVez ? contaNossa : contaBase) = Contagem(bancos.Local, bancos.Nuvem());
            }
            if (contaNossa.Itens != pedidos * kItens)
                throw std::runtime_error("a passagem não importou todos os itens: " + contaNossa.Texto());
            if (contaNossa != contaBase)
                throw std::runtime_error("os dois lados não gravaram as mesmas linhas: nosso " + contaNossa.Texto() +
                                         "; referência " + contaBase.Texto());
            if (rodada == 0) {
                turnos.Aquecimento();
                continue;
            }
            bases.push_back(b);
            nossos.push_back(n);
            turnos.Rodada(n / b);
        }
        const double base = bench::Mediana(bases), nosso = bench::Mediana(nossos);

        std::printf("restaurant import, %d orders x %d items (median of %d rounds each)\n", pedidos, kItens, rodadas);
        std::printf("  ours:     %7.3f s  %8.1f orders/s  %5.1f statements/order\n", nosso, pedidos / nosso,
                    double(instrNossa) / pedidos);
        std::printf("  baseline: %7.3f s  %8.1f orders/s  %5.1f statements/order\n", base, pedidos / base,
                    double(instrBase) / pedidos);
        std::printf("  ratio ours/baseline: %.2f (goal: at most 3.0, each round at most 4)\n", nosso / base);
        turnos.Imprimir();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "restaurante_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
