// The program's own table in the shop's database, made by the first road
// that needs it, with the shop's earlier documents recorded: on a shop of any
// size, with copies starting at once, beside another program holding a table,
// and on a shop that already holds a table of that name. What the making meets
// is told by its cause, and the next pass tries again.
#include "RestauranteFixture.h"
#include "TestDatabases.h"

#include "DBComponents.h"
#include "LogErros.h"
#include "uDMImportarPeriodo.h"
#include "uImportacaoPeriodo.h"
#include "uImportadorPedidos.h"
#include "uOrigemPedido.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QUuid>
#include <atomic>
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

// The making's own tables while it lasts: the table being filled, and where
// it stands.
const char* const kParcial = "entregaponte_origem_pedido_parcial";
const char* const kAndamento = "entregaponte_origem_pedido_andamento";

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

    // Nothing left of a making under way.
    void SemTabelaEmCriacao()
    {
        for (const char* criacao : {kParcial, kAndamento})
            if (LocalValue(QStringLiteral("select to_regclass('%1') is not null").arg(QLatin1String(criacao))).toBool())
                Local(QStringLiteral("drop table %1").arg(QLatin1String(criacao)));
    }
    // A shop that has not made the table yet, nor begun to.
    void SemTabela()
    {
        SemTabelaEmCriacao();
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
    // Until `verdade` says so, asked of the server over and over; false
    // after 30 s.
    bool Aguardar(const std::function<bool()>& verdade)
    {
        QElapsedTimer relogio;
        relogio.start();
        do {
            if (verdade())
                return true;
            QThread::msleep(20);
        } while (relogio.elapsed() < 30000);
        return false;
    }
    // Until a session of this database other than ours holds (or, unless
    // `concedida`, waits for) a lock `condicao` (over pg_locks `l`) names.
    bool AguardarTrava(const QString& condicao, bool concedida = false)
    {
        return Aguardar([&] {
            return LocalValue(QStringLiteral("select count(*) from pg_locks l where l.database = (select oid from "
                                             "pg_database where datname = current_database()) and l.granted = %1 and "
                                             "l.pid <> pg_backend_pid() and %2")
                                  .arg(concedida ? QStringLiteral("true") : QStringLiteral("false"), condicao))
                       .toInt() > 0;
        });
    }
    bool AguardarTabela(const char* tabela)
    {
        return AguardarTrava(QStringLiteral("l.locktype = 'relation' and l.relation = cast('%1' as regclass)")
                                 .arg(QLatin1String(tabela)));
    }
    bool AguardarVezDaCriacao() { return AguardarTrava(QStringLiteral("l.locktype = 'advisory'")); }
    // The documents a making under way has recorded (0: none begun).
    int AnotadosPelaCriacao(const char* documento = nullptr)
    {
        if (!LocalValue(QStringLiteral("select to_regclass('%1') is not null").arg(QLatin1String(kParcial))).toBool())
            return 0;
        return Contar(QStringLiteral("select count(*) from %1 where %2")
                          .arg(QLatin1String(kParcial),
                               documento ? QStringLiteral("documento = '%1'").arg(QLatin1String(documento))
                                         : QStringLiteral("true")));
    }
    // Each document the making records takes about `segundos` more (the
    // making's table slowed by a trigger as it is made, as a slow server's
    // would be), until the guard returned goes.
    [[nodiscard]] auto CriacaoLenta(const char* segundos)
    {
        Local(QStringLiteral("create function ep_teste_lento() returns trigger language plpgsql as $$ begin perform "
                             "pg_sleep(%1); return new; end $$")
                  .arg(QLatin1String(segundos)));
        Local(QStringLiteral("create function ep_teste_lento_criar() returns event_trigger language plpgsql as $$ "
                             "declare o record; begin for o in select * from pg_event_trigger_ddl_commands() where "
                             "command_tag = 'CREATE TABLE' and object_identity like '%.%1%' loop execute format('create "
                             "trigger lento before insert on %s for each row execute function ep_teste_lento()', "
                             "o.object_identity); end loop; end $$")
                  .arg(Tabela));
        Local("create event trigger ep_teste_lento on ddl_command_end when tag in ('CREATE TABLE') execute function "
              "ep_teste_lento_criar()");
        return qScopeGuard([this] {
            try {
                Local("drop event trigger if exists ep_teste_lento");
                SemTabelaEmCriacao();
                if (LocalValue(QStringLiteral("select to_regclass('%1') is not null").arg(Tabela)).toBool())
                    Local(QStringLiteral("drop trigger if exists lento on %1").arg(Tabela));
                Local("drop function if exists ep_teste_lento_criar()");
                Local("drop function if exists ep_teste_lento()");
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
    }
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
    const auto lenta = CriacaoLenta("0.001");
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
// it, is held inside a step (a table it reads is held by another session)
// until the second is seen waiting for its turn; once let go they take turns
// step by step, one finishes the table and the other finds it made and uses
// it. The history is recorded once, and the error log says so once.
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

// A maintenance statement of the point of sale's upgrade (ALTER TABLE
// entrega) queued behind the making, and a till's delivery queued behind
// it: the till waits for the making's range under way and the ALTER alone,
// not for the rest of the making, which is still under way when the till's
// delivery is written and goes on once the ALTER has gone; the table is made
// whole, every document of the history once.
TEST_F(OrigemPedidoTest, AMaintenanceQueuedBehindTheMakingHoldsATillForOneRangeAtMost)
{
    SemTabela();
    Historico(4000, 0);
    const auto lenta = CriacaoLenta("0.001");
    const auto repor = qScopeGuard([this] {
        try {
            Local("alter table entrega drop column if exists ep_manutencao");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    });
    // Each range aimed at a quarter of a second: the making takes many.
    constexpr int kLimiteMs = 1000;
    OutraCopia criacao(PgName(), [banco = MyName()](plat::TDBConnection& c) {
        c.ExecSQL(QStringLiteral("set statement_timeout = %1").arg(kLimiteMs));
        origempedido::Garantir(c, banco);
    });
    ASSERT_TRUE(AguardarTrava(QStringLiteral("l.locktype = 'relation' and l.relation = cast('entrega' as regclass)"),
                              true))
        << "the making never read the deliveries";
    OutraCopia manutencao(PgName(), [](plat::TDBConnection& c) {
        c.ExecSQL(QStringLiteral("alter table entrega add column ep_manutencao integer"));
    });
    ASSERT_TRUE(AguardarTabela("entrega")) << "the ALTER never queued behind the making";
    qint64 espera = -1;
    OutraCopia caixa(PgName(), [&espera](plat::TDBConnection& c) {
        QElapsedTimer relogio;
        relogio.start();
        c.ExecSQL(QStringLiteral("insert into entrega (status, tipo) values ('Aberta', 'BALCAO')"));
        espera = relogio.elapsed();
    });
    EXPECT_EQ(caixa.Terminar(), QString());
    EXPECT_FALSE(LocalValue(QStringLiteral("select to_regclass('%1') is not null").arg(Tabela)).toBool())
        << "the till's delivery waited for the whole making";
    EXPECT_LT(espera, 2 * kLimiteMs) << "the till waited past one range and the ALTER";
    EXPECT_EQ(manutencao.Terminar(), QString());
    EXPECT_EQ(criacao.Terminar(), QString());
    EXPECT_EQ(Anotados(), 4000);
    EXPECT_EQ(RegistrosDaCriacao(QStringLiteral("Tabela entregaponte_origem_pedido criada no banco local: 4000 "
                                                "documentos já importados (4000 entregas e 0 pedidos de venda)")),
              1);
}

// A history whose keys reach both ends of `integer`, across gaps of half its
// span (deliveries an earlier version imported, written with the keys of a
// sequence set there, and back-office orders): the pass makes the table,
// records them, imports a new order, does not import again an order of the
// history sent again, and cancels the delivery of the top key whose order
// the platform cancelled.
TEST_F(OrigemPedidoTest, KeysAtBothEndsOfIntegerAreRecordedAndTheirOrdersFoundAgain)
{
    const QString sequencia = LocalValue("select pg_get_serial_sequence('entrega', 'codentrega')").toString();
    const qlonglong proxima =
        LocalValue(QStringLiteral("select case when is_called then last_value + 1 else last_value end from %1")
                       .arg(sequencia))
            .toLongLong();
    const auto repor = qScopeGuard([this, sequencia, proxima] {
        try {
            Local(QStringLiteral("alter sequence %1 minvalue 1 restart with %2").arg(sequencia).arg(proxima));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    });
    const int reenviado = 8501, topo = 8502, fundo = 8503, novo = 8504;
    Local(QStringLiteral("select setval('%1', 2147483645)").arg(sequencia));
    Pedido(reenviado);
    Pedido(topo);
    PassarRestaurante();
    ASSERT_EQ(Erro, QString());
    Local(QStringLiteral("alter sequence %1 minvalue -2147483648").arg(sequencia));
    Local(QStringLiteral("select setval('%1', -2147483648, false)").arg(sequencia));
    Pedido(fundo);
    PassarRestaurante();
    ASSERT_EQ(Erro, QString());
    Local("insert into pedidovenda (codpedidovenda, codigopedidotarunedelivery, tipo, status) values (-2147483648, "
          "8601, 'P', 'A'), (2147483647, 8602, 'P', 'A')");
    const auto chave = [this](int id) {
        return LocalValue(QStringLiteral("select codentrega from entrega where codigopedidotarunedelivery = %1")
                              .arg(id))
            .toLongLong();
    };
    ASSERT_EQ(chave(reenviado), 2147483646LL);
    ASSERT_EQ(chave(topo), 2147483647LL);
    ASSERT_EQ(chave(fundo), -2147483648LL);
    // As an earlier version left them: no record of their origin.
    SemTabela();

    Platform(QStringLiteral("update ws_pedidos set enviado = 0, status = 'Cancelado' where id = %1").arg(topo));
    Platform(QStringLiteral("update ws_pedidos set enviado = 0 where id = %1").arg(reenviado));
    Pedido(novo);
    TImportadorPedidos importador(SvcLocal, SvcNuvem);
    RelatorioGravado relatorio;
    // A pass ends on its one cancellation.
    for (int passe = 0; passe < 3; ++passe)
        ASSERT_NO_THROW(Passar(importador, relatorio));
    ASSERT_EQ(relatorio.Erros, QStringList());
    EXPECT_EQ(Linhas(QStringLiteral("select documento, codigo from %1 where banco = '%2' and codigo not between "
                                    "-2147483647 and 2147483645 order by documento, codigo")
                         .arg(Tabela, MyName())),
              QList<QVariantList>({{"entrega", -2147483648LL},
                                   {"entrega", 2147483646LL},
                                   {"entrega", 2147483647LL},
                                   {"pedidovenda", -2147483648LL},
                                   {"pedidovenda", 2147483647LL}}));
    EXPECT_EQ(LocalValue(QStringLiteral("select status from entrega where codentrega = 2147483647")).toString(),
              QStringLiteral("Cancelada"));
    EXPECT_TRUE(Enviado(topo));
    EXPECT_EQ(Entregas(reenviado), 1) << "an order of the history imported again";
    EXPECT_TRUE(Enviado(reenviado));
    EXPECT_EQ(Entregas(novo), 1);
    EXPECT_TRUE(Enviado(novo));
}

// A shop whose documents are keyed `bigint`, at both ends of it and across
// gaps wider than `integer` spans: the table records those keys in a column
// of their type, every document with a platform number once.
TEST_F(OrigemPedidoTest, BigintKeysAtBothEndsAreRecordedInAColumnOfTheirType)
{
    const QString esquema = QStringLiteral("ep_chaves_largas");
    const auto apagar = qScopeGuard([this, esquema] {
        try {
            // What it holds goes with it, without a notice for each.
            Local("set client_min_messages = warning");
            Local(QStringLiteral("drop schema if exists %1 cascade").arg(esquema));
            Local("reset client_min_messages");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    });
    Local(QStringLiteral("create schema %1").arg(esquema));
    for (const char* d : {"entrega", "pedidovenda"})
        Local(QStringLiteral("create table %1.%2 (cod%2 bigint primary key, codigopedidotarunedelivery integer)")
                  .arg(esquema, QLatin1String(d)));
    Local(QStringLiteral("insert into %1.entrega values (-9223372036854775808, 1), (-9223372036854775807, null), "
                         "(0, 2), (4294967296, null), (4294967297, 3), (9223372036854775807, 4)")
              .arg(esquema));
    Local(QStringLiteral("insert into %1.pedidovenda values (-9223372036854775808, 5), (9223372036854775807, 6)")
              .arg(esquema));
    // A shop of its own: the search path holds its schema alone.
    OutraCopia loja(PgName(), [banco = MyName(), esquema](plat::TDBConnection& c) {
        c.ExecSQL(QStringLiteral("set search_path = %1").arg(esquema));
        origempedido::Garantir(c, banco);
    });
    ASSERT_EQ(loja.Terminar(), QString());
    EXPECT_EQ(LocalValue(QStringLiteral("select format_type(atttypid, atttypmod) from pg_attribute where attrelid = "
                                        "cast('%1.%2' as regclass) and attname = 'codigo'")
                             .arg(esquema, Tabela))
                  .toString(),
              QStringLiteral("bigint"));
    EXPECT_EQ(Linhas(QStringLiteral("select documento, cast(codigo as text) from %1.%2 where banco = '%3' order by "
                                    "documento, codigo")
                         .arg(esquema, Tabela, MyName())),
              QList<QVariantList>({{"entrega", "-9223372036854775808"},
                                   {"entrega", "0"},
                                   {"entrega", "4294967297"},
                                   {"entrega", "9223372036854775807"},
                                   {"pedidovenda", "-9223372036854775808"},
                                   {"pedidovenda", "9223372036854775807"}}));
}

// "Sair" (or the tool's "Parar") while the table is made, on each road that
// makes it: the making ends at its next range, the road does nothing more
// (no order imported, nothing listed), and what was recorded stays; the next
// pass goes on from there and makes it whole, each document recorded once.
TEST_F(OrigemPedidoTest, SairDuringTheMakingEndsItAtTheNextRangeAndTheNextPassGoesOn)
{
    struct RelatorioQueSai : RelatorioDaCriacao {
        std::function<bool()> Sair;
        bool Parar() override { return Sair(); }
    };
    struct LoteQueSai : TRelatorioPeriodo {
        std::function<bool()> Sair;
        bool Parar() override { return Sair(); }
    };
    const std::function<bool()> sair = [this] { return AnotadosPelaCriacao() > 0; };
    const struct {
        const char* nome;
        // The road, stopped by `sair`: false when it went on past the making.
        std::function<bool()> parada;
    } casos[] = {
        {"a pass",
         [&] {
             RelatorioQueSai saindo;
             saindo.Sair = sair;
             TImportadorPedidos importador(SvcLocal, SvcNuvem);
             Passar(importador, saindo);
             EXPECT_EQ(saindo.Erros, QStringList());
             EXPECT_EQ(saindo.Memos, QStringList());
             return true;
         }},
        {"the period tool's listing",
         [&] {
             TDMImportarPeriodo dm(SvcLocal, SvcNuvem);
             dm.ListarPedidos(1, MyName(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                              QDateTime(QDate(2100, 1, 1), QTime(0, 0)), true, true, true, true, {}, sair);
             return !dm.QPedidosPeriodo.Active() || dm.QPedidosPeriodo.RecordCount() == 0;
         }},
        {"the period tool's batch",
         [&] {
             TDMImportarPeriodo dm(SvcLocal, SvcNuvem);
             LoteQueSai saindo;
             saindo.Sair = sair;
             return ImportarPedidosDoPeriodo({SvcLocal, SvcNuvem, dm, MyName(), Config()}, {8701}, saindo).Parado;
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        SemTabela();
        Local("delete from entrega");
        Local("delete from pedidovenda");
        Historico(3000, 500);
        Platform("delete from ws_pedidos where id = 8701");
        Pedido(8701);
        QFile::remove(plat::ArquivoLog());
        ASSERT_NO_THROW(EXPECT_TRUE(c.parada()));
        EXPECT_FALSE(LocalValue(QStringLiteral("select to_regclass('%1') is not null").arg(Tabela)).toBool())
            << "the making ran to its end after \"Sair\"";
        // What was recorded stays; the back-office orders were never begun.
        EXPECT_GT(AnotadosPelaCriacao("entrega"), 0);
        EXPECT_EQ(AnotadosPelaCriacao("pedidovenda"), 0);
        EXPECT_EQ(Entregas(8701), 0);

        TImportadorPedidos importador(SvcLocal, SvcNuvem);
        RelatorioDaCriacao relatorio;
        ASSERT_NO_THROW(Passar(importador, relatorio));
        EXPECT_EQ(relatorio.Erros, QStringList());
        EXPECT_EQ(Entregas(8701), 1);
        EXPECT_EQ(Anotados(), 3501) << "the history, the order imported, and nothing else";
        EXPECT_EQ(RegistrosDaCriacao(QStringLiteral("Tabela entregaponte_origem_pedido criada no banco local: 3500 "
                                                    "documentos já importados (3000 entregas e 500 pedidos de venda)")),
                  1);
    }
}

// The copy making the table killed in the middle (its session ended by the
// server) while a second waits its turn: the second goes on from where the
// first stopped, keeping what the first recorded, and makes the table; every
// document of the history is recorded once, and the error log says so once.
TEST_F(OrigemPedidoTest, AMakingWhoseSessionIsKilledGoesOnFromWhereItStopped)
{
    SemTabela();
    Historico(2000, 2000);
    const auto lenta = CriacaoLenta("0.001");
    std::atomic<int> sessao{0};
    OutraCopia primeira(PgName(), [&sessao, banco = MyName()](plat::TDBConnection& c) {
        plat::TDBQuery q(&c);
        q.SetSQL(QStringLiteral("select pg_backend_pid() as pid"));
        q.Open();
        sessao = q.FieldByName(QStringLiteral("pid")).AsInteger();
        origempedido::Garantir(c, banco);
    });
    ASSERT_TRUE(Aguardar([this] { return AnotadosPelaCriacao() > 0; })) << "the first copy never recorded a range";
    OutraCopia segunda(PgName(), [banco = MyName()](plat::TDBConnection& c) { origempedido::Garantir(c, banco); });
    ASSERT_TRUE(AguardarVezDaCriacao()) << "the second copy never waited for its turn";
    // What the first had recorded, by the transactions that wrote it.
    const QString transacoes =
        LocalValue(QStringLiteral("select string_agg(distinct cast(xmin as text), ',') from %1").arg(QLatin1String(kParcial)))
            .toString();
    const int guardados = Contar(QStringLiteral("select count(*) from %1").arg(QLatin1String(kParcial)));
    ASSERT_GT(guardados, 0);
    ASSERT_EQ(Contar(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(sessao.load())), 1);
    ASSERT_TRUE(LocalValue(QStringLiteral("select pg_terminate_backend(%1)").arg(sessao.load())).toBool());
    EXPECT_NE(primeira.Terminar(), QString()) << "the first copy's session was not ended";
    EXPECT_EQ(segunda.Terminar(), QString());
    EXPECT_EQ(Anotados(), 4000);
    EXPECT_EQ(Contar(QStringLiteral("select count(*) from %1 where cast(xmin as text) = any (string_to_array('%2', "
                                    "','))")
                         .arg(Tabela, transacoes)),
              guardados)
        << "what the first copy recorded was recorded again";
    EXPECT_EQ(RegistrosDaCriacao(QStringLiteral("Tabela entregaponte_origem_pedido criada no banco local: 4000 "
                                                "documentos já importados (2000 entregas e 2000 pedidos de venda)")),
              1);
}
