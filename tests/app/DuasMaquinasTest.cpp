// Two machines on one shop database. Every road that imports a platform order
// (both timer passes and the period tool's per-order import) takes the order's
// lock as the first statement of the order's transaction and looks for the
// order's rows again under it, and daily numbers are drawn under one lock held
// to the order's commit: each order is imported once, with a number of its own.
// A machine is a thread with sessions of its own, made on it.
#include "Controller.Entrega.h"
#include "RestauranteFixture.h"
#include "uDMImportarPeriodo.h"
#include "uImportacaoTarune.h"
#include "uPedidoPlataforma.h"
#include "vtConexaoLocal.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using testsupport::PedidoPlataforma;
using testsupport::RelatorioGravado;
using TS = TSituacaoImportacao;

namespace duas_maquinas_test {
namespace {

// The session lock a test holds to stop an import at its customer.
constexpr int kPausa = 424243;

enum class Modo { Restaurante, Retaguarda };

// One machine: a thread with its own sessions on both databases, running one
// job; what escaped the job is kept as text.
class Maquina {
public:
    using Trabalho = std::function<void(plat::TDBConnection& local, plat::TDBConnection& nuvem)>;
    Maquina(const QString& pg, const QString& my, Trabalho trabalho)
        : FThread([=, this] {
              try {
                  plat::TDBConnection local, nuvem;
                  testsupport::ConfigurePg(local, pg);
                  testsupport::ConfigureMy(nuvem, my);
                  local.Connect();
                  nuvem.Connect();
                  trabalho(local, nuvem);
              } catch (const std::exception& e) {
                  Erro = plat::ErrorMessage(e);
              }
          })
    {
    }
    ~Maquina() { Terminar(); }
    void Terminar()
    {
        if (FThread.joinable())
            FThread.join();
    }
    QString Erro;

private:
    std::thread FThread;
};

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

// A timer pass of one mode over the account's pending orders, as a machine's
// window runs it.
Maquina::Trabalho Passagem(Modo modo, TConfigPedidos cfg, RelatorioGravado& relatorio)
{
    return [modo, cfg, &relatorio](plat::TDBConnection& local, plat::TDBConnection& nuvem) {
        TImportadorPedidos importador(local, nuvem);
        if (modo == Modo::Restaurante)
            importador.ImportarPedidosRestaurante(importador.PedidosPendentes(1), cfg, 1, relatorio);
        else
            importador.ImportarPedidosRetaguarda(importador.PedidosPendentes(1), 1, relatorio);
    };
}

// The period tool's import of each pending order (last first), as another
// machine runs it; the outcomes by order id.
Maquina::Trabalho ImportacoesDoPeriodo(const QString& pg, TConfigPedidos cfg, QHash<int, TResultadoImportacaoTarune>& saida)
{
    return [pg, cfg, &saida](plat::TDBConnection& local, plat::TDBConnection& nuvem) {
        plat::TDBConnection ctl;
        testsupport::ConfigurePg(ctl, pg);
        ctl.Connect();
        vt::TConexaoLocal::TRegistro registro(ctl);
        TDMImportarPeriodo dm(ctl);
        QList<TPedidoPlataforma> pedidos = TImportadorPedidos(local, nuvem).PedidosPendentes(1);
        std::reverse(pedidos.begin(), pedidos.end());
        for (const TPedidoPlataforma& p : pedidos)
            saida.insert(p.Id, TImportacaoTarune::ImportarPedido({local, nuvem, dm, cfg}, p));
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

    // An order of its own customer, with one item.
    int Pedido(int id)
    {
        PedidoPlataforma p;
        p.Id = id;
        p.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
        return InserirPedido(p);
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
            importacao = std::make_unique<Maquina>(PgName(), MyName(), ImportacoesDoPeriodo(PgName(), Config(), resultados));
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
    Maquina passagem(PgName(), MyName(), Passagem(Modo::Restaurante, Config(), relatorio));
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

// One statement takes both locks of an import, the order's granted before the
// numbering's is asked for: a session waiting for the numbering already holds
// the order, and one waiting for the order holds nothing of the numbering.
TEST_F(DuasMaquinasTest, TheOrdersLockIsGrantedBeforeTheNumberingsIsAskedFor)
{
    constexpr int kPedido = 77;
    const QString pedido = QStringLiteral("%1, %2").arg(0x45505444).arg(kPedido);
    const QString numeracao = QStringLiteral("%1, 0").arg(0x45505351);
    const struct {
        const char* nome;
        QString seguro;  // the lock this session holds, which the other then waits for
        bool temPedido;  // the waiting one holds the order's
    } casos[] = {
        {"numbering held elsewhere", numeracao, true},
        {"order held elsewhere", pedido, false},
    };
    // Per lock of the other session: granted, or waiting.
    auto travas = [this] {
        return Linhas("select format('%s/%s', classid, objid), granted from pg_locks l join pg_database d on d.oid = "
                      "l.database where l.locktype = 'advisory' and d.datname = current_database() and l.pid <> "
                      "pg_backend_pid() order by 1");
    };
    auto chave = [](const QString& trava) { return QString(trava).replace(", ", "/"); };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        plat::TDBTransaction segura(LocalConn);
        Local("select pg_advisory_xact_lock(" + c.seguro + ")");
        std::atomic<bool> soltar{false};
        Maquina outra(PgName(), MyName(), [&](plat::TDBConnection& local, plat::TDBConnection&) {
            local.StartTransaction();
            TController_Entrega::TravarPedidoSiteESequencia(local, kPedido);
            while (!soltar)
                QThread::msleep(5);
            local.Rollback();
        });
        ASSERT_TRUE(AguardarEspera(LocalConn, 1));
        // By class: the numbering's sorts before the order's.
        QList<QVariantList> esperado{{chave(c.seguro), false}};
        if (c.temPedido)
            esperado.append({chave(pedido), true});
        EXPECT_EQ(travas(), esperado);
        soltar = true;
        segura.Rollback();
        outra.Terminar();
        EXPECT_TRUE(outra.Erro.isEmpty()) << outra.Erro.toStdString();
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

}
}  // namespace duas_maquinas_test
