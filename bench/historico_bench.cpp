// What a shop's history costs an order: the restaurant pass and the per-order
// import of the period tool, each on a shop without history and on one that
// already holds 100,000 deliveries (three items and a payment each) and
// 100,000 customers, its platform account holding the orders they came from;
// beside a baseline on the large shop that writes the same rows with
// prepared statements, one transaction per order. Each round runs the three
// sides in turn, which goes first rotating from round to round; after each,
// what it wrote is counted and read back column by column (and the stock it
// moved), and the three must agree: a refusal names what differed. Per
// order, ours on the large shop against ours on the empty one is what the
// history costs; against the baseline, what ours costs there.
// "--rapido": a history of 2,000, 20 orders, one round.
//
//   scripts/dbs.sh start && build/bench/historico_bench && scripts/dbs.sh stop
#include "Application.h"
#include "BenchOpcoes.h"
#include "BenchSupport.h"
#include "Controller.ConfiguracoesDelivery.h"
#include "DBComponents.h"
#include "RegistroEstoqueItens.h"
#include "TestDatabases.h"
#include "uDMImportarPeriodo.h"
#include "uImportacaoTarune.h"
#include "uImportadorPedidos.h"
#include "uOrigemPedido.h"
#include "uPassagemPedidos.h"
#include "uPedidoPlataforma.h"
#include "vtConexaoLocal.h"

#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kItens = 3;
constexpr int kUserId = 1;
// The platform database the shop stores, whose orders ours records.
const char* const kBanco = "bench";

struct TTamanho {
    int Historico, PedidosPassagem, PedidosPorPedido, Rodadas;
};

int Valor(plat::TDBConnection& c, const QString& sql)
{
    plat::TDBQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    return q.Fields()[0]->AsInteger();
}

// A shop: its settings for both roads, three products of its own whose stock
// each item lowers, and on the platform the pending orders of the account.
void Semear(plat::TDBConnection& local, plat::TDBConnection& nuvem, int pedidos)
{
    local.ExecSQL("delete from configuracao; delete from configuracao2");
    local.ExecSQL(QStringLiteral("insert into configuracao (codconfiguracao, delivery_tempoverificacaopedido, "
                                 "utilizarbaixaestoquerestaurante, delivery_nomebanco) values (1, 30000, true, '%1')")
                      .arg(QLatin1String(kBanco)));
    local.ExecSQL("insert into configuracao2 (codconfiguracao, delivery_usar_restaurante, importaraberto, "
                  "identificacaoacrescimo) values (1, true, true, '+')");
    local.ExecSQL("insert into cidade (codcidade, nomecidade, uf) values (1, 'São Paulo', 'SP')");
    local.ExecSQL("insert into emitente (codemitente, razaosocial, codcidade) values (1, 'Loja', 1)");
    local.ExecSQL("insert into formapagamento (codformapagamento, descricao) values (1, 'Dinheiro'), (2, 'Cartão')");
    local.ExecSQL("insert into produto (codproduto, descricao, tipo, quantidade) values (1, 'Pizza', 'Normal', 1e6), "
                  "(2, 'Refri', 'Normal', 1e6), (3, 'Lanche', 'Normal', 1e6)");
    bench::SemearPlataforma(nuvem, pedidos, kItens);
}

// The history: customers with telephones no pending order has, their
// deliveries of both types, numbered, each with three items that lowered
// stock and a payment; on the platform, the account's orders they came from,
// taken long ago. Then the statistics, as autovacuum keeps a shop's.
void SemearHistorico(plat::TDBConnection& local, plat::TDBConnection& nuvem, int n)
{
    local.ExecSQL(QStringLiteral(
                      "insert into cliente (razaosocialnome, telefone, logradouro, cep, codcidade, datacadastro, "
                      "observacao) select 'Cliente antigo ' || g, '(21)' || substr(lpad(g::text, 8, '0'), 1, 4) || '-' "
                      "|| substr(lpad(g::text, 8, '0'), 5, 4), 'Rua B', '01310-100', 1, timestamp '2024-01-01' + g * "
                      "interval '5 minutes', 'Cliente antigo ' || g from generate_series(1, %1) g")
                      .arg(n));
    local.ExecSQL(QStringLiteral(
                      "insert into entrega (codcliente, tipo, status, etapa, sequenciadiariaentrega, "
                      "sequenciadiariabalcao, codigopedidotarunedelivery, datahorasolicitacao, datahorafechamento, "
                      "taxatotalgeral, totalprodutos, taxaentrega, observacoes) select g, case when g % 3 = 0 then "
                      "'BALCAO' else 'ENTREGA' end, 'Fechada', 'FINALIZADO', g % 300 + 1, g % 300 + 1, 1000000 + g, "
                      "timestamp '2024-01-01' + g * interval '5 minutes', timestamp '2024-01-01' + g * interval '5 "
                      "minutes', 35, 30, 5, 'COD SITE: H' || g from generate_series(1, %1) g")
                      .arg(n));
    local.ExecSQL("insert into produtoentrega (codentrega, codproduto, quantidade, valorunitario, valortotal, "
                  "observacoes, cancelado, baixouestoque, datahorainsercao) select e.codentrega, p, 1, 10, 10, '', "
                  "false, true, e.datahorasolicitacao from entrega e cross join generate_series(1, 3) p order by 1, 2");
    local.ExecSQL("insert into pagamentoparcial (codpedido, codentrega, codformapagamento, valorpago, descformapgto, "
                  "troco, datahorainsercao) select 0, codentrega, 2, 35, 'Cartão', 0, datahorasolicitacao from entrega");
    local.ExecSQL("vacuum analyze");
    nuvem.ExecSQL(QStringLiteral("insert into ws_pedidos (id, user_id, codigo_pedido, data, forma_pagamento, "
                                 "opcao_delivery, sub_total, total, valor_taxa, telefone, status, enviado, nome) select "
                                 "1000000 + seq, 1, concat('H', seq), '2024-01-01 12:00:00', 'Cartão', 'true', 30, 35, 5, "
                                 "'2100000000', 'Finalizado', 1, 'Cliente antigo' from seq_1_to_%1")
                      .arg(n));
    nuvem.ExecSQL(QStringLiteral("insert into ws_pedidos_itens (ID_WS_PEDIDOS, ID_PRODUTO, QTDE, VALOR, OBS, nome) "
                                 "select 1000000 + (seq + 2) div 3, 101 + seq mod 3, 1, 10, 'Não', 'Item' from "
                                 "seq_1_to_%1")
                      .arg(3 * n));
    nuvem.ExecSQL("analyze table ws_pedidos, ws_pedidos_itens");
}

// The tables an order's import writes (the record of each delivery's
// platform database ours alone).
const char* const kTabelasEscritas = "produtoentrega, pagamentoparcial, entrega, cliente, entregaponte_origem_pedido";

// A shop of the bench: its databases, the sessions of a sync job, and the keys
// its history ends at (what is above them an order wrote).
class TLoja {
public:
    TLoja(int historico, int pedidos)
    {
        Semear(Bancos.Local, Bancos.Nuvem(), pedidos);
        if (historico > 0)
            SemearHistorico(Bancos.Local, Bancos.Nuvem(), historico);
        // Made as the program's first pass makes it: the history, written
        // before it, recorded as of the database stored.
        origempedido::Garantir(Bancos.Local, QLatin1String(kBanco));
        Bancos.Local.ExecSQL("analyze entregaponte_origem_pedido");
        if (historico == 0)
            Bancos.Local.ExecSQL("analyze");
        // No autovacuum pass in the middle of a round: the cleaning vacuums.
        for (const QString& tabela : QString::fromLatin1(kTabelasEscritas).split(QStringLiteral(", ")))
            Bancos.Local.ExecSQL(QStringLiteral("alter table %1 set (autovacuum_enabled = false)").arg(tabela));
        for (const char* sql : {"select coalesce(max(codentrega), 0) from entrega",
                                "select coalesce(max(codcliente), 0) from cliente",
                                "select coalesce(max(sequencia), 0) from produtoentrega",
                                "select coalesce(max(codpagamentoparcial), 0) from pagamentoparcial"})
            Ultimas.push_back(Valor(Bancos.Local, QString::fromLatin1(sql)));
        Sessoes = std::make_unique<bench::TSessoesTrabalho>(Bancos);
    }

    // Outside the timing: the shop as its history left it, every order pending.
    void Limpar()
    {
        auto& l = Bancos.Local;
        l.ExecSQL(QStringLiteral("delete from produtoentrega where sequencia > %1").arg(Ultimas[2]));
        l.ExecSQL(QStringLiteral("delete from pagamentoparcial where codpagamentoparcial > %1").arg(Ultimas[3]));
        l.ExecSQL(QStringLiteral("delete from entrega where codentrega > %1").arg(Ultimas[0]));
        l.ExecSQL(QStringLiteral("delete from entregaponte_origem_pedido where codigo > %1").arg(Ultimas[0]));
        l.ExecSQL(QStringLiteral("delete from cliente where codcliente > %1").arg(Ultimas[1]));
        l.ExecSQL(QStringLiteral("vacuum analyze ") + QLatin1String(kTabelasEscritas));
        l.ExecSQL("update produto set quantidade = 1e6");
        Bancos.Nuvem().ExecSQL("update ws_pedidos set enviado = 0 where id < 1000000");
    }

    // What a side wrote above the history: its rows counted, each read back
    // column by column, and the stock it moved.
    struct TEscrito {
        std::array<int, 5> Linhas{};  // deliveries, items, payments, customers, orders flagged
        bench::TGravado Gravado;
        std::map<int, double> Estoque;
        std::string Texto() const
        {
            return QStringLiteral("%1 entregas, %2 itens, %3 pagamentos, %4 clientes, %5 pedidos marcados")
                .arg(Linhas[0])
                .arg(Linhas[1])
                .arg(Linhas[2])
                .arg(Linhas[3])
                .arg(Linhas[4])
                .toStdString();
        }
    };
    TEscrito Escrito(const std::map<int, double>& saldosAntes, const std::vector<bench::TTabelaConferida>& tabelas)
    {
        auto& l = Bancos.Local;
        TEscrito e;
        e.Linhas = {Valor(l, QStringLiteral("select count(*) from entrega where codentrega > %1").arg(Ultimas[0])),
                    Valor(l, QStringLiteral("select count(*) from produtoentrega where sequencia > %1").arg(Ultimas[2])),
                    Valor(l, QStringLiteral("select count(*) from pagamentoparcial where codpagamentoparcial > %1")
                                 .arg(Ultimas[3])),
                    Valor(l, QStringLiteral("select count(*) from cliente where codcliente > %1").arg(Ultimas[1])),
                    Valor(Bancos.Nuvem(), "select count(*) from ws_pedidos where enviado = 1 and id < 1000000")};
        e.Gravado = bench::LerGravado(l, tabelas, QStringLiteral("e.codentrega > %1").arg(Ultimas[0]));
        e.Estoque = bench::Movido(saldosAntes, bench::Saldos(l));
        return e;
    }

    bench::TBancos Bancos;
    std::unique_ptr<bench::TSessoesTrabalho> Sessoes;
    std::vector<int> Ultimas;
};

// The restaurant pass as the worker runs it: the settings as stored now, the
// account's pending orders, the import.
double PassagemNossa(TLoja& loja, TImportadorPedidos& importador, bench::TRelatorioBench& relatorio)
{
    // The records' reads go to this shop (the bench's own session, idle meanwhile).
    const vt::TConexaoLocal::TRegistro registro(loja.Bancos.Local);
    QElapsedTimer t;
    t.start();
    TPassagemPedidos passagem;
    PassarPedidos(importador, loja.Sessoes->Nuvem, kUserId, std::nullopt, true, relatorio, passagem);
    const double s = t.nsecsElapsed() / 1e9;
    relatorio.Verificar();
    return s;
}

// The per-order import as the period tool runs it, order by order.
double PorPedidoNossa(TLoja& loja, int pedidos)
{
    const vt::TConexaoLocal::TRegistro registro(loja.Bancos.Local);
    TDMImportarPeriodo dm(loja.Bancos.Local);
    TAmbienteImportacao ambiente{loja.Sessoes->Local, loja.Sessoes->Nuvem, dm, QLatin1String(kBanco),
                                 TConfigPedidos{}};
    ambiente.Config.IdentificacaoAcrescimo = QStringLiteral("+");
    const QList<TPedidoPlataforma> lista = LerPedidosPendentes(loja.Sessoes->Nuvem, kUserId).Pedidos;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < pedidos; ++i) {
        const auto r = TImportacaoTarune::ImportarPedido(ambiente, lista[i]);
        if (r.Situacao != TSituacaoImportacao::siImportado || !r.Mensagem.isEmpty())
            throw std::runtime_error(QStringLiteral("pedido %1: %2").arg(lista[i].Id).arg(r.Mensagem).toStdString());
    }
    return t.nsecsElapsed() / 1e9;
}

// Its baseline: the benches' per-order baseline, each of the three items
// lowering its own product.
double PorPedidoReferencia(TLoja& loja, int pedidos)
{
    const QList<TPedidoPlataforma> lista = LerPedidosPendentes(loja.Sessoes->Nuvem, kUserId).Pedidos;
    bench::TPorPedidoReferencia referencia(loja.Sessoes->Local.Db(), loja.Sessoes->Nuvem.Db(),
                                           {{1, {}}, {2, {}}, {3, {}}}, false);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < pedidos; ++i)
        referencia.Gravar(lista[i]);
    return t.nsecsElapsed() / 1e9;
}

// What differs between two sides' writing, a line each: the counts, the
// rows, the stock.
std::string Diferencas(const TLoja::TEscrito& a, const char* nomeA, const TLoja::TEscrito& b, const char* nomeB)
{
    static const char* const kContados[] = {"entregas", "itens", "pagamentos", "clientes", "pedidos marcados"};
    std::string texto;
    const auto juntar = [&texto](const std::string& parte) {
        if (!parte.empty())
            texto += (texto.empty() ? "" : "\n  ") + parte;
    };
    for (size_t i = 0; i < a.Linhas.size(); ++i)
        if (a.Linhas[i] != b.Linhas[i])
            juntar(std::string(kContados[i]) + ": " + nomeA + " " + std::to_string(a.Linhas[i]) + ", " + nomeB + " " +
                   std::to_string(b.Linhas[i]));
    juntar(bench::Diferencas(a.Gravado, nomeA, b.Gravado, nomeB));
    juntar(bench::DiferencasEstoque(a.Estoque, nomeA, b.Estoque, nomeB));
    return texto;
}

// One road: each round the three sides in turn (who goes first rotating), each
// on its shop as its history left it; their medians in seconds, in the order
// ours on the empty shop, ours on the large one, the baseline on the large one.
std::array<double, 3> Medir(const char* estrada, TLoja& vazia, TLoja& grande, int rodadas, bool aquecer,
                            const std::array<std::function<double()>, 3>& lados, int pedidosEsperados,
                            const std::vector<bench::TTabelaConferida>& tabelas, bench::TAlternancia& turnos)
{
    static const char* const kLados[] = {"nosso na loja vazia", "nosso na loja grande", "referência"};
    std::array<std::vector<double>, 3> tempos;
    TLoja* lojas[] = {&vazia, &grande, &grande};
    for (int rodada = aquecer ? 0 : 1; rodada <= rodadas; ++rodada) {
        std::array<TLoja::TEscrito, 3> escritos;
        for (const int lado : turnos.Rodizio({"ours on the empty shop", "ours on the large shop", "baseline"},
                                             rodada == 0)) {
            TLoja& loja = *lojas[lado];
            loja.Limpar();
            const auto saldos = bench::Saldos(loja.Bancos.Local);
            const double s = lados[lado]();
            escritos[lado] = loja.Escrito(saldos, tabelas);
            if (rodada > 0)
                tempos[lado].push_back(s);
        }
        if (escritos[0].Linhas[0] != pedidosEsperados)
            throw std::runtime_error(std::string(estrada) + ": não gravou todos os pedidos: " + escritos[0].Texto());
        for (int lado = 1; lado < 3; ++lado)
            if (const std::string d = Diferencas(escritos[0], kLados[0], escritos[lado], kLados[lado]); !d.empty())
                throw std::runtime_error(std::string(estrada) + ": os lados não gravaram o mesmo:\n  " + d);
    }
    return {bench::Mediana(tempos[0]), bench::Mediana(tempos[1]), bench::Mediana(tempos[2])};
}

void Imprimir(const char* estrada, int pedidos, const std::array<double, 3>& s)
{
    const auto ms = [pedidos](double segundos) { return segundos * 1000 / pedidos; };
    std::printf("  %s, %d orders x %d items, ms per order:\n", estrada, pedidos, kItens);
    std::printf("    ours, shop without history:  %6.3f\n", ms(s[0]));
    std::printf("    ours, large shop:            %6.3f   large/empty: %.2f (goal: at most 1.25)\n", ms(s[1]),
                s[1] / s[0]);
    std::printf("    baseline, large shop:        %6.3f   ours/baseline on the large shop: %.2f\n", ms(s[2]),
                s[1] / s[2]);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool rapido = bench::Rapido(argc, argv);
    const TTamanho tam = rapido ? TTamanho{2000, 20, 20, 1} : TTamanho{100000, 500, 200, 5};
    bench::SemTela();
    plat::TApplication app(argc, argv);
    RegistrarAdaptadoresEstoque();
    try {
        const int pedidos = std::max(tam.PedidosPassagem, tam.PedidosPorPedido);
        TLoja vazia(0, pedidos), grande(tam.Historico, pedidos);
        std::printf("orders on a shop without history and on one of %d deliveries and customers (median of %d "
                    "rounds; the three sides take turns)\n",
                    tam.Historico, tam.Rodadas);

        // The restaurant pass imports every pending order.
        {
            TImportadorPedidos nossaVazia(vazia.Sessoes->Local, vazia.Sessoes->Nuvem);
            TImportadorPedidos nossaGrande(grande.Sessoes->Local, grande.Sessoes->Nuvem);
            bench::TRelatorioBench relatorio;
            bench::TAlternancia turnos;
            const auto s = Medir("passagem", vazia, grande, tam.Rodadas, !rapido,
                                 {[&] { return PassagemNossa(vazia, nossaVazia, relatorio); },
                                  [&] { return PassagemNossa(grande, nossaGrande, relatorio); },
                                  [&] {
                                      return bench::PassagemReferencia(grande.Sessoes->Local.Db(),
                                                                       grande.Sessoes->Nuvem.Db());
                                  }},
                                 pedidos, bench::TabelasDaPassagem(), turnos);
            Imprimir("restaurant pass", pedidos, s);
            turnos.ImprimirRodizio("    ");
        }
        // The per-order import takes the first of them.
        {
            const int n = tam.PedidosPorPedido;
            bench::TAlternancia turnos;
            const auto s = Medir("por pedido", vazia, grande, tam.Rodadas, !rapido,
                                 {[&] { return PorPedidoNossa(vazia, n); }, [&] { return PorPedidoNossa(grande, n); },
                                  [&] { return PorPedidoReferencia(grande, n); }},
                                 n, bench::TabelasPorPedido(), turnos);
            Imprimir("per-order import", n, s);
            turnos.ImprimirRodizio("    ");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "historico_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
