// The per-order import against the local throwaway servers: 500 platform
// orders of 3 items (two own products and one composed of a 3-ingredient
// recipe) imported one by one, as the period tool does, beside a baseline
// that writes the same customer, delivery, item, balance, production and
// payment rows with prepared statements, one transaction per order.
//
//   scripts/dbs.sh start && build/bench/importacao_bench && scripts/dbs.sh stop
#include "Application.h"
#include "BenchSupport.h"
#include "DBComponents.h"
#include "SqlTrace.h"
#include "TestDatabases.h"
#include "uDMImportarPeriodo.h"
#include "uImportacaoTarune.h"
#include "uPedidoPlataforma.h"
#include "vtConexaoLocal.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kPedidos = 500;
constexpr int kItens = 3;
constexpr int kRodadas = 5;

void Semear(plat::TDBConnection& local, plat::TDBConnection& nuvem)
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
    bench::SemearPlataforma(nuvem, kPedidos, kItens);
}

// Outside the timing: no delivery, no customer, the balances as seeded.
void Limpar(plat::TDBConnection& local, plat::TDBConnection& nuvem)
{
    local.ExecSQL("delete from producaoproduto; delete from producao; delete from produtoentrega; delete from "
                  "pagamentoparcial; delete from entrega; delete from cliente");
    local.ExecSQL("update produto set quantidade = case when codproduto = 3 then 0 else 1e6 end");
    nuvem.ExecSQL("update ws_pedidos set enviado = 0");
}

struct Medida {
    double segundos;
    qsizetype instrucoes;
};

// The orders as the period tool lists them, read before the timing.
QList<TPedidoPlataforma> Listar(plat::TDBConnection& nuvem)
{
    plat::TDBQuery q(&nuvem);
    q.SetSQL(QString::fromUtf8(kSqlPedidosPendentes));
    q.ParamByName("user_id") = 1;
    q.Open();
    return LerPedidosPlataforma(q);
}

Medida Nossa(const QString& pg, plat::TDBConnection& nuvem, TDMImportarPeriodo& dm)
{
    // The main window's own session, for the reads of committed rows.
    plat::TDBConnection local;
    testsupport::ConfigurePg(local, pg);
    local.Connect();
    const QList<TPedidoPlataforma> pedidos = Listar(nuvem);
    TAmbienteImportacao ambiente{local, nuvem, dm, TConfigPedidos{}};
    ambiente.Config.IdentificacaoAcrescimo = QStringLiteral("+");
    vt::SqlTrace::Recorder rec(false);
    QElapsedTimer t;
    t.start();
    for (const TPedidoPlataforma& p : pedidos) {
        const auto r = TImportacaoTarune::ImportarPedido(ambiente, p);
        if (r.Situacao != TSituacaoImportacao::siImportado || !r.Mensagem.isEmpty())
            throw std::runtime_error(QStringLiteral("pedido %1: %2").arg(p.Id).arg(r.Mensagem).toStdString());
    }
    return {t.nsecsElapsed() / 1e9, rec.Entries().size()};
}

// The same rows, knowing each item's way in advance: per order one
// transaction of prepared statements, then the flag.
Medida Referencia(plat::TDBConnection& local, plat::TDBConnection& nuvem)
{
    const QList<TPedidoPlataforma> pedidos = Listar(nuvem);
    QSqlDatabase pg = local.Db(), my = nuvem.Db();
    QSqlQuery cli = bench::Preparada(pg, "insert into cliente (razaosocialnome, cep, logradouro, numero, telefone, "
                                  "datacadastro, codcidade, observacao) values (?, ?, ?, ?, ?, ?, 1, ?) returning "
                                  "codcliente");
    QSqlQuery ent = bench::Preparada(pg, "insert into entrega (datahorasolicitacao, datahorafechamento, datahoraetapa, "
                                  "datautilizacao, codcliente, totalprodutos, taxaentrega, taxatotalgeral, observacoes, "
                                  "status, etapa, tipo, codigopedidotarunedelivery, sequenciadiariaentrega) values (?, "
                                  "?, ?, ?, ?, ?, ?, ?, ?, 'Fechada', 'FINALIZADO', 'ENTREGA', ?, ?) returning "
                                  "codentrega");
    QSqlQuery item = bench::Preparada(pg, "insert into produtoentrega (codentrega, codproduto, quantidade, valorunitario, "
                                   "valortotal, observacoes, cancelado, impressao, datahorainsercao) values (?, ?, 1, "
                                   "10, 10, '', false, '1', ?) returning sequencia");
    QSqlQuery move = bench::Preparada(pg, "update produto set quantidade = quantidade - ? where codproduto = ?");
    QSqlQuery flags = bench::Preparada(pg, "update produtoentrega set baixouestoque = true, codproducao = ? where "
                                    "sequencia = ?");
    QSqlQuery cab = bench::Preparada(pg, "insert into producao (codentrega, codprodutogerado, qtdproducao, sequenciaitem, "
                                  "status, data, tipoentrada) values (?, 3, 1, ?, 'Produzido', current_date, false) "
                                  "returning codproducao");
    QSqlQuery linha = bench::Preparada(pg, "insert into producaoproduto (codproducao, codprodutoproducao, quantidadeunt, "
                                    "quantidadetot) values (?, ?, ?, ?)");
    QSqlQuery pag = bench::Preparada(pg, "insert into pagamentoparcial (codentrega, codformapagamento, descformapgto, "
                                  "valorpago, troco, horapagamento, datahorainsercao, cancelado) values (?, 2, "
                                  "'Cartão', ?, 0, ?, ?, false)");
    QSqlQuery flag = bench::Preparada(my, "update ws_pedidos set enviado = 1 where id = ?");
    const int ingredientes[] = {20, 21, 22};
    const double porUnidade[] = {1.0, 0.5, 0.25};
    qsizetype n = 0;
    auto exec = [&n](QSqlQuery& q) {
        bench::Executar(q);
        ++n;
    };
    QElapsedTimer t;
    t.start();
    int seq = 0;
    for (const TPedidoPlataforma& p : pedidos) {
        const QDateTime data = p.Data.toDateTime();
        pg.transaction();
        cli.addBindValue(p.Nome);
        cli.addBindValue(p.Cep);
        cli.addBindValue(p.Rua);
        cli.addBindValue(p.Unidade);
        cli.addBindValue(p.Telefone);
        cli.addBindValue(data.date());
        cli.addBindValue(p.Nome);
        exec(cli);
        cli.next();
        for (int k = 0; k < 3; ++k)
            ent.addBindValue(data);
        ent.addBindValue(data.date());
        ent.addBindValue(cli.value(0));
        ent.addBindValue(p.SubTotal);
        ent.addBindValue(p.ValorTaxa);
        ent.addBindValue(p.Total);
        ent.addBindValue(QStringLiteral("COD SITE: ") + p.CodigoPedido);
        ent.addBindValue(p.Id);
        ent.addBindValue(++seq);
        exec(ent);
        ent.next();
        const QVariant codentrega = ent.value(0);
        for (int produto = 1; produto <= kItens; ++produto) {
            item.addBindValue(codentrega);
            item.addBindValue(produto);
            item.addBindValue(data);
            exec(item);
            item.next();
            const QVariant sequencia = item.value(0);
            QVariant producao(QMetaType(QMetaType::Int));
            if (produto == 3) {
                cab.addBindValue(codentrega);
                cab.addBindValue(sequencia);
                exec(cab);
                cab.next();
                producao = cab.value(0);
                for (int k = 0; k < 3; ++k) {
                    linha.addBindValue(producao);
                    linha.addBindValue(ingredientes[k]);
                    linha.addBindValue(porUnidade[k]);
                    linha.addBindValue(porUnidade[k]);
                    exec(linha);
                    move.addBindValue(porUnidade[k]);
                    move.addBindValue(ingredientes[k]);
                    exec(move);
                }
            } else {
                move.addBindValue(1.0);
                move.addBindValue(produto);
                exec(move);
            }
            flags.addBindValue(producao);
            flags.addBindValue(sequencia);
            exec(flags);
        }
        pag.addBindValue(codentrega);
        pag.addBindValue(p.Total);
        pag.addBindValue(data.time());
        pag.addBindValue(data);
        exec(pag);
        pg.commit();
        flag.addBindValue(p.Id);
        exec(flag);
    }
    return {t.nsecsElapsed() / 1e9, n};
}

// Both sides must leave the same balances: the same stock moved.
QString Saldos(plat::TDBConnection& local)
{
    plat::TDBQuery q(&local);
    q.SetSQL("select string_agg(codproduto || '=' || quantidade::float8, ' ' order by codproduto) from produto");
    q.Open();
    return q.Fields()[0]->AsString();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::TApplication app(argc, argv);
    try {
        bench::TBancos bancos;
        Semear(bancos.Local, bancos.Nuvem);
        // Statistics, as a shop's database has them from autovacuum: without
        // them the planner takes the freshly filled tables for empty and scans
        // them where a key lookup belongs.
        bancos.Local.ExecSQL("analyze");
        vt::TConexaoLocal::TRegistro registro(bancos.Local);
        TDMImportarPeriodo dm(bancos.Local);

        // A warm-up of each side, then the rounds in turn.
        std::vector<double> nossos, bases, razoes;
        qsizetype instrNossa = 0, instrBase = 0;
        for (int rodada = 0; rodada <= kRodadas; ++rodada) {
            Limpar(bancos.Local, bancos.Nuvem);
            const Medida a = Nossa(bancos.PgName, bancos.Nuvem, dm);
            const QString saldosNossos = Saldos(bancos.Local);
            Limpar(bancos.Local, bancos.Nuvem);
            const Medida b = Referencia(bancos.Local, bancos.Nuvem);
            if (Saldos(bancos.Local) != saldosNossos)
                throw std::runtime_error("as duas importações não moveram o mesmo estoque: " +
                                         saldosNossos.toStdString() + " / " + Saldos(bancos.Local).toStdString());
            if (rodada == 0)
                continue;
            nossos.push_back(a.segundos);
            bases.push_back(b.segundos);
            razoes.push_back(a.segundos / b.segundos);
            instrNossa = a.instrucoes;
            instrBase = b.instrucoes;
        }
        const double nosso = bench::Mediana(nossos), base = bench::Mediana(bases);
        std::printf("per-order import, %d orders x %d items (2 own, 1 composed of 3), one by one "
                    "(median of %d rounds each)\n",
                    kPedidos, kItens, kRodadas);
        std::printf("  ours:     %7.3f s  %8.1f orders/s  %5.1f statements/order\n", nosso, kPedidos / nosso,
                    double(instrNossa) / kPedidos);
        std::printf("  baseline: %7.3f s  %8.1f orders/s  %5.1f statements/order\n", base, kPedidos / base,
                    double(instrBase) / kPedidos);
        std::printf("  ratio ours/baseline: %.2f (goal: at most 4)\n", nosso / base);
        bench::ImprimirRodadas(razoes);

        // Where the time goes: the same import with the shop's stock settings
        // off, so the item writer stores the rows and moves no stock.
        bancos.Local.ExecSQL("update configuracao set utilizarbaixaestoquerestaurante = false, "
                             "utilizabaixaautomaticacomposicao = false");
        Limpar(bancos.Local, bancos.Nuvem);
        const Medida semEstoque = Nossa(bancos.PgName, bancos.Nuvem, dm);
        std::printf("  ours without stock moves: %7.3f s  %8.1f orders/s  %5.1f statements/order\n",
                    semEstoque.segundos, kPedidos / semEstoque.segundos, double(semEstoque.instrucoes) / kPedidos);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "importacao_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
