// Restaurant order import against the local throwaway servers: one pass over
// 500 pending orders of 3 items, beside a baseline that writes the same rows
// with prepared statements, one transaction per order.
//
//   scripts/dbs.sh start && build/bench/restaurante_bench && scripts/dbs.sh stop
#include "Application.h"
#include "BenchSupport.h"
#include "DBComponents.h"
#include "SqlTrace.h"
#include "TestDatabases.h"
#include "uPrincipal.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPedidos = 500;
constexpr int kItens = 3;

void Exec(plat::TDBConnection& c, const QString& sql)
{
    c.ExecSQL(sql);
}

void Semear(plat::TDBConnection& local, plat::TDBConnection& nuvem)
{
    Exec(local, "delete from configuracao; delete from configuracao2");
    Exec(local, "insert into configuracao (codconfiguracao, delivery_tempoverificacaopedido) values (1, 30000)");
    Exec(local, "insert into configuracao2 (codconfiguracao, delivery_usar_restaurante, importaraberto, "
                "identificacaoacrescimo) values (1, true, true, '+')");
    Exec(local, "insert into cidade (nomecidade, uf) values ('São Paulo', 'SP')");
    Exec(local, "insert into formapagamento (codformapagamento, descricao) values (1, 'Dinheiro'), (2, 'Cartão')");
    Exec(local, "insert into produto (codproduto, descricao) values (1, 'Pizza'), (2, 'Refri'), (3, 'Lanche')");
    bench::SemearPlataforma(nuvem, kPedidos, kItens);
}

void Limpar(plat::TDBConnection& local, plat::TDBConnection& nuvem)
{
    Exec(local, "delete from produtoentrega; delete from pagamentoparcial; delete from entrega; delete from cliente");
    Exec(nuvem, "update ws_pedidos set enviado = 0");
}

void Preparar(QSqlQuery& q, const QString& sql)
{
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
}

// The same rows, written the plainest way: pending orders and their items read
// once, then per order one transaction of prepared inserts, then the flag.
double Referencia(const QString& pgName, const QString& myName)
{
    plat::TDBConnection local, nuvem;
    testsupport::ConfigurePg(local, pgName);
    testsupport::ConfigureMy(nuvem, myName);
    local.Connect();
    nuvem.Connect();
    QSqlDatabase pg = local.Db(), my = nuvem.Db();
    QElapsedTimer t;
    t.start();
    QSqlQuery ped(my), itens(my), flag(my);
    Preparar(ped, "select id, codigo_pedido, data, sub_total, valor_taxa, total, telefone, nome, rua, cep from "
                  "ws_pedidos where user_id = 1 and enviado = 0");
    Preparar(itens, "select ip.ID_WS_PEDIDOS, i.codigo_orvalis, ip.QTDE, ip.VALOR from ws_pedidos_itens ip join "
                    "ws_itens i on i.id = ip.ID_PRODUTO join ws_pedidos p on p.id = ip.ID_WS_PEDIDOS where "
                    "p.user_id = 1 and p.enviado = 0");
    Preparar(flag, "update ws_pedidos set enviado = 1 where id = ? and user_id = 1");
    bench::Executar(ped);
    bench::Executar(itens);
    QMultiHash<int, QVariantList> porPedido;
    while (itens.next())
        porPedido.insert(itens.value(0).toInt(), {itens.value(1), itens.value(2), itens.value(3)});
    QSqlQuery cli(pg), ent(pg), pag(pg), item(pg);
    Preparar(cli, "insert into cliente (razaosocialnome, telefone, logradouro, cep, datacadastro) values (?, ?, ?, ?, "
                  "now()) returning codcliente");
    Preparar(ent, "insert into entrega (datahorasolicitacao, codcliente, totalprodutos, taxaentrega, taxatotalgeral, "
                  "observacoes, status, tipo, codigopedidotarunedelivery, sequenciadiariaentrega) values (?, ?, ?, ?, "
                  "?, ?, 'Aberta', 'ENTREGA', ?, ?) returning codentrega");
    Preparar(pag, "insert into pagamentoparcial (codpedido, codentrega, codformapagamento, valorpago, troco, "
                  "horapagamento, datahorainsercao) values (0, ?, 2, ?, 0, now(), now())");
    Preparar(item, "insert into produtoentrega (codentrega, codproduto, quantidade, valorunitario, valortotal, "
                   "observacoes, cancelado) values (?, ?, ?, ?, ?, '', false)");
    int seq = 0;
    while (ped.next()) {
        pg.transaction();
        cli.addBindValue(ped.value(7));
        cli.addBindValue(ped.value(6));
        cli.addBindValue(ped.value(8));
        cli.addBindValue(ped.value(9));
        bench::Executar(cli);
        cli.next();
        ent.addBindValue(ped.value(2).toDateTime().toString(Qt::ISODate));
        ent.addBindValue(cli.value(0));
        ent.addBindValue(ped.value(3));
        ent.addBindValue(ped.value(4));
        ent.addBindValue(ped.value(5));
        ent.addBindValue(QStringLiteral("COD SITE: ") + ped.value(1).toString());
        ent.addBindValue(ped.value(0));
        ent.addBindValue(++seq);
        bench::Executar(ent);
        ent.next();
        const QVariant codentrega = ent.value(0);
        pag.addBindValue(codentrega);
        pag.addBindValue(ped.value(5));
        bench::Executar(pag);
        for (const QVariantList& i : porPedido.values(ped.value(0).toInt())) {
            item.addBindValue(codentrega);
            item.addBindValue(i[0]);
            item.addBindValue(i[1]);
            item.addBindValue(i[2].toDouble() / i[1].toDouble());
            item.addBindValue(i[2]);
            bench::Executar(item);
        }
        pg.commit();
        flag.addBindValue(ped.value(0));
        bench::Executar(flag);
    }
    return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::TApplication app(argc, argv);
    try {
        bench::TAmbiente amb;
        Semear(amb.Local, amb.Nuvem());
        amb.CriarPrograma();

        // A warm-up of each side, then five rounds of each, in turn; the
        // median of each side is kept (the machine is shared and noisy).
        constexpr int kRodadas = 5;
        std::vector<double> bases, nossos;
        qsizetype instrucoes = 0;
        for (int rodada = 0; rodada <= kRodadas; ++rodada) {
            Limpar(amb.Local, amb.Nuvem());
            const double b = Referencia(amb.PgName, amb.MyName());
            Limpar(amb.Local, amb.Nuvem());
            vt::SqlTrace::Recorder rec(false);
            QElapsedTimer t;
            t.start();
            FPrincipal->tImportaPedidoSiteRestauranteTimer();
            const double n = t.nsecsElapsed() / 1e9;
            if (FPrincipal->PausaAtiva())
                throw std::runtime_error("a passagem terminou em pausa de erro");
            plat::TDBQuery conta(&amb.Local);
            conta.SetSQL("select count(*) as n from produtoentrega");
            conta.Open();
            if (conta.FieldByName("n").AsInteger() != kPedidos * kItens)
                throw std::runtime_error("a passagem não importou todos os itens");
            if (rodada == 0)
                continue;
            bases.push_back(b);
            nossos.push_back(n);
            instrucoes = rec.Entries().size();
        }
        const double base = bench::Mediana(bases), nosso = bench::Mediana(nossos);

        std::printf("restaurant import, %d orders x %d items (median of %d rounds each)\n", kPedidos, kItens, kRodadas);
        std::printf("  ours:     %7.3f s  %8.1f orders/s  %5.1f statements/order\n", nosso, kPedidos / nosso,
                    double(instrucoes) / kPedidos);
        std::printf("  baseline: %7.3f s  %8.1f orders/s  %5.1f statements/order\n", base, kPedidos / base,
                    (3.0 + kPedidos * (5.0 + kItens)) / kPedidos);
        std::printf("  ratio ours/baseline: %.2f (goal: at most 4)\n", nosso / base);
        std::vector<double> razoes;
        for (size_t i = 0; i < nossos.size(); ++i)
            razoes.push_back(nossos[i] / bases[i]);
        bench::ImprimirRodadas(razoes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "restaurante_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
