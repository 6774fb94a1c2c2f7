// Catalogue export against the local throwaway servers: 10,000 products in
// 300 groups with one bar code each, exported by the service on sessions of
// its own as the sync worker runs it: a first run (empty platform) beside a
// baseline that writes the same rows as multi-row inserts in one transaction,
// and a second run of the unchanged catalogue, which writes nothing on the
// platform but the categories' descriptions (a new category is inserted
// without one) and so has no ratio to that baseline. "--rapido": 40 products,
// one round.
//
//   scripts/dbs.sh start && build/bench/catalogo_bench && scripts/dbs.sh stop
#include "Application.h"
#include "BenchOpcoes.h"
#include "BenchSupport.h"
#include "Controller.ConfiguracoesDelivery.h"
#include "SqlTrace.h"
#include "TestDatabases.h"
#include "uExportadorCatalogo.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// The catalogue's size.
struct TTamanho {
    int Produtos, Grupos, Setores;
};

void Semear(plat::TDBConnection& local, const TTamanho& tam)
{
    local.ExecSQL("delete from configuracao; delete from configuracao2");
    local.ExecSQL("insert into configuracao (codconfiguracao, delivery_diassemmovimentacaonaoenviar) values (1, 0)");
    local.ExecSQL("insert into configuracao2 (codconfiguracao) values (1)");
    local.ExecSQL(QStringLiteral("insert into setor (codsetor, setor) select g, 'Setor ' || g from generate_series(1, %1) g")
                      .arg(tam.Setores));
    local.ExecSQL(QStringLiteral("insert into grupo (codgrupo, codsetor, nomegrupo, observacao, dias_semana) select g, "
                                 "1 + g %% %1, 'Grupo ' || g, 'Obs', 'Sexta' from generate_series(1, %2) g")
                      .arg(tam.Setores).arg(tam.Grupos).replace("%%", "%"));
    local.ExecSQL(QStringLiteral("insert into produto (codproduto, codgrupo, descricao, preco, quantidade, classe, "
                                 "unidademedida, aplicacao) select g, 1 + g %% %1, 'Produto ' || g, 10 + g / 100.0, "
                                 "g %% 50, 'Comercializável', 'UN', 'Descrição ' || g from generate_series(1, %2) g")
                      .arg(tam.Grupos).arg(tam.Produtos).replace("%%", "%"));
    local.ExecSQL(QStringLiteral("insert into codigobarra (codcodigobarra, codproduto, codigobarra) select g, g, "
                                 "(7890000000000 + g)::text from generate_series(1, %1) g").arg(tam.Produtos));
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

// The account's platform catalogue emptied, outside the timing: the next
// export is a first run again.
void EsvaziarPlataforma(plat::TDBConnection& nuvem)
{
    nuvem.ExecSQL("truncate table ws_setor; truncate table ws_cat; truncate table ws_itens; truncate table ws_codigo_barra");
}

int CodigosExportados(plat::TDBConnection& nuvem)
{
    plat::TDBQuery conta(&nuvem);
    conta.SetSQL("select count(*) as n from ws_codigo_barra where user_id = 1");
    conta.Open();
    return conta.FieldByName("n").AsInteger();
}

// Whether the second run wrote anything on the platform besides the
// categories' descriptions, which a first run leaves empty for a new category
// and a later run fills in: its figure stands without a baseline only because
// it writes next to nothing.
bool EscreveMaisQueDescricoes(const QStringList& instrucoes)
{
    static const QRegularExpression escrita(
        QStringLiteral("^\\s*(insert\\s+into|update|delete\\s+from|replace\\s+into|truncate(\\s+table)?)\\s+ws_"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression descricoes(
        QStringLiteral("^update ws_cat set desc_cat = case id( when :p\\d+ then :p\\d+)+ end where "));
    return std::any_of(instrucoes.begin(), instrucoes.end(), [](const QString& sql) {
        return escrita.match(sql).hasMatch() && !descricoes.match(sql).hasMatch();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    const bool rapido = bench::Rapido(argc, argv);
    bench::SemTela();
    plat::TApplication app(argc, argv);
    const TTamanho tam = rapido ? TTamanho{40, 5, 3} : TTamanho{10000, 300, 10};
    const int rodadas = rapido ? 1 : 5;
    try {
        bench::TBancos bancos;
        Semear(bancos.Local, tam);
        const QString outra = testsupport::CreateMyDatabase();
        // The baseline's database, dropped at the end; one left behind dies
        // with the throwaway server.
        struct TDescarte {
            QString nome;
            ~TDescarte()
            {
                try {
                    testsupport::DropMyDatabase(nome);
                } catch (...) {
                }
            }
        } descarte{outra};
        bench::TSessoesTrabalho sessoes(bancos);
        TExportadorCatalogo exportador(sessoes.Local, sessoes.Nuvem);
        bench::TRelatorioBench relatorio;
        // The settings as the window holds them when it hands the export over.
        const TParametrosCatalogo parametros = ParametrosCatalogoDe(*TConfiguracoesDelivery::Ler().Configuracao, 1);

        // A warm-up round (none in the small run), then the rounds; each
        // round the baseline, the first run on an empty platform and the
        // second, unchanged run; the median of each is kept (the machine is
        // shared and noisy).
        std::vector<double> bases, tempos[2];
        qsizetype instrucoes[2] = {};
        for (int rodada = rapido ? 1 : 0; rodada <= rodadas; ++rodada) {
            const double base = Referencia(bancos.Local, outra);
            EsvaziarPlataforma(bancos.Nuvem());
            double t[2];
            for (int run = 0; run < 2; ++run) {
                vt::SqlTrace::Recorder rec(false);
                QElapsedTimer relogio;
                relogio.start();
                exportador.Exportar(parametros, relatorio);
                t[run] = relogio.nsecsElapsed() / 1e9;
                instrucoes[run] = rec.Entries().size();
                relatorio.Verificar();
                if (CodigosExportados(bancos.Nuvem()) != tam.Produtos)
                    throw std::runtime_error("a exportação não escreveu todos os códigos de barras");
                if (run == 1 && EscreveMaisQueDescricoes(rec.Statements()))
                    throw std::runtime_error("a segunda exportação, de um catálogo sem mudança, escreveu na "
                                             "plataforma mais que as descrições das categorias");
            }
            if (rodada == 0)
                continue;
            bases.push_back(base);
            tempos[0].push_back(t[0]);
            tempos[1].push_back(t[1]);
        }
        const double base = bench::Mediana(bases);

        std::printf("catalogue export, %d products in %d groups, one bar code each (median of %d rounds each; "
                    "no alternation: each round runs the baseline, then the first and second runs)\n",
                    tam.Produtos, tam.Grupos, rodadas);
        const double primeira = bench::Mediana(tempos[0]), segunda = bench::Mediana(tempos[1]);
        std::printf("  first run : %7.3f s  %9.0f products/s  %6.3f statements/product  ratio to baseline %.2f\n",
                    primeira, tam.Produtos / primeira, double(instrucoes[0]) / tam.Produtos, primeira / base);
        std::printf("  second run: %7.3f s  %9.0f products/s  %6.3f statements/product  (no ratio: the catalogue "
                    "is unchanged; it writes only the categories' descriptions, which the first run leaves empty)\n",
                    segunda, tam.Produtos / segunda, double(instrucoes[1]) / tam.Produtos);
        std::printf("  baseline  : %7.3f s  %9.0f products/s  (writes the first run's rows; goal: the first run at "
                    "most 5 times the baseline)\n",
                    base, tam.Produtos / base);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "catalogo_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
