// Two machines on one shop database. Every road that imports a platform order
// (both timer passes and the period tool's per-order import) takes the order's
// lock as the first statement of the order's transaction and looks for the
// order's rows again under it, and daily numbers are drawn under one lock held
// to the order's commit: each order is imported once, with a number of its own.
// That lock is the last an import takes: a till holding a row of one machine's
// order holds up no other machine's. A machine is a thread with sessions of
// its own, made on it.
#include "Controller.Cliente.h"
#include "Controller.Entrega.h"
#include "Maquina.h"
#include "RestauranteFixture.h"
#include "uDMImportarPeriodo.h"
#include "uImportacaoPeriodo.h"
#include "uImportacaoTarune.h"
#include "uPedidoPlataforma.h"
#include "vtConexaoLocal.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <thread>

using testsupport::PedidoPlataforma;
using testsupport::RelatorioGravado;
using TS = TSituacaoImportacao;

namespace duas_maquinas_test {
namespace {

// The session lock a test holds to stop an import at its customer.
constexpr int kPausa = 424243;
// The shop's numbering lock, as psql would take it.
constexpr int kClasseTravaSequencia = 0x45505351;
// The lock copies take turns on a telephone by, as psql would take it.
constexpr int kClasseTravaTelefone = 0x45505446;
// An import's wait for a row another program holds, for a machine whose
// import a test stops at its customer: as long as the session allows.
constexpr int kEsperaDaSessao = std::numeric_limits<int>::max();

enum class Modo { Restaurante, Retaguarda };

using testsupport::Maquina;

// Another program's session (a till) on a thread of its own, since a session
// serves only the thread that opened it: the test hands it statements
// ("begin", "savepoint c", a row locked, "commit") and waits until it has run
// them. An open transaction is undone when it ends.
class Caixa {
public:
    explicit Caixa(const QString& banco)
        : FThread([this, banco] {
              plat::TDBConnection conexao;
              std::unique_lock<std::mutex> trava(FMutex);
              try {
                  testsupport::ConfigurePg(conexao, banco);
                  conexao.Connect();
                  plat::TDBQuery q(&conexao);
                  q.SetSQL("select pg_backend_pid()");
                  q.Open();
                  FPid = q.Fields()[0]->AsInteger();
              } catch (const std::exception& e) {
                  FErro = plat::ErrorMessage(e);
              }
              FMudou.notify_all();
              for (;;) {
                  FMudou.wait(trava, [this] { return FFim || !FPedido.isEmpty(); });
                  if (FFim)
                      return;
                  for (const QString& texto : FPedido) {
                      try {
                          conexao.ExecSQL(texto);
                      } catch (const std::exception& e) {
                          FErro += texto + QStringLiteral(": ") + plat::ErrorMessage(e) + u'\n';
                      }
                  }
                  FPedido.clear();
                  FMudou.notify_all();
              }
          })
    {
        std::unique_lock<std::mutex> trava(FMutex);
        FMudou.wait(trava, [this] { return FPid > 0 || !FErro.isEmpty(); });
    }
    ~Caixa()
    {
        {
            std::lock_guard<std::mutex> trava(FMutex);
            FFim = true;
        }
        FMudou.notify_all();
        FThread.join();
    }
    int Pid() const { return FPid; }
    // Runs `sql` in order; what failed so far, empty when nothing did.
    QString Executar(const QStringList& sql)
    {
        std::unique_lock<std::mutex> trava(FMutex);
        FPedido = sql;
        FMudou.notify_all();
        FMudou.wait(trava, [this] { return FPedido.isEmpty(); });
        return FErro;
    }

private:
    std::mutex FMutex;
    std::condition_variable FMudou;
    QStringList FPedido;
    QString FErro;
    int FPid = 0;
    bool FFim = false;
    std::thread FThread;
};

// Until `visto` holds, read from the server every 20 ms; false after `ms`.
bool Aguardar(const std::function<bool()>& visto, int ms = 30000)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!visto()) {
        if (relogio.elapsed() >= ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Sessions of this suite's database waiting for an advisory lock (other
// suites run beside it on the same server), counted on `conn`.
int Esperando(plat::TDBConnection& conn)
{
    plat::TDBQuery q(&conn);
    q.SetSQL("select count(*) as n from pg_locks l join pg_database d on d.oid = l.database where l.locktype = "
             "'advisory' and not l.granted and d.datname = current_database()");
    q.Open();
    return q.FieldByName("n").AsInteger();
}

// Waits (up to 20 s) until `n` sessions wait; true when they did.
bool AguardarEspera(plat::TDBConnection& conn, int n)
{
    for (int k = 0; k < 1000; ++k) {
        if (Esperando(conn) >= n)
            return true;
        QThread::msleep(20);
    }
    return false;
}

// The account's pending orders, those of `ids` only when given.
QList<TPedidoPlataforma> Pendentes(plat::TDBConnection& local, plat::TDBConnection& nuvem, const QList<int>& ids)
{
    QList<TPedidoPlataforma> pedidos = TImportadorPedidos(local, nuvem).PedidosPendentes(1);
    if (!ids.isEmpty())
        pedidos.removeIf([&ids](const TPedidoPlataforma& p) { return !ids.contains(p.Id); });
    return pedidos;
}

// A timer pass of one mode over the account's pending orders (those of `ids`
// only, when given), as a machine's window runs it, each order's unit waiting
// at most `esperaMs` for a row another program holds.
Maquina::Trabalho Passagem(Modo modo, TConfigPedidos cfg, RelatorioGravado& relatorio, QList<int> ids = {},
                           int esperaMs = kEsperaRegistroImportacaoMs)
{
    return [modo, cfg, &relatorio, ids, esperaMs](plat::TDBConnection& local, plat::TDBConnection& nuvem) {
        TImportadorPedidos importador(local, nuvem);
        importador.EsperaRegistroMs = esperaMs;
        if (modo == Modo::Restaurante)
            importador.ImportarPedidosRestaurante(Pendentes(local, nuvem, ids), cfg, 1, nuvem.Database, relatorio);
        else
            importador.ImportarPedidosRetaguarda(Pendentes(local, nuvem, ids), 1, nuvem.Database, relatorio);
    };
}

// The period tool's import of each pending order (of `ids` only, when
// given; last first), as another machine runs it; the outcomes by order id.
Maquina::Trabalho ImportacoesDoPeriodo(const QString& pg, TConfigPedidos cfg, QHash<int, TResultadoImportacaoTarune>& saida,
                                       QList<int> ids = {}, int esperaMs = kEsperaRegistroImportacaoMs)
{
    return [pg, cfg, &saida, ids, esperaMs](plat::TDBConnection& local, plat::TDBConnection& nuvem) {
        plat::TDBConnection ctl;
        testsupport::ConfigurePg(ctl, pg);
        ctl.Connect();
        vt::TConexaoLocal::TRegistro registro(ctl);
        TDMImportarPeriodo dm(ctl);
        QList<TPedidoPlataforma> pedidos = Pendentes(local, nuvem, ids);
        std::reverse(pedidos.begin(), pedidos.end());
        TAmbienteImportacao ambiente{local, nuvem, dm, nuvem.Database, cfg};
        ambiente.EsperaRegistroMs = esperaMs;
        for (const TPedidoPlataforma& p : pedidos)
            saida.insert(p.Id, TImportacaoTarune::ImportarPedido(ambiente, p));
    };
}

// The period tool's batch over the pending orders of `ids` listed for the
// day of the fixture's orders, as another machine runs it; its summary.
Maquina::Trabalho LoteDoPeriodo(const QString& pg, TConfigPedidos cfg, QString& resumo, QList<int> ids,
                                int esperaMs = kEsperaRegistroImportacaoMs)
{
    return [pg, cfg, &resumo, ids, esperaMs](plat::TDBConnection& local, plat::TDBConnection& nuvem) {
        plat::TDBConnection ctl;
        testsupport::ConfigurePg(ctl, pg);
        ctl.Connect();
        const vt::TConexaoLocal::TRegistro registro(ctl);
        TDMImportarPeriodo dm(ctl, nuvem);
        const QDate dia(2026, 12, 14);
        dm.ListarPedidos(1, nuvem.Database, QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0)),
                         true, true, true, true);
        QList<int32_t> pendentes = dm.IdsPendentes();
        pendentes.removeIf([&ids](int32_t id) { return !ids.contains(id); });
        TAmbienteImportacao ambiente{local, nuvem, dm, nuvem.Database, cfg};
        ambiente.EsperaRegistroMs = esperaMs;
        TRelatorioPeriodo relatorio;
        resumo = ImportarPedidosDoPeriodo(ambiente, pendentes, relatorio).Texto();
    };
}

class DuasMaquinasTest : public testsupport::RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        Local("set client_min_messages = warning");
        for (const char* t : {"producaoproduto", "producao", "produtoorigemfinal", "emitente"})
            Local(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        Local("insert into emitente (codemitente, razaosocial, codcidade) values (1, 'Loja Demo', 2)");
        Local("update produto set tipo = 'Normal', quantidade = 1000");
        Local("update configuracao set utilizarbaixaestoquerestaurante = true, utilizabaixaautomaticacomposicao = "
              "true, sequenciaunificada = false, zerarsequenciadiaria = false, zerarsequenciadiariabalcao = false");
    }
    void TearDown() override
    {
        Local("drop trigger if exists teste_pausa on cliente");
        Platform("drop trigger if exists teste_flags");
        Platform("drop table if exists teste_flags");
        RestauranteFixture::TearDown();
    }

    // An order of its own customer, with one item (of platform item `item`:
    // 101 is product 1, 102 product 2, 103 product 3).
    int Pedido(int id, int item = 101)
    {
        PedidoPlataforma p;
        p.Id = id;
        p.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
        p.Itens[0].Produto = item;
        return InserirPedido(p);
    }
    // Order `id`'s customer, stored before its import, as the roads store
    // one: they find it by its telephone. Its key.
    int Cliente(int id)
    {
        return LocalValue(QStringLiteral("insert into cliente (razaosocialnome, telefone) values ('Cliente Teste', "
                                         "'%1') returning codcliente")
                              .arg(TImportacaoTarune::FormatarTelefone(
                                  QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0')))))
            .toInt();
    }
    // No document, no customer, no order pending.
    void Limpar()
    {
        for (const char* t : {"produtoentrega", "pagamentoparcial", "entrega", "produtopedidovenda", "pedidovenda",
                              "cliente", "producaoproduto", "producao"})
            Local(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        Platform("update ws_pedidos set enviado = 1");
    }
    int Documentos(int id)
    {
        return Contar(QStringLiteral("select (select count(*) from entrega where codigopedidotarunedelivery = %1) + "
                                     "(select count(*) from pedidovenda where codigopedidotarunedelivery = %1)")
                          .arg(id));
    }
    // Sessions waiting for a lock that backend `pid` holds.
    int BloqueadosPor(int pid)
    {
        return Contar(QStringLiteral("select count(*) from pg_stat_activity where %1 = any(pg_blocking_pids(pid))")
                          .arg(pid));
    }
    // Sessions of this suite's database waiting for any lock.
    int SessoesEsperando()
    {
        return Contar("select count(*) from pg_stat_activity where datname = current_database() and wait_event_type "
                      "= 'Lock'");
    }
    // Whether a second session gets the shop's numbering lock at once, as
    // another machine's import would ask for it (let go with the statement).
    bool NumeracaoLivre()
    {
        return LocalValue(QStringLiteral("select pg_try_advisory_xact_lock(%1, 0)").arg(kClasseTravaSequencia))
            .toBool();
    }
    // Whether another session holds the rows `onde` selects ("cliente where
    // codcliente = 5"), tried without waiting.
    bool Travada(const QString& onde)
    {
        try {
            LocalValue(QStringLiteral("select 1 from %1 for update nowait").arg(onde));
            return false;
        } catch (const plat::EDatabaseError& e) {
            if (e.SqlState() == QLatin1String("55P03"))
                return true;
            throw;
        }
    }
    // What an import writes of the shop's, as one text: two equal texts mean
    // nothing was written between them.
    QString Rastro()
    {
        return LocalValue("select concat_ws('|', (select count(*) from entrega), (select count(*) from produtoentrega), "
                          "(select count(*) from pagamentoparcial), (select string_agg(concat_ws(':', codcliente, "
                          "razaosocialnome, observacao, datacadastro), ',' order by codcliente) from cliente), (select "
                          "string_agg(codproduto || '=' || quantidade, ',' order by codproduto) from produto), (select "
                          "string_agg(zerarsequenciadiaria || '/' || zerarsequenciadiariabalcao, ',') from configuracao))")
            .toString();
    }
    // Every customer insert waits while kPausa is held.
    void PausarNoCliente()
    {
        Local(QStringLiteral("create or replace function teste_pausa() returns trigger language plpgsql as $$ begin "
                             "perform pg_advisory_lock(%1); perform pg_advisory_unlock(%1); return new; end $$")
                  .arg(kPausa));
        Local("create trigger teste_pausa before insert on cliente for each row execute function teste_pausa()");
    }
    int Pendentes()
    {
        return PlatformValue("select count(*) from ws_pedidos where enviado = 0").toInt();
    }
};

// Another session holds an order's lock and has written its rows without
// committing them yet (another machine mid-import, or the period tool's
// import stopped at its customer). The pass waits for it, then finds the rows,
// writes nothing of its own and flags the order; in restaurant mode only once
// the delivery holds every item.
TEST_F(DuasMaquinasTest, APassMeetingAnOrderAnotherSessionHoldsWaitsThenWritesNothingAndFlagsIt)
{
    enum class Outra { LinhasSemCommit, ImportacaoDoPeriodo };
    const struct {
        const char* nome;
        Modo modo;
        Outra outra;
    } casos[] = {
        {"restaurant, another machine's uncommitted delivery", Modo::Restaurante, Outra::LinhasSemCommit},
        {"back-office, another machine's uncommitted order", Modo::Retaguarda, Outra::LinhasSemCommit},
        {"restaurant, the period tool's import at its customer", Modo::Restaurante, Outra::ImportacaoDoPeriodo},
    };
    int id = 100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"produtoentrega", "pagamentoparcial", "entrega", "produtopedidovenda", "pedidovenda",
                              "cliente"})
            Local(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        Local("drop trigger if exists teste_pausa on cliente");
        ++id;
        Pedido(id);

        std::atomic<bool> pronta{false}, viuEspera{false};
        std::unique_ptr<Maquina> importacao;
        QHash<int, TResultadoImportacaoTarune> resultados;
        Maquina::Trabalho segurar;
        if (c.outra == Outra::LinhasSemCommit) {
            // The order's rows as another machine's pass writes them, one item.
            segurar = [&, modo = c.modo, id](plat::TDBConnection& local, plat::TDBConnection&) {
                local.StartTransaction();
                TController_Entrega::TravarPedidoSite(local, id);
                if (modo == Modo::Restaurante) {
                    local.ExecSQL(QStringLiteral("insert into entrega (codentrega, codigopedidotarunedelivery, tipo, "
                                                 "status, sequenciadiariaentrega) values (900, %1, 'ENTREGA', "
                                                 "'Aberta', 1)")
                                      .arg(id));
                    local.ExecSQL("insert into produtoentrega (codentrega, codproduto, quantidade, valorunitario, "
                                  "valortotal) values (900, 1, 1, 25, 25)");
                } else {
                    local.ExecSQL(QStringLiteral("insert into pedidovenda (codpedidovenda, codigopedidotarunedelivery, "
                                                 "tipo, status) values (900, %1, 'P', 'A')")
                                      .arg(id));
                    local.ExecSQL("insert into produtopedidovenda (codproduto, codpedidovenda, quantidade, "
                                  "valorunitario, valortotal) values (1, 900, 1, 25, 25)");
                }
                pronta = true;
                viuEspera = AguardarEspera(local, 1);
                QThread::msleep(100);
                local.Commit();
            };
        } else {
            // Holds the import at its customer until the pass waits too.
            PausarNoCliente();
            segurar = [&](plat::TDBConnection& local, plat::TDBConnection&) {
                local.ExecSQL(QStringLiteral("select pg_advisory_lock(%1)").arg(kPausa));
                pronta = true;
                viuEspera = AguardarEspera(local, 2);
                local.ExecSQL(QStringLiteral("select pg_advisory_unlock(%1)").arg(kPausa));
            };
        }
        Maquina outra(PgName(), MyName(), segurar);
        for (int k = 0; k < 1000 && !pronta; ++k)
            QThread::msleep(10);
        ASSERT_TRUE(pronta) << outra.Erro.toStdString();
        if (c.outra == Outra::ImportacaoDoPeriodo) {
            importacao = std::make_unique<Maquina>(
                PgName(), MyName(), ImportacoesDoPeriodo(PgName(), Config(), resultados, {}, kEsperaDaSessao));
            ASSERT_TRUE(AguardarEspera(LocalConn, 1));  // the import holds the order, stopped at its customer
        }

        Relatorio.Erros.clear();
        if (c.modo == Modo::Restaurante)
            PassarRestaurante();
        else
            PassarRetaguarda();
        outra.Terminar();
        if (importacao)
            importacao->Terminar();
        ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        ASSERT_TRUE(outra.Erro.isEmpty()) << outra.Erro.toStdString();
        EXPECT_TRUE(viuEspera);  // the pass waited for the other session
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        EXPECT_TRUE(Enviado(id));

        if (c.modo == Modo::Retaguarda) {
            EXPECT_EQ(Linhas("select codpedidovenda from pedidovenda"), (QList<QVariantList>{{900}}));
            EXPECT_EQ(Contar("select count(*) from produtopedidovenda"), 1);
            EXPECT_EQ(Contar("select count(*) from cliente"), 0);
            continue;
        }
        int codentrega = 900;
        if (importacao) {
            ASSERT_TRUE(importacao->Erro.isEmpty()) << importacao->Erro.toStdString();
            ASSERT_EQ(resultados.value(id).Situacao, TS::siImportado) << resultados.value(id).Mensagem.toStdString();
            codentrega = resultados.value(id).CodEntrega;
        }
        EXPECT_EQ(Linhas("select codentrega from entrega"), (QList<QVariantList>{{codentrega}}));
        EXPECT_EQ(Contar("select count(*) from produtoentrega"), 1);
        EXPECT_EQ(Contar("select count(*) from pagamentoparcial"), importacao ? 1 : 0);
        EXPECT_EQ(Contar("select count(*) from cliente"), importacao ? 1 : 0);
    }
}

// The other way round: the period tool's import of an order that a pass is
// writing waits for the pass and answers with the pass's delivery.
TEST_F(DuasMaquinasTest, ThePeriodToolsImportWaitsForAPassMidOrder)
{
    Pedido(300);
    PausarNoCliente();
    std::atomic<bool> pronta{false}, viuEspera{false};
    Maquina vigia(PgName(), MyName(), [&](plat::TDBConnection& local, plat::TDBConnection&) {
        local.ExecSQL(QStringLiteral("select pg_advisory_lock(%1)").arg(kPausa));
        pronta = true;
        viuEspera = AguardarEspera(local, 2);
        local.ExecSQL(QStringLiteral("select pg_advisory_unlock(%1)").arg(kPausa));
    });
    for (int k = 0; k < 1000 && !pronta; ++k)
        QThread::msleep(10);
    ASSERT_TRUE(pronta) << vigia.Erro.toStdString();
    RelatorioGravado relatorio;
    Maquina passagem(PgName(), MyName(), Passagem(Modo::Restaurante, Config(), relatorio, {}, kEsperaDaSessao));
    ASSERT_TRUE(AguardarEspera(LocalConn, 1));  // the pass holds the order, stopped at its customer
    QHash<int, TResultadoImportacaoTarune> resultados;
    ImportacoesDoPeriodo(PgName(), Config(), resultados)(SvcLocal, SvcNuvem);
    vigia.Terminar();
    passagem.Terminar();
    ASSERT_TRUE(passagem.Erro.isEmpty()) << passagem.Erro.toStdString();
    EXPECT_TRUE(viuEspera);
    EXPECT_TRUE(relatorio.Erros.isEmpty()) << relatorio.Erros.join('\n').toStdString();
    const auto r = resultados.value(300);
    EXPECT_EQ(r.Situacao, TS::siJaImportado) << r.Mensagem.toStdString();
    EXPECT_EQ(Linhas("select codentrega from entrega"), (QList<QVariantList>{{r.CodEntrega}}));
    EXPECT_EQ(Contar("select count(*) from produtoentrega"), 1);
    EXPECT_EQ(Contar("select count(*) from cliente"), 1);
    EXPECT_TRUE(Enviado(300));
}

// While a road waits on the platform for the lines it writes, it holds no
// lock of the shop: its reads come before its unit. The add-ons' table is
// held by LOCK TABLES ... WRITE from another platform session (a plain read
// waits on no row lock); meanwhile no transaction of the road is open on the
// shop's database, and another machine's import takes the numbering lock and
// the order's at once. Once the table is free the road writes the order.
TEST_F(DuasMaquinasTest, ARoadWaitingOnThePlatformForItsLinesHoldsNoLockOfTheShop)
{
    enum class Estrada { Restaurante, Retaguarda, PorPedido };
    const struct {
        const char* nome;
        Estrada estrada;
        const char* documento;  // the table it writes the order to
    } casos[] = {
        {"restaurant pass", Estrada::Restaurante, "entrega"},
        {"back-office pass", Estrada::Retaguarda, "pedidovenda"},
        {"the period tool's import", Estrada::PorPedido, "entrega"},
    };
    // A platform session of this database waiting for a table another holds.
    auto presas = [this] {
        return PlatformValue("select count(*) from information_schema.processlist where db = database() and state = "
                             "'Waiting for table metadata lock'")
            .toInt();
    };
    int id = 400;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        PedidoPlataforma p;
        p.Id = id;
        p.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
        p.Itens = {testsupport::ItemPlataforma{101, 1, 25, "Não", "Pizza", {"Queijo"}}};
        InserirPedido(p);

        RelatorioGravado relatorio;
        QHash<int, TResultadoImportacaoTarune> resultados;
        const TConfigPedidos cfg = Config();
        // Declared first, so the table is let go before the road is joined.
        std::unique_ptr<Maquina> estrada;
        plat::TDBConnection trava;
        testsupport::ConfigureMy(trava, MyName());
        trava.Connect();
        trava.ExecSQL("lock tables ws_adicionais_itens_pedidos write");
        estrada = std::make_unique<Maquina>(
            PgName(), MyName(),
            c.estrada == Estrada::PorPedido
                ? ImportacoesDoPeriodo(PgName(), cfg, resultados)
                : Passagem(c.estrada == Estrada::Restaurante ? Modo::Restaurante : Modo::Retaguarda, cfg, relatorio));
        bool presa = false;
        for (int k = 0; k < 1500 && !(presa = presas() > 0); ++k)
            QThread::msleep(20);
        ASSERT_TRUE(presa) << estrada->Erro.toStdString();

        EXPECT_EQ(Contar("select count(*) from pg_stat_activity where datname = current_database() and backend_type = "
                         "'client backend' and pid <> pg_backend_pid() and xact_start is not null"),
                  0);
        {
            plat::TDBTransaction outra(LocalConn);
            EXPECT_TRUE(LocalValue(QStringLiteral("select pg_try_advisory_xact_lock(%1, 0) and "
                                                  "pg_try_advisory_xact_lock(%2, %3)")
                                       .arg(0x45505351)
                                       .arg(0x45505444)
                                       .arg(id))
                            .toBool());
            outra.Rollback();
        }

        trava.ExecSQL("unlock tables");
        estrada->Terminar();
        ASSERT_TRUE(estrada->Erro.isEmpty()) << estrada->Erro.toStdString();
        EXPECT_TRUE(relatorio.Erros.isEmpty()) << relatorio.Erros.join('\n').toStdString();
        if (c.estrada == Estrada::PorPedido) {
            EXPECT_EQ(resultados.value(id).Situacao, TS::siImportado) << resultados.value(id).Mensagem.toStdString();
        }
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from %1 where codigopedidotarunedelivery = %2")
                             .arg(QLatin1String(c.documento))
                             .arg(id)),
                  1);
        EXPECT_TRUE(Enviado(id));
    }
}

// Two copies meet an order the platform cancels while they work: one imports
// it as its listing read it, open, the other meets it cancelled with nothing
// of it in the shop. Whichever takes the order's lock first (the other seen
// waiting for it while the first is held inside its unit), no document of it
// stays open and it stands flagged; it is recorded as cancelled before the
// shop held it only when the shop held nothing of it under the lock. When
// the importing copy's cancellation of what it wrote fails, the order goes
// back to the list, and the next pass cancels it.
TEST_F(DuasMaquinasTest, AnOrderCancelledWhileAnotherCopyImportsItStaysOpenNowhere)
{
    enum class Papel { Restaurante, Retaguarda, Periodo };
    const struct {
        const char* nome;
        Papel importa;          // the copy that read the order open
        Modo cancelado;         // the pass that meets it cancelled
        bool importaPrimeiro;   // whose lock comes first
        bool reparoFalha;       // the importing pass's cancellation of its document fails once
    } casos[] = {
        {"restaurant passes, the importing one first", Papel::Restaurante, Modo::Restaurante, true, false},
        {"restaurant passes, the cancelled one first", Papel::Restaurante, Modo::Restaurante, false, false},
        {"back-office passes, the importing one first", Papel::Retaguarda, Modo::Retaguarda, true, false},
        {"back-office passes, the cancelled one first", Papel::Retaguarda, Modo::Retaguarda, false, false},
        {"a restaurant pass importing, a back-office pass first", Papel::Restaurante, Modo::Retaguarda, false, false},
        {"a back-office pass importing, a restaurant pass first", Papel::Retaguarda, Modo::Restaurante, false, false},
        {"the period tool importing first, a back-office pass", Papel::Periodo, Modo::Retaguarda, true, false},
        {"the period tool importing, a back-office pass first", Papel::Periodo, Modo::Retaguarda, false, false},
        {"back-office passes, the cancelled one first, the cancellation of what the other wrote failing",
         Papel::Retaguarda, Modo::Retaguarda, false, true},
        {"the period tool importing, a back-office pass first, the cancellation of what it wrote failing",
         Papel::Periodo, Modo::Retaguarda, false, true},
    };
    const QString registro = QStringLiteral("cancelado na plataforma antes de ser importado");
    int id = 3000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Limpar();
        Local("drop trigger if exists teste_pausa on cliente");
        Local("update produto set quantidade = 1000");
        Pedido(++id);
        const TConfigPedidos cfg = Config();
        // What the importing copy read, before the cancellation.
        const QList<TPedidoPlataforma> lido = duas_maquinas_test::Pendentes(SvcLocal, SvcNuvem, {id});
        ASSERT_EQ(lido.size(), 1);
        auto cancelar = [&] {
            Platform(QStringLiteral("update ws_pedidos set status = 'Cancelado' where id = %1").arg(id));
        };

        RelatorioGravado relatorioImporta, relatorioCancelado;
        TResultadoImportacaoTarune resultado;
        auto falhou = std::make_shared<bool>(false);
        auto chegou = std::make_shared<std::atomic<bool>>(false), liberar = std::make_shared<std::atomic<bool>>(false),
             outraTerminou = std::make_shared<std::atomic<bool>>(false);
        // The importing copy's cancellation of what it wrote, when the other
        // went first, begins once the other has ended, its flag written: which
        // copy's flag takes the order is not left to chance. In a case whose
        // cancellation fails, `passo` fails once.
        const auto passos = [&c, falhou, outraTerminou](const QString& passo, testsupport::TipoFalha tipo) {
            const auto falha = c.reparoFalha ? FalhaUmaVez(passo, falhou, tipo) : nullptr;
            return [falha, outraTerminou, outraPrimeiro = !c.importaPrimeiro](const QString& p) {
                if (outraPrimeiro && p.startsWith(QLatin1String("cancelamento:")))
                    while (!*outraTerminou)
                        QThread::msleep(5);
                if (falha)
                    falha(p);
            };
        };
        const auto importar = [&, papel = c.importa](plat::TDBConnection& local, plat::TDBConnection& nuvem) {
            if (papel == Papel::Periodo) {
                plat::TDBConnection ctl;
                testsupport::ConfigurePg(ctl, PgName());
                ctl.Connect();
                const vt::TConexaoLocal::TRegistro doPeriodo(ctl);
                TDMImportarPeriodo dm(ctl);
                TAmbienteImportacao ambiente{local, nuvem, dm, nuvem.Database, cfg};
                ambiente.EsperaRegistroMs = kEsperaDaSessao;
                ambiente.InjetarFalha = passos(QStringLiteral("cancelamento:entrega:1"), testsupport::TipoFalha::Recusa);
                resultado = TImportacaoTarune::ImportarPedido(ambiente, lido.first());
                return;
            }
            TImportadorPedidos importador(local, nuvem);
            importador.EsperaRegistroMs = kEsperaDaSessao;
            importador.InjetarFalha = passos(papel == Papel::Retaguarda ? QStringLiteral("cancelamento:pedido:1")
                                                                        : QStringLiteral("cancelamento:entrega:1"),
                                             testsupport::TipoFalha::Outra);
            if (papel == Papel::Restaurante)
                importador.ImportarPedidosRestaurante(lido, cfg, 1, nuvem.Database, relatorioImporta);
            else
                importador.ImportarPedidosRetaguarda(lido, 1, nuvem.Database, relatorioImporta);
        };
        const auto encontrar = [&, modo = c.cancelado](plat::TDBConnection& local, plat::TDBConnection& nuvem) {
            const auto fim = qScopeGuard([outraTerminou] { *outraTerminou = true; });
            TImportadorPedidos importador(local, nuvem);
            if (!c.importaPrimeiro)
                importador.InjetarFalha =
                    PresoNoPasso(modo == Modo::Restaurante ? QStringLiteral("commit") : QStringLiteral("cancelado"),
                                 chegou, liberar);
            if (modo == Modo::Restaurante)
                importador.ImportarPedidosRestaurante(duas_maquinas_test::Pendentes(local, nuvem, {id}), cfg, 1,
                                                      nuvem.Database, relatorioCancelado);
            else
                importador.ImportarPedidosRetaguarda(duas_maquinas_test::Pendentes(local, nuvem, {id}), 1,
                                                     nuvem.Database, relatorioCancelado);
        };

        std::unique_ptr<Maquina> primeira, segunda;
        if (c.importaPrimeiro) {
            // The import held at its customer's insert, under the order's lock.
            PausarNoCliente();
            Local(QStringLiteral("select pg_advisory_lock(%1)").arg(kPausa));
            primeira = std::make_unique<Maquina>(PgName(), MyName(), importar);
            const bool presa = AguardarEspera(LocalConn, 1);
            EXPECT_TRUE(presa) << primeira->Erro.toStdString();
            cancelar();
            segunda = std::make_unique<Maquina>(PgName(), MyName(), encontrar);
            // The other waits for the order's lock (or, unheld, has ended).
            EXPECT_TRUE(presa && Aguardar([&] { return Esperando(LocalConn) >= 2 || segunda->Terminou.load(); }) &&
                        !segunda->Terminou.load())
                << segunda->Erro.toStdString();
            Local(QStringLiteral("select pg_advisory_unlock(%1)").arg(kPausa));
        } else {
            // The cancelled order held under its lock, its decision taken.
            cancelar();
            primeira = std::make_unique<Maquina>(PgName(), MyName(), encontrar);
            EXPECT_TRUE(Aguardar([&] { return chegou->load() || primeira->Terminou.load(); }) && chegou->load())
                << primeira->Erro.toStdString();
            segunda = std::make_unique<Maquina>(PgName(), MyName(), importar);
            EXPECT_TRUE(Aguardar([&] { return Esperando(LocalConn) >= 1 || segunda->Terminou.load(); }) &&
                        !segunda->Terminou.load())
                << segunda->Erro.toStdString();
            *liberar = true;
        }
        primeira->Terminar();
        segunda->Terminar();
        ASSERT_TRUE(primeira->Erro.isEmpty()) << primeira->Erro.toStdString();
        ASSERT_TRUE(segunda->Erro.isEmpty()) << segunda->Erro.toStdString();

        const QString documentos =
            QStringLiteral("select (select count(*) from entrega where codigopedidotarunedelivery = %1 and status <> "
                           "'Cancelada') + (select count(*) from pedidovenda where codigopedidotarunedelivery = %1 "
                           "and status <> 'C')")
                .arg(id);
        if (c.reparoFalha) {
            // Back in the list, its order open for the next pass to cancel.
            EXPECT_TRUE(*falhou);
            if (c.importa == Papel::Periodo) {
                EXPECT_EQ(resultado.Situacao, TS::siErro);
                EXPECT_TRUE(resultado.Mensagem.contains("falha injetada")) << resultado.Mensagem.toStdString();
            } else {
                EXPECT_EQ(relatorioImporta.Erros.filter(QStringLiteral("ficou pendente: falha injetada")).size(), 1)
                    << relatorioImporta.Erros.join('\n').toStdString();
            }
            EXPECT_FALSE(Enviado(id));
            EXPECT_EQ(Contar(documentos), 1);
            PassarRetaguarda();
            EXPECT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        }
        EXPECT_EQ(Contar(documentos), 0) << "a document of the cancelled order stays open";
        EXPECT_EQ(Documentos(id), 1);
        EXPECT_TRUE(Enviado(id));
        const int registros = relatorioImporta.Erros.filter(registro).size() +
                              relatorioCancelado.Erros.filter(registro).size() +
                              Relatorio.Erros.filter(registro).size();
        EXPECT_EQ(registros, c.importaPrimeiro ? 0 : 1)
            << (relatorioImporta.Erros + relatorioCancelado.Erros).join('\n').toStdString();
        if (c.importa == Papel::Periodo) {
            // Cancelled by itself, or first by the pass it let through.
            if (c.importaPrimeiro) {
                EXPECT_TRUE(resultado.Situacao == TS::siCanceladoLocal || resultado.Situacao == TS::siJaImportado)
                    << int(resultado.Situacao) << ' ' << resultado.Mensagem.toStdString();
            } else if (!c.reparoFalha) {
                EXPECT_EQ(resultado.Situacao, TS::siCanceladoLocal) << resultado.Mensagem.toStdString();
            }
            // What the import lowered is back.
            EXPECT_EQ(Contar("select quantidade from produto where codproduto = 1"), 1000);
        }
    }
}

// Two machines import two orders of one telephone that no customer has yet,
// at once: the first is stopped as it inserts the new customer, after its
// look, until the second has looked too or is seen waiting. Copies take turns
// on the telephone, whichever of its forms the order sends: the second looks
// only once the first has committed, and finds its customer. One customer,
// both orders on it.
TEST_F(DuasMaquinasTest, TwoOrdersOfOneNewTelephoneOnTwoMachinesGetOneCustomer)
{
    enum class Papel { Restaurante, Retaguarda, Periodo };
    const struct {
        const char* nome;
        Papel primeira, segunda;
        const char* telefones[2];  // the first's order's, the second's
    } casos[] = {
        {"two restaurant passes", Papel::Restaurante, Papel::Restaurante, {"11987651234", "11987651234"}},
        {"two restaurant passes, the old form first", Papel::Restaurante, Papel::Restaurante,
         {"1187651234", "(11) 98765-1234"}},
        {"a restaurant pass, then the period tool's batch", Papel::Restaurante, Papel::Periodo,
         {"11987651234", "11987651234"}},
        {"the period tool's batch, then a restaurant pass", Papel::Periodo, Papel::Restaurante,
         {"11987651234", "11987651234"}},
        {"two back-office passes", Papel::Retaguarda, Papel::Retaguarda, {"11987651234", "11987651234"}},
    };
    const TConfigPedidos cfg = Config();
    int id = 700;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Limpar();
        Local("drop trigger if exists teste_pausa on cliente");
        int ids[2];
        for (int k = 0; k < 2; ++k) {
            PedidoPlataforma p;
            p.Id = ids[k] = ++id;
            p.Telefone = QString::fromUtf8(c.telefones[k]);
            p.Nome = QStringLiteral("Cliente %1").arg(k + 1);
            InserirPedido(p);
        }
        RelatorioGravado relatorios[2];
        QString resumos[2];
        const auto trabalho = [&](Papel papel, int k) {
            return papel == Papel::Periodo
                       ? LoteDoPeriodo(PgName(), cfg, resumos[k], {ids[k]}, kEsperaDaSessao)
                       : Passagem(papel == Papel::Restaurante ? Modo::Restaurante : Modo::Retaguarda, cfg,
                                  relatorios[k], {ids[k]}, kEsperaDaSessao);
        };
        // The pause is let go before the machines are joined, however the test ends.
        std::unique_ptr<Maquina> primeira, segunda;
        PausarNoCliente();
        LocalConn.ExecSQL(QStringLiteral("select pg_advisory_lock(%1)").arg(kPausa));
        auto soltar = qScopeGuard([&] { LocalConn.ExecSQL(QStringLiteral("select pg_advisory_unlock(%1)").arg(kPausa)); });
        primeira = std::make_unique<Maquina>(PgName(), MyName(), trabalho(c.primeira, 0));
        ASSERT_TRUE(AguardarEspera(LocalConn, 1)) << primeira->Erro.toStdString();  // stopped at its insert
        segunda = std::make_unique<Maquina>(PgName(), MyName(), trabalho(c.segunda, 1));
        // Waiting for the first: on the telephone, or (having looked) at its own insert.
        ASSERT_TRUE(AguardarEspera(LocalConn, 2)) << segunda->Erro.toStdString();
        soltar.dismiss();
        LocalConn.ExecSQL(QStringLiteral("select pg_advisory_unlock(%1)").arg(kPausa));
        primeira->Terminar();
        segunda->Terminar();
        ASSERT_EQ(primeira->Erro, "");
        ASSERT_EQ(segunda->Erro, "");
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(relatorios[k].Erros.isEmpty()) << relatorios[k].Erros.join('\n').toStdString();
            if (!resumos[k].isEmpty()) {
                EXPECT_EQ(resumos[k], "Importados 1 | cancelados 0 | ignorados 0 | erros 0");
            }
            EXPECT_EQ(Documentos(ids[k]), 1);
            EXPECT_TRUE(Enviado(ids[k]));
        }
        EXPECT_EQ(Contar("select count(*) from cliente"), 1);
        EXPECT_EQ(Contar(QStringLiteral("select count(distinct codcliente) from (select codcliente from entrega where "
                                        "codigopedidotarunedelivery in (%1, %2) union all select codcliente from "
                                        "pedidovenda where codigopedidotarunedelivery in (%1, %2)) as d")
                             .arg(ids[0])
                             .arg(ids[1])),
                  1);
    }
}

// Two machines start on the same 40 pending orders at once: two restaurant
// passes, a restaurant pass beside the period tool, two back-office passes,
// or machines in different modes (one shop switching modes while another
// machine still runs the old one; the period tool writes deliveries in both).
// Each order ends as exactly one document of the shop, flagged once and never
// unflagged, each customer written once, and the daily numbers of the
// deliveries run from 1 without a repeat.
TEST_F(DuasMaquinasTest, FortyOrdersOnTwoMachinesAreEachImportedOnceWithNumbersOfTheirOwn)
{
    enum class Papel { Restaurante, Retaguarda, Periodo };
    const struct {
        const char* nome;
        Papel a, b;
    } casos[] = {
        {"two restaurant passes", Papel::Restaurante, Papel::Restaurante},
        {"a restaurant pass and the period tool", Papel::Restaurante, Papel::Periodo},
        {"two back-office passes", Papel::Retaguarda, Papel::Retaguarda},
        {"a restaurant pass and a back-office pass", Papel::Restaurante, Papel::Retaguarda},
        {"a back-office pass and the period tool", Papel::Retaguarda, Papel::Periodo},
    };
    // Every change of an order's flag, as the platform saw it.
    Platform("create table if not exists teste_flags (id int, enviado int)");
    Platform("drop trigger if exists teste_flags");
    Platform("create trigger teste_flags after update on ws_pedidos for each row insert into teste_flags (id, "
             "enviado) select new.id, new.enviado from dual where new.enviado <> old.enviado");
    constexpr int kPedidos = 40;
    int base = 1000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"produtoentrega", "pagamentoparcial", "entrega", "produtopedidovenda", "pedidovenda",
                              "cliente"})
            Local(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        Platform("update ws_pedidos set enviado = 1");
        Platform("delete from teste_flags");
        for (int k = 0; k < kPedidos; ++k)
            Pedido(base + k);
        base += 100;
        const TConfigPedidos cfg = Config();

        // Both start when both are ready.
        std::atomic<int> prontas{0};
        RelatorioGravado relatorios[2];
        QHash<int, TResultadoImportacaoTarune> resultados;
        auto trabalho = [&](Papel papel, RelatorioGravado& relatorio) -> Maquina::Trabalho {
            Maquina::Trabalho t = papel == Papel::Periodo ? ImportacoesDoPeriodo(PgName(), cfg, resultados)
                                                          : Passagem(papel == Papel::Restaurante ? Modo::Restaurante
                                                                                                 : Modo::Retaguarda,
                                                                     cfg, relatorio);
            return [t, &prontas](plat::TDBConnection& local, plat::TDBConnection& nuvem) {
                ++prontas;
                while (prontas < 2)
                    QThread::msleep(1);
                t(local, nuvem);
            };
        };
        {
            Maquina a(PgName(), MyName(), trabalho(c.a, relatorios[0]));
            Maquina b(PgName(), MyName(), trabalho(c.b, relatorios[1]));
            a.Terminar();
            b.Terminar();
            ASSERT_TRUE(a.Erro.isEmpty()) << a.Erro.toStdString();
            ASSERT_TRUE(b.Erro.isEmpty()) << b.Erro.toStdString();
        }
        for (const RelatorioGravado& r : relatorios)
            EXPECT_TRUE(r.Erros.isEmpty()) << r.Erros.join('\n').toStdString();
        for (auto it = resultados.cbegin(); it != resultados.cend(); ++it)
            EXPECT_NE(it->Situacao, TS::siErro) << it.key() << ": " << it->Mensagem.toStdString();
        EXPECT_EQ(Pendentes(), 0);
        EXPECT_EQ(PlatformValue("select concat_ws('/', count(*), count(distinct id), min(enviado)) from teste_flags")
                      .toString(),
                  QStringLiteral("%1/%1/1").arg(kPedidos));
        EXPECT_EQ(Contar("select count(*) from cliente"), kPedidos);
        // One document per order, of either kind, with its one item.
        EXPECT_EQ(Linhas("select count(*), count(distinct id) from (select codigopedidotarunedelivery as id from "
                         "entrega union all select codigopedidotarunedelivery from pedidovenda) as documentos"),
                  (QList<QVariantList>{{kPedidos, kPedidos}}));
        EXPECT_EQ(Contar("select (select count(*) from produtoentrega) + (select count(*) from produtopedidovenda)"),
                  kPedidos);
        const int entregas = Contar("select count(*) from entrega");
        EXPECT_EQ(Contar("select count(*) from pagamentoparcial"), entregas);
        if (entregas > 0) {
            EXPECT_EQ(Linhas("select count(distinct sequenciadiariaentrega), min(sequenciadiariaentrega), "
                             "max(sequenciadiariaentrega) from entrega"),
                      (QList<QVariantList>{{entregas, 1, entregas}}));
        }
        // Machines of one mode write that mode's documents only.
        if (c.a == Papel::Retaguarda && c.b == Papel::Retaguarda) {
            EXPECT_EQ(entregas, 0);
        } else if (c.a != Papel::Retaguarda && c.b != Papel::Retaguarda) {
            EXPECT_EQ(entregas, kPedidos);
        }
    }
}

// A till holds rows of an order a machine is importing: its customer's, on
// either road, then, once it lets that one go, a balance its item lowers (the
// period tool's import, which lowers stock): the item's own product's, or the
// product it is lowered through (a product without stock of its own, lowered
// through its origin product). The import waits for each under
// the order's lock alone: meanwhile a second session gets the shop's
// numbering lock at once (pg_try_advisory_xact_lock on its key), and another
// machine's import of another order goes through, numbered. Once the till
// ends, the order goes in after them with a number of its own.
TEST_F(DuasMaquinasTest, AMachineWaitingForATillsRowHoldsUpNoOtherMachinesOrders)
{
    const struct {
        const char* nome;
        bool periodo;  // the period tool's import; else the restaurant pass
        QStringList retidas;
        int item, saldo;  // the held order's platform item, the balance the till holds
        int itemOutros;   // the other machine's orders' platform item
    } casos[] = {
        {"the restaurant pass", false, {"the customer's row"}, 101, 1, 102},
        {"the period tool's import", true, {"the customer's row", "a balance's row"}, 101, 1, 102},
        {"the period tool's import of an item lowered through its origin product", true,
         {"the customer's row", "the origin product's balance"}, 102, 30, 101},
    };
    const TConfigPedidos cfg = Config();
    int id = 500;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Limpar();
        if (c.saldo == 30) {
            // Product 2 has no stock of its own: each unit lowers 2 of product 30.
            Local("update produto set tipo = 'Produto Baixar', quantidade = 0 where codproduto = 2");
            Local("delete from produto where codproduto = 30");
            Local("insert into produto (codproduto, descricao, tipo, quantidade) values (30, 'Xarope', 'Normal', 1000)");
            Local("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) values (30, 2, 2)");
        }
        const int retido = Pedido(++id, c.item);
        const int codcliente = Cliente(retido);
        QList<int> outros;
        for (qsizetype k = 0; k < c.retidas.size(); ++k)
            outros << Pedido(++id, c.itemOutros);  // of customers of their own
        auto importacao = [&](const QList<int>& ids, int esperaMs, RelatorioGravado& relatorio,
                              QHash<int, TResultadoImportacaoTarune>& resultados) {
            return c.periodo ? ImportacoesDoPeriodo(PgName(), cfg, resultados, ids, esperaMs)
                             : Passagem(Modo::Restaurante, cfg, relatorio, ids, esperaMs);
        };

        // The till holds the balance and, in a savepoint, the customer.
        Caixa caixa(PgName());
        ASSERT_EQ(caixa.Executar({"begin",
                                  QStringLiteral("select 1 from produto where codproduto = %1 for update").arg(c.saldo),
                                  "savepoint cliente",
                                  QStringLiteral("select 1 from cliente where codcliente = %1 for update").arg(codcliente)}),
                  "");
        RelatorioGravado relatorio;
        QHash<int, TResultadoImportacaoTarune> resultados;
        // It waits for the till as long as the session allows.
        Maquina maquina(PgName(), MyName(), importacao({retido}, kEsperaDaSessao, relatorio, resultados));
        ASSERT_TRUE(Aguardar([&] { return BloqueadosPor(caixa.Pid()) > 0; })) << maquina.Erro.toStdString();
        for (qsizetype passo = 0; passo < c.retidas.size(); ++passo) {
            SCOPED_TRACE(c.retidas[passo].toStdString());
            if (passo > 0) {
                // The customer let go: the import takes it and waits for the balance.
                ASSERT_EQ(caixa.Executar({"rollback to savepoint cliente"}), "");
                ASSERT_TRUE(Aguardar([&] {
                    return Travada(QStringLiteral("cliente where codcliente = %1").arg(codcliente)) &&
                           BloqueadosPor(caixa.Pid()) > 0;
                }));
            }
            EXPECT_TRUE(NumeracaoLivre());
            RelatorioGravado relatorioOutra;
            QHash<int, TResultadoImportacaoTarune> resultadosOutra;
            Maquina outra(PgName(), MyName(),
                          importacao({outros[passo]}, kEsperaRegistroImportacaoMs, relatorioOutra, resultadosOutra));
            // It ends, or it waits for a lock as the first does.
            Aguardar([&] { return outra.Terminou || SessoesEsperando() > 1; });
            if (!outra.Terminou)
                caixa.Executar({"rollback"});
            ASSERT_TRUE(outra.Terminou) << "the other machine waited for a lock";
            outra.Terminar();
            EXPECT_EQ(outra.Erro, "");
            EXPECT_TRUE(relatorioOutra.Erros.isEmpty()) << relatorioOutra.Erros.join('\n').toStdString();
            if (c.periodo) {
                EXPECT_EQ(resultadosOutra.value(outros[passo]).Situacao, TS::siImportado)
                    << resultadosOutra.value(outros[passo]).Mensagem.toStdString();
            }
            EXPECT_EQ(Documentos(outros[passo]), 1);
            EXPECT_TRUE(Enviado(outros[passo]));
            EXPECT_GT(BloqueadosPor(caixa.Pid()), 0) << "the first machine no longer waits for the till";
        }

        ASSERT_EQ(caixa.Executar({"commit"}), "");
        maquina.Terminar();
        EXPECT_EQ(maquina.Erro, "");
        EXPECT_TRUE(relatorio.Erros.isEmpty()) << relatorio.Erros.join('\n').toStdString();
        if (c.periodo) {
            EXPECT_EQ(resultados.value(retido).Situacao, TS::siImportado) << resultados.value(retido).Mensagem.toStdString();
        }
        EXPECT_TRUE(Enviado(retido));
        if (c.saldo == 30) {
            EXPECT_EQ(LocalValue("select quantidade from produto where codproduto = 30").toDouble(), 998.0);
        }
        // Numbered as they committed: the other machine's first.
        QList<QVariantList> numeros;
        for (int outro : outros)
            numeros.append({outro, int(numeros.size()) + 1});
        numeros.append({retido, int(numeros.size()) + 1});
        EXPECT_EQ(Linhas("select codigopedidotarunedelivery, sequenciadiariaentrega from entrega order by "
                         "sequenciadiariaentrega"),
                  numeros);
    }
}

// A till holds a row of an order past the import's short wait: its
// customer's (either road), or a balance its item lowers (the period tool's
// import); or the settings' row, which the numbering writes when it spends a
// restart, and waits for not at all; or another copy holds its telephone
// (every road, the back-office pass's too), told as the customer's row. The order stays pending with nothing of
// it written, told as a row another program holds, naming the row, once the
// short wait is over (not the session's limit); a pass records it once
// however often it meets it, though the till commits a write of the row
// between passes and takes it again, which moves it; the period tool counts
// it as that order's error.
// Once the till ends, the order goes in.
TEST_F(DuasMaquinasTest, ARowHeldPastTheShortWaitLeavesTheOrderPending)
{
    const struct {
        const char* nome;
        bool periodo;        // the period tool's batch; else the restaurant pass
        const char* retida;  // the till's write, {cliente} filled in
        const char* registro;  // what the reason names, a sentence of its own
        bool reinicio;         // the daily numbers are to restart
        bool retaguarda = false;  // the back-office pass
    } casos[] = {
        {"the restaurant pass, the customer's row", false,
         "update cliente set observacao = coalesce(observacao, '') || '.' where codcliente = {cliente}",
         "O cadastro do cliente do pedido não foi liberado a tempo", false},
        {"the period tool, the customer's row", true,
         "update cliente set observacao = coalesce(observacao, '') || '.' where codcliente = {cliente}",
         "O cadastro do cliente do pedido não foi liberado a tempo", false},
        {"the period tool, a balance's row", true, "update produto set quantidade = quantidade where codproduto = 1",
         "O estoque dos produtos 1 não foi liberado a tempo", false},
        {"the restaurant pass, the settings' row with a restart to spend", false,
         "update configuracao set delivery_tempoverificacao = delivery_tempoverificacao",
         "As configurações (reinício da numeração diária) estão em uso", true},
        // Another copy importing an order of the same telephone.
        {"the restaurant pass, the telephone", false, "select pg_advisory_xact_lock({classe}, {telefone})",
         "O cadastro do cliente do pedido não foi liberado a tempo", false},
        {"the period tool, the telephone", true, "select pg_advisory_xact_lock({classe}, {telefone})",
         "O cadastro do cliente do pedido não foi liberado a tempo", false},
        {"the back-office pass, the telephone", false, "select pg_advisory_xact_lock({classe}, {telefone})",
         "O cadastro do cliente do pedido não foi liberado a tempo", false, true},
    };
    constexpr int kEsperaCurta = 300;
    // The roads' sessions' own limit for such a row, in ms (the fixture's is the same).
    const double limiteSessao =
        LocalValue("select extract(epoch from current_setting('lock_timeout')::interval) * 1000").toDouble();
    ASSERT_GT(limiteSessao, kEsperaCurta);
    const TConfigPedidos cfg = Config();
    const QDate dia(2026, 12, 14);
    // The period tool's batch over the day's pending orders, on a session of
    // the controllers' own: its summary and its log.
    auto periodo = [&](QStringList& log) {
        plat::TDBConnection ctl;
        testsupport::ConfigurePg(ctl, PgName());
        ctl.Connect();
        const vt::TConexaoLocal::TRegistro registro(ctl);
        TDMImportarPeriodo dm(ctl, SvcNuvem);
        dm.ListarPedidos(1, MyName(), QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0)), true, true, true, true);
        TAmbienteImportacao ambiente{SvcLocal, SvcNuvem, dm, MyName(), cfg};
        ambiente.EsperaRegistroMs = kEsperaCurta;
        struct : TRelatorioPeriodo {
            QStringList* Linhas = nullptr;
            void Log(const QString& texto) override { *Linhas << texto; }
        } relatorio;
        relatorio.Linhas = &log;
        return ImportarPedidosDoPeriodo(ambiente, dm.IdsPendentes(), relatorio).Texto();
    };
    Importador->EsperaRegistroMs = kEsperaCurta;
    int id = 600;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Limpar();
        const int pedido = Pedido(++id);
        const int codcliente = Cliente(pedido);
        Config1(QStringLiteral("zerarsequenciadiaria = %1").arg(c.reinicio ? "true" : "false"));
        // A delivery numbered 7 stands already.
        Local("insert into entrega (tipo, status, sequenciadiariaentrega) values ('ENTREGA', 'Fechada', 7)");
        const QString telefone = QStringLiteral("1197%1").arg(pedido, 7, 10, QLatin1Char('0'));
        const QString retida =
            QString::fromUtf8(c.retida)
                .replace("{cliente}", QString::number(codcliente))
                .replace("{classe}", QString::number(kClasseTravaTelefone))
                .replace("{telefone}", QString::number(TController_Cliente::ChaveTravaTelefone(
                                           TelefoneAlternativo(TelefoneDeBusca(telefone)))));
        const QString motivo = plat::TextoRegistroEmUso() + QString::fromUtf8(c.registro);
        Caixa caixa(PgName());
        ASSERT_EQ(caixa.Executar({"begin", retida}), "");
        Relatorio.Erros.clear();
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            // The second time the till has committed its write and holds the
            // row again: the road meets another version of it.
            if (vez > 1) {
                ASSERT_EQ(caixa.Executar({"commit", "begin", retida}), "");
            }
            const QString antes = Rastro();
            QElapsedTimer relogio;
            relogio.start();
            if (c.periodo) {
                QStringList log;
                EXPECT_EQ(periodo(log), "Importados 0 | cancelados 0 | ignorados 0 | erros 1");
                ASSERT_EQ(log.size(), 1);
                EXPECT_TRUE(log[0].endsWith(QStringLiteral(" -> ERRO: ") + motivo)) << log[0].toStdString();
            } else {
                c.retaguarda ? PassarRetaguarda() : PassarRestaurante();
                EXPECT_EQ(Erro, "");
                EXPECT_EQ(Relatorio.UltimaSituacaoPedidos, QStringLiteral("Pedido P%1 pendente: ").arg(pedido) + motivo);
            }
            EXPECT_LT(relogio.elapsed(), limiteSessao) << "the road waited as long as its session allows";
            EXPECT_EQ(Rastro(), antes);
            EXPECT_FALSE(Enviado(pedido));
        }
        if (!c.periodo) {
            EXPECT_EQ(Relatorio.Erros,
                      QStringList{QStringLiteral("%1: Pedido P%2 (id %2 na plataforma) ficou pendente: ")
                                      .arg(c.retaguarda ? "ImportaRetaguarda" : "ImportaRestaurante")
                                      .arg(pedido) +
                                  motivo});
        }

        ASSERT_EQ(caixa.Executar({"commit"}), "");
        if (c.periodo) {
            QStringList log;
            EXPECT_EQ(periodo(log), "Importados 1 | cancelados 0 | ignorados 0 | erros 0") << log.join('\n').toStdString();
        } else {
            c.retaguarda ? PassarRetaguarda() : PassarRestaurante();
            EXPECT_EQ(Erro, "");
        }
        EXPECT_EQ(Documentos(pedido), 1);
        EXPECT_TRUE(Enviado(pedido));
        EXPECT_EQ(Contar("select count(*) from cliente"), 1);  // the one the order found
        if (c.retaguarda)
            continue;
        EXPECT_EQ(Contar(QStringLiteral("select sequenciadiariaentrega from entrega where codigopedidotarunedelivery = %1")
                             .arg(pedido)),
                  c.reinicio ? 1 : 8);
    }
    Config1("zerarsequenciadiaria = false");
}

// The back-office pass waits for a till's customer row as briefly as the
// other roads: the till holds the first order's customer for as long as the
// test lets it (well past the short wait), and the next order of the pass's
// list is imported meanwhile; the held one stays pending, nothing of it
// written, told as a row another program holds and recorded once. Once the
// till ends, the next pass writes it.
TEST_F(DuasMaquinasTest, TheBackOfficePassWaitsBrieflyForATillsCustomerAndGoesOnWithItsList)
{
    Limpar();
    const int retido = Pedido(651);
    const int codcliente = Cliente(retido);
    const int seguinte = Pedido(652, 102);
    const QString antes = LocalValue(QStringLiteral("select concat_ws('|', razaosocialnome, observacao) from cliente "
                                                    "where codcliente = %1")
                                         .arg(codcliente))
                              .toString();
    Caixa caixa(PgName());
    ASSERT_EQ(caixa.Executar({"begin", QStringLiteral("select 1 from cliente where codcliente = %1 for update").arg(codcliente)}),
              "");
    RelatorioGravado relatorio;
    Maquina maquina(PgName(), MyName(), Passagem(Modo::Retaguarda, Config(), relatorio, {retido, seguinte}));
    ASSERT_TRUE(Aguardar([&] { return BloqueadosPor(caixa.Pid()) > 0 || maquina.Terminou; }));
    // Well under the session's own wait (20 s), the till still holding.
    const bool importado = Aguardar([&] { return Documentos(seguinte) == 1; }, 10000);
    const bool esperava = Travada(QStringLiteral("cliente where codcliente = %1").arg(codcliente));
    maquina.Terminar();
    EXPECT_TRUE(importado) << "the next order waited behind the till's customer";
    EXPECT_TRUE(esperava);
    EXPECT_EQ(maquina.Erro, "");
    EXPECT_TRUE(Enviado(seguinte));
    EXPECT_EQ(Documentos(retido), 0);
    EXPECT_FALSE(Enviado(retido));
    const QString motivo =
        plat::TextoRegistroEmUso(QStringLiteral("o cadastro do cliente do pedido não foi liberado a tempo"));
    EXPECT_EQ(relatorio.Erros, QStringList{QStringLiteral("ImportaRetaguarda: Pedido P%1 (id %1 na plataforma) ficou "
                                                          "pendente: ")
                                               .arg(retido) +
                                           motivo});

    ASSERT_EQ(caixa.Executar({"rollback"}), "");
    EXPECT_EQ(LocalValue(QStringLiteral("select concat_ws('|', razaosocialnome, observacao) from cliente where "
                                        "codcliente = %1")
                             .arg(codcliente))
                  .toString(),
              antes);
    RelatorioGravado depois;
    Maquina outra(PgName(), MyName(), Passagem(Modo::Retaguarda, Config(), depois, {retido}));
    outra.Terminar();
    EXPECT_EQ(outra.Erro, "");
    EXPECT_TRUE(depois.Erros.isEmpty()) << depois.Erros.join('\n').toStdString();
    EXPECT_EQ(Documentos(retido), 1);
    EXPECT_TRUE(Enviado(retido));
    EXPECT_EQ(Contar(QStringLiteral("select count(*) from pedidovenda where codcliente = %1").arg(codcliente)), 1);
}

// A copy gone silent inside an order's unit after the numbering lock (its
// pass stopped at a fault point, as a machine put to sleep) holds the shop's
// locks until the server ends its session, idle inside its transaction past
// the bound (shortened here on that copy's own session; shipped, a minute).
// Another copy's pass, started once the silent one is seen so, imports its
// order within the bound and one order interval. The silent copy, back, finds
// its session lost and its unit undone, the order pending; its next pass
// imports it once, with a number of its own.
TEST_F(DuasMaquinasTest, ACopyGoneSilentInsideAnImportHoldsTheShopsLocksNoLongerThanTheBound)
{
    constexpr int kLimiteSegundos = 3;
    constexpr int kIntervaloMs = 1000;  // the order timer's designed interval
    const TConfigPedidos cfg = Config();
    Limpar();
    const int calado = Pedido(681);
    const int outro = Pedido(682, 102);
    const QString telefoneCalado = QStringLiteral("1197%1").arg(calado, 7, 10, QLatin1Char('0'));

    std::mutex mutex;
    std::condition_variable mudou;
    bool parado = false, solto = false;
    RelatorioGravado relatorioCalada;
    Maquina calada(PgName(), MyName(), [&](plat::TDBConnection& local, plat::TDBConnection& nuvem) {
        local.Disconnect();
        local.IdleInTransactionTimeoutSeconds = kLimiteSegundos;
        local.SpecificOptions.insert(QStringLiteral("postgreSQL.ApplicationName"), QStringLiteral("copia_calada"));
        local.Connect();
        TImportadorPedidos importador(local, nuvem);
        importador.InjetarFalha = [&](const QString& passo) {
            if (passo != QLatin1String("cliente"))
                return;
            std::unique_lock<std::mutex> trava(mutex);
            parado = true;
            mudou.notify_all();
            mudou.wait(trava, [&] { return solto; });
        };
        importador.ImportarPedidosRestaurante(duas_maquinas_test::Pendentes(local, nuvem, {calado}), cfg, 1,
                                              nuvem.Database, relatorioCalada);
    });
    const auto soltar = [&] {
        std::lock_guard<std::mutex> trava(mutex);
        solto = true;
        mudou.notify_all();
    };
    const auto garantia = qScopeGuard(soltar);
    {
        std::unique_lock<std::mutex> trava(mutex);
        ASSERT_TRUE(mudou.wait_for(trava, std::chrono::seconds(30), [&] { return parado; }))
            << calada.Erro.toStdString();
    }
    // Seen from the server: idle inside its unit, holding the numbering lock.
    const QString sessaoCalada = QStringLiteral("select count(*) from pg_stat_activity where application_name = "
                                                "'copia_calada' and datname = current_database()");
    ASSERT_EQ(Contar(sessaoCalada + QStringLiteral(" and state = 'idle in transaction'")), 1);
    EXPECT_FALSE(NumeracaoLivre());

    QElapsedTimer relogio;
    relogio.start();
    RelatorioGravado relatorioOutra;
    Maquina outra(PgName(), MyName(), Passagem(Modo::Restaurante, cfg, relatorioOutra, {outro}));
    outra.Terminar();
    const qint64 ms = relogio.elapsed();
    EXPECT_EQ(outra.Erro, "");
    EXPECT_TRUE(relatorioOutra.Erros.isEmpty()) << relatorioOutra.Erros.join('\n').toStdString();
    EXPECT_EQ(Documentos(outro), 1);
    EXPECT_TRUE(Enviado(outro));
    EXPECT_LT(ms, kLimiteSegundos * 1000 + kIntervaloMs);
    EXPECT_EQ(Contar(sessaoCalada), 0);

    // Back: its next statement finds the session lost, and nothing of the
    // order stands.
    soltar();
    calada.Terminar();
    EXPECT_TRUE(calada.Erro.startsWith(QStringLiteral("Conexão com o banco de dados perdida")))
        << calada.Erro.toStdString();
    EXPECT_EQ(Documentos(calado), 0);
    EXPECT_FALSE(Enviado(calado));
    EXPECT_EQ(Contar(QStringLiteral("select count(*) from cliente where regexp_replace(telefone, '[^0-9]', '', 'g') "
                                    "= '%1'")
                         .arg(telefoneCalado)),
              0);

    // Its reconnection's pass imports it, once.
    RelatorioGravado relatorioVolta;
    Maquina volta(PgName(), MyName(), Passagem(Modo::Restaurante, cfg, relatorioVolta));
    volta.Terminar();
    EXPECT_EQ(volta.Erro, "");
    EXPECT_TRUE(relatorioVolta.Erros.isEmpty()) << relatorioVolta.Erros.join('\n').toStdString();
    EXPECT_EQ(Documentos(calado), 1);
    EXPECT_TRUE(Enviado(calado));
    EXPECT_EQ(Linhas("select codigopedidotarunedelivery, sequenciadiariaentrega from entrega order by "
                     "sequenciadiariaentrega"),
              (QList<QVariantList>{{outro, 1}, {calado, 2}}));
}

// Two machines import 200 pending orders between them, one by its restaurant
// pass, the other by the period tool's batch from the other end, while a till
// keeps taking and letting go of rows of their orders: a customer's of an
// order either machine is about to take, and a balance. Whenever a machine is
// seen waiting for the till, it holds no numbering lock. Each order ends as
// one delivery, flagged, the deliveries numbered 1 to 200 without a repeat,
// the batch's stock lowered exactly; no order is refused but for a row the
// till held past the short wait, and those go in on a later pass.
TEST_F(DuasMaquinasTest, TwoHundredOrdersOnTwoMachinesBesideATill)
{
    constexpr int kPedidos = 200, kBase = 3000;
    QHash<int, int> clientes;  // by order
    for (int k = 0; k < kPedidos; ++k)
        clientes.insert(kBase + k, Cliente(Pedido(kBase + k, 101 + k % 3)));
    const TConfigPedidos cfg = Config();
    const QDate dia(2026, 12, 14);

    RelatorioGravado relatorio;
    QStringList logPeriodo;
    QString resumo;
    std::atomic<int> prontas{0};
    auto juntas = [&prontas](const Maquina::Trabalho& t) -> Maquina::Trabalho {
        return [t, &prontas](plat::TDBConnection& local, plat::TDBConnection& nuvem) {
            ++prontas;
            while (prontas < 2)
                QThread::msleep(1);
            t(local, nuvem);
        };
    };
    Maquina restaurante(PgName(), MyName(), juntas(Passagem(Modo::Restaurante, cfg, relatorio)));
    Maquina periodo(PgName(), MyName(), juntas([&](plat::TDBConnection& local, plat::TDBConnection& nuvem) {
                        plat::TDBConnection ctl;
                        testsupport::ConfigurePg(ctl, PgName());
                        ctl.Connect();
                        const vt::TConexaoLocal::TRegistro registro(ctl);
                        TDMImportarPeriodo dm(ctl, nuvem);
                        dm.ListarPedidos(1, MyName(), QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0)), true,
                                         true, true, true);
                        QList<int32_t> ids = dm.IdsPendentes();
                        std::reverse(ids.begin(), ids.end());
                        struct : TRelatorioPeriodo {
                            QStringList* Linhas = nullptr;
                            void Log(const QString& texto) override { *Linhas << texto; }
                        } rel;
                        rel.Linhas = &logPeriodo;
                        resumo = ImportarPedidosDoPeriodo({local, nuvem, dm, MyName(), cfg}, ids, rel).Texto();
                    }));

    // The till, until both machines end: one customer and one balance at a
    // time, held until a machine waits for them, or for a moment.
    Caixa caixa(PgName());
    auto* aleatorio = QRandomGenerator::global();
    int vistas = 0, comNumeracao = 0;
    while (!restaurante.Terminou || !periodo.Terminou) {
        const QList<QVariantList> fora =
            Linhas(QStringLiteral("select g from generate_series(%1, %2) g where not exists (select 1 from entrega e "
                                  "where e.codigopedidotarunedelivery = g) order by g")
                       .arg(kBase)
                       .arg(kBase + kPedidos - 1));
        if (fora.isEmpty())
            break;
        // Near the front of either machine's way.
        const qsizetype perto = std::min<qsizetype>(fora.size() - 1, aleatorio->bounded(6));
        const int alvo = fora[aleatorio->bounded(2) ? perto : fora.size() - 1 - perto][0].toInt();
        ASSERT_EQ(caixa.Executar({"begin",
                                  QStringLiteral("select 1 from cliente where codcliente = %1 for update")
                                      .arg(clientes.value(alvo)),
                                  QStringLiteral("select 1 from produto where codproduto = %1 for update")
                                      .arg(1 + aleatorio->bounded(3))}),
                  "");
        QList<QVariantList> visto;
        Aguardar(
            [&] {
                visto = Linhas(QStringLiteral("select count(*), count(*) filter (where exists (select 1 from pg_locks l "
                                              "where l.pid = a.pid and l.locktype = 'advisory' and l.granted and "
                                              "l.classid = %2 and l.objid = 0 and l.objsubid = 2)) from "
                                              "pg_stat_activity a where %1 = any(pg_blocking_pids(a.pid))")
                                   .arg(caixa.Pid())
                                   .arg(kClasseTravaSequencia));
                return visto[0][0].toInt() > 0 || (restaurante.Terminou && periodo.Terminou);
            },
            150);
        if (visto[0][0].toInt() > 0) {
            ++vistas;
            comNumeracao += visto[0][1].toInt();
        }
        ASSERT_EQ(caixa.Executar({"commit"}), "");
    }
    restaurante.Terminar();
    periodo.Terminar();
    ASSERT_EQ(restaurante.Erro, "");
    ASSERT_EQ(periodo.Erro, "");
    EXPECT_GT(vistas, 0) << "no machine ever waited for the till";
    EXPECT_EQ(comNumeracao, 0) << "a machine waited for the till holding the numbering lock";

    // Refused only for a row the till held, each such order pending for the next pass.
    QStringList recusas = relatorio.Erros;
    for (const QString& linha : logPeriodo)
        if (linha.contains(QStringLiteral(" -> ERRO: ")))
            recusas << linha;
    for (const QString& recusa : recusas)
        EXPECT_TRUE(recusa.contains(QStringLiteral("não foi liberado a tempo"))) << recusa.toStdString();
    for (int pass = 0; pass < 3 && Pendentes() > 0; ++pass) {
        PassarRestaurante();
        ASSERT_EQ(Erro, "");
    }
    EXPECT_EQ(Pendentes(), 0) << resumo.toStdString();

    EXPECT_EQ(Linhas("select count(*), count(distinct codigopedidotarunedelivery), count(distinct "
                     "sequenciadiariaentrega), min(sequenciadiariaentrega), max(sequenciadiariaentrega) from entrega"),
              (QList<QVariantList>{{kPedidos, kPedidos, kPedidos, 1, kPedidos}}));
    EXPECT_EQ(Contar("select count(*) from pedidovenda"), 0);
    EXPECT_EQ(Contar("select count(*) from cliente"), kPedidos);
    EXPECT_EQ(Contar("select count(*) from produtoentrega"), kPedidos);
    // Each balance down by what the batch's deliveries lowered, once.
    EXPECT_EQ(Linhas("select codproduto, quantidade::float8, 1000 - coalesce((select sum(pe.quantidade) from "
                     "produtoentrega pe where pe.codproduto = p.codproduto and pe.baixouestoque), 0)::float8 from "
                     "produto p where p.codproduto in (1, 2, 3) and p.quantidade <> 1000 - coalesce((select "
                     "sum(pe.quantidade) from produtoentrega pe where pe.codproduto = p.codproduto and "
                     "pe.baixouestoque), 0)"),
              QList<QVariantList>{});
}

}
}  // namespace duas_maquinas_test
