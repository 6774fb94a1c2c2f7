// The per-order import: one platform order becomes one delivery with its
// customer, items, stock and payment, whole or not at all, and is flagged on
// the platform only after its commit.
#include "Controller.EntregaIntegracao.h"
#include "LogErros.h"
#include "RestauranteFixture.h"
#include "SondaSessao.h"
#include "EsperaSessao.h"
#include "UDM1.h"
#include "uDMImportarPeriodo.h"
#include "SqlTrace.h"
#include "uImportacaoTarune.h"
#include "uPassagemPedidos.h"
#include "uPedidoPlataforma.h"
#include "uPrincipal.h"
#include "uModulos.h"
#include "uSessaoPrograma.h"
#include "vtConexaoLocal.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using testsupport::ItemPlataforma;
using testsupport::PedidoPlataforma;
using TS = TSituacaoImportacao;

namespace {

const char* NomeSituacao(TS s)
{
    switch (s) {
    case TS::siImportado: return "siImportado";
    case TS::siJaImportado: return "siJaImportado";
    case TS::siCanceladoSite: return "siCanceladoSite";
    case TS::siCanceladoLocal: return "siCanceladoLocal";
    case TS::siVendaJaTransmitida: return "siVendaJaTransmitida";
    case TS::siErro: return "siErro";
    }
    return "?";
}

// The advisory lock a test holds to stop an import inside a trigger.
constexpr int kPausa = 424242;

// The platform order as the period listing reads it, flagged or not.
TPedidoPlataforma LerPedido(plat::TDBConnection& nuvem, int id)
{
    QString sql = QString::fromUtf8(kSqlPedidosPendentes);
    sql = sql.left(sql.indexOf(QStringLiteral(" where p.user_id"))) + QStringLiteral(" where p.id = :id");
    plat::TDBQuery q(&nuvem);
    q.SetSQL(sql);
    q.ParamByName("user_id") = 1;
    q.ParamByName("id") = id;
    q.Open();
    return LerPedidoPlataforma(q);
}

// One import on a thread of its own, with its own three connections, as a
// second copy of the period tool would run it. `Pausar`: once its item
// check is read, it waits (for kPausa, on its local session) before it reads
// the lines it writes; `Cancelar`: the period tool's cancellation of the
// order instead. A test's pause in a trigger of a row it writes is waited
// for as long as the session allows, not an import's short wait for a till.
enum class ModoThread { Importar, Pausar, Cancelar };
class ImportacaoNaThread {
public:
    ImportacaoNaThread(const QString& pg, const QString& my, int id, TConfigPedidos cfg,
                       ModoThread modo = ModoThread::Importar)
        : FThread([=, this] {
              try {
                  plat::TDBConnection local, nuvem, ctl;
                  testsupport::ConfigurePg(local, pg);
                  testsupport::ConfigurePg(ctl, pg);
                  testsupport::ConfigureMy(nuvem, my);
                  local.Connect();
                  ctl.Connect();
                  nuvem.Connect();
                  vt::TConexaoLocal::TRegistro registro(ctl);
                  TDMImportarPeriodo dm(ctl);
                  TAmbienteImportacao ambiente{local, nuvem, dm, my, cfg};
                  ambiente.EsperaRegistroMs = std::numeric_limits<int>::max();
                  if (modo == ModoThread::Pausar)
                      ambiente.InjetarFalha = [&local](const QString& passo) {
                          if (passo == QLatin1String("conferido"))
                              local.ExecSQL(QStringLiteral("select pg_advisory_lock(%1), pg_advisory_unlock(%1)")
                                                .arg(kPausa));
                      };
                  const TPedidoPlataforma pedido = LerPedido(nuvem, id);
                  Resultado = modo == ModoThread::Cancelar
                                  ? TImportacaoTarune::CancelarEntregaDoPedido(ambiente, id, pedido.UserId,
                                                                               pedido.Status)
                                  : TImportacaoTarune::ImportarPedido(ambiente, pedido);
              } catch (const std::exception& e) {
                  Erro = plat::ErrorMessage(e);
              }
          })
    {
    }
    ~ImportacaoNaThread() { Terminar(); }
    void Terminar()
    {
        if (FThread.joinable())
            FThread.join();
    }
    TResultadoImportacaoTarune Resultado;
    QString Erro;

private:
    std::thread FThread;
};

class ImportacaoPedidoTest : public testsupport::RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        Local("set client_min_messages = warning");
        for (const char* t : {"producaoproduto", "producao", "produtoorigemfinal", "emitente"})
            Local(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        Local("insert into emitente (codemitente, razaosocial, codcidade) values (1, 'Loja Demo', 2)");
        Local("update produto set tipo = 'Normal', quantidade = 100");
        Local("update configuracao set utilizarbaixaestoquerestaurante = true, utilizabaixaautomaticacomposicao = "
              "true");
        testsupport::ConfigurePg(Ctl, PgName());
        Ctl.Connect();
        Registro = std::make_unique<vt::TConexaoLocal::TRegistro>(Ctl);
        DM = std::make_unique<TDMImportarPeriodo>(Ctl);
    }
    void TearDown() override
    {
        for (const char* t : {"cliente", "entrega", "produtoentrega", "pagamentoparcial", "produto"})
            Local(QStringLiteral("drop trigger if exists teste_falha on %1").arg(QLatin1String(t)));
        Platform("drop trigger if exists teste_falha_flag");
        DM.reset();
        Registro.reset();
        RestauranteFixture::TearDown();
    }

    TAmbienteImportacao Ambiente() { return {SvcLocal, SvcNuvem, *DM, MyName(), Config()}; }
    TResultadoImportacaoTarune Importar(int id) { return TImportacaoTarune::ImportarPedido(Ambiente(), LerPedido(PlatformConn, id)); }
    TResultadoImportacaoTarune Cancelar(int id, int conta = 1)
    {
        // As the period tool's listing hands it the order.
        return TImportacaoTarune::CancelarEntregaDoPedido(Ambiente(), id, conta, LerPedido(PlatformConn, id).Status);
    }

    // A trigger of the local database that refuses what `quando` selects.
    void Falhar(const char* tabela, const char* momento, const QString& quando, const QString& mensagem)
    {
        Local(QStringLiteral("create or replace function teste_falha() returns trigger language plpgsql as $$ begin "
                             "if %1 then raise exception '%2'; end if; if tg_op = 'DELETE' then return old; end if; "
                             "return new; end $$")
                  .arg(quando, mensagem));
        Local(QStringLiteral("create trigger teste_falha %1 on %2 for each row execute function teste_falha()")
                  .arg(QLatin1String(momento), QLatin1String(tabela)));
    }
    void Limpar(const char* tabela)
    {
        Local(QStringLiteral("drop trigger if exists teste_falha on %1").arg(QLatin1String(tabela)));
    }
    void FalharFlag(const QString& mensagem)
    {
        Platform(QStringLiteral("create trigger teste_falha_flag before update on ws_pedidos for each row signal "
                                "sqlstate '45000' set message_text = '%1'")
                     .arg(mensagem));
    }

    // An order of its own customer.
    static PedidoPlataforma Pedido(int id)
    {
        PedidoPlataforma p;
        p.Id = id;
        p.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
        return p;
    }
    // Every import waits at its customer while the test holds kPausa.
    void PausarNoCliente()
    {
        Local(QStringLiteral("create or replace function teste_falha() returns trigger language plpgsql as $$ begin "
                             "perform pg_advisory_lock(%1); perform pg_advisory_unlock(%1); return new; end $$")
                  .arg(kPausa));
        Local("create trigger teste_falha before insert on cliente for each row execute function teste_falha()");
    }

    // Sessions of this suite's database waiting for an advisory lock (other
    // suites run beside it on the same server).
    int Esperando()
    {
        return Contar("select count(*) from pg_locks l join pg_database d on d.oid = l.database where l.locktype = "
                      "'advisory' and not l.granted and d.datname = current_database()");
    }

    // Everything an import writes locally, as one text: two equal texts mean
    // nothing was left behind.
    QString Rastro()
    {
        return LocalValue("select concat_ws('|', (select count(*) from cliente), (select string_agg(coalesce(observacao, "
                          "'') || datacadastro, ',' order by codcliente) from cliente), (select count(*) from entrega), "
                          "(select count(*) from entrega where codigopedidotarunedelivery is not null), (select "
                          "count(*) from produtoentrega), (select count(*) from pagamentoparcial), (select count(*) "
                          "from producao), (select count(*) from producaoproduto), (select string_agg(codproduto || "
                          "'=' || quantidade, ',' order by codproduto) from produto), (select zerarsequenciadiaria "
                          "from configuracao))")
            .toString();
    }
    int Entregas(int id)
    {
        return Contar(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1").arg(id));
    }
    double Saldo(int produto)
    {
        return LocalValue(QStringLiteral("select quantidade from produto where codproduto = %1").arg(produto)).toDouble();
    }

    plat::TDBConnection Ctl;
    std::unique_ptr<vt::TConexaoLocal::TRegistro> Registro;
    std::unique_ptr<TDMImportarPeriodo> DM;
};

// ------------------------------------------------------------------ whole

TEST_F(ImportacaoPedidoTest, OrderBecomesOneDeliveryAndIsFlaggedAfterCommit)
{
    PedidoPlataforma p;
    p.Id = 10;
    p.Codigo = "A10";
    p.Itens = {ItemPlataforma{101, 2, 50, "Não", "Pizza", {}}, ItemPlataforma{102, 1, 6, "gelado", "Refri", {}}};
    p.SubTotal = 56;
    p.Taxa = 5;
    p.Total = 61;
    p.TaxaPagamento = 1.5;
    p.Desconto = 2;
    InserirPedido(p);

    const TAmbienteImportacao ambiente = Ambiente();
    const TPedidoPlataforma pedido = LerPedido(PlatformConn, 10);
    vt::SqlTrace::Recorder rec(false);
    const auto r = TImportacaoTarune::ImportarPedido(ambiente, pedido);
    ASSERT_EQ(r.Situacao, TS::siImportado) << r.Mensagem.toStdString();
    EXPECT_TRUE(r.Mensagem.isEmpty()) << r.Mensagem.toStdString();
    // One transaction: the items and their stock join it instead of opening
    // savepoints, and the settings are read once for the whole order but for
    // the numbering's, read again under its lock (another copy may have spent
    // a restart meanwhile).
    qsizetype savepoints = 0, ajustes = 0;
    for (const QString& s : rec.Statements()) {
        savepoints += s.startsWith(QStringLiteral("SAVEPOINT"));
        ajustes += s.contains(QStringLiteral("from configuracao"), Qt::CaseInsensitive);
    }
    EXPECT_EQ(savepoints, 0);
    EXPECT_EQ(ajustes, 2);
    EXPECT_GT(r.CodEntrega, 0);
    EXPECT_TRUE(Enviado(10));
    EXPECT_EQ(Linhas(QStringLiteral("select e.codigopedidotarunedelivery, e.status, e.etapa, e.tipo, e.observacoes, "
                                    "e.taxaentrega::float8, e.descontoentrega::float8, e.acrescimoentrega::float8, "
                                    "e.taxatotalgeral::float8, e.totalprodutos::float8, e.troco::float8, "
                                    "e.sequenciadiariaentrega, e.datahorasolicitacao::text, e.datautilizacao::text, "
                                    "c.razaosocialnome, c.telefone, c.cep, c.codcidade, c.observacao, "
                                    "c.datacadastro::date::text from entrega e join cliente c on c.codcliente = e.codcliente "
                                    "where e.codentrega = %1")
                         .arg(r.CodEntrega)),
              (QList<QVariantList>{{10, "Fechada", "FINALIZADO", "ENTREGA", "Sem cebola COD SITE: A10", 5.0, 2.0, 1.5,
                                    61.0, 56.0, 0.0, 1, "2026-12-14 12:30:00", "2026-12-14", "Cliente Teste",
                                    "(11)98765-4321", "01310-100", 1, "Cliente Teste", "2026-12-14"}}));
    EXPECT_EQ(Linhas(QStringLiteral("select codproduto, quantidade::float8, valorunitario::float8, "
                                    "valortotal::float8, cancelado from produtoentrega where codentrega = %1 order by "
                                    "sequencia")
                         .arg(r.CodEntrega)),
              (QList<QVariantList>{{1, 2.0, 25.0, 50.0, false}, {2, 1.0, 6.0, 6.0, false}}));
    EXPECT_EQ(Linhas(QStringLiteral("select codformapagamento, descformapgto, valorpago::float8, troco::float8, "
                                    "horapagamento::text, coalesce(codpedido, 0) from pagamentoparcial where codentrega = %1")
                         .arg(r.CodEntrega)),
              (QList<QVariantList>{{2, "Cartão", 61.0, 0.0, "12:30:00", 0}}));
}

// --------------------------------------------------------- failure table

// Each situation of the failure table: its outcome and message, and after a
// refused order nothing of it anywhere, the platform order unflagged.
TEST_F(ImportacaoPedidoTest, FailureTable)
{
    PedidoPlataforma existente;
    existente.Id = 20;
    InserirPedido(existente);
    ASSERT_EQ(Importar(20).Situacao, TS::siImportado);
    Platform("update ws_pedidos set enviado = 0 where id = 20");
    const int codExistente = LocalValue("select codentrega from entrega where codigopedidotarunedelivery = 20").toInt();
    Platform("insert into ws_itens (id, user_id, nome_item, codigo_orvalis, quantidade) values (104, 1, 'Sem vinculo', "
             "null, 0), (105, 1, 'Apagado', 77, 0)");

    struct Caso {
        const char* nome;
        std::function<void(PedidoPlataforma&)> pedido;
        std::function<void()> antes, depois;
        TS situacao;
        QString mensagem;
    };
    const auto nada = [] {};
    const QList<Caso> casos{
        {"already imported", [](PedidoPlataforma& p) { p.Id = 20; }, nada, nada, TS::siJaImportado, QString()},
        {"empty order time", [](PedidoPlataforma& p) { p.Data = QVariant(); }, nada, nada, TS::siErro,
         "Pedido sem data na nuvem."},
        {"a connection is down", [](PedidoPlataforma&) {}, [&] { SvcNuvem.Disconnect(); }, [&] { SvcNuvem.Connect(); },
         TS::siErro, "Sem conexão ativa com o banco de dados da nuvem ou local."},
        {"no item", [](PedidoPlataforma& p) { p.Itens.clear(); }, nada, nada, TS::siErro,
         "Pedido não possui itens na nuvem."},
        {"items without a local product",
         [](PedidoPlataforma& p) {
             p.Itens = {ItemPlataforma{104, 1, 1, "Não", "Sem vinculo", {}}, ItemPlataforma{105, 1, 1, "Não", "", {}}};
         },
         nada, nada, TS::siErro,
         "Item \"Sem vinculo\" não possui código Orvalis na nuvem; Item \"Item ID 105\" com código Orvalis 77 não "
         "existe no banco PostgreSQL"},
        {"customer insert returned no code", [](PedidoPlataforma& p) { p.Nome = "Sem Codigo"; },
         [&] {
             Local("create or replace function teste_falha() returns trigger language plpgsql as $$ begin "
                   "new.codcliente := 0; return new; end $$");
             Local("create trigger teste_falha before insert on cliente for each row execute function teste_falha()");
         },
         [&] { Limpar("cliente"); }, TS::siErro, "Não foi possível cadastrar o cliente do pedido."},
        {"header insert returned no code", [](PedidoPlataforma&) {},
         [&] {
             Local("create or replace function teste_falha() returns trigger language plpgsql as $$ begin "
                   "new.codentrega := 0; return new; end $$");
             Local("create trigger teste_falha before insert on entrega for each row execute function teste_falha()");
         },
         [&] { Limpar("entrega"); }, TS::siErro, "A inserção da entrega não devolveu o código."},
        {"payment form not linked", [](PedidoPlataforma& p) { p.Forma = "Vale"; }, nada, nada, TS::siErro,
         "Forma de pagamento \"Vale\" sem vínculo com o Orvalis."},
        {"another failure inside the transaction", [](PedidoPlataforma&) {},
         [&] { Falhar("pagamentoparcial", "before insert", "true", "pagamento recusado"); },
         [&] { Limpar("pagamentoparcial"); }, TS::siErro, "~pagamento recusado"},
    };
    // The restart request of the daily numbers is among what a refused order
    // leaves as it was.
    Config1("zerarsequenciadiaria = true");
    int id = 30;
    for (const auto& c : casos) {
        PedidoPlataforma p = Pedido(++id);
        c.pedido(p);
        if (p.Id != 20)
            InserirPedido(p);
        const QString antes = Rastro();
        c.antes();
        const auto r = Importar(p.Id);
        c.depois();
        EXPECT_EQ(r.Situacao, c.situacao) << c.nome << ": " << NomeSituacao(r.Situacao) << " " << r.Mensagem.toStdString();
        // The server's own refusals come with its prefix and context.
        if (c.mensagem.startsWith(u'~'))
            EXPECT_TRUE(r.Mensagem.contains(c.mensagem.mid(1))) << c.nome << ": " << r.Mensagem.toStdString();
        else
            EXPECT_EQ(r.Mensagem, c.mensagem) << c.nome;
        EXPECT_EQ(Rastro(), antes) << c.nome;
        if (c.situacao == TS::siJaImportado) {
            EXPECT_EQ(r.CodEntrega, codExistente);
            // Found unflagged: flagged now, as a failed flag write leaves it.
            EXPECT_TRUE(Enviado(p.Id)) << c.nome;
        } else {
            EXPECT_EQ(r.CodEntrega, 0) << c.nome;
            EXPECT_FALSE(Enviado(p.Id)) << c.nome;
            EXPECT_EQ(Entregas(p.Id), 0) << c.nome;
        }
    }
}

// A failure at each write step in turn, then cleared: the order is imported
// once, every balance moved once, whatever failed before.
TEST_F(ImportacaoPedidoTest, EachWriteStepFailingThenCleared)
{
    // Item 3 is a composed product made of 20 and 21 as it is sold.
    Local("update produto set tipo = 'Composto', quantidade = 0 where codproduto = 3");
    Local("insert into produto (codproduto, descricao, tipo, quantidade) values (20, 'Pão', 'Normal', 100), "
          "(21, 'Carne', 'Normal', 100)");
    Local("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) values (20, 3, 1), "
          "(21, 3, 0.5)");
    const auto saldos = [&] {
        return Linhas("select codproduto, quantidade::float8 from produto where codproduto in (1, 2, 3, 20, 21) order "
                      "by codproduto");
    };
    const auto pedido = [&](int id) {
        PedidoPlataforma p = Pedido(id);
        p.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}, ItemPlataforma{102, 2, 12, "Não", "Refri", {}},
                   ItemPlataforma{103, 1, 20, "Não", "Lanche", {}}};
        InserirPedido(p);
    };
    // One clean import gives what every later one must move.
    pedido(200);
    const auto antes = saldos();
    ASSERT_EQ(Importar(200).Situacao, TS::siImportado);
    const auto depois = saldos();
    ASSERT_NE(antes, depois);
    QList<double> movimento;
    for (int k = 0; k < antes.size(); ++k)
        movimento << depois[k][1].toDouble() - antes[k][1].toDouble();
    EXPECT_EQ(movimento, (QList<double>{-1, -2, 0, -1, -0.5}));

    const QString noItem = QStringLiteral("(select count(*) from produtoentrega where codentrega = new.codentrega) = %1");
    const struct {
        const char* passo;
        const char* tabela;
        const char* momento;
        QString quando;
    } passos[] = {
        {"customer", "cliente", "before insert", "true"},
        {"header", "entrega", "before insert", "true"},
        {"link", "entrega", "before update", "new.codigopedidotarunedelivery is not null"},
        {"item 1", "produtoentrega", "before insert", noItem.arg(0)},
        {"item 2", "produtoentrega", "before insert", noItem.arg(1)},
        {"item 3", "produtoentrega", "before insert", noItem.arg(2)},
        {"stock of item 1", "produto", "before update", "new.codproduto = 1 and new.quantidade <> old.quantidade"},
        {"stock of item 2", "produto", "before update", "new.codproduto = 2 and new.quantidade <> old.quantidade"},
        {"stock of item 3", "produto", "before update", "new.codproduto = 21 and new.quantidade <> old.quantidade"},
        {"payment", "pagamentoparcial", "before insert", "true"},
        {"flag", nullptr, nullptr, QString()},
    };
    int id = 200;
    for (const auto& passo : passos) {
        pedido(++id);
        const QString rastro = Rastro();
        const auto inicio = saldos();
        if (passo.tabela)
            Falhar(passo.tabela, passo.momento, passo.quando, QStringLiteral("falha injetada"));
        else
            FalharFlag("falha injetada");
        const auto r = Importar(id);
        if (passo.tabela) {
            Limpar(passo.tabela);
            EXPECT_EQ(r.Situacao, TS::siErro) << passo.passo;
            EXPECT_TRUE(r.Mensagem.contains("falha injetada")) << passo.passo << ": " << r.Mensagem.toStdString();
            EXPECT_EQ(Rastro(), rastro) << passo.passo;
        } else {
            Platform("drop trigger teste_falha_flag");
            EXPECT_EQ(r.Situacao, TS::siImportado) << passo.passo;
            EXPECT_TRUE(r.Mensagem.contains("falha injetada")) << passo.passo;
        }
        EXPECT_FALSE(Enviado(id)) << passo.passo;

        const auto s = Importar(id);
        EXPECT_EQ(s.Situacao, passo.tabela ? TS::siImportado : TS::siJaImportado) << passo.passo;
        EXPECT_TRUE(Enviado(id)) << passo.passo;
        EXPECT_EQ(Entregas(id), 1) << passo.passo;
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from produtoentrega pe join entrega e on e.codentrega = "
                                        "pe.codentrega where e.codigopedidotarunedelivery = %1")
                             .arg(id)),
                  3)
            << passo.passo;
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from pagamentoparcial p join entrega e on e.codentrega = "
                                        "p.codentrega where e.codigopedidotarunedelivery = %1")
                             .arg(id)),
                  1)
            << passo.passo;
        const auto fim = saldos();
        for (int k = 0; k < fim.size(); ++k)
            EXPECT_DOUBLE_EQ(fim[k][1].toDouble() - inicio[k][1].toDouble(), movimento[k])
                << passo.passo << ", product " << fim[k][0].toInt();
    }
    EXPECT_EQ(Contar("select count(*) from cliente"), 1 + int(std::size(passos)));
}

// The controllers' session terminated by the server in the middle of an
// order: nothing of it stays, and once reconnected it goes in whole.
TEST_F(ImportacaoPedidoTest, SessionTerminatedMidImport)
{
    PedidoPlataforma p;
    p.Id = 250;
    p.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}, ItemPlataforma{102, 2, 12, "Não", "Refri", {}},
               ItemPlataforma{103, 1, 20, "Não", "Lanche", {}}};
    InserirPedido(p);
    const QString antes = Rastro();
    Local("create or replace function teste_falha() returns trigger language plpgsql as $$ begin if (select count(*) "
          "from produtoentrega where codentrega = new.codentrega) = 1 then perform "
          "pg_terminate_backend(pg_backend_pid()); end if; return new; end $$");
    Local("create trigger teste_falha before insert on produtoentrega for each row execute function teste_falha()");
    EXPECT_THROW(Importar(250), plat::EConexaoPerdida);
    Limpar("produtoentrega");
    EXPECT_EQ(Rastro(), antes);
    EXPECT_FALSE(Enviado(250));

    // A new session, as the caller's reconnection gives it.
    Ctl.Disconnect();
    Ctl.Connect();
    const auto r = Importar(250);
    ASSERT_EQ(r.Situacao, TS::siImportado) << r.Mensagem.toStdString();
    EXPECT_TRUE(Enviado(250));
    EXPECT_EQ(Entregas(250), 1);
    EXPECT_EQ(Contar("select count(*) from produtoentrega"), 3);
    EXPECT_EQ(Contar("select count(*) from pagamentoparcial"), 1);
    EXPECT_DOUBLE_EQ(Saldo(1), 99);
}

// The rows written are those of the second read: the platform order changes
// between the item check and that read (here while the import waits between
// them, before any lock of the shop).
TEST_F(ImportacaoPedidoTest, ItemsChangingAfterTheCheck)
{
    const struct {
        const char* nome;
        const char* mudanca;
        const char* mensagem;
    } casos[] = {
        {"item query empty", "delete from ws_pedidos_itens where ID_WS_PEDIDOS = %1", "Pedido sem itens na nuvem."},
        {"product not linked", "update ws_itens set codigo_orvalis = null where id = 102",
         "Item \"Refri\" (ws_itens.id 102) sem vínculo com produto do Orvalis."},
        // Looked up under the lock with the products the check read.
        {"linked to a product the shop lacks", "update ws_itens set codigo_orvalis = 77 where id = 102",
         "Item \"Refri\" com código Orvalis 77 não existe no banco PostgreSQL"},
    };
    int id = 40;
    for (const auto& c : casos) {
        PedidoPlataforma p = Pedido(++id);
        p.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}, ItemPlataforma{102, 1, 6, "Não", "Refri", {}}};
        InserirPedido(p);
        const QString antes = Rastro();
        // Held between the check and the read of the lines written.
        Local(QStringLiteral("select pg_advisory_lock(%1)").arg(kPausa));
        ImportacaoNaThread t(PgName(), MyName(), p.Id, Config(), ModoThread::Pausar);
        while (Esperando() == 0)
            QThread::msleep(20);
        Platform(QString::fromUtf8(c.mudanca).replace(QStringLiteral("%1"), QString::number(p.Id)));
        Local(QStringLiteral("select pg_advisory_unlock(%1)").arg(kPausa));
        t.Terminar();
        ASSERT_TRUE(t.Erro.isEmpty()) << t.Erro.toStdString();
        EXPECT_EQ(t.Resultado.Situacao, TS::siErro) << c.nome;
        EXPECT_EQ(t.Resultado.Mensagem, QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(Rastro(), antes) << c.nome;
        EXPECT_FALSE(Enviado(p.Id)) << c.nome;
        Platform("update ws_itens set codigo_orvalis = 2 where id = 102");
    }
}

// Two imports of one order at once: one writes it, the other waits for it
// and answers siJaImportado with the same delivery.
TEST_F(ImportacaoPedidoTest, ConcurrentImportsOfOneOrderWriteItOnce)
{
    PedidoPlataforma p;
    p.Id = 50;
    InserirPedido(p);
    PausarNoCliente();
    Local(QStringLiteral("select pg_advisory_lock(%1)").arg(kPausa));
    const auto esperando = [&](int n) {
        for (int k = 0; k < 500 && Esperando() < n; ++k)
            QThread::msleep(20);
        return Esperando();
    };
    ImportacaoNaThread primeira(PgName(), MyName(), 50, Config());
    ASSERT_EQ(esperando(1), 1);  // the first holds the order and waits at its customer
    ImportacaoNaThread segunda(PgName(), MyName(), 50, Config());
    ASSERT_EQ(esperando(2), 2);  // the second waits for the order
    Local(QStringLiteral("select pg_advisory_unlock(%1)").arg(kPausa));
    primeira.Terminar();
    segunda.Terminar();
    ASSERT_TRUE(primeira.Erro.isEmpty() && segunda.Erro.isEmpty())
        << primeira.Erro.toStdString() << segunda.Erro.toStdString();
    EXPECT_EQ(primeira.Resultado.Situacao, TS::siImportado) << primeira.Resultado.Mensagem.toStdString();
    EXPECT_EQ(segunda.Resultado.Situacao, TS::siJaImportado) << segunda.Resultado.Mensagem.toStdString();
    EXPECT_EQ(segunda.Resultado.CodEntrega, primeira.Resultado.CodEntrega);
    EXPECT_EQ(Entregas(50), 1);
    EXPECT_EQ(Contar("select count(*) from produtoentrega"), 1);
    EXPECT_EQ(Contar("select count(*) from pagamentoparcial"), 1);
    EXPECT_EQ(Contar("select count(*) from cliente"), 1);
    EXPECT_TRUE(Enviado(50));
}

// An import lowers its items in the platform's order, here product 3 before
// product 1, while the period tool cancels another order that lowered both.
// Driven to the interleaving where the import has lowered its first item and
// the cancellation then locks the balances it will raise: the import took
// every balance it will move before its first item, by product code as the
// stock engine does, so the cancellation waits for the import instead of
// closing a cycle with it. Neither meets a deadlock; the import writes its
// order once, the cancellation cancels the other once, both are flagged and
// every balance ends exact.
TEST_F(ImportacaoPedidoTest, AnImportTakesItsBalancesBeforeItLowersItsFirstItem)
{
    PedidoPlataforma cancelado = Pedido(320);
    cancelado.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}, ItemPlataforma{103, 2, 20, "Não", "Lanche", {}}};
    InserirPedido(cancelado);
    ASSERT_EQ(Importar(320).Situacao, TS::siImportado);
    Platform("update ws_pedidos set status = 'Cancelado', enviado = 0 where id = 320");
    PedidoPlataforma novo = Pedido(321);
    novo.Itens = {ItemPlataforma{103, 3, 20, "Não", "Lanche", {}}, ItemPlataforma{101, 4, 10, "Não", "Pizza", {}}};
    InserirPedido(novo);
    // The import stops once it has lowered product 3, until the test lets it go.
    Local(QStringLiteral("create or replace function teste_falha() returns trigger language plpgsql as $$ begin "
                         "perform pg_advisory_lock(%1); perform pg_advisory_unlock(%1); return new; end $$")
              .arg(kPausa));
    Local("create trigger teste_falha before update on produtoentrega for each row when (new.codproduto = 3 and "
          "new.baixouestoque and not coalesce(old.baixouestoque, false)) execute function teste_falha()");
    const auto aguardar = [this](const QString& sql) {
        for (int k = 0; k < 1500; ++k) {
            if (Contar(sql) > 0)
                return true;
            QThread::msleep(20);
        }
        return false;
    };

    Local(QStringLiteral("select pg_advisory_lock(%1)").arg(kPausa));
    ImportacaoNaThread importacao(PgName(), MyName(), 321, Config());
    const bool pausada = aguardar(QStringLiteral("select count(*) from pg_locks l join pg_database d on d.oid = "
                                                 "l.database where l.locktype = 'advisory' and not l.granted and "
                                                 "d.datname = current_database() and l.objid = %1")
                                      .arg(kPausa));
    ImportacaoNaThread cancelamento(PgName(), MyName(), 320, Config(), ModoThread::Cancelar);
    // The cancellation waits for a row: a balance the import holds.
    const bool esperando = pausada && aguardar("select count(*) from pg_stat_activity where datname = "
                                               "current_database() and wait_event_type = 'Lock' and wait_event in "
                                               "('transactionid', 'tuple')");
    Local(QStringLiteral("select pg_advisory_unlock(%1)").arg(kPausa));
    importacao.Terminar();
    cancelamento.Terminar();
    Limpar("produtoentrega");
    ASSERT_TRUE(pausada) << "the import never stopped at its first item";
    EXPECT_TRUE(esperando) << "the cancellation never waited for a balance";
    ASSERT_TRUE(importacao.Erro.isEmpty() && cancelamento.Erro.isEmpty())
        << importacao.Erro.toStdString() << cancelamento.Erro.toStdString();
    EXPECT_EQ(importacao.Resultado.Situacao, TS::siImportado) << importacao.Resultado.Mensagem.toStdString();
    EXPECT_EQ(cancelamento.Resultado.Situacao, TS::siCanceladoLocal) << cancelamento.Resultado.Mensagem.toStdString();
    EXPECT_EQ(Entregas(320), 1);
    EXPECT_EQ(Entregas(321), 1);
    EXPECT_EQ(LocalValue("select status from entrega where codigopedidotarunedelivery = 320").toString(), "Cancelada");
    EXPECT_TRUE(Enviado(320));
    EXPECT_TRUE(Enviado(321));
    EXPECT_DOUBLE_EQ(Saldo(1), 96);
    EXPECT_DOUBLE_EQ(Saldo(3), 97);
}

// The shop switches delivery stock lowering on or off while an import is
// between its look (which decides the balances it locks, under the order's
// lock alone) and the numbering lock (whose read of the settings finds the
// switch changed): here a trigger on the new customer's insert, which comes
// between them, changes it. The import lowers as its look decided, so it
// never lowers a balance it did not lock first; the next order follows the
// switch as stored.
TEST_F(ImportacaoPedidoTest, AStockSwitchChangedMidImportLowersOnlyWhatTheImportLocked)
{
    const struct {
        const char* nome;
        bool antes;  // utilizarbaixaestoquerestaurante at the look
        double saldo;  // product 1's balance after the order
    } casos[] = {
        {"switched on meanwhile: nothing locked, nothing lowered", false, 100},
        {"switched off meanwhile: locked and lowered", true, 99},
    };
    int id = 330;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Local("update produto set quantidade = 100 where codproduto = 1");
        Local(QStringLiteral("update configuracao set utilizarbaixaestoquerestaurante = %1").arg(c.antes ? "true" : "false"));
        Local(QStringLiteral("create or replace function teste_falha() returns trigger language plpgsql as $$ begin "
                             "update configuracao set utilizarbaixaestoquerestaurante = %1; return new; end $$")
                  .arg(c.antes ? "false" : "true"));
        Local("create trigger teste_falha before insert on cliente for each row execute function teste_falha()");
        PedidoPlataforma p = Pedido(++id);
        p.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}};
        InserirPedido(p);
        const auto r = Importar(id);
        Limpar("cliente");
        ASSERT_EQ(r.Situacao, TS::siImportado) << r.Mensagem.toStdString();
        EXPECT_EQ(LocalValue("select utilizarbaixaestoquerestaurante from configuracao").toBool(), !c.antes);
        EXPECT_DOUBLE_EQ(Saldo(1), c.saldo);

        PedidoPlataforma seguinte = Pedido(++id);
        seguinte.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}};
        InserirPedido(seguinte);
        ASSERT_EQ(Importar(id).Situacao, TS::siImportado);
        EXPECT_DOUBLE_EQ(Saldo(1), c.antes ? c.saldo : c.saldo - 1);
    }
}

// A flag that cannot be written leaves the import standing with a warning;
// the next attempt finds it, flags it, and writes nothing again.
TEST_F(ImportacaoPedidoTest, FailedFlagIsWrittenByTheNextAttempt)
{
    PedidoPlataforma p;
    p.Id = 60;
    InserirPedido(p);
    FalharFlag("flag recusada");
    const auto r = Importar(60);
    Platform("drop trigger teste_falha_flag");
    EXPECT_EQ(r.Situacao, TS::siImportado);
    EXPECT_TRUE(r.Mensagem.startsWith("Importado, mas não marcou enviado na nuvem: ")) << r.Mensagem.toStdString();
    EXPECT_TRUE(r.Mensagem.contains("flag recusada")) << r.Mensagem.toStdString();
    EXPECT_GT(r.CodEntrega, 0);
    EXPECT_FALSE(Enviado(60));
    const QString depois = Rastro();

    const auto s = Importar(60);
    EXPECT_EQ(s.Situacao, TS::siJaImportado);
    EXPECT_EQ(s.CodEntrega, r.CodEntrega);
    EXPECT_TRUE(s.Mensagem.isEmpty());
    EXPECT_TRUE(Enviado(60));
    EXPECT_EQ(Rastro(), depois);
    EXPECT_EQ(Entregas(60), 1);
}

// The platform's order ids are shared by every account: the flag is written
// on the row of the order's own account only.
TEST_F(ImportacaoPedidoTest, TheFlagIsWrittenOnTheAccountsOwnRowOnly)
{
    InserirPedido(Pedido(65));
    TImportacaoTarune::MarcarEnviadoNaNuvem(SvcNuvem, 65, 2, "Aberto");
    EXPECT_FALSE(Enviado(65));
    TImportacaoTarune::MarcarEnviadoNaNuvem(SvcNuvem, 65, 1, "Aberto");
    EXPECT_TRUE(Enviado(65));

    // A cancellation told for another account cancels nothing of its flag.
    ASSERT_EQ(Importar(65).Situacao, TS::siImportado);
    Platform("update ws_pedidos set enviado = 0 where id = 65");
    ASSERT_EQ(Cancelar(65, 2).Situacao, TS::siCanceladoLocal);
    EXPECT_FALSE(Enviado(65));
}

// The point of sale holds a product's balance row longer than the lock
// limit (the session's, here shorter than the import's own short wait): the
// order fails with a message that says another program holds the row and
// which, keeps nothing, stays pending, and goes in once the row is free.
TEST_F(ImportacaoPedidoTest, ARowHeldByThePointOfSaleLeavesTheOrderPendingUntilReleased)
{
    InserirPedido(Pedido(67));
    Ctl.Disconnect();
    Ctl.LockTimeoutSeconds = 1;
    Ctl.Connect();
    const QString antes = Rastro();
    plat::TDBConnection ponto;
    testsupport::ConfigurePg(ponto, PgName());
    ponto.Connect();
    ponto.StartTransaction();
    ponto.ExecSQL("update produto set quantidade = quantidade where codproduto = 1");

    const auto r = Importar(67);
    EXPECT_EQ(r.Situacao, TS::siErro);
    EXPECT_TRUE(r.Mensagem.startsWith("Outro programa está com o registro em uso")) << r.Mensagem.toStdString();
    EXPECT_TRUE(r.Mensagem.endsWith(". O estoque dos produtos 1 não foi liberado a tempo")) << r.Mensagem.toStdString();
    EXPECT_EQ(Rastro(), antes);
    EXPECT_FALSE(Enviado(67));

    ponto.Rollback();
    const auto depois = Importar(67);
    EXPECT_EQ(depois.Situacao, TS::siImportado) << depois.Mensagem.toStdString();
    EXPECT_TRUE(Enviado(67));
    EXPECT_EQ(Entregas(67), 1);
    EXPECT_DOUBLE_EQ(Saldo(1), 99);
}

// ---------------------------------------------------------- caller's work

// Inside the caller's transaction the order is a part of it: the caller's
// commit or rollback decides, a refused order leaves the caller's own rows,
// and the flag waits for the caller's commit (never written on its rollback).
// The caller's transaction goes on with its session's wait for a row another
// program holds, not the import's short one, whether the import wrote the
// order or found it.
TEST_F(ImportacaoPedidoTest, CallersTransactionDecides)
{
    for (int id : {70, 71}) {
        PedidoPlataforma p;
        p.Id = id;
        InserirPedido(p);
    }
    PedidoPlataforma semForma;
    semForma.Id = 72;
    semForma.Forma = "Vale";
    semForma.Telefone = "11900000072";
    InserirPedido(semForma);
    const QString inicio = Rastro();

    {
        plat::TDBTransaction chamador(Ctl);
        const auto r = Importar(70);
        EXPECT_EQ(r.Situacao, TS::siImportado) << r.Mensagem.toStdString();
        EXPECT_TRUE(Ctl.InTransaction());
        EXPECT_FALSE(Enviado(70));
        EXPECT_EQ(Entregas(70), 0);  // not yet committed
        chamador.Rollback();
    }
    EXPECT_EQ(Rastro(), inicio);
    EXPECT_FALSE(Enviado(70));

    {
        plat::TDBTransaction chamador(Ctl);
        Ctl.ExecSQL("update formapagamento set descricao = 'Cartão de crédito' where codformapagamento = 2");
        EXPECT_EQ(Importar(72).Situacao, TS::siErro);
        EXPECT_TRUE(Ctl.InTransaction());
        const auto espera = [this] {
            plat::TDBQuery q(&Ctl);
            q.SetSQL("select current_setting('lock_timeout')");
            q.Open();
            return q.Fields()[0]->AsString();
        };
        const QString daSessao = espera();
        const auto r = Importar(71);
        ASSERT_EQ(r.Situacao, TS::siImportado) << r.Mensagem.toStdString();
        EXPECT_EQ(espera(), daSessao);
        // The same order again inside the same transaction: found, not flagged.
        const auto s = Importar(71);
        EXPECT_EQ(s.Situacao, TS::siJaImportado);
        EXPECT_EQ(s.CodEntrega, r.CodEntrega);
        EXPECT_FALSE(Enviado(71));
        EXPECT_EQ(espera(), daSessao);
        chamador.Commit();
    }
    EXPECT_EQ(Entregas(71), 1);
    EXPECT_EQ(Entregas(72), 0);
    EXPECT_EQ(LocalValue("select descricao from formapagamento where codformapagamento = 2").toString(),
              "Cartão de crédito");
    EXPECT_TRUE(Enviado(71));
    EXPECT_FALSE(Enviado(72));
}

// A batch shares one environment: the city and the payment form are read once
// for all its orders, and only rows found are kept, so a form created during
// the batch is found by its next order.
TEST_F(ImportacaoPedidoTest, ABatchReadsTheCityAndThePaymentFormOnce)
{
    Platform("insert into ws_formas_pagamento (user_id, f_pagamento, codigo_orvalis) values (1, 'Pix', 9)");
    for (int id : {40, 41, 42}) {
        PedidoPlataforma p;
        p.Id = id;
        if (id == 42)
            p.Forma = QStringLiteral("Pix");
        InserirPedido(p);
    }
    const TAmbienteImportacao ambiente = Ambiente();
    auto importar = [&](int id) { return TImportacaoTarune::ImportarPedido(ambiente, LerPedido(PlatformConn, id)); };
    vt::SqlTrace::Recorder rec(false);
    EXPECT_EQ(importar(40).Situacao, TS::siImportado);
    EXPECT_EQ(importar(41).Situacao, TS::siImportado);
    EXPECT_EQ(importar(42).Situacao, TS::siErro);  // no local form 9 yet
    Local("insert into formapagamento (codformapagamento, descricao) values (9, 'Pix')");
    EXPECT_EQ(importar(42).Situacao, TS::siImportado);

    EXPECT_EQ(rec.Statements().filter("from cidade", Qt::CaseInsensitive).size(), 1);
    EXPECT_EQ(rec.Statements().filter("from formapagamento where", Qt::CaseInsensitive).size(), 3);
    EXPECT_EQ(Linhas("select e.codigopedidotarunedelivery, c.codcidade, p.codformapagamento, p.descformapgto from "
                     "entrega e join cliente c on c.codcliente = e.codcliente join pagamentoparcial p on "
                     "p.codentrega = e.codentrega order by 1"),
              (QList<QVariantList>{{40, 1, 2, "Cartão"}, {41, 1, 2, "Cartão"}, {42, 1, 9, "Pix"}}));
}

// --------------------------------------------------------------- the rules

TEST_F(ImportacaoPedidoTest, Customers)
{
    // Stored in the ten-digit form of the same mobile number.
    Local("insert into cliente (codcliente, razaosocialnome, telefone, codcidade) values (500, 'Antigo', "
          "'(11)8765-4321', 2), (501, 'Sem telefone', null, 2), (502, 'Vazio', '', 2)");
    PedidoPlataforma movel;
    movel.Id = 80;
    movel.Telefone = "11987654321";
    movel.Nome = "Novo%20Nome";
    movel.Cidade = "Cidade Nenhuma";
    InserirPedido(movel);
    PedidoPlataforma anonimo;
    anonimo.Id = 81;
    anonimo.Telefone = " ";
    anonimo.Nome = "";
    InserirPedido(anonimo);
    PedidoPlataforma semTelefone;
    semTelefone.Id = 82;
    semTelefone.Telefone = "";
    semTelefone.Nome = "Só Nome";
    InserirPedido(semTelefone);
    PedidoPlataforma zero;
    zero.Id = 83;
    zero.Telefone = "011987650000";  // a trunk zero before eleven digits
    InserirPedido(zero);

    ASSERT_EQ(Importar(80).Situacao, TS::siImportado);
    // Found through the second form, rewritten; no city found keeps its own.
    EXPECT_EQ(Linhas("select codcliente, razaosocialnome, telefone, codcidade, observacao from cliente where "
                     "codcliente = 500"),
              (QList<QVariantList>{{500, "Novo Nome", "(11)98765-4321", 2, "Novo Nome"}}));
    EXPECT_EQ(LocalValue("select codcliente from entrega where codigopedidotarunedelivery = 80").toInt(), 500);
    // The customer found is the only one of the number: no new row beside it.
    EXPECT_EQ(Contar("select count(*) from cliente"), 3);

    // Blank telephone and name: the final consumer, made with the issuer's city.
    const QString antes = LocalValue("select string_agg(codcliente || razaosocialnome, ',') from cliente").toString();
    ASSERT_EQ(Importar(81).Situacao, TS::siImportado);
    const int consumidor = LocalValue("select codcliente from entrega where codigopedidotarunedelivery = 81").toInt();
    EXPECT_EQ(Linhas(QStringLiteral("select razaosocialnome, codcidade, coalesce(observacao, '-') from cliente where codcliente = %1")
                         .arg(consumidor)),
              (QList<QVariantList>{{"Consumidor Final", 2, "-"}}));
    EXPECT_EQ(LocalValue("select string_agg(codcliente || razaosocialnome, ',') from cliente where codcliente <> " +
                         QString::number(consumidor))
                  .toString(),
              antes);

    // A blank telephone with a name is a new customer, never one stored without a telephone.
    ASSERT_EQ(Importar(82).Situacao, TS::siImportado);
    EXPECT_EQ(Linhas("select c.razaosocialnome, c.telefone from entrega e join cliente c on c.codcliente = e.codcliente "
                     "where e.codigopedidotarunedelivery = 82"),
              (QList<QVariantList>{{"Só Nome", ""}}));
    EXPECT_EQ(Contar("select count(*) from cliente where codcliente in (501, 502) and razaosocialnome in ('Sem "
                     "telefone', 'Vazio')"),
              2);

    // Every digit kept: the trunk zero is dropped, not the last digit; a
    // number no customer has is one new row.
    const int clientes = Contar("select count(*) from cliente");
    ASSERT_EQ(Importar(83).Situacao, TS::siImportado);
    EXPECT_EQ(Contar("select count(*) from cliente"), clientes + 1);
    EXPECT_EQ(LocalValue("select c.telefone from entrega e join cliente c on c.codcliente = e.codcliente where "
                         "e.codigopedidotarunedelivery = 83")
                  .toString(),
              "(11)98765-0000");
}

TEST_F(ImportacaoPedidoTest, PaymentChangeTypeAndNotes)
{
    struct Caso {
        int id;
        const char* forma;
        double troco;
        QVariant opcao;
        QVariant observacao;
        double valorpago, trocoPago;
        const char* tipo;
        const char* nota;
    };
    Local("insert into formapagamento (codformapagamento, descricao) values (3, 'PIX')");
    Platform("insert into ws_formas_pagamento (user_id, f_pagamento, codigo_orvalis) values (1, 'Pix', 3)");
    const Caso casos[] = {
        {90, "Dinheiro", 50, "true", "sem cebola", 50, 7.5, "ENTREGA", "sem cebola COD SITE: A90"},
        {91, "Dinheiro", 0, "", "*Não informado*", 42.5, 0, "ENTREGA", "COD SITE: A91"},
        {92, "Pix", 50, "false", "*Não informado*", 42.5, 7.5, "BALCAO", "COD SITE: A92"},
        {93, "Cartão", 0, "FALSE", QString(600, u'x'), 42.5, 0, "BALCAO", nullptr},
    };
    for (const auto& c : casos) {
        PedidoPlataforma p = Pedido(c.id);
        p.Codigo = QStringLiteral("A%1").arg(c.id);
        p.Forma = c.forma;
        p.ValorTroco = c.troco;
        p.Total = 42.5;
        p.Opcao = c.opcao;
        p.Observacao = c.observacao;
        InserirPedido(p);
        const auto r = Importar(c.id);
        ASSERT_EQ(r.Situacao, TS::siImportado) << c.id << r.Mensagem.toStdString();
        EXPECT_EQ(Linhas(QStringLiteral("select e.troco::float8, e.tipo, p.valorpago::float8, p.troco::float8 from "
                                        "entrega e join pagamentoparcial p on p.codentrega = e.codentrega where "
                                        "e.codentrega = %1")
                             .arg(r.CodEntrega)),
                  (QList<QVariantList>{{c.trocoPago, c.tipo, c.valorpago, c.trocoPago}}))
            << c.id;
        const QString nota = LocalValue(QStringLiteral("select observacoes from entrega where codentrega = %1")
                                            .arg(r.CodEntrega))
                                 .toString();
        if (c.nota)
            EXPECT_EQ(nota, QString::fromUtf8(c.nota)) << c.id;
        else
            EXPECT_EQ(nota, QString(500, u'x')) << c.id;  // cut to the column
    }
}

TEST_F(ImportacaoPedidoTest, ItemNotesAndValues)
{
    Platform("update ws_itens set nome_item = 'Pizza >> Grande' where id = 101");
    PedidoPlataforma p;
    p.Id = 95;
    p.Itens = {ItemPlataforma{101, 1, 30, "Não", "Pizza >> Grande", {"Bacon", "Cheddar"}},
               ItemPlataforma{102, 0, 12, "gelado", "Refri", {}},
               ItemPlataforma{103, 2, 20, "sem sal", "Lanche >> Duplo", {}},
               ItemPlataforma{101, 1, 30, "Não", "Pizza", {}}};
    InserirPedido(p);
    const auto r = Importar(95);
    ASSERT_EQ(r.Situacao, TS::siImportado) << r.Mensagem.toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("select observacoes, quantidade::float8, valorunitario::float8 from produtoentrega "
                                    "where codentrega = %1 order by sequencia")
                         .arg(r.CodEntrega)),
              (QList<QVariantList>{{"OBS: Grande\r\n+ Bacon\r\n+ Cheddar\r\n", 1.0, 30.0},
                                   {"OBS: gelado\r\n", 0.0, 12.0},
                                   {"OBS: Lanche >> Duplo - sem sal\r\n", 2.0, 10.0},
                                   {"", 1.0, 30.0}}));
    // The builder alone, as the writer receives it.
    TItemPedidoPlataforma item;
    item.Nome = "Pizza >> Grande";
    item.Obs = "Não";
    EXPECT_EQ(TImportacaoTarune::MontarObservacaoItem(item, {"Bacon", "Cheddar"}, "+"), "Grande\r\n+ Bacon\r\n+ Cheddar");
}

TEST_F(ImportacaoPedidoTest, DailyNumbers)
{
    const auto numeros = [&](int id) {
        return Linhas(QStringLiteral("select sequenciadiariaentrega, sequenciadiariabalcao from entrega where "
                                     "codigopedidotarunedelivery = %1")
                          .arg(id));
    };
    auto pedido = [&](int id, const char* opcao, int sequencial) {
        PedidoPlataforma p = Pedido(id);
        p.Opcao = opcao;
        p.Sequencial = sequencial;
        InserirPedido(p);
        const auto r = Importar(id);
        EXPECT_EQ(r.Situacao, TS::siImportado) << id << r.Mensagem.toStdString();
        return numeros(id);
    };
    EXPECT_EQ(pedido(100, "true", 41), (QList<QVariantList>{{1, 0}}));
    EXPECT_EQ(pedido(101, "false", 42), (QList<QVariantList>{{0, 1}}));
    // The platform's number in the counter column only; the other as ours left it.
    Config2("zerasequenciadiariadeliveryerestaurante = true");
    EXPECT_EQ(pedido(102, "false", 43), (QList<QVariantList>{{0, 43}}));
    EXPECT_EQ(pedido(103, "true", 44), (QList<QVariantList>{{44, 0}}));
    Config1("sequenciaunificada = true");
    EXPECT_EQ(pedido(104, "false", 45), (QList<QVariantList>{{45, 45}}));
    // A restart request is taken by the import and cleared with it.
    Config2("zerasequenciadiariadeliveryerestaurante = false");
    Config1("sequenciaunificada = false, zerarsequenciadiaria = true");
    EXPECT_EQ(pedido(105, "true", 46), (QList<QVariantList>{{1, 0}}));
    EXPECT_FALSE(LocalValue("select zerarsequenciadiaria from configuracao").toBool());
}

// Whatever the platform sends, the order is imported whole or refused
// whole with a message, and the next order goes in all the same.
TEST_F(ImportacaoPedidoTest, BadPlatformRows)
{
    const QString longo = QString(300, u'x');
    const QString quaseLongo = QString(250, u'y');
    const QChar nulo(u'\0');
    struct Caso {
        const char* nome;
        PedidoPlataforma p;
        const char* recusa;  // what the message names; null: imported
    };
    QList<Caso> casos;
    auto novo = [&](const char* nome, auto ajuste, const char* recusa = nullptr) {
        PedidoPlataforma p = Pedido(600 + casos.size());
        ajuste(p);
        casos.append({nome, p, recusa});
    };
    novo("nulls", [](PedidoPlataforma& p) {
        p.Telefone = p.Nome = p.Opcao = p.Observacao = p.Cidade = p.Uf = p.Cep = p.Rua = p.Bairro = p.Complemento =
            p.Email = p.Unidade = QVariant();
        p.Itens = {ItemPlataforma{101, 1, 10, QVariant(), QVariant(), {}}};
    });
    novo("null date", [](PedidoPlataforma& p) { p.Data = QVariant(); }, "Pedido sem data na nuvem.");
    novo("null payment", [](PedidoPlataforma& p) { p.Forma = QVariant(); }, "Forma de pagamento \"\"");
    novo("quotes", [](PedidoPlataforma& p) {
        p.Nome = "D'Ávila \"Zé\" \\ %20 Ltda 😀";
        p.Rua = "Rua d'Água \\ 12";
        p.Observacao = "Tocar a campainha; não ligar' --";
        p.Itens = {ItemPlataforma{101, 1, 10, "Sem 'sal' \\n 😀", "Pizza", {"Queijo 'extra'"}}};
    });
    novo("long texts", [&](PedidoPlataforma& p) {
        p.Nome = quaseLongo;
        p.Observacao = longo;
        p.Complemento = quaseLongo;
        p.Email = quaseLongo;
        p.Itens = {ItemPlataforma{101, 1, 10, longo, "Pizza", {quaseLongo}}};
    });
    for (int len : {0, 1, 7, 8, 11, 13, 14})
        novo("telephones", [len](PedidoPlataforma& p) { p.Telefone = QString(len, u'8'); });
    for (int len : {15, 20})
        novo("telephone beyond the column", [len](PedidoPlataforma& p) { p.Telefone = QString(len, u'7'); });
    novo("zero and negative quantities", [](PedidoPlataforma& p) {
        p.Itens = {ItemPlataforma{101, 0, 10, "Não", "Pizza", {}}, ItemPlataforma{102, -2, -12, "Não", "Refri", {}}};
    });
    novo("notes and add-ons over the column", [&](PedidoPlataforma& p) {
        p.Itens = {ItemPlataforma{101, 1, 10, QString(3000, u'n'), "Pizza", QStringList(10, quaseLongo)}};
    });
    novo("item value 1e11", [](PedidoPlataforma& p) { p.Itens = {ItemPlataforma{101, 1, 1e11, "Não", "Pizza", {}}}; },
         "numeric field overflow");
    novo("order total 1e11", [](PedidoPlataforma& p) { p.Total = 1e11; }, "numeric");
    novo("U+0000 in every text", [&](PedidoPlataforma& p) {
        auto com = [&](const QString& t) { return t.left(2) + nulo + t.mid(2); };
        p.Telefone = com("11955555555");
        p.Nome = com("Nulo Nome");
        p.Observacao = com("Obs nula");
        p.Cidade = com("São Paulo");
        p.Rua = com("Rua Nula");
        p.Codigo = com("NUL1");
        p.Itens = {ItemPlataforma{101, 1, 10, com("Item nulo"), com("Pizza"), {com("Bacon nulo")}}};
    });
    novo("markup", [](PedidoPlataforma& p) { p.Nome = "<a href=\"http://example.com/\">Clique</a><b>aqui</b>"; });
    for (const auto& c : casos)
        InserirPedido(c.p);

    for (const auto& c : casos) {
        const QString onde = QStringLiteral("%1 (%2)").arg(QLatin1String(c.nome)).arg(c.p.Id);
        const QString antes = Rastro();
        const auto r = Importar(c.p.Id);
        if (!c.recusa) {
            EXPECT_EQ(r.Situacao, TS::siImportado) << onde.toStdString() << ": " << r.Mensagem.toStdString();
            EXPECT_TRUE(Enviado(c.p.Id)) << onde.toStdString();
            EXPECT_EQ(Entregas(c.p.Id), 1) << onde.toStdString();
            EXPECT_EQ(Contar(QStringLiteral("select count(*) from produtoentrega where codentrega = %1").arg(r.CodEntrega)),
                      c.p.Itens.size())
                << onde.toStdString();
            continue;
        }
        EXPECT_EQ(r.Situacao, TS::siErro) << onde.toStdString();
        EXPECT_TRUE(r.Mensagem.contains(QString::fromUtf8(c.recusa))) << onde.toStdString() << ": "
                                                                       << r.Mensagem.toStdString();
        EXPECT_EQ(Rastro(), antes) << onde.toStdString();
        EXPECT_FALSE(Enviado(c.p.Id)) << onde.toStdString();
    }
    EXPECT_EQ(LocalValue("select razaosocialnome || '|' || telefone || '|' || logradouro from cliente where telefone "
                         "= '(11)95555-5555'")
                  .toString(),
              "Nulo Nome|(11)95555-5555|Rua Nula");
    EXPECT_EQ(LocalValue("select razaosocialnome from cliente where razaosocialnome like 'D''%'").toString(),
              "D'Ávila \"Zé\" \\   Ltda 😀");
    EXPECT_EQ(LocalValue("select observacoes from produtoentrega where observacoes like '%sal%'").toString(),
              "OBS: Sem 'sal' \\n 😀\r\n+ Queijo 'extra'\r\n");
    EXPECT_EQ(LocalValue("select observacoes from entrega where observacoes like 'Obs%'").toString(),
              "Obs nula COD SITE: NUL1");
    EXPECT_DOUBLE_EQ(LocalValue("select valorunitario from produtoentrega where quantidade = 0").toDouble(), 10);
    EXPECT_EQ(LocalValue("select telefone from cliente where telefone like '88888888888888'").toString(),
              "88888888888888");
}

// An order is never refused for its telephone: the customer keeps its display
// form when that fits, else its digits, else the display form cut; the
// operator is told the order and its full number.
TEST_F(ImportacaoPedidoTest, ATelephoneOfAnyLengthIsKeptAndTold)
{
    const struct {
        const char* telefone;
        const char* guardado;
        bool aviso;
    } casos[] = {
        {"11987654321", "(11)98765-4321", false},
        {"+55 (11) 98765-4321", "(11)98765-4321", false},
        {"77777777777777777777", "77777777777777", true},  // 20 digits: the first 14
        {"ramal 12345678901234567", "12345678901234", true},
        {"9 9999 9999 9999 9999", "99999999999999", true},
    };
    for (const auto& c : casos) {
        TPedidoPlataforma p;
        p.CodigoPedido = QStringLiteral("T1");
        p.Telefone = QString::fromUtf8(c.telefone);
        EXPECT_EQ(TelefoneDoCliente(p.Telefone), c.guardado) << c.telefone;
        const QString aviso = AvisoTelefone(p);
        if (c.aviso)
            EXPECT_EQ(aviso, QStringLiteral("Pedido T1: o telefone \"%1\" não cabe no cadastro do cliente (até 14 "
                                            "caracteres) e foi gravado como \"%2\"")
                                 .arg(QString::fromUtf8(c.telefone), QString::fromUtf8(c.guardado)));
        else
            EXPECT_EQ(aviso, "") << c.telefone;
    }

    PedidoPlataforma p = Pedido(130);
    p.Codigo = "T20";
    p.Telefone = QString(20, u'7');
    InserirPedido(p);
    const auto r = Importar(130);
    EXPECT_EQ(r.Situacao, TS::siImportado) << r.Mensagem.toStdString();
    EXPECT_TRUE(r.Mensagem.contains("Pedido T20: o telefone \"77777777777777777777\"")) << r.Mensagem.toStdString();
    EXPECT_TRUE(Enviado(130));
    EXPECT_EQ(LocalValue("select c.telefone from entrega e join cliente c on c.codcliente = e.codcliente "
                         "where e.codigopedidotarunedelivery = 130")
                  .toString(),
              "77777777777777");
}

// ------------------------------------------------------------ cancellation

TEST_F(ImportacaoPedidoTest, CancellationOutcomes)
{
    for (int id : {110, 111, 112}) {
        PedidoPlataforma p;
        p.Id = id;
        p.Telefone = QStringLiteral("119000001%1").arg(id);
        InserirPedido(p);
    }
    for (int id : {110, 111, 112})
        ASSERT_EQ(Importar(id).Situacao, TS::siImportado);
    Platform("update ws_pedidos set enviado = 0");
    Local("update entrega set codvenda = 9 where codigopedidotarunedelivery = 111");

    const auto semEntrega = Cancelar(119);
    EXPECT_EQ(semEntrega.Situacao, TS::siCanceladoSite);
    EXPECT_EQ(semEntrega.CodEntrega, 0);

    const auto vendida = Cancelar(111);
    EXPECT_EQ(vendida.Situacao, TS::siVendaJaTransmitida);
    EXPECT_EQ(vendida.Mensagem, "Entrega já transmitida em venda; cancele manualmente.");
    EXPECT_FALSE(Enviado(111));
    EXPECT_EQ(LocalValue("select status from entrega where codigopedidotarunedelivery = 111").toString(), "Fechada");

    // Each delivery took one unit of product 1; the cancelled one gives it back.
    EXPECT_DOUBLE_EQ(Saldo(1), 97);
    const auto cancelada = Cancelar(110);
    ASSERT_EQ(cancelada.Situacao, TS::siCanceladoLocal) << cancelada.Mensagem.toStdString();
    EXPECT_TRUE(Enviado(110));
    EXPECT_DOUBLE_EQ(Saldo(1), 98);
    EXPECT_EQ(Contar("select count(*) from produtoentrega pe join entrega e on e.codentrega = pe.codentrega where "
                     "e.codigopedidotarunedelivery = 110 and pe.voltouestoque"),
              1);
    EXPECT_EQ(Linhas("select status, etapa from entrega where codigopedidotarunedelivery = 110"),
              (QList<QVariantList>{{"Cancelada", "CANCELADO"}}));

    Platform("update ws_pedidos set enviado = 0 where id = 110");
    const auto outraVez = Cancelar(110);
    EXPECT_EQ(outraVez.Situacao, TS::siJaImportado);
    EXPECT_EQ(outraVez.CodEntrega, cancelada.CodEntrega);
    EXPECT_TRUE(Enviado(110));
    EXPECT_DOUBLE_EQ(Saldo(1), 98);  // given back once

    // A failed stock return leaves the delivery as it was, its stock out and
    // the order unflagged: the status and the return are one unit of work.
    Falhar("produto", "before update", "new.quantidade > old.quantidade", "cancelamento recusado");
    const auto falha = Cancelar(112);
    Limpar("produto");
    EXPECT_EQ(falha.Situacao, TS::siErro);
    EXPECT_TRUE(falha.Mensagem.contains("cancelamento recusado")) << falha.Mensagem.toStdString();
    EXPECT_FALSE(Enviado(112));
    EXPECT_EQ(LocalValue("select status from entrega where codigopedidotarunedelivery = 112").toString(), "Fechada");
    EXPECT_DOUBLE_EQ(Saldo(1), 98);
    const auto depois = Cancelar(112);
    EXPECT_EQ(depois.Situacao, TS::siCanceladoLocal) << depois.Mensagem.toStdString();
    EXPECT_DOUBLE_EQ(Saldo(1), 99);
}

// ------------------------------------------------ cancelling what it imported

// A delivery the period tool imported lowered its stock: cancelling it from
// the main window's skip, or from a restaurant pass that finds its order
// cancelled on the platform, gives that stock back with the status, as one
// unit of work; a failure at any step leaves the delivery and the balances as
// they were.
class PularEntregaTest : public ImportacaoPedidoTest {
protected:
    void SetUp() override
    {
        ImportacaoPedidoTest::SetUp();
        // Pizza goes out by itself; Refrigerante, without stock of its own,
        // through its origin product (2 of it a unit); Lanche, composed, is
        // made from its recipe (20 and half a 21).
        Local("update produto set tipo = 'Produto Baixar', quantidade = 0 where codproduto = 2");
        Local("update produto set tipo = 'Composto', quantidade = 0 where codproduto = 3");
        Local("insert into produto (codproduto, descricao, tipo, quantidade) values (20, 'Pão', 'Normal', 100), "
              "(21, 'Carne', 'Normal', 100), (30, 'Xarope', 'Normal', 100)");
        Local("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) values (30, 2, 2), "
              "(20, 3, 1), (21, 3, 0.5)");
    }
    void TearDown() override
    {
        Local("drop trigger if exists teste_falha_commit on entrega");
        ImportacaoPedidoTest::TearDown();
    }

    // A pending order of the three kinds of product.
    void Pedido(int id, const QString& codigo = QString(), const QString& nome = QStringLiteral("Cliente Teste"))
    {
        PedidoPlataforma p = ImportacaoPedidoTest::Pedido(id);
        if (!codigo.isEmpty())
            p.Codigo = codigo;
        p.Nome = nome;
        p.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}, ItemPlataforma{102, 2, 12, "Não", "Refri", {}},
                   ItemPlataforma{103, 1, 20, "Não", "Lanche", {}}};
        InserirPedido(p);
    }
    // The order imported by the period tool; its delivery.
    int ImportarPeloPeriodo(int id)
    {
        // On the suite's records session, also once the window's modules
        // registered theirs.
        const vt::TConexaoLocal::TRegistro registro(Ctl);
        const auto r = Importar(id);
        EXPECT_EQ(r.Situacao, TS::siImportado) << r.Mensagem.toStdString();
        return r.CodEntrega;
    }

    // Every balance the three items move, by product.
    QList<QVariantList> Saldos()
    {
        return Linhas("select codproduto, quantidade::float8 from produto where codproduto in (1, 2, 3, 20, 21, 30) "
                      "order by codproduto");
    }
    // The delivery's status and notes, and its items' stock flags.
    QString Entrega(int codentrega)
    {
        return LocalValue(QStringLiteral("select concat_ws('|', e.status, e.observacoes, (select string_agg("
                                         "pe.baixouestoque || '/' || pe.voltouestoque, ',' order by pe.sequencia) "
                                         "from produtoentrega pe where pe.codentrega = e.codentrega)) from entrega e "
                                         "where e.codentrega = %1")
                              .arg(codentrega))
            .toString();
    }

    void FalharUpdate(const char* tabela, const QString& quando)
    {
        Falhar(tabela, "before update", quando, QStringLiteral("falha injetada"));
    }
    // The local COMMIT itself refused, after every statement went through.
    void FalharCommit()
    {
        Local("create or replace function teste_falha() returns trigger language plpgsql as $$ begin "
              "raise exception 'falha injetada'; end $$");
        Local("create constraint trigger teste_falha_commit after update on entrega deferrable initially deferred "
              "for each row execute function teste_falha()");
    }
    void LimparFalhas()
    {
        for (const char* t : {"entrega", "produto"})
            Limpar(t);
        Local("drop trigger if exists teste_falha_commit on entrega");
        Platform("drop trigger if exists teste_falha_flag");
    }
};

// The main list still shows an order the period tool imported a moment ago:
// skipping it names its delivery, and "Sim" cancels that delivery with every
// balance its import moved given back; cancelling it again gives nothing more.
TEST_F(PularEntregaTest, SkippingAnImportedOrderGivesItsStockBack)
{
    const auto inicio = Saldos();
    CriarJanela();
    Pedido(400, QStringLiteral("J9K0"), QStringLiteral("Pedro%20Alves"));
    MostrarPendentes();  // as the last pass read it
    const int codentrega = ImportarPeloPeriodo(400);
    ASSERT_GT(codentrega, 0);
    const auto importado = Saldos();
    ASSERT_NE(importado, inicio);
    EXPECT_EQ(Entrega(codentrega).section(u'|', 2), "true/false,true/false,true/false");

    ASSERT_EQ(DM1->QVerificar_ws_pedidos.FieldByName("id").AsInteger(), 400);
    Prompts->Answer(plat::mrYes);
    FPrincipal->PularPedidoSelecionado();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_EQ(Prompts->Texts().size(), 2) << Prompts->Texts().join(" | ").toStdString();
    EXPECT_EQ(Prompts->Texts()[0], QStringLiteral("O Pedido nº J9K0 (Pedro Alves) já foi importado como entrega %1. A "
                                                  "entrega %1 será cancelada e o estoque dela devolvido. Deseja pular o "
                                                  "pedido e marcá-lo como enviado na nuvem?")
                                       .arg(codentrega));
    EXPECT_EQ(Prompts->Texts()[1], QStringLiteral("Pedido nº J9K0 pulado; entrega %1 cancelada e estoque devolvido.")
                                       .arg(codentrega));
    EXPECT_TRUE(Enviado(400));
    const QString cancelada = Entrega(codentrega);
    EXPECT_TRUE(cancelada.startsWith("Cancelada|")) << cancelada.toStdString();
    EXPECT_TRUE(cancelada.section(u'|', 1, 1).endsWith(" Cancelado via importador")) << cancelada.toStdString();
    EXPECT_EQ(cancelada.section(u'|', 2), "true/true,true/true,true/true");
    EXPECT_EQ(Saldos(), inicio);
    EXPECT_EQ(LocalValue("select string_agg(status, ',') from producao").toString(), "Desfeito");

    // A second cancellation, by the skip or by the delivery's save, finds
    // every item returned.
    const TPuloLocal denovo = Importador->PularPedido(400, 1, MyName());
    EXPECT_EQ(denovo.FalhaLocal, "");
    EXPECT_TRUE(denovo.Encontrado.EntregaCancelada());
    EXPECT_FALSE(denovo.Cancelou);
    EXPECT_EQ(Entrega(codentrega), cancelada);
    {
        const vt::TConexaoLocal::TRegistro registro(Ctl);
        TController_EntregaIntegracao::CancelarEntrega(codentrega);
    }
    EXPECT_EQ(Saldos(), inicio);
    // The skip queues nothing for the dashboard.
    EXPECT_EQ(Contar("select count(*) from dashboard_movimento"), 0);
}

// The skip's texts for every shape of what an order became locally, the same
// in both modes: the question from the look-up before it, the outcome from
// what the skip found and did under the order's lock.
TEST(PuloTextosTest, TheQuestionAndTheOutcomeSayWhatTheSkipDoes)
{
    TPedidoPlataforma p;
    p.CodigoPedido = QStringLiteral("Z6A7");
    p.Nome = QStringLiteral("Ana%20Lima");
    const QString fim = QStringLiteral(" Deseja pular o pedido e marcá-lo como enviado na nuvem?");
    // Its delivery (cancelled or not, with stock out or not) and its back-office order.
    auto naLoja = [](int entrega, bool cancelada, bool devolver, int pedido) {
        TPedidoNaLoja l;
        l.EntregaAchada = entrega > 0;
        l.Codentrega = entrega;
        l.StatusEntrega = entrega > 0 ? (cancelada ? "Cancelada" : "Aberta") : "";
        l.EstoqueADevolver = devolver;
        l.PedidoVendaAchado = pedido > 0;
        l.Codpedidovenda = pedido;
        l.StatusPedidoVenda = pedido > 0 ? "A" : "";
        return l;
    };
    const struct {
        TPedidoNaLoja local;
        QString pergunta;
    } perguntas[] = {
        {{}, "Deseja realmente pular o Pedido nº Z6A7 (Ana Lima) e marcá-lo como enviado na nuvem?"},
        {naLoja(11, false, true, 0),
         "O Pedido nº Z6A7 (Ana Lima) já foi importado como entrega 11. A entrega 11 será cancelada e o estoque dela "
         "devolvido." + fim},
        {naLoja(11, false, false, 0),
         "O Pedido nº Z6A7 (Ana Lima) já foi importado como entrega 11. A entrega 11 será cancelada." + fim},
        {naLoja(11, true, false, 0), "O Pedido nº Z6A7 (Ana Lima) já foi importado como entrega 11, já cancelada." + fim},
        {naLoja(0, false, false, 4),
         "O Pedido nº Z6A7 (Ana Lima) já foi importado como pedido 4, que não será alterado." + fim},
        {naLoja(11, false, true, 4),
         "O Pedido nº Z6A7 (Ana Lima) já foi importado como entrega 11 e como pedido 4. A entrega 11 será cancelada e "
         "o estoque dela devolvido; o pedido 4 não será alterado." + fim},
        {naLoja(11, true, false, 4),
         "O Pedido nº Z6A7 (Ana Lima) já foi importado como entrega 11, já cancelada, e como pedido 4, que não será "
         "alterado." + fim},
    };
    for (const auto& c : perguntas) {
        TConferenciaPulo conferencia;
        conferencia.Valido = true;
        conferencia.Local = c.local;
        EXPECT_EQ(PerguntaPulo(p, conferencia), c.pergunta);
    }
    // Items with problems: the same sentence stands before the last line.
    TConferenciaPulo problemas;
    problemas.Motivo = QStringLiteral("Item \"A\" sem código; Item \"B\" sem código");
    problemas.Local = naLoja(11, false, false, 0);
    EXPECT_EQ(PerguntaPulo(p, problemas),
              "O Pedido nº Z6A7 (Ana Lima) possui o(s) seguinte(s) problema(s) nos itens:\r\n• Item \"A\" sem código\r\n"
              "• Item \"B\" sem código\r\n\r\nO Pedido nº Z6A7 (Ana Lima) já foi importado como entrega 11. A entrega "
              "11 será cancelada.\r\n\r\nDeseja pular este pedido e marcá-lo como enviado na nuvem para não ser mais "
              "importado?");

    // The failure's own text ("recusada") is never shown: its kind says why.
    const QString falha = QStringLiteral("\r\n\r\nA entrega 11 não foi cancelada e continua ativa, com o estoque "
                                         "dela baixado: o banco de dados local recusou a operação (o motivo está no "
                                         "log de erros). O pedido já foi marcado como enviado e não volta à lista: "
                                         "cancele a entrega 11 no Orvalis.");
    TPuloLocal semConferir;
    semConferir.FalhaLocal = QStringLiteral("sem conexão");
    semConferir.Falha = TFalhaPulo::ConexaoPerdida;
    semConferir.SemConferir = true;
    const struct {
        TPuloLocal pulo;
        QString resultado;
    } resultados[] = {
        {{}, "Pedido nº Z6A7 pulado com sucesso!"},
        {{naLoja(11, false, true, 0), true, true, {}, false, {}},
         "Pedido nº Z6A7 pulado; entrega 11 cancelada e estoque devolvido."},
        {{naLoja(11, false, false, 0), true, false, {}, false, {}}, "Pedido nº Z6A7 pulado; entrega 11 cancelada."},
        {{naLoja(11, true, false, 0), false, false, {}, false, {}},
         "Pedido nº Z6A7 pulado; a entrega 11 já estava cancelada."},
        {{naLoja(0, false, false, 4), false, false, {}, false, {}},
         "Pedido nº Z6A7 pulado; o pedido 4 continua no sistema."},
        {{naLoja(11, false, true, 4), true, true, {}, false, {}},
         "Pedido nº Z6A7 pulado; entrega 11 cancelada e estoque devolvido; o pedido 4 continua no sistema."},
        // A cancellation that did not stand is never told as done: the
        // delivery left standing is named, and what to do with it.
        {{naLoja(11, false, true, 0), false, false, "recusada", false, {}}, "Pedido nº Z6A7 pulado." + falha},
        {{naLoja(11, false, true, 4), false, false, "recusada", false, {}},
         "Pedido nº Z6A7 pulado; o pedido 4 continua no sistema." + falha},
        {{naLoja(11, false, false, 0), false, false, "recusada", false, {}, TFalhaPulo::Outra},
         "Pedido nº Z6A7 pulado.\r\n\r\nA entrega 11 não foi cancelada e continua ativa: o banco de dados local "
         "recusou a operação (o motivo está no log de erros). O pedido já foi marcado como enviado e não volta à "
         "lista: cancele a entrega 11 no Orvalis."},
        // Who held what: a till, not the server's words nor its advice to
        // try again, which a flagged order cannot be.
        {{naLoja(11, false, true, 0), false, false,
          "Outro programa está com o registro em uso (bloqueado por outra conexão ao banco de dados); tente de novo "
          "em instantes. ERROR: canceling statement due to lock timeout",
          false, {}, TFalhaPulo::EmUso},
         "Pedido nº Z6A7 pulado.\r\n\r\nA entrega 11 não foi cancelada e continua ativa, com o estoque dela baixado: "
         "outro programa (um caixa do Orvalis, por exemplo) estava com ela ou com o estoque dela em uso. O pedido já "
         "foi marcado como enviado e não volta à lista: cancele a entrega 11 no Orvalis."},
        {{naLoja(11, false, true, 0), false, false, "server closed the connection unexpectedly", false, {},
          TFalhaPulo::ConexaoPerdida},
         "Pedido nº Z6A7 pulado.\r\n\r\nA entrega 11 não foi cancelada e continua ativa, com o estoque dela baixado: "
         "a conexão com o banco de dados local caiu. O pedido já foi marcado como enviado e não volta à lista: "
         "cancele a entrega 11 no Orvalis."},
        // A rule of ours refused: its own words name the item and product.
        {{naLoja(11, false, true, 0), false, false, "o estoque do item 3 (produto 30) da entrega 11 não foi devolvido: "
          "produto 30 não encontrado", false, {}, TFalhaPulo::Recusa},
         "Pedido nº Z6A7 pulado.\r\n\r\nA entrega 11 não foi cancelada e continua ativa, com o estoque dela baixado "
         "(o estoque do item 3 (produto 30) da entrega 11 não foi devolvido: produto 30 não encontrado). O pedido já "
         "foi marcado como enviado e não volta à lista: cancele a entrega 11 no Orvalis."},
        // The shop could not be read: which delivery stands is not known.
        {semConferir,
         "Pedido nº Z6A7 pulado.\r\n\r\nNão foi possível conferir a entrega local do pedido: a conexão com o banco de "
         "dados local caiu. O pedido já foi marcado como enviado e não volta à lista: confira no Orvalis se uma "
         "entrega dele continua ativa e cancele-a."},
    };
    for (const auto& c : resultados)
        EXPECT_EQ(ResultadoPulo(p.CodigoPedido, c.pulo), c.resultado);

    // A list that could not be read again after the flag is said after the
    // outcome, which stays whole.
    TPuloFeito semLista;
    semLista.Local = resultados[1].pulo;
    semLista.FalhaLista = QStringLiteral("Lost connection to server during query");
    EXPECT_EQ(RespostaPulo(p.CodigoPedido, semLista),
              resultados[1].resultado +
                  "\r\n\r\nA lista de pedidos não foi atualizada depois do pulo (o motivo está no log de erros): o "
                  "pedido nº Z6A7 continua nela até a próxima leitura, mas já está marcado como enviado.");
    semLista.ListaLida = true;
    EXPECT_EQ(RespostaPulo(p.CodigoPedido, semLista), resultados[1].resultado);
}

// A delivery the restaurant pass wrote lowered no stock: the question says
// it will be cancelled and nothing of stock; "Sim" cancels it and every
// balance stays as it was.
TEST_F(PularEntregaTest, ATimerPassDeliveryIsCancelledWithoutStockWords)
{
    const auto inicio = Saldos();
    CriarJanela();
    Pedido(440, QStringLiteral("T1"));
    PassarRestaurante();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    const int codentrega = LocalValue("select codentrega from entrega where codigopedidotarunedelivery = 440").toInt();
    ASSERT_GT(codentrega, 0);
    EXPECT_EQ(Saldos(), inicio);
    Platform("update ws_pedidos set enviado = 0 where id = 440");
    MostrarPendentes();

    Prompts->Answer(plat::mrYes);
    FPrincipal->PularPedidoSelecionado();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Prompts->Texts(),
              QStringList({QStringLiteral("O Pedido nº T1 (Cliente Teste) já foi importado como entrega %1. A entrega %1 "
                                          "será cancelada. Deseja pular o pedido e marcá-lo como enviado na nuvem?")
                               .arg(codentrega),
                           QStringLiteral("Pedido nº T1 pulado; entrega %1 cancelada.").arg(codentrega)}));
    EXPECT_TRUE(Entrega(codentrega).startsWith("Cancelada|"));
    EXPECT_EQ(Saldos(), inicio);
    EXPECT_TRUE(Enviado(440));
}

// A delivery a pass already cancelled (its stock given back) and whose order
// is pending again: the question and the outcome say so, and the skip only
// flags the order; the delivery's notes are not marked twice.
TEST_F(PularEntregaTest, AnAlreadyCancelledDeliveryIsToldAndLeftAsItIs)
{
    const auto inicio = Saldos();
    CriarJanela();
    Pedido(445, QStringLiteral("C1"), QString());
    const int codentrega = ImportarPeloPeriodo(445);
    Platform("update ws_pedidos set status = 'Cancelado', enviado = 0 where id = 445");
    PassarRestaurante();
    ASSERT_TRUE(Entrega(codentrega).startsWith("Cancelada|"));
    ASSERT_EQ(Saldos(), inicio);
    const QString cancelada = Entrega(codentrega);
    Platform("update ws_pedidos set enviado = 0 where id = 445");
    MostrarPendentes();

    Prompts->Answer(plat::mrYes);
    FPrincipal->PularPedidoSelecionado();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Prompts->Texts(),
              QStringList({QStringLiteral("O Pedido nº C1 já foi importado como entrega %1, já cancelada. Deseja pular o "
                                          "pedido e marcá-lo como enviado na nuvem?")
                               .arg(codentrega),
                           QStringLiteral("Pedido nº C1 pulado; a entrega %1 já estava cancelada.").arg(codentrega)}));
    EXPECT_EQ(Entrega(codentrega), cancelada);
    EXPECT_EQ(Saldos(), inicio);
    EXPECT_TRUE(Enviado(445));
}

// The order had no delivery when the question was asked; the period tool
// imported it while the question was open. "Sim" cancels that delivery too,
// and the outcome names it: what the skip found under the order's lock.
TEST_F(PularEntregaTest, ADeliveryWrittenWhileTheQuestionIsOpenIsNamedInTheOutcome)
{
    const auto inicio = Saldos();
    CriarJanela();
    Pedido(450, QStringLiteral("Q1"));
    MostrarPendentes();
    int codentrega = 0;
    Prompts->AoPerguntar = [&] { codentrega = ImportarPeloPeriodo(450); };
    Prompts->Answer(plat::mrYes);
    FPrincipal->PularPedidoSelecionado();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_GT(codentrega, 0);
    EXPECT_EQ(Prompts->Texts(),
              QStringList({"Deseja realmente pular o Pedido nº Q1 (Cliente Teste) e marcá-lo como enviado na nuvem?",
                           QStringLiteral("Pedido nº Q1 pulado; entrega %1 cancelada e estoque devolvido.")
                               .arg(codentrega)}));
    EXPECT_TRUE(Entrega(codentrega).startsWith("Cancelada|"));
    EXPECT_EQ(Saldos(), inicio);
    EXPECT_TRUE(Enviado(450));
}

// In back-office mode the period tool still writes deliveries: the skip
// names the delivery and its stock, and gives the stock back.
TEST_F(PularEntregaTest, APeriodToolDeliveryInBackOfficeModeIsCancelledWithItsStock)
{
    Config2("delivery_usar_restaurante = false");
    const auto inicio = Saldos();
    CriarJanela();
    ASSERT_TRUE(testsupport::RelerConfiguracoes(FPrincipal->Sessao()));
    Pedido(455, QStringLiteral("R1"));
    const int codentrega = ImportarPeloPeriodo(455);
    ASSERT_NE(Saldos(), inicio);
    Platform("update ws_pedidos set enviado = 0 where id = 455");
    MostrarPendentes();

    Prompts->Answer(plat::mrYes);
    FPrincipal->PularPedidoSelecionado();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Prompts->Texts(),
              QStringList({QStringLiteral("O Pedido nº R1 (Cliente Teste) já foi importado como entrega %1. A entrega %1 "
                                          "será cancelada e o estoque dela devolvido. Deseja pular o pedido e marcá-lo "
                                          "como enviado na nuvem?")
                               .arg(codentrega),
                           QStringLiteral("Pedido nº R1 pulado; entrega %1 cancelada e estoque devolvido.")
                               .arg(codentrega)}));
    EXPECT_EQ(Saldos(), inicio);
}

// A pending order with no local delivery: the usual question, the flag, and
// nothing written locally.
TEST_F(PularEntregaTest, SkippingAPendingOrderOnlyFlagsIt)
{
    CriarJanela();
    Pedido(410, QStringLiteral("P1"), QString());
    MostrarPendentes();
    const auto inicio = Saldos();
    Prompts->Answer(plat::mrYes);
    FPrincipal->PularPedidoSelecionado();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_FALSE(Prompts->Texts().isEmpty());
    EXPECT_EQ(Prompts->Texts()[0], "Deseja realmente pular o Pedido nº P1 e marcá-lo como enviado na nuvem?");
    EXPECT_TRUE(Enviado(410));
    EXPECT_EQ(Contar("select count(*) from entrega"), 0);
    EXPECT_EQ(Contar("select count(*) from cliente"), 0);
    EXPECT_EQ(Saldos(), inicio);
}

// The skip's steps, each refused in turn: the cancellation, the return of
// each kind of item, the flag and the local commit. Whatever fails, the
// delivery keeps its status and notes and every balance stays out; only a
// refused flag leaves the order unflagged (and is raised), a local failure
// is returned as text with the order flagged all the same.
TEST_F(PularEntregaTest, EachStepOfTheSkipFailingLeavesTheDeliveryAsItWas)
{
    Pedido(420);
    const int codentrega = ImportarPeloPeriodo(420);
    const auto importado = Saldos();
    const QString entrega = Entrega(codentrega);
    const struct {
        const char* passo;
        std::function<void()> falhar;
        bool flag;  // the order ends flagged
    } passos[] = {
        {"cancellation", [&] { FalharUpdate("entrega", "new.status = 'Cancelada'"); }, true},
        {"own product", [&] { FalharUpdate("produto", "new.codproduto = 1"); }, true},
        {"origin product", [&] { FalharUpdate("produto", "new.codproduto = 30"); }, true},
        {"composed product", [&] { FalharUpdate("produto", "new.codproduto = 21"); }, true},
        {"flag", [&] { FalharFlag("falha injetada"); }, false},
        {"commit", [&] { FalharCommit(); }, true},
    };
    for (const auto& p : passos) {
        Platform("update ws_pedidos set enviado = 0 where id = 420");
        p.falhar();
        QString falha;
        QString lancada;
        try {
            falha = Importador->PularPedido(420, 1, MyName()).FalhaLocal;
        } catch (const std::exception& e) {
            lancada = plat::ErrorMessage(e);
        }
        LimparFalhas();
        EXPECT_EQ(Entrega(codentrega), entrega) << p.passo;
        EXPECT_EQ(Saldos(), importado) << p.passo;
        EXPECT_EQ(Enviado(420), p.flag) << p.passo;
        EXPECT_TRUE((p.flag ? falha : lancada).contains("falha injetada"))
            << p.passo << ": " << falha.toStdString() << lancada.toStdString();
    }
    EXPECT_EQ(Importador->PularPedido(420, 1, MyName()).FalhaLocal, "");
    EXPECT_TRUE(Entrega(codentrega).startsWith("Cancelada|"));
    EXPECT_NE(Saldos(), importado);
}

// Once the order is flagged, the list is read again. A read that fails then
// (a fault injected at that step) still lets the operator read what the skip
// did, the delivery it left standing named in their words, with a word that
// the list on screen was not read again; that list is left as it was, not
// emptied. The server's words of both failures are the error log's alone.
TEST_F(PularEntregaTest, WhatTheSkipDidIsToldWhenItsListCannotBeReadAgain)
{
    CriarJanela();
    auto& trabalhador = testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao());
    const auto semFalha = qScopeGuard([&trabalhador] { trabalhador.InjetarFalhaImportador = nullptr; });
    trabalhador.InjetarFalhaImportador = [](const QString& passo) {
        if (passo == QLatin1String("lista"))
            throw plat::EConexaoPerdida(QStringLiteral("Conexão com o banco da plataforma perdida: Lost connection "
                                                       "to server during query"));
    };
    const QString arquivoLog = plat::ArquivoLog();
    const struct {
        int id;
        bool recusar;        // the server refuses the cancellation
        const char* feito;   // after "Pedido nº Ln pulado"; %1 the delivery
    } casos[] = {
        {460, false, "; entrega %1 cancelada e estoque devolvido."},
        {465, true,
         ".\r\n\r\nA entrega %1 não foi cancelada e continua ativa, com o estoque dela baixado: o banco de dados local "
         "recusou a operação (o motivo está no log de erros). O pedido já foi marcado como enviado e não volta à "
         "lista: cancele a entrega %1 no Orvalis."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        QFile::remove(arquivoLog);
        Pedido(c.id, QStringLiteral("L%1").arg(c.id));
        MostrarPendentes();
        const int codentrega = ImportarPeloPeriodo(c.id);
        ASSERT_GT(codentrega, 0);
        const QString entrega = Entrega(codentrega);
        auto& lista = DM1->QVerificar_ws_pedidos;
        ASSERT_EQ(lista.FieldByName("id").AsInteger(), c.id);
        const int linhas = lista.RecordCount();
        if (c.recusar)
            FalharUpdate("entrega", "new.status = 'Cancelada'");
        Prompts->Clear();
        Prompts->Answer(plat::mrYes);
        FPrincipal->PularPedidoSelecionado();
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        LimparFalhas();

        ASSERT_EQ(Prompts->Texts().size(), 2) << Prompts->Texts().join(" | ").toStdString();
        const QString resposta = Prompts->Texts()[1];
        EXPECT_EQ(resposta, QStringLiteral("Pedido nº L%1 pulado").arg(c.id) +
                                QString::fromUtf8(c.feito).arg(codentrega) +
                                QStringLiteral("\r\n\r\nA lista de pedidos não foi atualizada depois do pulo (o "
                                               "motivo está no log de erros): o pedido nº L%1 continua nela até a "
                                               "próxima leitura, mas já está marcado como enviado.")
                                    .arg(c.id));
        // The orders' line tells what is left to do, as the answer does.
        const QString linha = c.recusar ? QStringLiteral("Pedido L%1 pulado: cancele no Orvalis a entrega %2, que "
                                                         "continua ativa")
                                              .arg(c.id)
                                              .arg(codentrega)
                                        : QStringLiteral("Pedido L%1 pulado em ").arg(c.id);
        EXPECT_TRUE(FPrincipal->Label2->text().startsWith(linha)) << FPrincipal->Label2->text().toStdString();
        EXPECT_TRUE(Enviado(c.id));
        if (c.recusar)
            EXPECT_EQ(Entrega(codentrega), entrega);
        else
            EXPECT_TRUE(Entrega(codentrega).startsWith("Cancelada|"));
        EXPECT_EQ(lista.RecordCount(), linhas);
        EXPECT_EQ(lista.FieldByName("id").AsInteger(), c.id);
        QFile f(arquivoLog);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivoLog.toStdString();
        const QString log = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(log.contains("Lost connection to server during query")) << log.toStdString();
        EXPECT_EQ(log.contains("falha injetada"), c.recusar) << log.toStdString();
    }
}

// How "Sair" reaches the program while a skip waits for a till that holds
// a balance of the delivery it cancels, past each try's short wait; or
// nothing ends it and the program goes on.
enum class TFimDuranteOPulo {
    Sair,                 // the operator's "Sair"
    Sinal,                // SIGTERM, nobody at the screen
    SinalComACaixaAberta, // the operator's "Sair", then SIGTERM while its box waits
    Nenhum                // the skip ends with the program running
};

// What the program showed and did: the boxes, whether "Fechar" had been told
// when the answer's box was shown, and the grid's orders and the orders' line
// then; the memo, the orders' line while the skip waited and once it ended,
// the grid's orders then, the error log.
struct TFimDoPulo {
    int CodEntrega = 0;
    QString EntregaAntes, EntregaDepois;
    bool SaldosIntactos = false;
    QStringList Caixas;
    int FecharAoMostrar = -1;  // Fechar told so far when the answer's box showed
    QList<int> GradeAoMostrar{-1};
    QString LinhaAoMostrar;
    int Fechar = 0;
    QString Memo, Label1, Label2, LinhaDuranteAEspera, Log;
    QList<int> Grade;
};

// The grid's orders by platform id.
QList<int> OrdensDaGrade()
{
    QList<int> ids;
    auto& grade = DM1->QVerificar_ws_pedidos;
    for (grade.First(); !grade.Eof(); grade.Next())
        ids << grade.FieldByName(QStringLiteral("id")).AsInteger();
    return ids;
}

class PularEntregaAoSairTest : public PularEntregaTest {
protected:
    TFimDoPulo SairDuranteOPulo(TFimDuranteOPulo modo)
    {
        TFimDoPulo f;
        CriarJanela();
        TSessaoPrograma& sessao = FPrincipal->Sessao();
        Pedido(470, QStringLiteral("S1"));
        MostrarPendentes();
        f.CodEntrega = ImportarPeloPeriodo(470);
        EXPECT_GT(f.CodEntrega, 0);
        f.EntregaAntes = Entrega(f.CodEntrega);
        const auto importado = Saldos();
        const QString arquivoLog = plat::ArquivoLog();
        QFile::remove(arquivoLog);
        TPedidosDeFim fim;
        fim.Ouvir(sessao);

        // The till, on a session of its own, holds the balance of the bread
        // the sandwich went out through.
        plat::TDBConnection caixa;
        caixa.AplicarConfiguracao(LocalConn.Configuracao());
        caixa.Connect();
        caixa.ExecSQL("begin");
        caixa.ExecSQL("select 1 from produto where codproduto = 20 for update");
        auto soltar = qScopeGuard([&caixa] { caixa.ExecSQL("rollback"); });

        QSignalSpy fechar(&sessao, &TSessaoPrograma::Fechar);
        Prompts->Answer(plat::mrYes);
        FPrincipal->PularPedidoSelecionado();
        EXPECT_TRUE(AguardarEsperaPorTrava());
        EXPECT_EQ(sessao.Trabalho(), TTrabalho::Pulo);
        // The orders' line says which order waits, and on what.
        const QString espera = QStringLiteral("Pulando o pedido S1: registro em uso por outro programa (um caixa do "
                                              "Orvalis, por exemplo); aguardando...");
        // Compared below, with what it said instead when it never came.
        (void)QTest::qWaitFor([&] { return FPrincipal->Label2->text() == espera; }, 10000);
        f.LinhaDuranteAEspera = FPrincipal->Label2->text();

        Prompts->AoMostrar = [&] {
            f.FecharAoMostrar = int(fechar.count());
            f.GradeAoMostrar = OrdensDaGrade();
            f.LinhaAoMostrar = FPrincipal->Label2->text();
            if (modo != TFimDuranteOPulo::SinalComACaixaAberta)
                return;
            // Nobody answers: the signal ends the program under the box.
            EXPECT_TRUE(sessao.AguardandoOperador());
            EXPECT_EQ(::raise(SIGTERM), 0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return fechar.count() > 0; }, 30000));
        };
        if (modo == TFimDuranteOPulo::Nenhum) {
            EXPECT_TRUE(testsupport::AguardarTrabalho(sessao));
        } else {
            if (modo == TFimDuranteOPulo::Sinal)
                EXPECT_EQ(::raise(SIGTERM), 0);
            else
                FPrincipal->Sair1->trigger();
            EXPECT_TRUE(QTest::qWaitFor([&] { return sessao.Encerrando(); }, 10000));
            EXPECT_FALSE(sessao.PodeFechar());
            EXPECT_TRUE(QTest::qWaitFor([&] { return fechar.count() > 0; }, 60000));
        }
        Prompts->AoMostrar = nullptr;
        soltar.dismiss();
        caixa.ExecSQL("rollback");
        QCoreApplication::processEvents();

        f.Caixas = Prompts->Texts();
        f.Fechar = int(fechar.count());
        f.Memo = FPrincipal->Memo1->toPlainText();
        f.Label1 = FPrincipal->Label1->text();
        f.Label2 = FPrincipal->Label2->text();
        f.Grade = OrdensDaGrade();
        f.EntregaDepois = Entrega(f.CodEntrega);
        f.SaldosIntactos = Saldos() == importado;
        QFile log(arquivoLog);
        if (log.open(QIODevice::ReadOnly))
            f.Log = QString::fromUtf8(log.readAll());
        return f;
    }

    // What the skip left: the order flagged, the delivery and its stock as
    // they were; the memo and the log name the delivery left standing in the
    // operator's words, the server's only in the log; the grid no longer
    // lists the order, and the orders' line tells the skip's outcome in place
    // of its wait, after "Sair" too.
    void ConferirOQueFicou(const TFimDoPulo& f)
    {
        const QString falha = Falha(f.CodEntrega);
        EXPECT_EQ(f.LinhaDuranteAEspera.toStdString(),
                  "Pulando o pedido S1: registro em uso por outro programa (um caixa do Orvalis, por exemplo); "
                  "aguardando...");
        EXPECT_TRUE(f.Memo.endsWith(QStringLiteral(" [PularPedidoSelecionado] Pedido nº S1 pulado.\n") + falha))
            << f.Memo.toStdString();
        for (const char* servidor : {"lock timeout", "registro em uso", "tente de novo"})
            EXPECT_FALSE(f.Memo.contains(QLatin1String(servidor))) << servidor;
        EXPECT_EQ(f.Label1, "Encerrando após o pedido em andamento...");
        EXPECT_EQ(f.Label2, Linha(f.CodEntrega));
        EXPECT_TRUE(Enviado(470));
        EXPECT_EQ(f.EntregaDepois, f.EntregaAntes);
        EXPECT_TRUE(f.SaldosIntactos);
        EXPECT_EQ(f.Grade, QList<int>{});
        EXPECT_TRUE(f.Log.contains(falha + QStringLiteral(" Detalhe: ") + plat::TextoRegistroEmUso()))
            << f.Log.toStdString();
        EXPECT_TRUE(f.Log.contains("lock timeout")) << f.Log.toStdString();
        EXPECT_EQ(f.Fechar, 1);
    }
    // The orders' line once the skip has ended.
    static QString Linha(int codentrega)
    {
        return QStringLiteral("Pedido S1 pulado: cancele no Orvalis a entrega %1, que continua ativa").arg(codentrega);
    }
    static QString Falha(int codentrega)
    {
        return QStringLiteral("A entrega %1 não foi cancelada e continua ativa, com o estoque dela baixado: outro "
                              "programa (um caixa do Orvalis, por exemplo) estava com ela ou com o estoque dela em "
                              "uso. O pedido já foi marcado como enviado e não volta à lista: cancele a entrega %1 "
                              "no Orvalis.")
            .arg(codentrega);
    }
};

// The operator's "Sair" while the skip waits: the skip ends, and its answer,
// naming the delivery left standing (the order left the list, so nothing
// else will), is shown in its box before the program ends, over a grid and
// an orders' line that show the skip done; the program ends once it is
// answered.
TEST_F(PularEntregaAoSairTest, SairShowsTheSkipsAnswerBeforeTheProgramEnds)
{
    const TFimDoPulo f = SairDuranteOPulo(TFimDuranteOPulo::Sair);
    ConferirOQueFicou(f);
    ASSERT_EQ(f.Caixas.size(), 2) << f.Caixas.join(" | ").toStdString();
    EXPECT_EQ(f.Caixas[1], QStringLiteral("Pedido nº S1 pulado.\r\n\r\n") + Falha(f.CodEntrega));
    EXPECT_EQ(f.FecharAoMostrar, 0);
    EXPECT_EQ(f.GradeAoMostrar, QList<int>{});
    EXPECT_EQ(f.LinhaAoMostrar, Linha(f.CodEntrega));
}

// Nothing ends the program: the skip's outcome replaces its wait on the
// orders' line, naming the delivery left standing, and its box says why.
TEST_F(PularEntregaAoSairTest, TheSkipsOutcomeReplacesItsWaitOnTheOrdersLine)
{
    const TFimDoPulo f = SairDuranteOPulo(TFimDuranteOPulo::Nenhum);
    EXPECT_EQ(f.Label2, Linha(f.CodEntrega));
    EXPECT_EQ(f.Grade, QList<int>{});
    EXPECT_TRUE(Enviado(470));
    EXPECT_EQ(f.EntregaDepois, f.EntregaAntes);
    ASSERT_EQ(f.Caixas.size(), 2) << f.Caixas.join(" | ").toStdString();
    EXPECT_EQ(f.Caixas[1], QStringLiteral("Pedido nº S1 pulado.\r\n\r\n") + Falha(f.CodEntrega));
    EXPECT_EQ(f.LinhaAoMostrar, Linha(f.CodEntrega));
    EXPECT_EQ(f.Fechar, 0);
}

// A signal with nobody at the screen (a desktop's logout, a service
// manager): no box holds the end; the memo and the error log keep the
// answer.
TEST_F(PularEntregaAoSairTest, ASignalEndsTheProgramWithoutWaitingForABox)
{
    const TFimDoPulo f = SairDuranteOPulo(TFimDuranteOPulo::Sinal);
    ConferirOQueFicou(f);
    EXPECT_EQ(f.Caixas.size(), 1) << f.Caixas.join(" | ").toStdString();
}

// A signal while the answer's box waits for an operator who may not be
// there ends the program under it.
TEST_F(PularEntregaAoSairTest, ASignalWhileTheAnswersBoxWaitsEndsTheProgram)
{
    const TFimDoPulo f = SairDuranteOPulo(TFimDuranteOPulo::SinalComACaixaAberta);
    ConferirOQueFicou(f);
    ASSERT_EQ(f.Caixas.size(), 2) << f.Caixas.join(" | ").toStdString();
    EXPECT_EQ(f.FecharAoMostrar, 0);
}

// The restaurant pass meets an order the period tool imported, now cancelled
// on the platform: the delivery is cancelled with its stock given back, then
// the order is flagged. A refused step leaves the delivery, its stock and the
// order pending for the next pass; a refused flag after the commit leaves the
// delivery cancelled and the next pass flags it, giving nothing back twice.
TEST_F(PularEntregaTest, ARestaurantPassCancellingAnImportedDeliveryGivesItsStockBack)
{
    const auto inicio = Saldos();
    Pedido(430);
    const int codentrega = ImportarPeloPeriodo(430);
    const auto importado = Saldos();
    const QString entrega = Entrega(codentrega);
    Platform("update ws_pedidos set status = 'Cancelado', enviado = 0 where id = 430");

    const struct {
        const char* passo;
        std::function<void()> falhar;
    } passos[] = {
        {"status", [&] { FalharUpdate("entrega", "new.status = 'Cancelada'"); }},
        {"origin product", [&] { FalharUpdate("produto", "new.codproduto = 30"); }},
        {"composed product", [&] { FalharUpdate("produto", "new.codproduto = 20"); }},
        {"commit", [&] { FalharCommit(); }},
    };
    for (const auto& p : passos) {
        p.falhar();
        PassarRestaurante();
        LimparFalhas();
        EXPECT_EQ(Entrega(codentrega), entrega) << p.passo;
        EXPECT_EQ(Saldos(), importado) << p.passo;
        EXPECT_FALSE(Enviado(430)) << p.passo;
    }

    FalharFlag("falha injetada");
    PassarRestaurante();
    LimparFalhas();
    EXPECT_TRUE(Entrega(codentrega).startsWith("Cancelada|"));
    EXPECT_EQ(Entrega(codentrega).section(u'|', 2), "true/true,true/true,true/true");
    EXPECT_EQ(Saldos(), inicio);
    EXPECT_FALSE(Enviado(430));

    PassarRestaurante();
    EXPECT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    EXPECT_TRUE(Enviado(430));
    EXPECT_EQ(Saldos(), inicio);
}

}  // namespace
