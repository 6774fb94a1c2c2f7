// Catalogue export against the local throwaway servers: 10,000 products in
// 300 groups with one bar code each, a first run (empty platform) and a
// second, unchanged run, each beside a baseline that writes the same rows as
// multi-row inserts in one transaction.
//
//   scripts/dbs.sh start && build/bench/catalogo_bench && scripts/dbs.sh stop
#include "Application.h"
#include "BenchSupport.h"
#include "SqlTrace.h"
#include "TestDatabases.h"
#include "UDM1.h"
#include "uPrincipal.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kProdutos = 10000;
constexpr int kGrupos = 300;
constexpr int kSetores = 10;

void Semear(plat::TDBConnection& local)
{
    local.ExecSQL("delete from configuracao; delete from configuracao2");
    local.ExecSQL("insert into configuracao (codconfiguracao, delivery_diassemmovimentacaonaoenviar) values (1, 0)");
    local.ExecSQL("insert into configuracao2 (codconfiguracao) values (1)");
    local.ExecSQL(QStringLiteral("insert into setor (codsetor, setor) select g, 'Setor ' || g from generate_series(1, %1) g")
                      .arg(kSetores));
    local.ExecSQL(QStringLiteral("insert into grupo (codgrupo, codsetor, nomegrupo, observacao, dias_semana) select g, "
                                 "1 + g %% %1, 'Grupo ' || g, 'Obs', 'Sexta' from generate_series(1, %2) g")
                      .arg(kSetores).arg(kGrupos).replace("%%", "%"));
    local.ExecSQL(QStringLiteral("insert into produto (codproduto, codgrupo, descricao, preco, quantidade, classe, "
                                 "unidademedida, aplicacao) select g, 1 + g %% %1, 'Produto ' || g, 10 + g / 100.0, "
                                 "g %% 50, 'Comercializável', 'UN', 'Descrição ' || g from generate_series(1, %2) g")
                      .arg(kGrupos).arg(kProdutos).replace("%%", "%"));
    local.ExecSQL(QStringLiteral("insert into codigobarra (codcodigobarra, codproduto, codigobarra) select g, g, "
                                 "(7890000000000 + g)::text from generate_series(1, %1) g").arg(kProdutos));
}

void Executar(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
}

// The same rows the first run writes, as multi-row inserts in one transaction,
// after reading the local tables once.
double Referencia(plat::TDBConnection& local, const QString& myName)
{
    plat::TDBConnection nuvem;
    testsupport::ConfigureMy(nuvem, myName);
    nuvem.Connect();
    nuvem.ExecSQL("truncate table ws_setor; truncate table ws_cat; truncate table ws_itens; truncate table ws_codigo_barra");
    QElapsedTimer t;
    t.start();
    QSqlQuery pg(local.Db());
    QSqlDatabase my = nuvem.Db();
    QSqlQuery ins(my);
    my.transaction();
    auto lote = [&](const QString& cabeca, const QStringList& tuplas) {
        for (int i = 0; i < tuplas.size(); i += 1000)
            Executar(ins, cabeca + tuplas.mid(i, 1000).join(u','));
    };
    QStringList t1, t2, t3, t4;
    Executar(pg, "select codsetor, setor from setor");
    while (pg.next())
        t1 << QStringLiteral("(1, %1, '%2')").arg(pg.value(0).toInt()).arg(pg.value(1).toString());
    lote("insert into ws_setor (user_id, codigo_orvalis, descricao) values ", t1);
    Executar(pg, "select codgrupo, codsetor, nomegrupo, observacao, dias_semana from grupo");
    while (pg.next())
        t2 << QStringLiteral("(1, %1, %2, '%3', '', '', '%4', 1)")
                  .arg(pg.value(0).toInt()).arg(pg.value(1).toInt()).arg(pg.value(2).toString(), pg.value(4).toString());
    lote("insert into ws_cat (user_id, codigo_orvalis, setor_id, nome_cat, desc_cat, icon_cat, dias_semana, "
         "permite_venda) values ", t2);
    Executar(pg, "select codproduto, codgrupo, descricao, preco, quantidade, aplicacao, unidademedida from produto "
                 "order by codproduto");
    while (pg.next())
        t3 << QStringLiteral("(1, %1, %2, '%3', '%4', %5, %6, 1, 1, 0, 1, '%7', 1, 0, 'images/codigos_barra/COM_EAN/%8.jpg')")
                  .arg(pg.value(0).toInt()).arg(pg.value(1).toInt())
                  .arg(pg.value(2).toString(), pg.value(5).toString(), pg.value(3).toString(), pg.value(4).toString(),
                       pg.value(6).toString())
                  .arg(7890000000000LL + pg.value(0).toInt());
    lote("insert into ws_itens (user_id, codigo_orvalis, id_cat, nome_item, descricao_item, preco_item, quantidade, "
         "disponivel, qtd_minima, qtd_maxima, incremento, unidade_medida, permite_venda, valor_promocional, img_item) "
         "values ", t3);
    Executar(pg, "select codcodigobarra, codproduto, codigobarra from codigobarra");
    while (pg.next())
        t4 << QStringLiteral("(1, %1, %2, '%3')").arg(pg.value(0).toInt()).arg(pg.value(1).toInt()).arg(pg.value(2).toString());
    lote("insert into ws_codigo_barra (user_id, codigo_orvalis, id_item, codigo) values ", t4);
    my.commit();
    return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::TApplication app(argc, argv);
    try {
        bench::TAmbiente amb;
        Semear(amb.Local);
        amb.CriarPrograma();
        const QString outra = testsupport::CreateMyDatabase();

        Referencia(amb.Local, outra);  // warm-up
        const double base = Referencia(amb.Local, outra);

        double tempos[2];
        qsizetype instrucoes[2];
        for (int run = 0; run < 2; ++run) {
            vt::SqlTrace::Recorder rec(false);
            QElapsedTimer t;
            t.start();
            FPrincipal->btnEnviarNuvemClick();
            tempos[run] = t.nsecsElapsed() / 1e9;
            instrucoes[run] = rec.Entries().size();
            if (FPrincipal->PausaAtiva())
                throw std::runtime_error("a exportação terminou em pausa de erro");
        }
        plat::TDBQuery conta(&amb.Nuvem());
        conta.SetSQL("select count(*) as n from ws_codigo_barra");
        conta.Open();
        if (conta.FieldByName("n").AsInteger() != kProdutos)
            throw std::runtime_error("a exportação não escreveu todos os códigos de barras");
        testsupport::DropMyDatabase(outra);

        std::printf("catalogue export, %d products in %d groups, one bar code each\n", kProdutos, kGrupos);
        const char* nomes[] = {"first run ", "second run"};
        for (int run = 0; run < 2; ++run)
            std::printf("  %s: %7.3f s  %9.0f products/s  %6.3f statements/product  ratio to baseline %.2f\n",
                        nomes[run], tempos[run], kProdutos / tempos[run], double(instrucoes[run]) / kProdutos,
                        tempos[run] / base);
        std::printf("  baseline  : %7.3f s  %9.0f products/s  (goal: each run at most 5 times the baseline)\n", base,
                    kProdutos / base);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "catalogo_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
