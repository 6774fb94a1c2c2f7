// The data-access object against plain Qt Sql on the local throwaway servers, each
// side by side in one run, on PostgreSQL and on MariaDB:
//   (a) 100,000 rows of a 15-column table read into entities (Find) against a
//       QSqlQuery loop filling the same entities;
//   (b) 20,000 entities written with one batch insert (Insert) against one multi-row
//       INSERT of the same values built by hand;
//   (c) 5,000 existing rows upserted one by one (InsertOrUpdate) against a prepared
//       upsert statement per row.
// The contenders take turns, which goes first alternating from round to round; each
// figure is the best of several runs after a warm-up, and each round's ratio is
// printed in round order with the side that went first.
// After each run, untimed, what it did is checked: every entity a read made, each
// of its 15 columns, against the rows inserted; the rows a write left, counted on
// the server. A side that fell short or read a value wrong stops the benchmark.
// "--rapido": 60, 30 and 20 rows, one run after the warm-up.
//
//   scripts/dbs.sh start && build/bench/dao_bench && scripts/dbs.sh stop
#include "BenchOpcoes.h"
#include "BenchSupport.h"
#include "DBComponents.h"
#include "vtDAO.h"
#include "vtDateTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Rows read, inserted and upserted, and the timed runs of each after the
// warm-up; the rows read are a multiple of those inserted.
struct TTamanho {
    int Leitura, Insercao, Upsert;
    int Rodadas, RodadasUpsert;
};

class TItemBench : public vt::TvtEntidade {
    VT_ENTITY(TItemBench)
public:
    int32_t Codigo = 0;
    int32_t Grupo = 0;
    int32_t Quantidade = 0;
    int64_t Estoque = 0;
    double Preco = 0;
    double Custo = 0;
    double Peso = 0;
    bool Ativo = false;
    bool Destaque = false;
    QString Nome;
    QString Descricao;
    QString Unidade;
    QString Codbarras;
    vt::TDate Validade;
    vt::TDateTime Updated_at;
};

const vt::ClassInfo& TItemBench::StaticClassInfo()
{
    using namespace vt;
    static const ClassInfo info =
        ClassBuilder<TItemBench>("DTO.ItemBench.TItemBench")
            .attr(Tabela{"itembench", "itembench", "ib"})
            .prop("Codigo", &TItemBench::Codigo, Campo("codigo", "codigo"), PKPg | PKMy | AutoIncPG | AutoIncMy)
            .prop("Grupo", &TItemBench::Grupo, Campo("grupo", "grupo"))
            .prop("Quantidade", &TItemBench::Quantidade, Campo("quantidade", "quantidade"))
            .prop("Estoque", &TItemBench::Estoque, Campo("estoque", "estoque"))
            .prop("Preco", &TItemBench::Preco, Campo("preco", "preco"), FormatField(12, 2))
            .prop("Custo", &TItemBench::Custo, Campo("custo", "custo"), FormatField(12, 4))
            .prop("Peso", &TItemBench::Peso, Campo("peso", "peso"))
            .prop("Ativo", &TItemBench::Ativo, Campo("ativo", "ativo"))
            .prop("Destaque", &TItemBench::Destaque, Campo("destaque", "destaque"))
            .prop("Nome", &TItemBench::Nome, Campo("nome", "nome"), FormatField(60, 0))
            .prop("Descricao", &TItemBench::Descricao, Campo("descricao", "descricao"), FormatField(200, 0))
            .prop("Unidade", &TItemBench::Unidade, Campo("unidade", "unidade"), FormatField(6, 0))
            .prop("Codbarras", &TItemBench::Codbarras, Campo("codbarras", "codbarras"), FormatField(20, 0))
            .prop("Validade", &TItemBench::Validade, Campo("validade", "validade"))
            .prop("Updated_at", &TItemBench::Updated_at, Campo("updated_at", "updated_at"))
            .build();
    return info;
}

const char* const kColunas = "codigo, grupo, quantidade, estoque, preco, custo, peso, ativo, destaque, nome, "
                             "descricao, unidade, codbarras, validade, updated_at";
const char* const kColunasSemChave = "grupo, quantidade, estoque, preco, custo, peso, ativo, destaque, nome, "
                                     "descricao, unidade, codbarras, validade, updated_at";

void Executa(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
}

void CriaTabela(plat::TDBConnection& c)
{
    const bool my = c.IsMySQL();
    c.ExecSQL(QStringLiteral("create table itembench (codigo %1 primary key, grupo int, quantidade int, estoque bigint, "
                             "preco numeric(12,2), custo numeric(12,4), peso %2, ativo %3, destaque %3, "
                             "nome varchar(60), descricao varchar(200), unidade varchar(6), codbarras varchar(20), "
                             "validade date, updated_at %4)")
                  .arg(my ? "int auto_increment" : "serial", my ? "double" : "double precision",
                       my ? "tinyint(1)" : "boolean", my ? "datetime" : "timestamp"));
}

std::unique_ptr<TItemBench> Item(int i)
{
    auto e = std::make_unique<TItemBench>();
    e->Codigo = i;
    e->Grupo = i % 40;
    e->Quantidade = i % 1000;
    e->Estoque = int64_t(i) * 3;
    e->Preco = 10 + (i % 500) / 4.0;
    e->Custo = 5 + (i % 300) / 8.0;
    e->Peso = (i % 77) * 0.125;
    e->Ativo = i % 3 != 0;
    e->Destaque = i % 7 == 0;
    e->Nome = QStringLiteral("Produto %1").arg(i);
    e->Descricao = QStringLiteral("Descrição do produto %1, com vírgula e acento").arg(i);
    e->Unidade = i % 2 ? QStringLiteral("UN") : QStringLiteral("KG");
    e->Codbarras = QString::number(7890000000000LL + i);
    e->Validade = vt::TDate(vt::EncodeDate(2025, 1 + i % 12, 1 + i % 28));
    e->Updated_at = vt::TDateTime(vt::EncodeDateTime(2024, 3, 1, i % 24, i % 60, i % 60, 0));
    return e;
}

void Lista(vt::TObjectList<TItemBench>& lista, int n)
{
    lista.Clear();
    for (int i = 1; i <= n; ++i)
        lista.Add(Item(i));
}

// The rows the read finds, by key: the inserted list over and over, keys from
// 1 on (the table is emptied with its keys restarted before it is filled).
std::vector<std::unique_ptr<TItemBench>> Esperados(const TTamanho& tam)
{
    std::vector<std::unique_ptr<TItemBench>> linhas;
    linhas.reserve(tam.Leitura);
    for (int codigo = 1; codigo <= tam.Leitura; ++codigo) {
        auto e = Item((codigo - 1) % tam.Insercao + 1);
        e->Codigo = codigo;
        linhas.push_back(std::move(e));
    }
    return linhas;
}

// ------------------------------------------------------------- plain Qt Sql

void LeituraCrua(plat::TDBConnection& c, vt::TObjectList<TItemBench>& lista)
{
    lista.Clear();
    QSqlQuery q(c.Db());
    q.setForwardOnly(true);
    Executa(q, QStringLiteral("select %1 from itembench").arg(kColunas));
    while (q.next()) {
        auto e = std::make_unique<TItemBench>();
        e->Codigo = q.value(0).toInt();
        e->Grupo = q.value(1).toInt();
        e->Quantidade = q.value(2).toInt();
        e->Estoque = q.value(3).toLongLong();
        e->Preco = q.value(4).toDouble();
        e->Custo = q.value(5).toDouble();
        e->Peso = q.value(6).toDouble();
        e->Ativo = q.value(7).toBool();
        e->Destaque = q.value(8).toBool();
        e->Nome = q.value(9).toString();
        e->Descricao = q.value(10).toString();
        e->Unidade = q.value(11).toString();
        e->Codbarras = q.value(12).toString();
        e->Validade = vt::TDate(vt::FromQDate(q.value(13).toDate()));
        e->Updated_at = vt::TDateTime(vt::FromQDateTime(q.value(14).toDateTime()));
        lista.Add(std::move(e));
    }
}

QString Texto(const QString& s)
{
    QString t = s;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

void InsercaoCrua(plat::TDBConnection& c, const vt::TObjectList<TItemBench>& lista)
{
    const bool my = c.IsMySQL();
    QString sql = QStringLiteral("insert into itembench (%1) values ").arg(kColunasSemChave);
    sql.reserve(lista.Count() * 200);
    bool primeiro = true;
    for (const TItemBench& e : lista) {
        if (!primeiro)
            sql += QStringLiteral(", ");
        primeiro = false;
        sql += u'(' + QString::number(e.Grupo) + QStringLiteral(", ") + QString::number(e.Quantidade) +
               QStringLiteral(", ") + QString::number(e.Estoque) + QStringLiteral(", ") +
               QString::number(e.Preco, 'f', 2) + QStringLiteral(", ") + QString::number(e.Custo, 'f', 4) +
               QStringLiteral(", ") + QString::number(e.Peso, 'g', 16) + QStringLiteral(", ") +
               (e.Ativo ? (my ? "1" : "true") : (my ? "0" : "false")) + QStringLiteral(", ") +
               (e.Destaque ? (my ? "1" : "true") : (my ? "0" : "false")) + QStringLiteral(", ") + Texto(e.Nome) +
               QStringLiteral(", ") + Texto(e.Descricao) + QStringLiteral(", ") + Texto(e.Unidade) +
               QStringLiteral(", ") + Texto(e.Codbarras) + QStringLiteral(", '") +
               vt::ToQDate(e.Validade.value).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("', '") +
               vt::ToQDateTime(e.Updated_at.value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("')");
    }
    QSqlQuery q(c.Db());
    Executa(q, sql);
}

void UpsertCru(plat::TDBConnection& c, const vt::TObjectList<TItemBench>& lista)
{
    const bool my = c.IsMySQL();
    QString sql = QStringLiteral("insert into itembench (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ")
                      .arg(kColunas);
    const QStringList colunas = QString(kColunasSemChave).split(QStringLiteral(", "));
    QStringList sets;
    for (const QString& col : colunas)
        sets << (my ? col + QStringLiteral(" = values(") + col + u')' : col + QStringLiteral(" = excluded.") + col);
    sql += (my ? QStringLiteral("on duplicate key update ") : QStringLiteral("on conflict (codigo) do update set ")) +
           sets.join(QStringLiteral(", "));
    QSqlQuery q(c.Db());
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    for (const TItemBench& e : lista) {
        const QVariant valores[] = {e.Codigo, e.Grupo, e.Quantidade, qlonglong(e.Estoque), e.Preco, e.Custo,
                                    e.Peso, e.Ativo, e.Destaque, e.Nome, e.Descricao, e.Unidade, e.Codbarras,
                                    vt::ToQDate(e.Validade.value).toString(QStringLiteral("yyyy-MM-dd")),
                                    vt::ToQDateTime(e.Updated_at.value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
        for (int i = 0; i < 15; ++i)
            q.bindValue(i, valores[i]);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
}

// ------------------------------------------------------------- measuring

struct Tempos {
    double nosso = 1e30;
    double base = 1e30;
    bench::TAlternancia turnos;
};

const char* Lado(bool nosso)
{
    return nosso ? "DAO" : "Qt Sql";
}

// The two contenders take turns, which goes first alternating from round to round,
// so neither the order nor a busy moment of the machine falls on one side only; the
// first round warms up and each keeps its best time of the others. `prepara` runs
// before each turn and `confere` after it (told whether the turn was ours), both
// untimed.
Tempos Compara(int rodadas, const std::function<void()>& prepara, const std::function<void()>& nosso,
               const std::function<void()>& base, const std::function<void(bool)>& confere)
{
    Tempos t;
    auto mede = [&](bool nossaVez) {
        prepara();
        QElapsedTimer relogio;
        relogio.start();
        (nossaVez ? nosso : base)();
        const double s = relogio.nsecsElapsed() / 1e9;
        confere(nossaVez);
        return s;
    };
    for (int i = 0; i <= rodadas; ++i) {
        double sNosso = 0, sBase = 0;
        for (const bool nossaVez : t.turnos.Par())
            (nossaVez ? sNosso : sBase) = mede(nossaVez);
        if (i == 0) {
            t.turnos.Aquecimento();
            continue;
        }
        t.nosso = std::min(t.nosso, sNosso);
        t.base = std::min(t.base, sBase);
        t.turnos.Rodada(sNosso / sBase);
    }
    return t;
}

int Conta(plat::TDBConnection& c, const QString& sql)
{
    plat::TDBQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    return q.Fields()[0]->AsInteger();
}

// Stops the benchmark when `obtido` is not `esperado`.
void Exige(int obtido, int esperado, const char* lado, const char* oque)
{
    if (obtido != esperado)
        throw std::runtime_error(std::string(lado) + ": " + oque + ": " + std::to_string(obtido) + " em vez de " +
                                 std::to_string(esperado));
}

// A value as the message of a wrong read shows it.
QString Mostra(int32_t v)
{
    return QString::number(v);
}
QString Mostra(int64_t v)
{
    return QString::number(v);
}
QString Mostra(double v)
{
    return QString::number(v, 'g', 17);
}
QString Mostra(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
QString Mostra(const QString& v)
{
    return u'"' + v + u'"';
}
template <typename Tag>
QString Mostra(vt::DayCount<Tag> v)
{
    try {
        return vt::ToQDateTime(v.value).toString(Qt::ISODateWithMs);
    } catch (...) {
        return QString::number(v.value, 'g', 17);
    }
}

template <typename V>
bool Mesmo(const V& a, const V& b)
{
    return a == b;
}
// Dates and date-times to the millisecond: the two sides may reach one
// instant's day count by different arithmetic.
template <typename Tag>
bool Mesmo(vt::DayCount<Tag> a, vt::DayCount<Tag> b)
{
    return std::abs(a.value - b.value) * vt::MSecsPerDay < 0.5;
}

template <typename V>
void Coluna(bool nosso, int32_t codigo, const char* coluna, const V& lido, const V& inserido)
{
    if (!Mesmo(lido, inserido))
        throw std::runtime_error(QStringLiteral("%1: a leitura trouxe %2 = %3 na linha de código %4, inserida com %5")
                                     .arg(Lado(nosso), coluna, Mostra(lido))
                                     .arg(codigo)
                                     .arg(Mostra(inserido))
                                     .toStdString());
}

// What a side's read made, against the rows inserted: every row once, each of
// its 15 columns as it was written. A side that decoded less, or decoded a
// column wrong, stops the benchmark (checking it against the other side alone
// would pass two sides wrong the same way).
void ConfereLidos(bool nosso, const vt::TObjectList<TItemBench>& lidos,
                  const std::vector<std::unique_ptr<TItemBench>>& esperados)
{
    Exige(int(lidos.Count()), int(esperados.size()), Lado(nosso), "entidades lidas");
    std::vector<bool> visto(esperados.size());
    for (const TItemBench& e : lidos) {
        const bool inserido = e.Codigo >= 1 && size_t(e.Codigo) <= esperados.size();
        if (!inserido || visto[e.Codigo - 1])
            throw std::runtime_error(std::string(Lado(nosso)) + ": a leitura trouxe o código " +
                                     std::to_string(e.Codigo) + (inserido ? " mais de uma vez" : ", que não foi inserido"));
        visto[e.Codigo - 1] = true;
        const TItemBench& x = *esperados[e.Codigo - 1];
        Coluna(nosso, e.Codigo, "grupo", e.Grupo, x.Grupo);
        Coluna(nosso, e.Codigo, "quantidade", e.Quantidade, x.Quantidade);
        Coluna(nosso, e.Codigo, "estoque", e.Estoque, x.Estoque);
        Coluna(nosso, e.Codigo, "preco", e.Preco, x.Preco);
        Coluna(nosso, e.Codigo, "custo", e.Custo, x.Custo);
        Coluna(nosso, e.Codigo, "peso", e.Peso, x.Peso);
        Coluna(nosso, e.Codigo, "ativo", e.Ativo, x.Ativo);
        Coluna(nosso, e.Codigo, "destaque", e.Destaque, x.Destaque);
        Coluna(nosso, e.Codigo, "nome", e.Nome, x.Nome);
        Coluna(nosso, e.Codigo, "descricao", e.Descricao, x.Descricao);
        Coluna(nosso, e.Codigo, "unidade", e.Unidade, x.Unidade);
        Coluna(nosso, e.Codigo, "codbarras", e.Codbarras, x.Codbarras);
        Coluna(nosso, e.Codigo, "validade", e.Validade, x.Validade);
        Coluna(nosso, e.Codigo, "updated_at", e.Updated_at, x.Updated_at);
    }
}

// The measurement's line, then its rounds in the order they ran.
void Linha(const QString& nome, const Tempos& t, const char* meta)
{
    std::printf("  %-38s DAO %7.3f s   Qt Sql %7.3f s   ratio %5.2f  %s\n", qPrintable(nome), t.nosso, t.base, t.nosso / t.base,
                meta);
    t.turnos.ImprimirEmOrdem("      ");
}

QString Milhares(int n)
{
    return QLocale(QLocale::English).toString(n);
}

void Mede(plat::TDBConnection& c, const char* servidor, const TTamanho& tam)
{
    CriaTabela(c);
    vt::TObjectList<TItemBench> lista;
    // Keys from 1 again on both servers (MariaDB's truncate restarts them by
    // itself), so the rows the upsert names are the ones the read left.
    auto limpa = [&] { c.ExecSQL(QStringLiteral("truncate table itembench") + (c.IsMySQL() ? "" : " restart identity")); };
    auto dao = [&] { return vt::TvtDAO<TItemBench>::New(&c, false); };

    Lista(lista, tam.Insercao);
    const Tempos insercao = Compara(
        tam.Rodadas, limpa, [&] { dao()->Insert(true, lista, 0); }, [&] { InsercaoCrua(c, lista); },
        [&](bool nosso) {
            Exige(Conta(c, QStringLiteral("select count(*) from itembench")), tam.Insercao, Lado(nosso),
                  "linhas inseridas");
        });

    limpa();
    for (int feito = 0; feito < tam.Leitura; feito += tam.Insercao)
        InsercaoCrua(c, lista);
    // Each side's entities outlive its timed call, to be checked untimed, and
    // are let go before the next turn of either side.
    const std::vector<std::unique_ptr<TItemBench>> esperados = Esperados(tam);
    std::optional<vt::TItens<TItemBench>> lidosNosso;
    vt::TObjectList<TItemBench> lidosBase;
    const Tempos leitura = Compara(
        tam.Rodadas,
        [&] {
            lidosNosso.reset();
            lidosBase.Clear();
        },
        [&] { lidosNosso.emplace(dao()->Find(0).Itens()); },
        [&] { LeituraCrua(c, lidosBase); },
        [&](bool nosso) { ConfereLidos(nosso, nosso ? lidosNosso->Lista() : lidosBase, esperados); });
    lidosNosso.reset();
    lidosBase.Clear();

    // Each side finds the upserted rows' price at 0 and leaves it one above
    // the price they were inserted with; no row is added.
    Lista(lista, tam.Upsert);
    for (TItemBench& e : lista)
        e.Preco += 1;
    const QString upsertados = QStringLiteral("codigo between 1 and %1").arg(tam.Upsert);
    const Tempos upsert = Compara(
        tam.RodadasUpsert, [&] { c.ExecSQL(QStringLiteral("update itembench set preco = 0 where ") + upsertados); },
        [&] {
            auto d = dao();
            for (TItemBench& e : lista)
                d->InsertOrUpdate(e, 0);
        },
        [&] { UpsertCru(c, lista); },
        [&](bool nosso) {
            Exige(Conta(c, QStringLiteral("select count(*) from itembench where %1 and preco = 11 + mod(codigo, 500) / "
                                          "4.0").arg(upsertados)),
                  tam.Upsert, Lado(nosso), "linhas com o preço novo");
            Exige(Conta(c, QStringLiteral("select count(*) from itembench")), tam.Leitura, Lado(nosso),
                  "linhas na tabela");
        });

    std::printf("%s\n", servidor);
    Linha(QStringLiteral("(a) read %1 rows x 15 columns").arg(Milhares(tam.Leitura)), leitura, "(goal: at most 1.3)");
    Linha(QStringLiteral("(b) insert %1 entities, one batch").arg(Milhares(tam.Insercao)), insercao,
          "(goal: at most 1.5)");
    // Three statements a row against the baseline's one; MariaDB's round trips
    // cost more beside its one statement, so its goal is wider.
    Linha(QStringLiteral("(c) upsert %1 existing rows").arg(Milhares(tam.Upsert)), upsert,
          c.IsMySQL() ? "(goal: at most 5)" : "(goal: at most 4)");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TTamanho tam = bench::Rapido(argc, argv) ? TTamanho{60, 30, 20, 1, 1} : TTamanho{100000, 20000, 5000, 5, 3};
    try {
        bench::TBancos bancos;
        std::printf("data-access object beside plain Qt Sql (best run of each)\n");
        Mede(bancos.Local, "PostgreSQL", tam);
        Mede(bancos.Nuvem(), "MariaDB", tam);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dao_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
