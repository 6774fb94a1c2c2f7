// The delivery controller on the suite's local database: the daily numbering with
// its restart flags, the save with the final consumer, production printing, the
// stock of a cancelled delivery through the real stock exit and the dashboard
// queue, the default operation nature, and the reads of a delivery.
#include "Controller.Configuracao.h"
#include "Controller.ConfiguracaoUnica.h"
#include "Controller.Entrega.h"
#include "DBComponents.h"
#include "DTO.ProdutoEntrega.h"
#include "LogErros.h"
#include "PastaPrograma.h"
#include "RecordsFixture.h"
#include "SqlTrace.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>

using orderstest::Registros;

namespace {

// Fixture for the controller on its own. A test starts with no products or items, one settings row
// with default values and a temporary program folder. Delivery rows are left to each test, so
// expected numbers can be worked out from the rows it inserts.
class ControllerEntrega : public Registros {
protected:
    void SetUp() override
    {
        Registros::SetUp();
        ASSERT_TRUE(Pasta.isValid());
        plat::SetPastaPrograma(Pasta.path());
        Local("delete from produtoentrega; delete from produto; delete from configuracao; "
              "insert into configuracao (codconfiguracao) values (1)");
    }
    // The queue, the unified-database flag and the program folder are set through free or static
    // functions, so they would outlive the fixture object and reach the next test. They are put
    // back before the base class tears down its part.
    void TearDown() override
    {
        TController_Entrega::DefineFilaDashboard(nullptr);
        TController_Entrega::DefineBancoUnificado(false);
        plat::SetPastaPrograma(QString());
        Registros::TearDown();
    }
    // A log that cannot be opened reads as an empty string, so a test that expects silence passes
    // whether the file was never created or holds nothing.
    QString Log() const
    {
        QFile f(plat::ArquivoLog());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A new directory for each test, since GoogleTest builds a new fixture object every time. It
    // is deleted with that object, after TearDown has stopped the program folder from pointing to
    // it.
    QTemporaryDir Pasta;
};

// ---------------------------------------------------------------- numbering

// Keys 1 to 4: ENTREGA 5, BALCAO 7, ENTREGA 6, "entrega" (balcao 9).
const char* const kEntregas =
    "insert into entrega (codentrega, tipo, sequenciadiariaentrega, sequenciadiariabalcao) values "
    "(1, 'ENTREGA', 5, 0), (2, 'BALCAO', 0, 7), (3, 'ENTREGA', 6, 0), (4, 'entrega', 0, 9)";

// Each case rebuilds the table and the unified setting, then numbers an entity that is never
// saved. Both entry points must give the same numbers.
TEST_F(ControllerEntrega, NumbersFollowTheDeliveryWithTheHighestKey)
{
    // With kEntregas, ENTREGA continues key 3 (6 + 1 = 7) and BALCAO key 2 (7 + 1 = 8). Any type
    // other than the exact "ENTREGA" uses the balcao column, and a type without rows starts at 1.
    // Unified ignores the type and writes both columns: key 4 holds balcao 9, so both become 10.
    // Renumbering key 3 falls back to key 1 (5 + 1 = 6). Renumbering key 4 unified falls back to
    // key 3, whose balcao is 0, which gives 1.
    struct Caso {
        const char* nome;
        const char* linhas;
        bool unificada;
        const char* tipo;
        int32_t codentrega;
        int32_t entrega, balcao; // expected; both start at -1 to show which one is kept
    } casos[] = {
        {"empty table", "", false, "ENTREGA", 0, 1, -1},
        {"empty table, unified", "", true, "BALCAO", 0, 1, 1},
        {"ENTREGA", kEntregas, false, "ENTREGA", 0, 7, -1},
        {"BALCAO", kEntregas, false, "BALCAO", 0, -1, 8},
        {"lower-case entrega is a type of its own", kEntregas, false, "entrega", 0, -1, 10},
        {"another type", kEntregas, false, "OUTRO", 0, -1, 1},
        {"unified takes balcao of the highest key", kEntregas, true, "ENTREGA", 0, 10, 10},
        {"renumbering excludes its own row", kEntregas, false, "ENTREGA", 3, 6, -1},
        {"renumbering, unified", kEntregas, true, "BALCAO", 4, 1, 1},
        {"highest key over higher number",
         "insert into entrega (codentrega, tipo, sequenciadiariaentrega) values (10, 'ENTREGA', 50), "
         "(11, 'ENTREGA', 3)",
         false, "ENTREGA", 0, 4, -1},
    };
    // Taking the numbering lock itself, or under the lock an import holds.
    for (const bool travada : {false, true}) {
        SCOPED_TRACE(travada ? "under a held lock" : "its own lock");
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            Local("delete from entrega");
            // An empty text means a case without rows, so no statement is run for it.
            if (*c.linhas)
                Local(c.linhas);
            Local(QStringLiteral("update configuracao set sequenciaunificada = %1").arg(c.unificada ? "true" : "false"));
            TEntrega e;
            e.Tipo = c.tipo;
            e.Codentrega = c.codentrega;
            e.Sequenciadiariaentrega = -1;
            e.Sequenciadiariabalcao = -1;
            if (travada)
                TController_Entrega::DefineSequenciaTravada(e);
            else
                TController_Entrega::DefineSequencia(e, false);
            EXPECT_EQ(e.Sequenciadiariaentrega, c.entrega);
            EXPECT_EQ(e.Sequenciadiariabalcao, c.balcao);
        }
    }
    // The two rows are those of the last case, keys 10 and 11. A stored number would have added a
    // third.
    EXPECT_EQ(Valor("select count(*) from entrega").toInt(), 2) << "numbering without saving stores nothing";
}

// Two settings rows with both flags set show that one ENTREGA restart clears both flags on both
// rows. None of the numbered entities is saved, so the later numbers still follow from kEntregas.
TEST_F(ControllerEntrega, RestartFlagGivesOneAndIsClearedOnEveryRow)
{
    Local(kEntregas);
    Local("insert into configuracao (codconfiguracao) values (2); "
          "update configuracao set zerarsequenciadiaria = true, zerarsequenciadiariabalcao = true");
    TEntrega e;
    e.Tipo = "ENTREGA";
    {
        vt::SqlTrace::Recorder rec(false);
        TController_Entrega::DefineSequencia(e, false);
        // A restart has no use for the last number, so the delivery table must not be queried. The
        // text searched for relies on the alias "e" that the look-up gives the table.
        EXPECT_FALSE(rec.Statements().join('\n').contains("entrega e")) << rec.Statements().join('\n').toStdString();
    }
    EXPECT_EQ(e.Sequenciadiariaentrega, 1);
    EXPECT_EQ(Valor("select count(*) from configuracao where zerarsequenciadiaria or zerarsequenciadiariabalcao")
                  .toInt(),
              0);

    // The restart is spent: the next one continues, looking up one row of the
    // two number columns.
    TEntrega balcao;
    balcao.Tipo = "BALCAO";
    {
        vt::SqlTrace::Recorder rec(false);
        TController_Entrega::DefineSequencia(balcao, false);
        QStringList consultas = rec.Statements().filter("entrega e");
        // ASSERT rather than EXPECT, because the checks below index the first element.
        ASSERT_EQ(consultas.size(), 1) << rec.Statements().join('\n').toStdString();
        EXPECT_EQ(orderstest::Colunas(consultas[0]),
                  QStringList({"e.sequenciadiariaentrega", "e.sequenciadiariabalcao"}))
            << consultas[0].toStdString();
        // Whitespace is collapsed first, so the check does not depend on how the statement is laid
        // out. The limit keeps the look-up to one row however many deliveries are stored.
        EXPECT_TRUE(consultas[0].simplified().endsWith("order by e.codentrega desc limit 1")) << consultas[0].toStdString();
    }
    // Key 2 holds 7, so the counter goes on to 8. Had its flag survived the ENTREGA restart, this
    // would be 1.
    EXPECT_EQ(balcao.Sequenciadiariabalcao, 8);

    // Only the counter flag does not restart.
    Local("update configuracao set zerarsequenciadiariabalcao = true");
    TEntrega outra;
    outra.Tipo = "ENTREGA";
    TController_Entrega::DefineSequencia(outra, false);
    // Key 3 holds 6, so the delivery number goes on to 7 although the counter flag is set.
    EXPECT_EQ(outra.Sequenciadiariaentrega, 7);
}

// Under the lock an import holds, one statement reads the settings with the
// last numbers; the settings then serve the rest of the scope, until the
// restart flag is spent through its controller.
TEST_F(ControllerEntrega, UnderAHeldLockTheSettingsAndTheLastNumbersComeInOneRead)
{
    Local(kEntregas);
    Local("update configuracao set zerarsequenciadiaria = false, utilizarbaixaestoquerestaurante = true");
    // The scope spans both passes while the settings row changes between them. The second pass can
    // only give 1 if numbering reads the restart flag afresh instead of taking it from what the
    // first pass left in the scope.
    const TConfiguracaoUnica escopo;
    for (const bool zerar : {false, true}) {
        SCOPED_TRACE(zerar ? "restart" : "next number");
        Local(QStringLiteral("update configuracao set zerarsequenciadiaria = %1").arg(zerar ? "true" : "false"));
        TEntrega e;
        e.Tipo = "ENTREGA";
        QStringList leituras, todas;
        {
            vt::SqlTrace::Recorder rec(false);
            TController_Entrega::DefineSequenciaTravada(e);
            // Asked while the recorder runs, so a second trip to the settings table for this value
            // would show in the count below. The value was set to true above.
            EXPECT_TRUE(TController_Configuracao::BaixaEstoqueRestaurante());
            todas = rec.Statements();
            leituras = todas.filter("from configuracao", Qt::CaseInsensitive);
        }
        // Nothing is saved in the first pass, so the next number is key 3's 6 + 1 = 7. The restart
        // pass gives 1.
        EXPECT_EQ(e.Sequenciadiariaentrega, zerar ? 1 : 7);
        EXPECT_FALSE(Valor("select zerarsequenciadiaria from configuracao").toBool());
        ASSERT_FALSE(leituras.isEmpty()) << todas.join('\n').toStdString();
        // The first read of the settings must also name the delivery table, which shows that the
        // flag and the last numbers arrive in the same statement.
        EXPECT_TRUE(leituras[0].contains("from entrega")) << leituras[0].toStdString();
        // Without a restart nothing else reads the settings.
        if (!zerar) {
            EXPECT_EQ(leituras.size(), 1) << todas.join('\n').toStdString();
        }
    }
}

// Clearing the flag belongs to the caller's transaction. The rollback brings the flag back, while
// the entity in memory keeps the 1 it was given, so a caller that rolls back must not go on using
// that number.
TEST_F(ControllerEntrega, RestartInsideARolledBackTransactionComesBack)
{
    Local(kEntregas);
    Local("update configuracao set zerarsequenciadiaria = true");
    {
        plat::TDBTransaction transacao(Conn);
        TEntrega e;
        e.Tipo = "ENTREGA";
        TController_Entrega::DefineSequencia(e, false);
        EXPECT_EQ(e.Sequenciadiariaentrega, 1);
        transacao.Rollback();
    }
    EXPECT_EQ(Valor("select zerarsequenciadiaria from configuracao").toBool(), true);
}

// Numbering with the save is one unit of work: a save that fails leaves the
// restart flag set, so the next delivery still restarts at 1.
TEST_F(ControllerEntrega, ARestartWhoseSaveFailsComesBack)
{
    Local(kEntregas);
    Local("update configuracao set zerarsequenciadiaria = true");
    // The trigger refuses every insert, so the call gets as far as numbering and then fails while
    // storing. Key 50 is not in kEntregas, which makes the save an insert.
    Local("create function falha_entrega() returns trigger language plpgsql as "
          "$$ begin raise exception 'entrega recusada'; end $$; "
          "create trigger falha_entrega before insert on entrega for each row execute function falha_entrega()");
    TEntrega e;
    e.Tipo = "ENTREGA";
    e.Codentrega = 50;
    e.Codcliente = 9;
    EXPECT_ANY_THROW(TController_Entrega::DefineSequencia(e, true));
    // The trigger goes first, since PostgreSQL refuses to drop a function that a trigger still
    // depends on. Both must be gone before the second attempt, which has to succeed.
    Local("drop trigger falha_entrega on entrega; drop function falha_entrega()");
    EXPECT_EQ(Valor("select zerarsequenciadiaria from configuracao").toBool(), true);
    EXPECT_EQ(Valor("select count(*) from entrega").toInt(), 4);

    TEntrega outra;
    outra.Tipo = "ENTREGA";
    outra.Codentrega = 50;
    outra.Codcliente = 9;
    TController_Entrega::DefineSequencia(outra, true);
    EXPECT_EQ(outra.Sequenciadiariaentrega, 1);
    EXPECT_EQ(Valor("select zerarsequenciadiaria from configuracao").toBool(), false);
    // The four rows of kEntregas plus key 50. The flag is cleared only now, together with the row
    // that carries number 1.
    EXPECT_EQ(Valor("select count(*) from entrega").toInt(), 5);
}

// Without a settings row there is nothing to decide the numbering by. The call must raise before
// it touches the entity, whose number is still the 0 it was created with, and before it stores a
// row.
TEST_F(ControllerEntrega, EmptySettingsRaiseAndChangeNothing)
{
    Local(kEntregas);
    Local("delete from configuracao");
    TEntrega e;
    e.Tipo = "ENTREGA";
    EXPECT_ANY_THROW(TController_Entrega::DefineSequencia(e, true));
    EXPECT_EQ(e.Sequenciadiariaentrega, 0);
    EXPECT_EQ(Valor("select count(*) from entrega").toInt(), 4);
}

// ---------------------------------------------------------------- save

class Salvar : public ControllerEntrega {
protected:
    // Delivery 30 has three items, all marked '1'. Items 1 (2 of product 1) and 2 (3 of product 2)
    // have lowered stock, item 3 (1 of product 1) has not. A full return therefore takes the
    // balances from 10/20 to 12/23, and 13 for product 1 would mean that item 3 was returned too.
    void SetUp() override
    {
        ControllerEntrega::SetUp();
        Local("insert into cliente (codcliente, razaosocialnome) values (5, 'Consumidor Final'), (9, 'Ana'); "
              "insert into produto (codproduto, descricao, quantidade) values (1, 'Pizza', 10), (2, 'Suco', 20); "
              "insert into entrega (codentrega, codcliente, tipo, status) values (30, 9, 'ENTREGA', 'Fechada'); "
              "insert into produtoentrega (sequencia, codentrega, codproduto, quantidade, impressao, baixouestoque) "
              "values (1, 30, 1, 2, '1', true), (2, 30, 2, 3, '1', true), (3, 30, 1, 1, '1', false)");
    }
    // A null mark is what the printing request leaves on an item. The count covers the whole
    // table, which here holds only the three items of delivery 30, so results are 3 or 0.
    int Impressos() { return Valor("select count(*) from produtoentrega where impressao is null").toInt(); }
    QString Saldos() { return Valor("select string_agg(quantidade::text, '/' order by codproduto) from produto").toString(); }
    // Reads the stored delivery again on each call, so values set on one entity reach the next
    // only if a save stored them.
    std::unique_ptr<TEntrega> Entrega30() { return TController_Entrega::Get(30); }
};

// Stands in for the dashboard queue and keeps each call as "key operation". The call is noted
// before the failure is thrown, so a failing queue still shows that it was reached.
class FilaGravada : public ivtFilaDashboardEntrega {
public:
    void EnfileirarEntregaDashboard(int32_t CodEntrega, const QString& Operacao) override
    {
        Chamadas << QStringLiteral("%1 %2").arg(CodEntrega).arg(Operacao);
        if (Falha)
            throw std::runtime_error("fila fora do ar");
    }
    QStringList Chamadas;
    bool Falha = false;
};

// The customer must change in the entity as well as in the row, because callers go on using the
// entity after the save. A customer that is already set, 9 on delivery 30, is left alone.
TEST_F(Salvar, CustomerZeroBecomesTheFinalConsumer)
{
    TEntrega nova;
    nova.Tipo = "BALCAO";
    nova.Status = "Aberta";
    TController_Entrega::Salvar(nova, 0, false, false);
    EXPECT_GT(nova.Codentrega, 0);
    EXPECT_EQ(nova.Codcliente, 5);
    EXPECT_EQ(Valor(QStringLiteral("select codcliente from entrega where codentrega = %1").arg(nova.Codentrega)).toInt(), 5);

    auto e = Entrega30();
    TController_Entrega::Salvar(*e, 0, false, false);
    EXPECT_EQ(e->Codcliente, 9);
}

// Delivery 30 has the highest key but is the one being renumbered, so key 20 counts: 6 + 1 = 7.
// Including its own row would give 4 + 1 = 5.
TEST_F(Salvar, NumberingWithSaveStoresAndPrintsAnAppTicket)
{
    Local("update entrega set sequenciadiariaentrega = 4");
    Local("insert into entrega (codentrega, tipo, sequenciadiariaentrega) values (20, 'ENTREGA', 6)");
    auto e = Entrega30();
    // Needed for the printing check: a "Fechada" delivery with neither this flag nor the API flag
    // is not printed.
    e->Fichaapp = true;
    TController_Entrega::DefineSequencia(*e, true);
    EXPECT_EQ(Valor("select sequenciadiariaentrega from entrega where codentrega = 30").toInt(), 7);
    EXPECT_EQ(Impressos(), 3);
}

// The rows add up to this rule: nothing prints without the send flag, with an app ticket of the
// IngressoApp kind, or when the status is "Cancelada". Otherwise the API flag is enough for any
// status, while Fichaapp is enough only for "Fechada". Case matters: "fechada" gets nothing from
// Fichaapp, and "cancelada" prints through the API like any other status.
TEST_F(Salvar, PrintingFollowsStatusTicketAndAppFlags)
{
    struct Caso {
        const char* status;
        bool fichaapp, ingresso, api, enviar;
        bool imprime;
    } casos[] = {
        {"Fechada", true, false, false, true, true},   {"Fechada", true, false, true, true, true},
        {"Fechada", false, false, true, true, true},   {"Fechada", false, false, false, true, false},
        {"Fechada", true, true, true, true, false},    {"Fechada", true, false, true, false, false},
        {"Aberta", false, false, true, true, true},    {"Aberta", true, false, false, true, false},
        {"Aberta", false, true, true, true, false},    {"fechada", true, false, false, true, false},
        {"cancelada", false, false, true, true, true}, {"Cancelada", true, false, true, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 ficha %2 ingresso %3 api %4 enviar %5")
                         .arg(c.status).arg(c.fichaapp).arg(c.ingresso).arg(c.api).arg(c.enviar).toStdString());
        // Marks cleared by one case would count as printed in the next, so every case starts again
        // from '1'.
        Local("update produtoentrega set impressao = '1', voltouestoque = false");
        auto e = Entrega30();
        e->Status = c.status;
        e->Fichaapp = c.fichaapp;
        e->IngressoApp = c.ingresso;
        TController_Entrega::Salvar(*e, 0, c.api, c.enviar);
        EXPECT_EQ(Impressos(), c.imprime ? 3 : 0);
    }
}

// Only the exact "Cancelada" gives stock back: 10 + 2 and 20 + 3 make 12/23. The lowered flag
// stays set and the returned flag is added beside it; the last save finds the stock already
// returned and moves nothing.
TEST_F(Salvar, CancelledReturnsTheStockOnce)
{
    auto e = Entrega30();
    e->Status = "cancelada"; // not a cancellation
    TController_Entrega::Salvar(*e, 0, false, false);
    EXPECT_EQ(Saldos(), "10/20");

    e->Status = "Cancelada";
    TController_Entrega::Salvar(*e, 0, true, true);
    EXPECT_EQ(Saldos(), "12/23");
    EXPECT_EQ(Valor("select string_agg(sequencia || ':' || baixouestoque || voltouestoque, ' ' order by sequencia) "
                    "from produtoentrega").toString(),
              "1:truetrue 2:truetrue 3:falsefalse");
    // The API and send flags were both on in that save, yet a cancelled delivery releases nothing
    // to production.
    EXPECT_EQ(Impressos(), 0);

    TController_Entrega::Salvar(*e, 0, false, false);
    EXPECT_EQ(Saldos(), "12/23");
}

TEST_F(Salvar, AFailedStockReturnLeavesNothingChanged)
{
    // Only item 2 is refused, and the other items may be updated. The return can thus fail
    // partway, and whatever was done before the failure has to be undone as well.
    Local("create function falha_item() returns trigger language plpgsql as "
          "$$ begin if new.sequencia = 2 then raise exception 'item travado'; end if; return new; end $$; "
          "create trigger falha_item before update on produtoentrega for each row execute function falha_item()");
    auto e = Entrega30();
    e->Status = "Cancelada";
    e->Etapa = "CANCELADO";
    EXPECT_ANY_THROW(TController_Entrega::Salvar(*e, 0, false, true));
    Local("drop trigger falha_item on produtoentrega; drop function falha_item()");
    // The stage is null in the stored row and a null would turn the whole concatenation into null,
    // hence the coalesce. "Fechada/" means that neither the new status nor the new stage was kept.
    EXPECT_EQ(Valor("select status || '/' || coalesce(etapa, '') from entrega where codentrega = 30").toString(),
              "Fechada/");
    EXPECT_EQ(Saldos(), "10/20");
    EXPECT_EQ(Valor("select count(*) from produtoentrega where voltouestoque").toInt(), 0);
}

TEST_F(Salvar, DashboardQueuesFinishedAndCancelledWithApiOnly)
{
    // Shared ownership lets the test read the calls and switch on the failure while the controller
    // holds the same queue.
    auto fila = std::make_shared<FilaGravada>();
    TController_Entrega::DefineFilaDashboard(fila);
    // Each status is saved once without and once with the API flag. Eight saves leave two calls,
    // so "Aberta" and the lower-case "fechada" are not reported and neither is any save without
    // the flag.
    for (const char* status : {"Fechada", "Aberta", "fechada", "Cancelada"}) {
        auto e = Entrega30();
        e->Status = status;
        TController_Entrega::Salvar(*e, 0, false, false);
        TController_Entrega::Salvar(*e, 0, true, false);
    }
    EXPECT_EQ(fila->Chamadas, QStringList({"30 FINALIZACAO", "30 CANCELAMENTO"}));

    // A failing queue never fails the save; the failure is logged.
    fila->Falha = true;
    auto e = Entrega30();
    e->Status = "Fechada";
    e->Observacoes = "salva mesmo assim";
    EXPECT_NO_THROW(TController_Entrega::Salvar(*e, 0, true, false));
    EXPECT_EQ(Valor("select observacoes from entrega where codentrega = 30").toString(), "salva mesmo assim");
    EXPECT_TRUE(Log().contains("EnfileirarEntregaDashboard")) << Log().toStdString();
    EXPECT_TRUE(Log().contains("fila fora do ar")) << Log().toStdString();
}

// The dashboard hears of a delivery only when the work that holds its save is
// kept: inside a caller's transaction, at the caller's commit, and never when
// the caller undoes it.
TEST_F(Salvar, DashboardWaitsForTheOutermostCommit)
{
    auto fila = std::make_shared<FilaGravada>();
    TController_Entrega::DefineFilaDashboard(fila);
    for (const bool confirma : {false, true}) {
        SCOPED_TRACE(confirma ? "the caller commits" : "the caller undoes");
        // One queue serves both passes, so the calls of the earlier pass must not count in the
        // later one.
        fila->Chamadas.clear();
        plat::TDBTransaction chamador(Conn);
        auto e = Entrega30();
        e->Status = "Fechada";
        TController_Entrega::Salvar(*e, 0, true, false);
        // The save has returned but the caller's transaction is still open, so the queue must not
        // have been told yet.
        EXPECT_TRUE(fila->Chamadas.isEmpty());
        if (confirma)
            chamador.Commit();
        else
            chamador.Rollback();
        EXPECT_EQ(fila->Chamadas, confirma ? QStringList{"30 FINALIZACAO"} : QStringList{});
    }
}

// ---------------------------------------------------------------- operation nature

TEST_F(ControllerEntrega, DefaultOperationNature)
{
    // Company 3 has two natures stored with the higher id first, so the expected 4 shows that the
    // lowest id wins and not the first row inserted.
    Local("create table natureza_operacaos (id integer, empresa_id integer); "
          "insert into natureza_operacaos values (7, 3), (4, 3), (9, 5)");
    EXPECT_EQ(TController_Entrega::GetNaturezaPadrao(3), 0) << "the local database is not the unified one";
    TController_Entrega::DefineBancoUnificado(true);
    EXPECT_EQ(TController_Entrega::GetNaturezaPadrao(0), 0);
    EXPECT_EQ(TController_Entrega::GetNaturezaPadrao(3), 4);
    EXPECT_EQ(TController_Entrega::GetNaturezaPadrao(5), 9);
    // Neither the switched-off flag nor company 0 counts as a problem, so both give 0 without a
    // log entry. This has to be checked before company 8 writes the first one.
    EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();

    EXPECT_EQ(TController_Entrega::GetNaturezaPadrao(8), 0);
    EXPECT_TRUE(Log().contains("Empresa 8 NAO tem natureza de operacao cadastrada em natureza_operacaos. "
                               "Cadastre uma para a venda gravar."))
        << Log().toStdString();

    // With the table gone the read itself fails. The result is still 0, and the log names both the
    // company and the function. The drop also leaves no table behind for the test that needs it
    // missing.
    Local("drop table natureza_operacaos");
    EXPECT_EQ(TController_Entrega::GetNaturezaPadrao(3), 0);
    EXPECT_TRUE(Log().contains("Empresa 3: ")) << Log().toStdString();
    EXPECT_TRUE(Log().contains("GetNaturezaPadrao"));
}

// A failed look-up of the operation nature is logged and the save goes on, in
// its own unit of work and inside a caller's transaction: the failed read never
// aborts the transaction that holds the save.
TEST_F(Salvar, AFailedOperationNatureLookUpDoesNotAbortTheSave)
{
    TController_Entrega::DefineBancoUnificado(true);  // and no natureza_operacaos table here
    for (const bool chamador : {false, true}) {
        SCOPED_TRACE(chamador ? "inside the caller's transaction" : "alone");
        // The optional opens the caller's transaction only in the second pass and keeps it alive
        // until the commit below.
        std::optional<plat::TDBTransaction> transacao;
        if (chamador)
            transacao.emplace(Conn);
        // Each pass stores a different note, so the second cannot pass on the text left by the
        // first.
        auto e = Entrega30();
        e->Observacoes = chamador ? "dentro" : "sozinha";
        // Company 3 makes the save look up the nature; other saves here pass 0. In PostgreSQL a
        // failed statement blocks its transaction until a rollback, so the look-up has to fail in
        // isolation for the save and the commit to go through.
        EXPECT_NO_THROW(TController_Entrega::Salvar(*e, 3, false, false));
        if (transacao) {
            EXPECT_NO_THROW(transacao->Commit());
        }
        EXPECT_EQ(Valor("select observacoes from entrega where codentrega = 30").toString(), e->Observacoes);
    }
    EXPECT_TRUE(Log().contains("GetNaturezaPadrao")) << Log().toStdString();
    EXPECT_TRUE(Log().contains("natureza_operacaos")) << Log().toStdString();
}

// ---------------------------------------------------------------- reads

TEST_F(ControllerEntrega, GetOfAMissingKeyGivesCodeZero)
{
    Local("insert into entrega (codentrega, tipo, status) values (30, 'ENTREGA', 'Fechada')");
    EXPECT_EQ(TController_Entrega::Get(30)->Status, "Fechada");
    for (int32_t chave : {31, 0, -30})
        EXPECT_EQ(TController_Entrega::Get(chave)->Codentrega, 0) << chave;
}

// Payment 3 has a null cancel flag and is treated like a cancelled one: it comes only when
// cancelled payments are asked for. Payment 4 is missing from both lists because payment form 9
// does not exist, and payment 5 belongs to another delivery.
TEST_F(ControllerEntrega, PaymentsOfADelivery)
{
    Local("insert into formapagamento (codformapagamento, descricao) values (1, 'Dinheiro'); "
          "insert into pagamentoparcial (codpagamentoparcial, codentrega, codformapagamento, cancelado) values "
          "(1, 7, 1, false), (2, 7, 1, true), (3, 7, 1, null), (4, 7, 9, false), (5, 8, 1, false)");
    // Sorted so that the comparison does not depend on the order in which the payments are read.
    auto codigos = [](const vt::TObjectList<TPagamentoParcial>& lista) {
        QList<int32_t> r;
        for (const TPagamentoParcial& p : lista)
            r << p.Codpagamentoparcial;
        std::sort(r.begin(), r.end());
        return r;
    };
    EXPECT_EQ(codigos(*TController_Entrega::GetPagamentos(7, false)), QList<int32_t>({1}));
    EXPECT_EQ(codigos(*TController_Entrega::GetPagamentos(7, true)), QList<int32_t>({1, 2, 3}));
}

// Rows go in out of order to show the sort by sequencia. Row 3 is an add-on of row 2, row 4 is
// cancelled, and row 6, whose main item is null, comes only when add-ons are asked for. Row 7
// never appears because product 99 does not exist, and row 9 belongs to delivery 8.
TEST_F(ControllerEntrega, ItemsBySequenceWithAddOnsAndCancelledOnlyWhenAsked)
{
    Local("insert into produto (codproduto, descricao) values (1, 'Pizza'); "
          "insert into entrega (codentrega, tipo) values (7, 'ENTREGA'), (8, 'ENTREGA'); "
          "insert into produtoentrega (sequencia, codentrega, codproduto, sequenciaacrescimo, cancelado) values "
          "(5, 7, 1, 0, false), (2, 7, 1, 0, false), (3, 7, 1, 2, false), (4, 7, 1, 0, true), "
          "(6, 7, 1, null, false), (7, 7, 99, 0, false), (8, 9, 1, 0, false), (9, 8, 1, 0, false)");
    struct Caso {
        bool cancelados, acrescimos;
        QList<int32_t> esperados;
    } casos[] = {
        {false, false, {2, 5}},
        {true, false, {2, 4, 5}},
        {false, true, {2, 3, 5, 6}},
        {true, true, {2, 3, 4, 5, 6}},
    };
    for (const Caso& c : casos) {
        QList<int32_t> lidos;
        const auto itens = TController_Entrega::GetProdutos(7, c.cancelados, c.acrescimos);
        for (const TProdutoEntrega& pe : *itens)
            lidos << pe.Sequencia;
        EXPECT_EQ(lidos, c.esperados) << "cancelados " << c.cancelados << " acrescimos " << c.acrescimos;
    }
    // Row 8 points to delivery 9, which was never inserted. Even with both flags on the list is
    // empty, but it is still a list that can be counted.
    EXPECT_EQ(TController_Entrega::GetProdutos(9, true, true)->Count(), 0) << "an item whose delivery is gone";
}

} // namespace
