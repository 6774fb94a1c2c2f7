// The program's own table in the shop's database, made by the first road
// that needs it, with the shop's earlier documents recorded: on a shop of any
// size, with copies starting at once, beside another program holding a table,
// and on a shop that already holds a table of that name. What the making meets
// is told by its cause, and the next pass tries again.
#include "RestauranteFixture.h"
#include "TestDatabases.h"

#include "DBComponents.h"
#include "LogErros.h"
#include "uImportadorPedidos.h"
#include "uOrigemPedido.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

// Every status line a pass told, in order.
struct RelatorioDaCriacao : RelatorioGravado {
    QStringList Situacoes;
    void SituacaoPedidos(const QString& t) override
    {
        RelatorioGravado::SituacaoPedidos(t);
        Situacoes << t;
    }
};

const char* const kNaoServe = "Importação parada: tabela do Entregaponte não serve (entregaponte_origem_pedido)";
const char* const kTabelaNaoServe =
    "ImportaRestaurante: A tabela entregaponte_origem_pedido do banco local, em que o Entregaponte anota de qual "
    "banco da plataforma veio cada pedido importado, não serve: ";

const char* const kTextoCriando =
    "Criando a tabela entregaponte_origem_pedido no banco local (uma vez só): anotando os pedidos já importados...";

// Runs `f` on a thread of its own with a session of its own on `banco`, as
// another copy of the program; what it raised is kept.
class OutraCopia {
public:
    OutraCopia(const QString& banco, std::function<void(plat::TDBConnection&)> f)
        : FThread([this, banco, f = std::move(f)] {
              try {
                  plat::TDBConnection conexao;
                  ConfigurePg(conexao, banco);
                  conexao.Connect();
                  f(conexao);
              } catch (const std::exception& e) {
                  FErro = plat::ErrorMessage(e);
              }
          })
    {
    }
    ~OutraCopia() { Terminar(); }
    // Joins it; what it raised (empty: nothing).
    const QString& Terminar()
    {
        if (FThread.joinable())
            FThread.join();
        return FErro;
    }

private:
    QString FErro;
    std::thread FThread;
};

// A session of the test's own holding `sql`'s locks in a transaction until
// Liberar() or its end, as a maintenance would.
class Manutencao {
public:
    Manutencao(const QString& banco, const QString& sql)
    {
        ConfigurePg(FConexao, banco);
        FConexao.Connect();
        FTransacao = std::make_unique<plat::TDBTransaction>(FConexao);
        FConexao.ExecSQL(sql);
    }
    void Liberar() { FTransacao.reset(); }

private:
    plat::TDBConnection FConexao;
    std::unique_ptr<plat::TDBTransaction> FTransacao;
};

}  // namespace

class OrigemPedidoTest : public RestauranteFixture {
protected:
    const QString Tabela = QLatin1String(origempedido::kTabela);

    // A shop that has not made the table yet.
    void SemTabela()
    {
        const QString tipo = LocalValue(QStringLiteral("select relkind from pg_class where relname = '%1' and "
                                                       "pg_table_is_visible(oid)")
                                            .arg(Tabela))
                                 .toString();
        if (!tipo.isEmpty())
            Local(QStringLiteral("drop %1 %2").arg(tipo == u'v' ? QStringLiteral("view") : QStringLiteral("table"),
                                                   Tabela));
    }
    // Documents an earlier version imported (`entregas` deliveries and
    // `pedidos` back-office orders with a platform number), and as many
    // deliveries of the till, which are no import's.
    void Historico(int entregas, int pedidos)
    {
        Local(QStringLiteral("insert into entrega (codigopedidotarunedelivery, status, tipo) select 900000 + g, "
                             "'Fechada', 'ENTREGA' from generate_series(1, %1) g")
                  .arg(entregas));
        Local(QStringLiteral("insert into entrega (status, tipo) select 'Fechada', 'BALCAO' from generate_series(1, "
                             "%1)")
                  .arg(entregas));
        Local(QStringLiteral("insert into pedidovenda (codigopedidotarunedelivery, tipo, status) select 950000 + g, "
                             "'P', 'A' from generate_series(1, %1) g")
                  .arg(pedidos));
    }
    // The rows recorded as of the suite's platform database, and in all.
    int Anotados()
    {
        return Contar(QStringLiteral("select count(*) from %1 where banco = '%2'").arg(Tabela, MyName()));
    }
    // The deliveries of platform order `id`.
    int Entregas(int id)
    {
        return Contar(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1").arg(id));
    }
    // The error log's records of the making.
    int RegistrosDaCriacao(const QString& texto)
    {
        QFile log(plat::ArquivoLog());
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return QString::fromUtf8(log.readAll()).count(texto);
    }
    // Until a session of this database waits for a lock `condicao` (over
    // pg_locks `l`) names; false after 30 s.
    bool AguardarTrava(const QString& condicao)
    {
        QElapsedTimer relogio;
        relogio.start();
        do {
            if (LocalValue(QStringLiteral("select count(*) from pg_locks l where l.database = (select oid from "
                                          "pg_database where datname = current_database()) and not l.granted and %1")
                               .arg(condicao))
                    .toInt() > 0)
                return true;
            QThread::msleep(20);
        } while (relogio.elapsed() < 30000);
        return false;
    }
    bool AguardarTabela(const char* tabela)
    {
        return AguardarTrava(QStringLiteral("l.locktype = 'relation' and l.relation = cast('%1' as regclass)")
                                 .arg(QLatin1String(tabela)));
    }
    bool AguardarVezDaCriacao() { return AguardarTrava(QStringLiteral("l.locktype = 'advisory'")); }
    // A pending order of its own telephone.
    void Pedido(int id)
    {
        PedidoPlataforma p;
        p.Id = id;
        p.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
        InserirPedido(p);
    }
    void Passar(TImportadorPedidos& importador, TRelatorioSync& relatorio)
    {
        importador.ImportarPedidosRestaurante(importador.PedidosPendentes(1), Config(), 1, MyName(), relatorio);
    }
    // Two passes that import nothing, and end as passes do (no lost
    // connection): each says `situacao` on the status line, the memo and
    // the error log once, in a text that holds each of `trechos`.
    void DuasPassagensParadas(TImportadorPedidos& importador, const char* situacao,
                              const std::vector<const char*>& trechos)
    {
        RelatorioGravado relatorio;
        for (int passe = 0; passe < 2; ++passe)
            ASSERT_NO_THROW(Passar(importador, relatorio)) << "a pass that cannot make the table is no lost connection";
        EXPECT_EQ(relatorio.UltimaSituacaoPedidos, QString::fromUtf8(situacao));
        ASSERT_EQ(relatorio.Erros.size(), 1) << relatorio.Erros.join(u'\n').toStdString();
        EXPECT_EQ(relatorio.Memos.size(), 1);
        for (const char* trecho : trechos)
            EXPECT_TRUE(relatorio.Erros[0].contains(QString::fromUtf8(trecho)))
                << trecho << " | " << relatorio.Erros[0].toStdString();
    }
};

// A history whose copy in one statement takes longer than the session's
// statement limit (lowered on the connection, each record slowed by a
// trigger to about a millisecond, as a slow server's): the pass makes the
// table all the same, recording every document of the history once and
// saying so on the status line while it lasts, and imports the order; the
// error log keeps one record of how many were recorded, as of which database.
TEST_F(OrigemPedidoTest, TheHistoryIsRecordedUnderAStatementLimitShorterThanItsCopy)
{
    SemTabela();
    Historico(3000, 500);
    Local("create function ep_teste_lento() returns trigger language plpgsql as $$ begin perform pg_sleep(0.001); "
          "return new; end $$");
    Local("create function ep_teste_lento_criar() returns event_trigger language plpgsql as $$ declare o record; "
          "begin for o in select * from pg_event_trigger_ddl_commands() where command_tag = 'CREATE TABLE' and "
          "object_identity like '%.entregaponte_origem_pedido' loop execute format('create trigger lento before "
          "insert on %s for each row execute function ep_teste_lento()', o.object_identity); end loop; end $$");
    Local("create event trigger ep_teste_lento on ddl_command_end when tag in ('CREATE TABLE') execute function "
          "ep_teste_lento_criar()");
    const auto limpar = qScopeGuard([this] {
        try {
            Local("drop event trigger if exists ep_teste_lento");
            Local(QStringLiteral("drop trigger if exists lento on %1").arg(Tabela));
            Local("drop function if exists ep_teste_lento_criar()");
            Local("drop function if exists ep_teste_lento()");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    });
    SvcLocal.StatementTimeoutSeconds = 2;
    ReconectarServicos();
    Pedido(8001);

    RelatorioDaCriacao relatorio;
    ASSERT_NO_THROW(Passar(*Importador, relatorio));
    ASSERT_TRUE(LocalValue(QStringLiteral("select to_regclass('%1') is not null").arg(Tabela)).toBool())
        << "the table was not made: " << relatorio.Erros.join(u'\n').toStdString();
    const QString criada = QStringLiteral("Tabela entregaponte_origem_pedido criada no banco local: 3500 documentos já "
                                          "importados (3000 entregas e 500 pedidos de venda) anotados como do banco "
                                          "da plataforma \"%1\"")
                               .arg(MyName());
    EXPECT_EQ(RegistrosDaCriacao(criada), 1) << relatorio.Erros.join(u'\n').toStdString();
    EXPECT_EQ(relatorio.Situacoes.value(0), QString::fromUtf8(kTextoCriando))
        << relatorio.Situacoes.join(u'\n').toStdString();
    EXPECT_EQ(Contar(QStringLiteral("select count(*) from %1 o join entrega e on e.codentrega = o.codigo where "
                                    "o.documento = 'entrega' and e.codigopedidotarunedelivery > 900000")
                         .arg(Tabela)),
              3000);
    EXPECT_EQ(Contar(QStringLiteral("select count(*) from %1 o join pedidovenda v on v.codpedidovenda = o.codigo "
                                    "where o.documento = 'pedidovenda'")
                         .arg(Tabela)),
              500);
    EXPECT_EQ(Anotados(), 3501) << "the history, the order imported, and nothing else";
    EXPECT_EQ(Entregas(8001), 1) << relatorio.Erros.join(u'\n').toStdString();
    EXPECT_TRUE(Enviado(8001));
}

// Two copies start at once on a shop without the table: the first, making
// it, is held inside its unit (a table it reads is held by another session)
// until the second is seen waiting for its turn; once the first is done, the
// second finds the table the first made and uses it. The history is
// recorded once, and the error log says so once.
TEST_F(OrigemPedidoTest, TwoCopiesAtOnceTakeTurnsAndTheSecondUsesTheTableTheFirstMade)
{
    SemTabela();
    Historico(200, 50);
    Manutencao manutencao(PgName(), QStringLiteral("lock table pedidovenda in access exclusive mode"));
    const auto copia = [banco = MyName()](plat::TDBConnection& c) { origempedido::Garantir(c, banco); };
    OutraCopia primeira(PgName(), copia);
    ASSERT_TRUE(AguardarTabela("pedidovenda")) << "the first copy never reached the history";
    OutraCopia segunda(PgName(), copia);
    ASSERT_TRUE(AguardarVezDaCriacao()) << "the second copy never waited for its turn";
    manutencao.Liberar();
    EXPECT_EQ(primeira.Terminar(), QString());
    EXPECT_EQ(segunda.Terminar(), QString());
    EXPECT_EQ(Anotados(), 250);
    EXPECT_EQ(RegistrosDaCriacao(QStringLiteral("Tabela entregaponte_origem_pedido criada no banco local: 250 "
                                                "documentos")),
              1);
}

// What holds the making past the session's wait (a maintenance holding a
// table it reads, or another copy making the table) is told as such, never
// as a missing permission nor a lost connection: nothing is imported, the
// status line says it at each pass and the memo and the error log once, and
// the pass once it is let go makes the table (or finds it made) and imports.
TEST_F(OrigemPedidoTest, ATableHeldPastTheWaitIsATableInUseAndTheNextPassImports)
{
    const struct {
        const char* nome;
        const char* segura;    // the maintenance's lock
        bool copiaCriando;     // another copy making the table, held by it
        const char* situacao;  // the status line
        const char* motivo;    // in the memo and the record
    } casos[] = {
        {"the back-office orders held", "lock table pedidovenda in access exclusive mode", false,
         "Importação parada: tabela pedidovenda em uso por outro programa",
         "Outro programa está com a tabela pedidovenda em uso"},
        {"the deliveries held", "lock table entrega in access exclusive mode", false,
         "Importação parada: tabela entrega em uso por outro programa",
         "Outro programa está com a tabela entrega em uso"},
        {"another copy making it", "lock table pedidovenda in access exclusive mode", true,
         "Importação parada: outra cópia está criando a tabela entregaponte_origem_pedido",
         "Outra cópia do Entregaponte a está criando agora"},
    };
    SvcLocal.LockTimeoutSeconds = 1;
    ReconectarServicos();
    int id = 8100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        SemTabela();
        Pedido(++id);
        auto importador = std::make_unique<TImportadorPedidos>(SvcLocal, SvcNuvem);
        {
            Manutencao manutencao(PgName(), QLatin1String(c.segura));
            std::unique_ptr<OutraCopia> copia;
            if (c.copiaCriando) {
                copia = std::make_unique<OutraCopia>(PgName(), [banco = MyName()](plat::TDBConnection& conexao) {
                    origempedido::Garantir(conexao, banco);
                });
                ASSERT_TRUE(AguardarTabela("pedidovenda"));
            }
            DuasPassagensParadas(*importador, c.situacao, {c.motivo});
            EXPECT_TRUE(SvcLocal.Connected());
            manutencao.Liberar();
            if (copia) {
                EXPECT_EQ(copia->Terminar(), QString());
            }
        }
        EXPECT_EQ(Entregas(id), 0);
        RelatorioGravado relatorio;
        ASSERT_NO_THROW(Passar(*importador, relatorio));
        EXPECT_EQ(Entregas(id), 1) << relatorio.Erros.join(u'\n').toStdString();
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from %1 o join entrega e on e.codentrega = o.codigo where "
                                        "o.documento = 'entrega' and e.codigopedidotarunedelivery = %2")
                             .arg(Tabela)
                             .arg(id)),
                  1);
    }
}

// A table of that name that does not serve (a column missing or of another
// type, no key on (documento, codigo), a column we never fill required, not a
// table at all) is told once, naming the table and what is wrong; nothing is
// imported and nothing of it is changed. Once it is gone, the next pass makes
// the table and imports.
TEST_F(OrigemPedidoTest, ATableOfThatNameOfAnotherShapeIsToldOnceAndNothingIsImported)
{
    const struct {
        const char* nome;
        const char* cria;    // what stands under the table's name
        const char* errado;  // what the record says is wrong
    } casos[] = {
        {"a column missing",
         "create table entregaponte_origem_pedido (documento varchar(11) not null, codigo integer not null, primary "
         "key (documento, codigo))",
         "falta a coluna banco"},
        {"a key of another type",
         "create table entregaponte_origem_pedido (documento varchar(11), codigo text, banco text, primary key "
         "(documento, codigo))",
         "a coluna codigo não é de número inteiro"},
        {"a kind too short",
         "create table entregaponte_origem_pedido (documento varchar(7), codigo integer, banco text, primary key "
         "(documento, codigo))",
         "a coluna documento não é de texto de 11 caracteres ou mais"},
        {"no key",
         "create table entregaponte_origem_pedido (documento varchar(11), codigo integer, banco text)",
         "não tem chave (documento, codigo)"},
        {"a key of its number alone",
         "create table entregaponte_origem_pedido (documento varchar(11), codigo integer primary key, banco text)",
         "não tem chave (documento, codigo)"},
        {"a column required",
         "create table entregaponte_origem_pedido (documento varchar(11), codigo integer, banco text, origem text not "
         "null, primary key (documento, codigo))",
         "exige valor em origem, que o Entregaponte não preenche"},
        {"a view",
         "create view entregaponte_origem_pedido as select cast('entrega' as text) as documento, 1 as codigo, "
         "cast('x' as text) as banco",
         "não é uma tabela"},
    };
    Pedido(8201);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        SemTabela();
        Local(QLatin1String(c.cria));
        TImportadorPedidos importador(SvcLocal, SvcNuvem);
        DuasPassagensParadas(importador, kNaoServe, {kTabelaNaoServe, c.errado});
        EXPECT_EQ(Entregas(8201), 0);
        EXPECT_FALSE(Enviado(8201));
        if (QLatin1String(c.nome) != QLatin1String("a view")) {
            EXPECT_EQ(Contar(QStringLiteral("select count(*) from %1").arg(Tabela)), 0);
        }
    }
    SemTabela();
    PassarRestaurante();
    EXPECT_EQ(Erro, QString());
    EXPECT_EQ(Entregas(8201), 1);
    EXPECT_EQ(Anotados(), 1);
}

// The program's user of a shop, with every right on the shop's tables but
// that of creating one: the pass imports nothing and asks once for that
// right, in the server's words too; once granted, the next pass makes the
// table and imports, without a restart. A table of that name made by another
// user, which ours may read but neither insert into nor update, is told as a
// table that does not serve until those rights are granted. So is a right on
// it revoked after a pass found it serving, by the same importer: a skip
// then is refused with that text and flags nothing; the next pass's first
// order meets it, the table is looked at again and the pass ends there,
// told once, no order refused on its own.
TEST_F(OrigemPedidoTest, ARightMissingIsAskedForOnceAndTheNextPassImportsOnceGranted)
{
    const QString papel = QStringLiteral("ep_origem_%1").arg(PgName()).left(60).toLower();
    const QString senha = QUuid::createUuid().toString(QUuid::Id128);
    Local(QStringLiteral("create role %1 login password '%2'").arg(papel, senha));
    plat::TDBConnection loja;
    const auto limpar = qScopeGuard([this, &loja, papel] {
        try {
            loja.Disconnect();
            Local(QStringLiteral("drop owned by %1").arg(papel));
            Local(QStringLiteral("drop role %1").arg(papel));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    });
    Local(QStringLiteral("grant select, insert, update, delete on all tables in schema public to %1").arg(papel));
    Local(QStringLiteral("grant usage, select, update on all sequences in schema public to %1").arg(papel));
    ConfigurePg(loja, PgName());
    loja.Username = papel;
    loja.Password = senha;
    loja.Connect();

    // What the shop's database administrator does, case after case: what
    // stands before the pass, and the right then granted.
    const struct {
        const char* nome;
        std::function<void()> antes, conceder;
        const char* situacao;
        std::vector<const char*> trechos;
        // What is revoked once a first pass has imported (none: nothing).
        std::function<void()> revogar = {};
    } casos[] = {
        {"no right to create a table", [&] { SemTabela(); },
         [&] { Local(QStringLiteral("grant create on schema public to %1").arg(papel)); },
         "Importação parada: sem permissão para criar a tabela entregaponte_origem_pedido",
         {"Peça ao responsável pelo banco de dados do Orvalis permissão para o usuário do Entregaponte criar tabelas",
          "permission denied for schema public"}},
        {"a table made by another user, ours may only read it",
         [&] {
             Local(QStringLiteral("revoke create on schema public from %1").arg(papel));
             SemTabela();
             origempedido::Garantir(LocalConn, MyName());
             Local(QStringLiteral("revoke all on %1 from %2").arg(Tabela, papel));
             Local(QStringLiteral("grant select on %1 to %2").arg(Tabela, papel));
         },
         [&] { Local(QStringLiteral("grant insert, update on %1 to %2").arg(Tabela, papel)); }, kNaoServe,
         {kTabelaNaoServe, "o usuário do Entregaponte não tem permissão para incluir e alterar linhas nela"}},
        {"the rights to write in it revoked after a pass", [] {},
         [&] { Local(QStringLiteral("grant insert, update on %1 to %2").arg(Tabela, papel)); }, kNaoServe,
         {kTabelaNaoServe, "o usuário do Entregaponte não tem permissão para incluir e alterar linhas nela"},
         [&] { Local(QStringLiteral("revoke insert, update on %1 from %2").arg(Tabela, papel)); }},
        {"the right to read it revoked after a pass", [] {},
         [&] { Local(QStringLiteral("grant select on %1 to %2").arg(Tabela, papel)); }, kNaoServe,
         {kTabelaNaoServe, "o usuário do Entregaponte não tem permissão para ler linhas nela"},
         [&] { Local(QStringLiteral("revoke select on %1 from %2").arg(Tabela, papel)); }},
    };
    int id = 8300;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.antes();
        TImportadorPedidos importador(loja, SvcNuvem);
        if (c.revogar) {
            Pedido(++id);
            RelatorioGravado primeira;
            ASSERT_NO_THROW(Passar(importador, primeira));
            ASSERT_EQ(Entregas(id), 1) << primeira.Erros.join(u'\n').toStdString();
            c.revogar();
        }
        // Several orders: none is refused on its own.
        const int primeiro = id + 1;
        for (int k = 0; k < 3; ++k)
            Pedido(++id);
        if (c.revogar) {
            EXPECT_THROW(importador.PularPedido(primeiro, 1, MyName()), origempedido::ERegistroIndisponivel);
            EXPECT_FALSE(Enviado(primeiro));
        }
        DuasPassagensParadas(importador, c.situacao, c.trechos);
        for (int k = primeiro; k <= id; ++k)
            EXPECT_EQ(Entregas(k), 0) << k;
        c.conceder();
        RelatorioGravado relatorio;
        ASSERT_NO_THROW(Passar(importador, relatorio));
        for (int k = primeiro; k <= id; ++k) {
            EXPECT_EQ(Entregas(k), 1) << k << relatorio.Erros.join(u'\n').toStdString();
            EXPECT_EQ(Contar(QStringLiteral("select count(*) from %1 o join entrega e on e.codentrega = o.codigo "
                                            "where e.codigopedidotarunedelivery = %2")
                                 .arg(Tabela)
                                 .arg(k)),
                      1);
        }
    }
}
