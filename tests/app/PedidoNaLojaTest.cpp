// A platform order is one document in the shop, whichever road wrote it and
// whichever mode the shop runs in now. An order whose flag was lost after its
// commit comes back pending; the road that meets it finds it as a delivery (the
// restaurant pass's, or the period tool's in either mode), as a back-office
// order, or as both, and writes nothing again: it flags it, or, when the
// platform cancelled it, cancels what stands.
#include "Controller.EntregaIntegracao.h"
#include "QtPrinters.h"
#include "RestauranteFixture.h"
#include "uDMImportarPeriodo.h"
#include "uImportacaoPeriodo.h"
#include "uImportacaoTarune.h"
#include "uOrigemPedido.h"
#include "uPassagemPedidos.h"
#include "uPedidoNaLoja.h"
#include "uPedidoPlataforma.h"
#include "Sinais.h"
#include "SqlTrace.h"
#include "vtConexaoLocal.h"
#include "vtEstoque.h"
#include "vtPoolQuery.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using testsupport::ItemPlataforma;
using testsupport::PedidoPlataforma;
using testsupport::TipoFalha;
using TS = TSituacaoImportacao;

namespace {

// The order lock every road of ours takes, as psql would take it.
constexpr int kClasseTravaPedido = 1162892356;

// Another program writing to the shop's database beside a road of ours (the
// point of sale, or a copy of ours holding an order's lock), on a thread of
// its own, since a session serves only the thread that opened it. In one
// transaction it runs `antes` and says so; then, once `aguardar` has seen the
// road wait for what it holds (on a second session, which sees the server's
// state as it is now), it runs `depois` and commits.
class OutraSessao {
public:
    using Espera = std::function<bool(plat::TDBConnection&)>;

    OutraSessao(const QString& banco, const QStringList& antes, Espera aguardar, const QStringList& depois)
    {
        FEscreveu = FPromessa.get_future();
        FThread = std::thread([this, banco, antes, aguardar, depois] {
            bool avisou = false;
            try {
                plat::TDBConnection conexao, observador;
                testsupport::ConfigurePg(conexao, banco);
                testsupport::ConfigurePg(observador, banco);
                conexao.Connect();
                observador.Connect();
                plat::TDBTransaction transacao(conexao);
                Executar(conexao, antes);
                avisou = true;
                FPromessa.set_value();
                FViu = aguardar(observador);
                Executar(conexao, depois);
                transacao.Commit();
            } catch (const std::exception& e) {
                FErro = plat::ErrorMessage(e);
            }
            if (!avisou)
                FPromessa.set_value();
        });
        // What the road is to meet stands before it starts.
        FEscreveu.wait();
    }
    ~OutraSessao() { Terminar(); }

    // Joins the thread: what failed there, empty when nothing did.
    QString Terminar()
    {
        if (FThread.joinable())
            FThread.join();
        return FErro;
    }
    // The road was seen waiting for what this session held.
    bool Viu() const { return FViu; }

private:
    static void Executar(plat::TDBConnection& conexao, const QStringList& sql)
    {
        for (const QString& texto : sql) {
            plat::TDBQuery q(&conexao);
            q.SetSQL(texto);
            if (texto.startsWith(QLatin1String("select")))
                q.Open();
            else
                q.ExecSQL();
        }
    }

    std::promise<void> FPromessa;
    std::future<void> FEscreveu;
    std::atomic<bool> FViu{false};
    QString FErro;
    std::thread FThread;
};

// Waits until the backend `pid` waits for a row (or any lock) another session
// holds; false after 30 s without it.
OutraSessao::Espera AguardandoLinha(int pid)
{
    return [pid](plat::TDBConnection& conexao) {
        plat::TDBQuery q(&conexao);
        q.SetSQL(QStringLiteral("select count(*) as n from pg_stat_activity where pid = %1 and wait_event_type = "
                                "'Lock'")
                     .arg(pid));
        QElapsedTimer relogio;
        relogio.start();
        for (;;) {
            q.Open();
            const bool esperando = q.FieldByName(QStringLiteral("n")).AsInteger() > 0;
            q.Close();
            if (esperando)
                return true;
            if (relogio.elapsed() >= 30000)
                return false;
            QThread::msleep(20);
        }
    };
}

// Waits until a session waits for platform order `id`'s lock.
OutraSessao::Espera AguardandoTravaDoPedido(int id)
{
    return [id](plat::TDBConnection& conexao) { return testsupport::EsperarTravaAguardada(conexao, id, 30000); };
}

// How the rows `onde` selects ("entrega where codentrega = 5") stand, tried
// from `conexao` without waiting: "-" free, "U" locked by another session in
// a mode that lets a foreign key's check through (`for no key update`), "K"
// locked against that check too (`for update`).
QString Sonda(plat::TDBConnection& conexao, const QString& onde)
{
    const auto travada = [&](const char* modo) {
        plat::TDBQuery q(&conexao);
        q.SetSQL(QStringLiteral("select 1 from %1 for %2 nowait").arg(onde, QLatin1String(modo)));
        try {
            q.Open();
            q.Close();
            return false;
        } catch (const plat::EDatabaseError& e) {
            if (e.SqlState() == QLatin1String("55P03"))
                return true;
            throw;
        }
    };
    if (!travada("update"))
        return QStringLiteral("-");
    return travada("key share") ? QStringLiteral("K") : QStringLiteral("U");
}

// The shop's one numbering lock, as psql would take it.
constexpr int kClasseTravaSequencia = 1162892113;

int BackendPid(plat::TDBConnection& conexao)
{
    plat::TDBQuery q(&conexao);
    q.SetSQL("select pg_backend_pid() as pid");
    q.Open();
    return q.FieldByName("pid").AsInteger();
}

// Reads the count `sql` answers on `conexao` until it is above 0; false after 30 s.
bool AguardarContagem(plat::TDBConnection& conexao, const QString& sql)
{
    plat::TDBQuery q(&conexao);
    q.SetSQL(sql);
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        q.Open();
        const bool visto = q.Fields()[0]->AsInteger() > 0;
        q.Close();
        if (visto)
            return true;
        if (relogio.elapsed() >= 30000)
            return false;
        QThread::msleep(20);
    }
}

// Until backend `pid` waits for a lock that backend `por` holds.
bool AguardarBloqueio(plat::TDBConnection& conexao, int pid, int por)
{
    return AguardarContagem(conexao, QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and %2 = "
                                                    "any(pg_blocking_pids(%1))")
                                         .arg(pid)
                                         .arg(por));
}

// Whether the shop's numbering lock is free, tried from `conexao` as a
// second import would, without waiting (and let go with the statement): "-"
// free, "X" held by another session.
QString SondaNumeracao(plat::TDBConnection& conexao)
{
    plat::TDBQuery q(&conexao);
    q.SetSQL(QStringLiteral("select pg_try_advisory_xact_lock(%1, 0) as livre").arg(kClasseTravaSequencia));
    q.Open();
    const bool livre = q.FieldByName("livre").AsBoolean();
    q.Close();
    return livre ? QStringLiteral("-") : QStringLiteral("X");
}

// When backend `pid`'s open transaction began, as the server tells it: two
// waits of one unit of work show the same.
QString InicioDaTransacao(plat::TDBConnection& conexao, int pid)
{
    plat::TDBQuery q(&conexao);
    q.SetSQL(QStringLiteral("select coalesce(xact_start::text, '') as inicio from pg_stat_activity where pid = %1")
                 .arg(pid));
    q.Open();
    const QString inicio = q.IsEmpty() ? QString() : q.FieldByName("inicio").AsString();
    q.Close();
    return inicio;
}

// A till (or any program beside ours) on a thread of its own, in one
// transaction driven step by step: each step waits until an observer session
// sees the server in the state it asks for (a session waiting for a lock the
// till holds, say), then runs its statements; after the last step the
// transaction commits. The test reads the till's backend (Pid), waits for a
// step to have run (Feito) and joins it (Terminar).
class Caixa {
public:
    // On the observer session, given the till's own backend; false: the
    // state was never seen (the step runs all the same).
    using Espera = std::function<bool(plat::TDBConnection& observador, int proprio)>;
    struct Passo {
        Espera Antes;  // empty: at once
        QStringList Sql;
    };

    Caixa(const QString& banco, std::vector<Passo> passos)
    {
        FThread = std::thread([this, banco, passos = std::move(passos)] {
            try {
                plat::TDBConnection conexao, observador;
                testsupport::ConfigurePg(conexao, banco);
                testsupport::ConfigurePg(observador, banco);
                conexao.Connect();
                observador.Connect();
                plat::TDBTransaction transacao(conexao);
                const int pid = BackendPid(conexao);
                Avisar([&] { FPid = pid; });
                for (const Passo& passo : passos) {
                    if (passo.Antes && !passo.Antes(observador, pid))
                        FViu = false;
                    for (const QString& texto : passo.Sql) {
                        plat::TDBQuery q(&conexao);
                        q.SetSQL(texto);
                        if (texto.startsWith(QLatin1String("select")))
                            q.Open();
                        else
                            q.ExecSQL();
                    }
                    Avisar([&] { ++FFeitos; });
                }
                transacao.Commit();
            } catch (const std::exception& e) {
                FErro = plat::ErrorMessage(e);
            }
            Avisar([&] { FFim = true; });
        });
        std::unique_lock<std::mutex> trava(FMutex);
        FMudou.wait(trava, [this] { return FPid > 0 || FFim; });
    }
    ~Caixa() { Terminar(); }

    int Pid() const { return FPid; }
    // Waits until the first `n` steps have run, or the till ended (at most a
    // minute): whether they ran.
    bool Feito(int n)
    {
        std::unique_lock<std::mutex> trava(FMutex);
        FMudou.wait_for(trava, std::chrono::minutes(1), [&] { return FFeitos >= n || FFim; });
        return FFeitos >= n;
    }
    // Joins the thread: what failed there, empty when nothing did.
    QString Terminar()
    {
        if (FThread.joinable())
            FThread.join();
        return FErro;
    }
    // Every step saw what it waited for.
    bool Viu() const { return FViu; }

private:
    template <class F>
    void Avisar(F&& mudar)
    {
        {
            std::lock_guard<std::mutex> trava(FMutex);
            mudar();
        }
        FMudou.notify_all();
    }

    std::mutex FMutex;
    std::condition_variable FMudou;
    int FPid = 0, FFeitos = 0;
    bool FFim = false;
    std::atomic<bool> FViu{true};
    QString FErro;
    std::thread FThread;
};

class PedidoNaLojaTest : public testsupport::RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        Local("set client_min_messages = warning");
        for (const char* t : {"producaoproduto", "producao", "produtoorigemfinal", "emitente"})
            Local(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        Local("insert into emitente (codemitente, razaosocial, codcidade) values (1, 'Loja Demo', 2)");
        Local("update configuracao set utilizarbaixaestoquerestaurante = true, utilizabaixaautomaticacomposicao = "
              "true");
        // Pizza goes out by itself; Refrigerante through its origin product;
        // Lanche, composed, is made from its recipe.
        Local("update produto set tipo = 'Normal', quantidade = 100 where codproduto = 1");
        Local("update produto set tipo = 'Produto Baixar', quantidade = 0 where codproduto = 2");
        Local("update produto set tipo = 'Composto', quantidade = 0 where codproduto = 3");
        Local("insert into produto (codproduto, descricao, tipo, quantidade) values (20, 'Pão', 'Normal', 100), "
              "(21, 'Carne', 'Normal', 100), (30, 'Xarope', 'Normal', 100)");
        Local("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) values (30, 2, 2), "
              "(20, 3, 1), (21, 3, 0.5)");
        // What a till adds to a delivery (ItemDoCaixa).
        Local("insert into produto (codproduto, descricao, tipo, quantidade) values (40, 'Suco', 'Normal', 100)");
        testsupport::ConfigurePg(Ctl, PgName());
        Ctl.Connect();
        Registro = std::make_unique<vt::TConexaoLocal::TRegistro>(Ctl);
        DM = std::make_unique<TDMImportarPeriodo>(Ctl, SvcNuvem);
    }
    void TearDown() override
    {
        LimparFalhas();
        DM.reset();
        Registro.reset();
        RestauranteFixture::TearDown();
    }

    TAmbienteImportacao Ambiente() { return {SvcLocal, SvcNuvem, *DM, MyName(), Config()}; }

    // A pending order of its own customer, by default of the three kinds of
    // product.
    void Pedido(int id, const QString& status = QStringLiteral("Aberto"),
                const QList<ItemPlataforma>& itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}},
                                                      ItemPlataforma{102, 2, 12, "Não", "Refri", {}},
                                                      ItemPlataforma{103, 1, 20, "Não", "Lanche", {}}})
    {
        PedidoPlataforma p;
        p.Id = id;
        p.Status = status;
        p.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
        p.Itens = itens;
        InserirPedido(p);
    }
    // The platform order as the lists read it, flagged or not.
    TPedidoPlataforma Lido(int id)
    {
        QString sql = QString::fromUtf8(kSqlPedidosPendentes);
        sql = sql.left(sql.indexOf(QStringLiteral(" where p.user_id"))) + QStringLiteral(" where p.id = :id");
        plat::TDBQuery q(&PlatformConn);
        q.SetSQL(sql);
        q.ParamByName("user_id") = 1;
        q.ParamByName("id") = id;
        q.Open();
        return LerPedidoPlataforma(q);
    }
    // The order pending again, its flag lost, in `status` on the platform.
    void PerderFlag(int id, const QString& status = QStringLiteral("Aberto"))
    {
        Platform(QStringLiteral("update ws_pedidos set enviado = 0, status = '%1' where id = %2").arg(status).arg(id));
    }

    // The order as the period tool writes it, in either mode: a delivery whose
    // items lowered stock.
    int ComoEntrega(int id)
    {
        const auto r = TImportacaoTarune::ImportarPedido(Ambiente(), Lido(id));
        EXPECT_EQ(r.Situacao, TS::siImportado) << r.Mensagem.toStdString();
        return r.CodEntrega;
    }
    // The order as the back-office pass writes it.
    int ComoPedidoVenda(int id)
    {
        Importador->ImportarPedidosRetaguarda({Lido(id)}, 1, MyName(), Relatorio);
        return LocalValue(QStringLiteral("select codpedidovenda from pedidovenda where codigopedidotarunedelivery = %1")
                              .arg(id))
            .toInt();
    }
    void PassarRetaguarda(int id) { Importador->ImportarPedidosRetaguarda({Lido(id)}, 1, MyName(), Relatorio); }
    void PassarRestaurante(int id) { Importador->ImportarPedidosRestaurante({Lido(id)}, Config(), 1, MyName(), Relatorio); }

    // Every balance the three items move, and the till's item's, by product.
    QList<QVariantList> Saldos()
    {
        return Linhas("select codproduto, quantidade::float8 from produto where codproduto in (1, 2, 3, 20, 21, 30, "
                      "40) order by codproduto");
    }
    // An item of product 40, two of it, that a till added to the delivery
    // without lowering its stock yet; its key.
    int ItemDoCaixa(int codentrega)
    {
        return LocalValue(QStringLiteral("insert into produtoentrega (codentrega, codproduto, quantidade, valorunitario, "
                                         "valortotal) values (%1, 40, 2, 5, 10) returning sequencia")
                              .arg(codentrega))
            .toInt();
    }
    // A delivery's status and its items' stock flags; a back-office order's
    // status and its item count.
    QString Entrega(int codentrega)
    {
        return LocalValue(QStringLiteral("select concat_ws('|', e.status, (select string_agg(pe.baixouestoque || '/' "
                                         "|| pe.voltouestoque, ',' order by pe.sequencia) from produtoentrega pe where "
                                         "pe.codentrega = e.codentrega)) from entrega e where e.codentrega = %1")
                              .arg(codentrega))
            .toString();
    }
    QString PedidoVenda(int codpedidovenda)
    {
        return LocalValue(QStringLiteral("select v.status || '|' || (select count(*) from produtopedidovenda i where "
                                         "i.codpedidovenda = v.codpedidovenda) from pedidovenda v where "
                                         "v.codpedidovenda = %1")
                              .arg(codpedidovenda))
            .toString();
    }
    int Documentos(const char* tabela, int id)
    {
        return Contar(QStringLiteral("select count(*) from %1 where codigopedidotarunedelivery = %2")
                          .arg(QLatin1String(tabela))
                          .arg(id));
    }

    // A second delivery of the order, as earlier versions could write one: a
    // twin order's, imported with its stock, then linked to `id`.
    int Gemea(int id)
    {
        Pedido(id + 50);
        const int codentrega = ComoEntrega(id + 50);
        Local(QStringLiteral("update entrega set codigopedidotarunedelivery = %1 where codentrega = %2")
                  .arg(id)
                  .arg(codentrega));
        return codentrega;
    }
    // A back-office order of the order, open.
    int NovoPedidoVenda(int id)
    {
        Local(QStringLiteral("insert into pedidovenda (codigopedidotarunedelivery, tipo, status) values (%1, 'P', 'A')")
                  .arg(id));
        return LocalValue("select max(codpedidovenda) from pedidovenda").toInt();
    }
    // Refuses every update of `tabela` that matches `quando`.
    void FalharUpdate(const char* tabela, const QString& quando)
    {
        Local("create or replace function teste_falha() returns trigger language plpgsql as $$ begin raise exception "
              "'falha injetada'; end $$");
        Local(QStringLiteral("create trigger teste_falha before update on %1 for each row when (%2) execute function "
                             "teste_falha()")
                  .arg(QLatin1String(tabela), quando));
    }
    void LimparFalhas()
    {
        for (const char* t : {"entrega", "pedidovenda", "produto"})
            Local(QStringLiteral("drop trigger if exists teste_falha on %1").arg(QLatin1String(t)));
    }

    // The roads that meet an order cancelled on the platform.
    enum class Estrada { Restaurante, Retaguarda, PorPedido, Pulo };
    static const char* Nome(Estrada e)
    {
        switch (e) {
        case Estrada::Restaurante: return "restaurant pass";
        case Estrada::Retaguarda: return "back-office pass";
        case Estrada::PorPedido: return "per-order import";
        case Estrada::Pulo: return "skip";
        }
        return "";
    }
    // What a road did with the orders `ids`: a pass's failure (what would
    // pause the work), the per-order import's answer for the first, the
    // skip's question and answer for the first.
    struct TPassou {
        QString Erro;
        bool ConexaoPerdida = false;  // what failed was the connection: the error pause
        TResultadoImportacaoTarune Resultado;
        QString Pergunta, Resposta;
    };
    TPassou Passar(Estrada e, const QList<int>& ids)
    {
        Relatorio.UltimoMemo.clear();
        Relatorio.UltimaSituacaoPedidos.clear();
        Relatorio.Erros.clear();
        QList<TPedidoPlataforma> pedidos;
        for (int id : ids)
            pedidos << Lido(id);
        TPassou r;
        try {
            switch (e) {
            case Estrada::Restaurante: Importador->ImportarPedidosRestaurante(pedidos, Config(), 1, MyName(), Relatorio); break;
            case Estrada::Retaguarda: Importador->ImportarPedidosRetaguarda(pedidos, 1, MyName(), Relatorio); break;
            case Estrada::PorPedido: r.Resultado = TImportacaoTarune::ImportarPedido(Ambiente(), pedidos[0]); break;
            case Estrada::Pulo:
                r.Pergunta = PerguntaPulo(pedidos[0], ConferirPulo(*Importador, SvcLocal, SvcNuvem, ids[0], 1, MyName()));
                r.Resposta = ResultadoPulo(pedidos[0].CodigoPedido, Importador->PularPedido(ids[0], 1, MyName()));
                break;
            }
        } catch (const plat::EConexaoPerdida& ex) {
            r.Erro = plat::ErrorMessage(ex);
            r.ConexaoPerdida = true;
        } catch (const std::exception& ex) {
            r.Erro = plat::ErrorMessage(ex);
        }
        return r;
    }

    // The backend of a session, as pg_stat_activity names it.
    static int Pid(plat::TDBConnection& conexao) { return BackendPid(conexao); }
    // The session a road writes the shop on: the per-order import's is the
    // thread's registered one, the passes' and the skip's their own.
    plat::TDBConnection& SessaoDaEstrada(Estrada e) { return e == Estrada::PorPedido ? Ctl : SvcLocal; }
    int CodVenda(int codentrega)
    {
        return LocalValue(QStringLiteral("select coalesce(codvenda, 0) from entrega where codentrega = %1").arg(codentrega))
            .toInt();
    }
    static QString Origem(Estrada e)
    {
        return e == Estrada::Restaurante ? QStringLiteral("ImportaRestaurante") : QStringLiteral("ImportaRetaguarda");
    }

    // Document `de` of `tabela` ("entrega" or "pedidovenda") moved, with its
    // items, its payment and its record of origin, to key `para`, as the
    // shop's history may key one (a sequence started at its minimum, two
    // shops' data merged).
    void Rechavear(const char* tabela, int de, int para)
    {
        const QString documento = QLatin1String(tabela);
        const QStringList linhas = documento == QLatin1String("entrega")
                                       ? QStringList{"entrega", "produtoentrega", "pagamentoparcial"}
                                       : QStringList{"pedidovenda", "produtopedidovenda"};
        for (const QString& t : linhas)
            Local(QStringLiteral("update %1 set cod%2 = %3 where cod%2 = %4").arg(t, documento).arg(para).arg(de));
        Local(QStringLiteral("update %1 set codigo = %2 where documento = '%3' and codigo = %4")
                  .arg(QLatin1String(origempedido::kTabela))
                  .arg(para)
                  .arg(documento)
                  .arg(de));
    }
    // A key of `tabela` no document holds.
    int ChaveLivre(const char* tabela)
    {
        return LocalValue(QStringLiteral("select nextval(pg_get_serial_sequence('%1', 'cod%1'))")
                              .arg(QLatin1String(tabela)))
            .toInt();
    }
    // How the period tool's listing shows order `id`.
    QString NaListagem(int id)
    {
        const QDate dia(2026, 12, 14);
        DM->ListarPedidos(1, MyName(), QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0)), true,
                          true, true, true);
        return DM->SituacaoDaLinha(int(DM->IdsListados().indexOf(id)));
    }

    plat::TDBConnection Ctl;
    std::unique_ptr<vt::TConexaoLocal::TRegistro> Registro;
    std::unique_ptr<TDMImportarPeriodo> DM;
};

// Back-office mode meets an order the period tool imported as a delivery, or
// one that an earlier version left as both documents. Not cancelled: nothing
// is written and the order is flagged, silently. Cancelled on the platform:
// the delivery is cancelled with exactly the stock its import lowered given
// back, and a back-office order beside it becomes "C", in one unit. A
// delivery missing items is left pending and told, as the restaurant pass
// does.
TEST_F(PedidoNaLojaTest, TheBackOfficePassMeetsAnOrderStandingAsADelivery)
{
    const struct {
        const char* nome;
        bool comPedidoVenda;  // a back-office order stands beside the delivery
        const char* status;   // on the platform
        bool faltaItem;       // the delivery lost one of its items
    } casos[] = {
        {"a delivery", false, "Aberto", false},
        {"a delivery, cancelled on the platform", false, "Cancelado", false},
        {"both documents", true, "Em Andamento", false},
        {"both documents, cancelled on the platform", true, "Cancelado", false},
        {"a delivery missing an item", false, "Finalizado", true},
    };
    int id = 500;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        Pedido(id);
        const auto inicio = Saldos();
        const int codentrega = ComoEntrega(id);
        ASSERT_GT(codentrega, 0);
        if (c.faltaItem)
            Local(QStringLiteral("delete from produtoentrega where codentrega = %1 and codproduto = 1").arg(codentrega));
        int codpedidovenda = 0;
        if (c.comPedidoVenda) {
            Local(QStringLiteral("insert into pedidovenda (codigopedidotarunedelivery, tipo, status) values (%1, 'P', "
                                 "'A')")
                      .arg(id));
            codpedidovenda = LocalValue("select max(codpedidovenda) from pedidovenda").toInt();
        }
        const auto importado = Saldos();
        const QString entrega = Entrega(codentrega);
        const bool cancelado = QLatin1String(c.status) == QLatin1String("Cancelado");
        PerderFlag(id, c.status);
        Relatorio.UltimoMemo.clear();
        Relatorio.UltimaSituacaoPedidos.clear();
        Relatorio.Erros.clear();

        PassarRetaguarda(id);
        EXPECT_EQ(Enviado(id), !c.faltaItem);
        EXPECT_EQ(Documentos("entrega", id), 1);
        EXPECT_EQ(Documentos("pedidovenda", id), c.comPedidoVenda ? 1 : 0);
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        if (cancelado) {
            EXPECT_EQ(Entrega(codentrega), "Cancelada|true/true,true/true,true/true");
            EXPECT_EQ(Saldos(), inicio);
            if (c.comPedidoVenda) {
                EXPECT_EQ(PedidoVenda(codpedidovenda), "C|0");
            }
            continue;
        }
        EXPECT_EQ(Entrega(codentrega), entrega);
        EXPECT_EQ(Saldos(), importado);
        if (c.comPedidoVenda) {
            EXPECT_EQ(PedidoVenda(codpedidovenda), "A|0");
        }
        if (c.faltaItem) {
            EXPECT_EQ(Relatorio.UltimaSituacaoPedidos,
                      QStringLiteral("Pedido P%1 já existe localmente com divergência de itens").arg(id));
            EXPECT_TRUE(Relatorio.UltimoMemo.endsWith(QStringLiteral("já existe localmente (entrega %1) com 2 de 3 "
                                                                     "itens; não foi marcado como enviado")
                                                          .arg(codentrega)))
                << Relatorio.UltimoMemo.toStdString();
        } else {
            EXPECT_EQ(Relatorio.UltimoMemo, "");
        }
    }
}

// Restaurant mode, by its pass and by the period tool's per-order import,
// meets an order the back-office pass wrote: no delivery is written and the
// order is flagged, the back-office order untouched (never counted); when
// the platform cancelled it, its status becomes "C".
TEST_F(PedidoNaLojaTest, TheRestaurantRoadsMeetAnOrderStandingAsABackOfficeOrder)
{
    enum class Estrada { Passagem, PorPedido };
    const struct {
        const char* nome;
        Estrada estrada;
        const char* status;
        TS situacao;  // the per-order import's answer
    } casos[] = {
        {"restaurant pass", Estrada::Passagem, "Aberto", TS::siJaImportado},
        {"restaurant pass, cancelled on the platform", Estrada::Passagem, "Cancelado", TS::siCanceladoLocal},
        {"per-order import", Estrada::PorPedido, "Finalizado", TS::siJaImportado},
        {"per-order import, cancelled on the platform", Estrada::PorPedido, "Cancelado", TS::siCanceladoLocal},
    };
    int id = 600;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        Pedido(id);
        const int codpedidovenda = ComoPedidoVenda(id);
        ASSERT_GT(codpedidovenda, 0);
        ASSERT_TRUE(Enviado(id));
        const auto saldos = Saldos();
        const int clientes = Contar("select count(*) from cliente");
        const bool cancelado = QLatin1String(c.status) == QLatin1String("Cancelado");
        PerderFlag(id, c.status);
        Relatorio.UltimoMemo.clear();
        Relatorio.UltimaSituacaoPedidos.clear();
        Relatorio.Erros.clear();

        if (c.estrada == Estrada::Passagem) {
            PassarRestaurante(id);
            EXPECT_EQ(Relatorio.UltimoMemo, "");
        } else {
            const auto r = TImportacaoTarune::ImportarPedido(Ambiente(), Lido(id));
            EXPECT_EQ(r.Situacao, c.situacao) << r.Mensagem.toStdString();
            EXPECT_EQ(r.CodEntrega, 0);
            EXPECT_EQ(r.Mensagem, "");
        }
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        EXPECT_TRUE(Enviado(id));
        EXPECT_EQ(Documentos("entrega", id), 0);
        EXPECT_EQ(PedidoVenda(codpedidovenda), cancelado ? "C|3" : "A|3");
        EXPECT_EQ(Contar("select count(*) from cliente"), clientes);
        EXPECT_EQ(Saldos(), saldos);
    }
}

// The period tool over a period holding one order of each kind: pending,
// imported as a delivery, as a back-office order, as both, a back-office order
// cancelled on the platform, and one that another machine's back-office pass
// writes after the listing. The listing shows every order in the shop as
// "Já importado" (or "Cancelar no Orvalis"), and the batch imports the
// pending one only: the order written meanwhile answers siJaImportado without
// a delivery and counts as ignored; the cancelled one becomes "C".
TEST_F(PedidoNaLojaTest, ThePeriodToolListsAndSkipsAnOrderStandingAsEitherDocument)
{
    for (int id = 701; id <= 706; ++id)
        Pedido(id);
    ComoEntrega(702);
    const int pedido703 = ComoPedidoVenda(703);
    ComoEntrega(704);
    Local("insert into pedidovenda (codigopedidotarunedelivery, tipo, status) values (704, 'P', 'A')");
    const int pedido705 = ComoPedidoVenda(705);
    for (int id = 702; id <= 705; ++id)
        PerderFlag(id, id == 705 ? QStringLiteral("Cancelado") : QStringLiteral("Aberto"));

    const QDate dia(2026, 12, 14);
    DM->ListarPedidos(1, MyName(), QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0)), true, true, true, true);
    ASSERT_EQ(DM->IdsListados(), QList<int32_t>({701, 702, 703, 704, 705, 706}));
    QStringList situacoes;
    for (int linha = 0; linha < 6; ++linha)
        situacoes << DM->SituacaoDaLinha(linha);
    EXPECT_EQ(situacoes, QStringList({"Pendente", "Já importado", "Já importado", "Já importado",
                                      "Cancelar no Orvalis", "Pendente"}));
    EXPECT_EQ(DM->IdsPendentes(), QList<int32_t>({701, 705, 706}));

    // Another machine, still in back-office mode, takes 706 after the listing.
    const int pedido706 = ComoPedidoVenda(706);
    ASSERT_GT(pedido706, 0);
    PerderFlag(706);
    TRelatorioPeriodo relatorio;
    const TResumoImportacaoPeriodo resumo = ImportarPedidosDoPeriodo(Ambiente(), DM->IdsListados(), relatorio);
    EXPECT_EQ(resumo.Texto(), "Importados 1 | cancelados 1 | ignorados 4 | erros 0");
    EXPECT_EQ(Documentos("entrega", 701), 1);
    EXPECT_EQ(Documentos("entrega", 706), 0);
    EXPECT_EQ(PedidoVenda(pedido706), "A|3");
    EXPECT_EQ(PedidoVenda(pedido705), "C|3");
    EXPECT_EQ(PedidoVenda(pedido703), "A|3");
    EXPECT_EQ(Documentos("entrega", 703), 0);
    for (int id : {701, 705, 706})
        EXPECT_TRUE(Enviado(id)) << id;
    // What the listing showed as imported is left as it is.
    for (int id : {702, 703, 704})
        EXPECT_FALSE(Enviado(id)) << id;
}

// The per-order cancellation of an order standing as both documents cancels
// both in one unit: a refused step leaves both as they were and the order
// pending; cancelled once, a second call only flags it.
TEST_F(PedidoNaLojaTest, CancellingAnOrderStandingAsBothIsOneUnit)
{
    Pedido(801);
    const auto inicio = Saldos();
    const int codentrega = ComoEntrega(801);
    Local("insert into pedidovenda (codigopedidotarunedelivery, tipo, status) values (801, 'P', 'A')");
    const int codpedidovenda = LocalValue("select codpedidovenda from pedidovenda").toInt();
    const auto importado = Saldos();
    const QString entrega = Entrega(codentrega);
    PerderFlag(801, QStringLiteral("Cancelado"));

    Local("create or replace function teste_falha() returns trigger language plpgsql as $$ begin raise exception "
          "'falha injetada'; end $$");
    Local("create trigger teste_falha before update on pedidovenda for each row execute function teste_falha()");
    const auto recusada = TImportacaoTarune::CancelarEntregaDoPedido(Ambiente(), 801, 1, "Cancelado");
    Local("drop trigger teste_falha on pedidovenda");
    EXPECT_EQ(recusada.Situacao, TS::siErro);
    EXPECT_TRUE(recusada.Mensagem.contains("falha injetada")) << recusada.Mensagem.toStdString();
    EXPECT_EQ(Entrega(codentrega), entrega);
    EXPECT_EQ(Saldos(), importado);
    EXPECT_EQ(PedidoVenda(codpedidovenda), "A|0");
    EXPECT_FALSE(Enviado(801));

    const auto cancelada = TImportacaoTarune::CancelarEntregaDoPedido(Ambiente(), 801, 1, "Cancelado");
    EXPECT_EQ(cancelada.Situacao, TS::siCanceladoLocal) << cancelada.Mensagem.toStdString();
    EXPECT_EQ(cancelada.CodEntrega, codentrega);
    EXPECT_TRUE(Entrega(codentrega).startsWith("Cancelada|"));
    EXPECT_EQ(PedidoVenda(codpedidovenda), "C|0");
    EXPECT_EQ(Saldos(), inicio);
    EXPECT_TRUE(Enviado(801));

    PerderFlag(801, QStringLiteral("Cancelado"));
    const auto outraVez = TImportacaoTarune::CancelarEntregaDoPedido(Ambiente(), 801, 1, "Cancelado");
    EXPECT_EQ(outraVez.Situacao, TS::siJaImportado);
    EXPECT_EQ(Saldos(), inicio);
    EXPECT_TRUE(Enviado(801));
}

// Giving back the stock of a delivery whose order the platform cancelled can
// fail for the delivery's own data: an item lowered through an origin product
// deleted since (the stock engine refuses it), or an item whose own product
// was deleted (the engine would pass it over in silence, its stock never given
// back). Every road leaves the delivery and its stock as they were and tells
// which delivery, item and product it was, around the stock engine's own
// message or ours: either pass, in either mode, leaves that order pending,
// records it with its platform id and imports the next order of the same pass
// without pausing; the per-order import answers siErro; the skip flags the
// order and says its delivery still stands. A lost connection at the same
// step still ends a pass.
TEST_F(PedidoNaLojaTest, AnOrdersFailingCancellationIsToldAndThePassGoesOn)
{
    enum class Falha { OrigemApagada, ProprioApagado, ConexaoPerdida };
    const struct {
        Estrada estrada;
        Falha falha;
    } casos[] = {
        {Estrada::Restaurante, Falha::OrigemApagada},  {Estrada::Retaguarda, Falha::OrigemApagada},
        {Estrada::PorPedido, Falha::OrigemApagada},    {Estrada::Pulo, Falha::OrigemApagada},
        {Estrada::Restaurante, Falha::ProprioApagado}, {Estrada::Retaguarda, Falha::ProprioApagado},
        {Estrada::PorPedido, Falha::ProprioApagado},   {Estrada::Pulo, Falha::ProprioApagado},
        {Estrada::Restaurante, Falha::ConexaoPerdida}, {Estrada::Retaguarda, Falha::ConexaoPerdida},
    };
    int id = 900;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(Nome(c.estrada)) + (c.falha == Falha::OrigemApagada    ? ", origin product gone"
                                                      : c.falha == Falha::ProprioApagado ? ", own product gone"
                                                                                          : ", connection lost"));
        const int cancelado = ++id, seguinte = ++id;
        Pedido(cancelado);
        // Of products that stay, so that it goes in whatever is deleted.
        Pedido(seguinte, QStringLiteral("Aberto"),
               {ItemPlataforma{102, 2, 12, "Não", "Refri", {}}, ItemPlataforma{103, 1, 20, "Não", "Lanche", {}}});
        const int codentrega = ComoEntrega(cancelado);
        ASSERT_GT(codentrega, 0);
        const QString entrega = Entrega(codentrega);
        PerderFlag(cancelado, QStringLiteral("Cancelado"));
        auto falhou = std::make_shared<bool>(false);
        // The Pizza item went out by itself (product 1), the Refri item
        // through its origin product, 30.
        const int produto = c.falha == Falha::ProprioApagado ? 1 : 30;
        if (c.falha == Falha::ConexaoPerdida)
            Importador->InjetarFalha = FalhaUmaVez("cancelamento:entrega:1", falhou, TipoFalha::ConexaoPerdida);
        else
            Local(QStringLiteral("delete from produto where codproduto = %1").arg(produto));
        const auto antes = Saldos();

        const TPassou r = Passar(c.estrada, {cancelado, seguinte});
        Importador->InjetarFalha = nullptr;
        EXPECT_EQ(Entrega(codentrega), entrega);
        EXPECT_EQ(Saldos(), antes);
        EXPECT_EQ(Enviado(cancelado), c.estrada == Estrada::Pulo);
        const char* tabela = c.estrada == Estrada::Retaguarda ? "pedidovenda" : "entrega";
        if (c.falha == Falha::ConexaoPerdida) {
            EXPECT_TRUE(*falhou);
            EXPECT_EQ(r.Erro, "falha injetada");
            EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
            EXPECT_FALSE(Enviado(seguinte));
            EXPECT_EQ(Documentos(tabela, seguinte), 0);
            continue;
        }
        const int item =
            LocalValue(QStringLiteral("select sequencia from produtoentrega where codentrega = %1 and codproduto = %2")
                           .arg(codentrega)
                           .arg(c.falha == Falha::ProprioApagado ? 1 : 2))
                .toInt();
        const QString motivo = QStringLiteral("o estoque do item %1 (produto %2) da entrega %3 não foi devolvido: %4")
                                   .arg(item)
                                   .arg(produto)
                                   .arg(codentrega)
                                   .arg(c.falha == Falha::ProprioApagado ? QStringLiteral("produto 1 não encontrado")
                                                                         : QStringLiteral("Argument out of range"));
        EXPECT_EQ(r.Erro, "");
        switch (c.estrada) {
        case Estrada::Restaurante:
        case Estrada::Retaguarda:
            EXPECT_EQ(Relatorio.Erros, QStringList({QStringLiteral("%1: Pedido P%2 (id %2 na plataforma) ficou "
                                                                   "pendente: %3")
                                                        .arg(Origem(c.estrada))
                                                        .arg(cancelado)
                                                        .arg(motivo)}));
            EXPECT_TRUE(Relatorio.UltimoMemo.contains(QStringLiteral("Pedido P%1 ficou pendente:\r\n%2")
                                                          .arg(cancelado)
                                                          .arg(motivo)))
                << Relatorio.UltimoMemo.toStdString();
            EXPECT_TRUE(Enviado(seguinte));
            EXPECT_EQ(Documentos(tabela, seguinte), 1);
            break;
        case Estrada::PorPedido:
            EXPECT_EQ(r.Resultado.Situacao, TS::siErro);
            EXPECT_EQ(r.Resultado.Mensagem, motivo);
            break;
        case Estrada::Pulo:
            EXPECT_EQ(r.Resposta, QStringLiteral("Pedido nº P%1 pulado.\r\n\r\nA entrega %2 não foi cancelada e "
                                                 "continua ativa, com o estoque dela baixado (%3). O pedido já foi "
                                                 "marcado como enviado e não volta à lista: cancele a entrega %2 no "
                                                 "Orvalis.")
                                      .arg(cancelado)
                                      .arg(codentrega)
                                      .arg(motivo));
            break;
        }
        Local(produto == 1 ? QStringLiteral("insert into produto (codproduto, descricao, preco, tipo, quantidade) "
                                            "values (1, 'Pizza', 25, 'Normal', 100)")
                           : QStringLiteral("insert into produto (codproduto, descricao, tipo, quantidade) values "
                                            "(30, 'Xarope', 'Normal', 100)"));
    }
}

// A delivery gone into a sale (codvenda > 0) whose order the platform then
// cancelled: no road cancels anything of the order, neither that delivery,
// nor its stock, nor a back-office order beside it, also when the delivery in
// the sale stands behind a cancelled one. The passes leave the order pending
// and say why; the per-order import answers siVendaJaTransmitida; the skip
// flags the order, its own rule (the first delivery) held back by the sale,
// and says so.
TEST_F(PedidoNaLojaTest, ADeliveryInASaleIsNeverCancelled)
{
    enum class Forma { Sozinha, ComPedidoVenda, AtrasDeCancelada };
    int id = 1000;
    for (Estrada estrada : {Estrada::Restaurante, Estrada::Retaguarda, Estrada::PorPedido, Estrada::Pulo}) {
        for (Forma forma : {Forma::Sozinha, Forma::ComPedidoVenda, Forma::AtrasDeCancelada}) {
            SCOPED_TRACE(std::string(Nome(estrada)) + " / " + std::to_string(int(forma)));
            id += 100;
            Pedido(id);
            const int primeira = ComoEntrega(id);
            int naVenda = primeira;
            if (forma == Forma::AtrasDeCancelada) {
                TController_EntregaIntegracao::CancelarEntrega(primeira);
                naVenda = Gemea(id);
            }
            Local(QStringLiteral("update entrega set status = 'Fechada', codvenda = 77 where codentrega = %1").arg(naVenda));
            const int pedidoVenda = forma == Forma::ComPedidoVenda ? NovoPedidoVenda(id) : 0;
            const QString antesPrimeira = Entrega(primeira), antesNaVenda = Entrega(naVenda);
            const auto saldos = Saldos();
            PerderFlag(id, QStringLiteral("Cancelado"));

            const TPassou r = Passar(estrada, {id});
            EXPECT_EQ(r.Erro, "");
            EXPECT_EQ(Entrega(primeira), antesPrimeira);
            EXPECT_EQ(Entrega(naVenda), antesNaVenda);
            EXPECT_EQ(Saldos(), saldos);
            if (pedidoVenda > 0) {
                EXPECT_EQ(PedidoVenda(pedidoVenda), "A|0");
            }
            const QString motivo =
                QStringLiteral("Entrega %1 já transmitida na venda 77; cancele manualmente.").arg(naVenda);
            switch (estrada) {
            case Estrada::Restaurante:
            case Estrada::Retaguarda:
                EXPECT_FALSE(Enviado(id));
                EXPECT_EQ(Relatorio.Erros,
                          QStringList({QStringLiteral("%1: Pedido P%2 (id %2 na plataforma) ficou pendente: %3")
                                           .arg(estrada == Estrada::Restaurante ? "ImportaRestaurante"
                                                                                : "ImportaRetaguarda")
                                           .arg(id)
                                           .arg(motivo)}));
                EXPECT_EQ(Relatorio.UltimaSituacaoPedidos, QStringLiteral("Pedido P%1 pendente: %2").arg(id).arg(motivo));
                EXPECT_TRUE(Relatorio.UltimoMemo.endsWith(" ficou pendente:\r\n" + motivo))
                    << Relatorio.UltimoMemo.toStdString();
                break;
            case Estrada::PorPedido:
                EXPECT_FALSE(Enviado(id));
                EXPECT_EQ(r.Resultado.Situacao, TS::siVendaJaTransmitida) << r.Resultado.Mensagem.toStdString();
                EXPECT_EQ(r.Resultado.Mensagem, "Entrega já transmitida em venda; cancele manualmente.");
                break;
            case Estrada::Pulo: {
                EXPECT_TRUE(Enviado(id));
                const QString pedido = QStringLiteral("Pedido nº P%1").arg(id);
                const QString fim = QStringLiteral(" Deseja pular o pedido e marcá-lo como enviado na nuvem?");
                const QString venda = QStringLiteral("a entrega %1 está na venda 77 e não ").arg(naVenda);
                QString pergunta, resposta;
                switch (forma) {
                case Forma::Sozinha:
                    pergunta = QStringLiteral("O %1 (Cliente Teste) já foi importado como entrega %2. A")
                                   .arg(pedido)
                                   .arg(primeira) +
                               venda.mid(1) + QStringLiteral("será cancelada; cancele a venda no Orvalis.") + fim;
                    resposta = pedido + QStringLiteral(" pulado; ") + venda +
                               QStringLiteral("foi cancelada; cancele a venda no Orvalis.");
                    break;
                case Forma::ComPedidoVenda:
                    pergunta = QStringLiteral("O %1 (Cliente Teste) já foi importado como entrega %2 e como pedido %3. A")
                                   .arg(pedido)
                                   .arg(primeira)
                                   .arg(pedidoVenda) +
                               venda.mid(1) +
                               QStringLiteral("será cancelada; cancele a venda no Orvalis; o pedido %1 não será "
                                              "alterado.")
                                   .arg(pedidoVenda) +
                               fim;
                    resposta = pedido + QStringLiteral(" pulado; ") + venda +
                               QStringLiteral("foi cancelada; cancele a venda no Orvalis; o pedido %1 continua no "
                                              "sistema.")
                                   .arg(pedidoVenda);
                    break;
                case Forma::AtrasDeCancelada:
                    // Its own rule: the first delivery only, cancelled already.
                    pergunta = QStringLiteral("O %1 (Cliente Teste) já foi importado como entrega %2, já cancelada.")
                                   .arg(pedido)
                                   .arg(primeira) +
                               fim;
                    resposta = pedido + QStringLiteral(" pulado; a entrega %1 já estava cancelada.").arg(primeira);
                    break;
                }
                EXPECT_EQ(r.Pergunta, pergunta);
                EXPECT_EQ(r.Resposta, resposta);
                break;
            }
            }
        }
    }
}

// Data of earlier versions may hold two deliveries or two back-office orders
// for one platform order. Cancelled on the platform, every one of them is
// cancelled by either pass and by the per-order import, each item's stock
// given back once, whichever comes first; the skip still cancels only the
// first delivery and no back-office order.
TEST_F(PedidoNaLojaTest, EveryDocumentOfAnOrderStandingTwiceIsCancelledOnce)
{
    enum class Forma { DuasAbertas, CanceladaAntesDeViva, DoisPedidosVenda };
    int id = 3000;
    for (Estrada estrada : {Estrada::Restaurante, Estrada::Retaguarda, Estrada::PorPedido, Estrada::Pulo}) {
        for (Forma forma : {Forma::DuasAbertas, Forma::CanceladaAntesDeViva, Forma::DoisPedidosVenda}) {
            SCOPED_TRACE(std::string(Nome(estrada)) + " / " + std::to_string(int(forma)));
            id += 100;
            Pedido(id);
            const auto inicio = Saldos();
            QList<int> entregas, pedidos;
            QList<QVariantList> umaEntrega;  // the balances with the first delivery's stock out only
            if (forma == Forma::DoisPedidosVenda) {
                pedidos << NovoPedidoVenda(id) << NovoPedidoVenda(id);
            } else {
                entregas << ComoEntrega(id);
                umaEntrega = Saldos();
                if (forma == Forma::CanceladaAntesDeViva)
                    TController_EntregaIntegracao::CancelarEntrega(entregas[0]);
                entregas << Gemea(id);
            }
            const auto importado = Saldos();
            QStringList antes;
            for (int e : entregas)
                antes << Entrega(e);
            PerderFlag(id, QStringLiteral("Cancelado"));

            const TPassou r = Passar(estrada, {id});
            EXPECT_EQ(r.Erro, "");
            EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
            EXPECT_TRUE(Enviado(id));
            if (estrada == Estrada::PorPedido) {
                EXPECT_EQ(r.Resultado.Situacao, TS::siCanceladoLocal) << r.Resultado.Mensagem.toStdString();
            }
            if (estrada == Estrada::Pulo) {
                // The first delivery, when it stands, with its own stock
                // given back; the second keeps its stock out.
                QStringList depois = antes;
                if (forma == Forma::DuasAbertas)
                    depois[0] = QStringLiteral("Cancelada|true/true,true/true,true/true");
                for (int k = 0; k < entregas.size(); ++k)
                    EXPECT_EQ(Entrega(entregas[k]), depois[k]) << k;
                for (int v : pedidos)
                    EXPECT_EQ(PedidoVenda(v), "A|0");
                EXPECT_EQ(Saldos(), forma == Forma::DuasAbertas ? umaEntrega : importado);
                continue;
            }
            for (int e : entregas)
                EXPECT_EQ(Entrega(e), "Cancelada|true/true,true/true,true/true") << e;
            for (int v : pedidos)
                EXPECT_EQ(PedidoVenda(v), "C|0") << v;
            EXPECT_EQ(Saldos(), forma == Forma::DoisPedidosVenda ? importado : inicio);
        }
    }
}

// The cancellation of an order standing as two deliveries and two back-office
// orders is one unit: a failure after any of its writes, on any road, leaves
// every document and every balance as it was and the order pending (a pass
// tells it and goes on); the next attempt cancels them all.
TEST_F(PedidoNaLojaTest, CancellingEveryDocumentIsOneUnit)
{
    const struct {
        Estrada estrada;
        const char* passo;  // a pass's write step; for the per-order import, the update refused
        const char* tabela;
        const char* quando;
        TipoFalha tipo = TipoFalha::Recusa;
    } casos[] = {
        {Estrada::Restaurante, "cancelamento:entrega:1", nullptr, nullptr},
        {Estrada::Retaguarda, "cancelamento:entrega:2", nullptr, nullptr, TipoFalha::SemMensagem},
        {Estrada::Restaurante, "cancelamento:entrega:2", nullptr, nullptr},
        {Estrada::Retaguarda, "cancelamento:pedido:1", nullptr, nullptr},
        {Estrada::Retaguarda, "cancelamento:pedido:2", nullptr, nullptr},
        {Estrada::PorPedido, "second delivery's row", "entrega", "new.codentrega = {entrega2}"},
        {Estrada::PorPedido, "an origin product's stock", "produto", "new.codproduto = 30"},
        {Estrada::PorPedido, "second back-office order", "pedidovenda", "new.codpedidovenda = {pedido2}"},
    };
    int id = 5000;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(Nome(c.estrada)) + " / " + c.passo);
        id += 100;
        Pedido(id);
        const auto inicio = Saldos();
        const QList<int> entregas{ComoEntrega(id), Gemea(id)};
        const QList<int> pedidos{NovoPedidoVenda(id), NovoPedidoVenda(id)};
        const auto importado = Saldos();
        const QStringList antes{Entrega(entregas[0]), Entrega(entregas[1])};
        PerderFlag(id, QStringLiteral("Cancelado"));
        auto falhou = std::make_shared<bool>(false);
        if (c.tabela)
            FalharUpdate(c.tabela, QString::fromUtf8(c.quando)
                                       .replace("{entrega2}", QString::number(entregas[1]))
                                       .replace("{pedido2}", QString::number(pedidos[1])));
        else
            Importador->InjetarFalha = FalhaUmaVez(c.passo, falhou, c.tipo);

        const TPassou r = Passar(c.estrada, {id});
        Importador->InjetarFalha = nullptr;
        LimparFalhas();
        EXPECT_EQ(r.Erro, "");
        if (c.tabela) {
            EXPECT_EQ(r.Resultado.Situacao, TS::siErro);
            EXPECT_TRUE(r.Resultado.Mensagem.contains("falha injetada")) << r.Resultado.Mensagem.toStdString();
        } else {
            EXPECT_TRUE(*falhou);
            // Something that is no exception of ours is told all the same.
            EXPECT_EQ(Relatorio.Erros,
                      QStringList({QStringLiteral("%1: Pedido P%2 (id %2 na plataforma) ficou pendente: %3")
                                       .arg(Origem(c.estrada))
                                       .arg(id)
                                       .arg(c.tipo == TipoFalha::SemMensagem ? "falha sem mensagem"
                                                                             : "falha injetada")}));
        }
        EXPECT_FALSE(Enviado(id));
        EXPECT_EQ(QStringList({Entrega(entregas[0]), Entrega(entregas[1])}), antes);
        for (int v : pedidos)
            EXPECT_EQ(PedidoVenda(v), "A|0") << v;
        EXPECT_EQ(Saldos(), importado);

        const TPassou denovo = Passar(c.estrada, {id});
        EXPECT_EQ(denovo.Erro, "");
        EXPECT_TRUE(Enviado(id));
        for (int e : entregas)
            EXPECT_EQ(Entrega(e), "Cancelada|true/true,true/true,true/true") << e;
        for (int v : pedidos)
            EXPECT_EQ(PedidoVenda(v), "C|0") << v;
        EXPECT_EQ(Saldos(), inicio);
    }
}

// The look-up counts what stands of every document of an order, in the
// statement for one order and in the listing's for a range, the same, and
// DestinoDoPedido reads the counts: a delivery in a sale stops the
// cancellation, a cancelled first document does not hide a live one.
TEST_F(PedidoNaLojaTest, TheLookUpCountsWhatStandsOfEveryDocument)
{
    const struct {
        const char* nome;
        QStringList entregas;  // "status/codvenda", in key order
        QStringList pedidos;   // status, in key order
        int ativas, ativos;
        int naVenda;  // 1-based index into entregas of the one in a sale; 0: none
        TDestinoPedido destino;
    } casos[] = {
        {"nothing", {}, {}, 0, 0, 0, TDestinoPedido::Importar},
        {"one open delivery", {"Aberta/0"}, {}, 1, 0, 0, TDestinoPedido::Cancelar},
        {"a cancelled one before a live one in a sale", {"Cancelada/0", "Fechada/77"}, {}, 1, 0, 2,
         TDestinoPedido::EmVenda},
        {"a live one before a cancelled one in a sale", {"Aberta/0", "Cancelada/5"}, {}, 1, 0, 0,
         TDestinoPedido::Cancelar},
        {"both cancelled, any letter case", {"CANCELADA/5", "cancelada/0"}, {"C"}, 0, 0, 0,
         TDestinoPedido::JaCancelado},
        {"a cancelled back-office order before an open one", {}, {"C", "A"}, 0, 1, 0, TDestinoPedido::Cancelar},
        {"a delivery in a sale beside a back-office order", {"Fechada/9"}, {"A"}, 1, 1, 1, TDestinoPedido::EmVenda},
    };
    int id = 7000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        QList<int> codigos;
        for (const QString& e : c.entregas) {
            Local(QStringLiteral("insert into entrega (codigopedidotarunedelivery, status, codvenda, tipo) values (%1, "
                                 "'%2', %3, 'ENTREGA')")
                      .arg(id)
                      .arg(e.section(u'/', 0, 0), e.section(u'/', 1)));
            codigos << LocalValue("select max(codentrega) from entrega").toInt();
        }
        for (const QString& v : c.pedidos)
            Local(QStringLiteral("insert into pedidovenda (codigopedidotarunedelivery, tipo, status) values (%1, 'P', "
                                 "'%2')")
                      .arg(id)
                      .arg(v));
        const TPedidoNaLoja um = pedidonaloja::Consultar(SvcLocal, {MyName()}, id);
        EXPECT_EQ(um.Codentrega, codigos.value(0));
        EXPECT_EQ(um.EntregasAtivas, c.ativas);
        EXPECT_EQ(um.PedidosVendaAtivos, c.ativos);
        EXPECT_EQ(um.EntregaNaVenda, c.naVenda > 0 ? codigos[c.naVenda - 1] : 0);
        EXPECT_EQ(um.VendaDaEntrega, c.naVenda > 0 ? c.entregas[c.naVenda - 1].section(u'/', 1).toInt() : 0);
        EXPECT_EQ(DestinoDoPedido(um, QStringLiteral("Cancelado")), c.destino);
        if (um.NaLoja()) {
            EXPECT_EQ(DestinoDoPedido(um, QStringLiteral("Aberto")), TDestinoPedido::JaImportado);
        }

        plat::TDBQuery faixa(&SvcLocal);
        faixa.SetSQL(pedidonaloja::SqlFaixa());
        faixa.ParamByName("id_min") = id - 1;
        faixa.ParamByName("id_max") = id;
        nomebanco::Vincular(faixa, {MyName()});
        faixa.Open();
        TPedidoNaLoja lido;
        for (faixa.First(); !faixa.Eof(); faixa.Next())
            if (faixa.FieldByName("codigopedidotarunedelivery").AsInteger() == id)
                lido = pedidonaloja::Ler(faixa);
        TPedidoNaLoja semEstoque = um;
        semEstoque.EstoqueADevolver = false;  // the listing does not read the items
        EXPECT_EQ(lido, semEstoque);
    }
}

// The point of sale writes beside a road that cancels an order: it puts the
// order's delivery into a sale, or gives an item's stock back and marks it,
// and commits while the road waits for that row. Every road decides on what
// the point of sale committed: a delivery now in a sale is not cancelled
// (nor its stock given back, nor its sale's link lost), and the order is told
// as any delivery in a sale; an item already given back is not given back
// again. A point of sale that gives the item back as the stock engine does,
// its balance first and the item's mark once the road waits for that
// balance, at the server's own deadlock settings, meets no deadlock: the
// road waits for it, and the delivery is cancelled in that pass. No road
// waits for the point of sale holding the shop's numbering lock, which every
// copy's imports need: a second import, trying it meanwhile, takes it (the
// per-order import found the order cancelled under it, and let it go).
TEST_F(PedidoNaLojaTest, ACancellationDecidesOnWhatThePointOfSaleCommittedBesideIt)
{
    enum class Escrita { Venda, Devolucao, DevolucaoNaOrdemDoMotor };
    int id = 11000;
    for (Estrada estrada : {Estrada::Restaurante, Estrada::Retaguarda, Estrada::PorPedido, Estrada::Pulo}) {
        for (Escrita escrita : {Escrita::Venda, Escrita::Devolucao, Escrita::DevolucaoNaOrdemDoMotor}) {
            SCOPED_TRACE(std::string(Nome(estrada)) + (escrita == Escrita::Venda       ? " / sale"
                                                       : escrita == Escrita::Devolucao ? " / stock given back"
                                                                                       : " / balance, then item"));
            id += 10;
            Pedido(id);
            const auto inicio = Saldos();
            const int codentrega = ComoEntrega(id);
            ASSERT_GT(codentrega, 0);
            const auto importado = Saldos();
            const QString antes = Entrega(codentrega);
            PerderFlag(id, QStringLiteral("Cancelado"));
            const QString saldo = QStringLiteral("update produto set quantidade = quantidade + 1 where codproduto = 1");
            const QString marca = QStringLiteral("update produtoentrega set voltouestoque = true where codentrega = %1 "
                                                 "and codproduto = 1")
                                      .arg(codentrega);
            QStringList pdv, depois;
            switch (escrita) {
            case Escrita::Venda:
                pdv << QStringLiteral("update entrega set codvenda = 907 where codentrega = %1").arg(codentrega);
                break;
            case Escrita::Devolucao: pdv << saldo << marca; break;
            case Escrita::DevolucaoNaOrdemDoMotor:
                pdv << saldo;
                depois << marca;
                break;
            }

            // While the road waits, a second import tries the numbering lock.
            auto numeracao = std::make_shared<QString>();
            OutraSessao pontoDeVenda(PgName(), pdv,
                                     [pid = Pid(SessaoDaEstrada(estrada)), numeracao](plat::TDBConnection& observador) {
                                         if (!AguardandoLinha(pid)(observador))
                                             return false;
                                         *numeracao = SondaNumeracao(observador);
                                         return true;
                                     },
                                     depois);
            const TPassou r = Passar(estrada, {id});
            EXPECT_EQ(pontoDeVenda.Terminar(), "");
            EXPECT_TRUE(pontoDeVenda.Viu()) << "the road never waited for the point of sale's row";
            EXPECT_EQ(*numeracao, "-") << "the road waited for the point of sale under the numbering lock";
            EXPECT_EQ(r.Erro, "");

            if (escrita != Escrita::Venda) {
                EXPECT_EQ(Entrega(codentrega), "Cancelada|true/true,true/true,true/true");
                EXPECT_EQ(Saldos(), inicio);
                EXPECT_TRUE(Enviado(id));
                EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
                continue;
            }
            EXPECT_EQ(Entrega(codentrega), antes);
            EXPECT_EQ(CodVenda(codentrega), 907);
            EXPECT_EQ(Saldos(), importado);
            const QString motivo =
                QStringLiteral("Entrega %1 já transmitida na venda 907; cancele manualmente.").arg(codentrega);
            switch (estrada) {
            case Estrada::Restaurante:
            case Estrada::Retaguarda:
                EXPECT_FALSE(Enviado(id));
                EXPECT_EQ(Relatorio.Erros, QStringList({QStringLiteral("%1: Pedido P%2 (id %2 na plataforma) ficou "
                                                                       "pendente: %3")
                                                            .arg(Origem(estrada))
                                                            .arg(id)
                                                            .arg(motivo)}));
                break;
            case Estrada::PorPedido:
                EXPECT_FALSE(Enviado(id));
                EXPECT_EQ(r.Resultado.Situacao, TS::siVendaJaTransmitida) << r.Resultado.Mensagem.toStdString();
                EXPECT_EQ(r.Resultado.CodEntrega, codentrega);
                break;
            case Estrada::Pulo:
                // The skip flags the order all the same: that is what it is for.
                EXPECT_TRUE(Enviado(id));
                EXPECT_EQ(r.Resposta, QStringLiteral("Pedido nº P%1 pulado; a entrega %2 está na venda 907 e não foi "
                                                     "cancelada; cancele a venda no Orvalis.")
                                          .arg(id)
                                          .arg(codentrega));
                break;
            }
        }
    }
}

// What a cancellation locks, and in which order: the order's documents, then
// the balances its stock return will raise (the origin product of an item
// lowered through one, the ingredients of one that went out through a
// production, else the item's own product), by product code, then the items,
// as the stock engine's own return goes. Seen from a second session, with
// probes that do not wait: while a road waits for a row the point of sale
// holds, what comes before that row in the order is locked and what comes
// after is free; and the modes of the statement alone, its transaction left
// open: documents and items let a foreign key's check through, balances do
// not. Only what a cancellation will touch is locked: no balance of an item
// given back already, nothing beyond the documents while a delivery is in a
// sale.
TEST_F(PedidoNaLojaTest, TheCancellationLocksInTheStockEnginesOrder)
{
    struct TPedido {
        int Id = 0, Codentrega = 0, Codpedidovenda = 0, ItemPizza = 0;
    };
    int id = 17000;
    const auto novo = [&] {
        TPedido p;
        p.Id = id += 10;
        Pedido(p.Id);
        p.Codentrega = ComoEntrega(p.Id);
        p.Codpedidovenda = NovoPedidoVenda(p.Id);
        p.ItemPizza = LocalValue(QStringLiteral("select sequencia from produtoentrega where codentrega = %1 and "
                                                "codproduto = 1")
                                     .arg(p.Codentrega))
                          .toInt();
        PerderFlag(p.Id, QStringLiteral("Cancelado"));
        return p;
    };
    // Each name probed as "name:state" (see Sonda).
    const auto sondar = [](plat::TDBConnection& conexao, const TPedido& p, const QStringList& nomes) {
        QStringList vistos;
        for (const QString& nome : nomes) {
            QString onde;
            if (nome == QLatin1String("entrega"))
                onde = QStringLiteral("entrega where codentrega = %1").arg(p.Codentrega);
            else if (nome == QLatin1String("pedidovenda"))
                onde = QStringLiteral("pedidovenda where codpedidovenda = %1").arg(p.Codpedidovenda);
            else if (nome == QLatin1String("itens"))
                onde = QStringLiteral("produtoentrega where codentrega = %1").arg(p.Codentrega);
            else
                onde = QStringLiteral("produto where codproduto = %1").arg(nome.section(u' ', 1));
            vistos << nome + u':' + Sonda(conexao, onde);
        }
        return vistos;
    };
    const auto nomes = [](const QStringList& estados) {
        QStringList n;
        for (const QString& e : estados)
            n << e.section(u':', 0, 0);
        return n;
    };

    // The order, seen while the per-order cancellation waits for a row the
    // point of sale holds.
    const struct {
        const char* nome;
        const char* retida;  // the point of sale's row; {entrega}, {pedidovenda}, {item} filled in
        QStringList estados;
    } esperas[] = {
        {"a back-office order", "pedidovenda where codpedidovenda = {pedidovenda}",
         {"entrega:U", "saldo 1:-", "saldo 20:-", "saldo 21:-", "saldo 30:-", "itens:-"}},
        {"a balance in the middle", "produto where codproduto = 21",
         {"entrega:U", "pedidovenda:U", "saldo 1:K", "saldo 20:K", "saldo 30:-", "itens:-"}},
        {"an item", "produtoentrega where sequencia = {item}",
         {"entrega:U", "pedidovenda:U", "saldo 1:K", "saldo 20:K", "saldo 21:K", "saldo 30:K"}},
    };
    for (const auto& c : esperas) {
        SCOPED_TRACE(std::string("waiting for ") + c.nome);
        const TPedido p = novo();
        const QString retida = QString::fromUtf8(c.retida)
                                   .replace("{pedidovenda}", QString::number(p.Codpedidovenda))
                                   .replace("{item}", QString::number(p.ItemPizza));
        auto vistos = std::make_shared<QStringList>();
        const OutraSessao::Espera esperando = AguardandoLinha(Pid(Ctl));
        OutraSessao pontoDeVenda(
            PgName(), {QStringLiteral("select 1 from %1 for update").arg(retida)},
            [&, vistos, esperando](plat::TDBConnection& observador) {
                if (!esperando(observador))
                    return false;
                *vistos = sondar(observador, p, nomes(c.estados));
                return true;
            },
            {});
        const TPassou r = Passar(Estrada::PorPedido, {p.Id});
        EXPECT_EQ(pontoDeVenda.Terminar(), "");
        ASSERT_TRUE(pontoDeVenda.Viu()) << "the road never waited for the point of sale's row";
        EXPECT_EQ(*vistos, c.estados);
        EXPECT_EQ(r.Resultado.Situacao, TS::siCanceladoLocal) << r.Resultado.Mensagem.toStdString();
        EXPECT_TRUE(Enviado(p.Id));
    }

    // The statement alone on a session of its own, its transaction open.
    const QStringList todos{"entrega", "pedidovenda", "saldo 1", "saldo 2", "saldo 3", "saldo 20",
                            "saldo 21", "saldo 30", "itens"};
    const struct {
        const char* nome;
        const char* antes;  // {entrega}, {item} filled in; empty: nothing
        bool soDocumentos;  // TravarDocumentosDoPedido, else TravarCancelamento
        QStringList estados;
    } sozinha[] = {
        {"cancelling every delivery", "", false,
         {"entrega:U", "pedidovenda:U", "saldo 1:K", "saldo 2:-", "saldo 3:-", "saldo 20:K", "saldo 21:K",
          "saldo 30:K", "itens:U"}},
        {"the documents alone", "", true,
         {"entrega:U", "pedidovenda:U", "saldo 1:-", "saldo 2:-", "saldo 3:-", "saldo 20:-", "saldo 21:-",
          "saldo 30:-", "itens:-"}},
        {"an item given back already", "update produtoentrega set voltouestoque = true where sequencia = {item}",
         false,
         {"entrega:U", "pedidovenda:U", "saldo 1:-", "saldo 2:-", "saldo 3:-", "saldo 20:K", "saldo 21:K",
          "saldo 30:K", "itens:U"}},
        {"a delivery in a sale", "update entrega set codvenda = 77 where codentrega = {entrega}", false,
         {"entrega:U", "pedidovenda:U", "saldo 1:-", "saldo 2:-", "saldo 3:-", "saldo 20:-", "saldo 21:-",
          "saldo 30:-", "itens:-"}},
    };
    for (const auto& c : sozinha) {
        SCOPED_TRACE(c.nome);
        const TPedido p = novo();
        if (*c.antes)
            Local(QString::fromUtf8(c.antes)
                      .replace("{entrega}", QString::number(p.Codentrega))
                      .replace("{item}", QString::number(p.ItemPizza)));
        ASSERT_EQ(nomes(c.estados), todos);
        plat::TDBConnection sessao;
        testsupport::ConfigurePg(sessao, PgName());
        sessao.Connect();
        {
            plat::TDBTransaction transacao(sessao);
            if (c.soDocumentos)
                TController_EntregaIntegracao::TravarDocumentosDoPedido(sessao, {MyName()}, p.Id);
            else
                TController_EntregaIntegracao::TravarCancelamento(sessao, {MyName()}, p.Id);
            EXPECT_EQ(sondar(LocalConn, p, todos), c.estados);
        }
        vt::TvtPoolQuery::LimparConexao(&sessao);
    }
}

// A till holds the delivery's row and lowers one more of its items (its
// balance, then the item's mark) while a cancellation waits for that row; a
// second till, giving that item back as the stock engine does (its balance,
// then the item's mark), queues on the balance behind the first. The first
// commits. The cancellation chooses the balances it locks only once it holds
// the documents, from a statement of its own, so it waits for the second
// till's balance before it takes any item: at the server's own deadlock
// settings no side gets an error, and both waits are of one unit of work (the
// server's start of the road's transaction at each), with no retry. The
// till's return counts once, the cancellation gives back the rest, and every
// balance ends exact in that pass. (A third station queued on the delivery's row ahead of the road keeps
// it until the second till's raise has gone through: the server wakes both
// at the first's commit, and the test does not rest on which runs first.)
TEST_F(PedidoNaLojaTest, ACancellationChoosesItsBalancesOnceItHoldsTheDocuments)
{
    int id = 20000;
    for (Estrada estrada : {Estrada::Restaurante, Estrada::Retaguarda, Estrada::PorPedido}) {
        SCOPED_TRACE(Nome(estrada));
        id += 10;
        Pedido(id);
        const auto inicio = Saldos();
        const int codentrega = ComoEntrega(id);
        ASSERT_GT(codentrega, 0);
        const int item = ItemDoCaixa(codentrega);
        PerderFlag(id, QStringLiteral("Cancelado"));
        const int estradaPid = Pid(SessaoDaEstrada(estrada));
        const QString travaEntrega =
            QStringLiteral("select 1 from entrega where codentrega = %1 for update").arg(codentrega);

        // The road's unit of work as each wait finds it.
        auto naPrimeira = std::make_shared<QString>(), naSegunda = std::make_shared<QString>();
        Caixa primeiro(PgName(),
                       {{{},
                         {travaEntrega,
                          QStringLiteral("update produto set quantidade = quantidade - 2 where codproduto = 40"),
                          QStringLiteral("update produtoentrega set baixouestoque = true where sequencia = %1")
                              .arg(item)}},
                        {[estradaPid, naPrimeira](plat::TDBConnection& observador, int) {
                             if (!AguardandoLinha(estradaPid)(observador))
                                 return false;
                             *naPrimeira = InicioDaTransacao(observador, estradaPid);
                             return true;
                         },
                         {}}});
        ASSERT_TRUE(primeiro.Feito(1));
        Caixa segundo(PgName(),
                      {{{}, {QStringLiteral("update produto set quantidade = quantidade + 2 where codproduto = 40")}},
                       {[estradaPid, naSegunda](plat::TDBConnection& observador, int proprio) {
                            if (!AguardarBloqueio(observador, estradaPid, proprio))
                                return false;
                            *naSegunda = InicioDaTransacao(observador, estradaPid);
                            return true;
                        },
                        {QStringLiteral("update produtoentrega set voltouestoque = true where sequencia = %1")
                             .arg(item)}}});
        ASSERT_TRUE(AguardarBloqueio(LocalConn, segundo.Pid(), primeiro.Pid()))
            << "the second till never queued behind the first";
        Caixa estacao(PgName(), {{{}, {travaEntrega}},
                                 {[pid = segundo.Pid()](plat::TDBConnection& observador, int) {
                                      return AguardarContagem(observador,
                                                              QStringLiteral("select count(*) from pg_stat_activity "
                                                                             "where pid = %1 and state = 'idle in "
                                                                             "transaction'")
                                                                  .arg(pid));
                                  },
                                  {}}});
        ASSERT_TRUE(AguardarBloqueio(LocalConn, estacao.Pid(), primeiro.Pid()));

        const TPassou r = Passar(estrada, {id});
        EXPECT_EQ(primeiro.Terminar(), "");
        EXPECT_EQ(segundo.Terminar(), "");
        EXPECT_EQ(estacao.Terminar(), "");
        EXPECT_TRUE(primeiro.Viu()) << "the road never waited for the delivery's row";
        EXPECT_TRUE(segundo.Viu()) << "the road never waited for the second till's balance";
        EXPECT_TRUE(estacao.Viu());
        // Both waits in one unit of work: the cancellation was not refused
        // and tried again (as a stale choice of balances would be).
        EXPECT_FALSE(naPrimeira->isEmpty());
        EXPECT_EQ(*naPrimeira, *naSegunda) << "the second wait came in a new unit of work";
        EXPECT_EQ(r.Erro, "");
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        if (estrada == Estrada::PorPedido) {
            EXPECT_EQ(r.Resultado.Situacao, TS::siCanceladoLocal) << r.Resultado.Mensagem.toStdString();
        }
        EXPECT_TRUE(Enviado(id));
        EXPECT_EQ(Entrega(codentrega), "Cancelada|true/true,true/true,true/true,true/true");
        EXPECT_EQ(Saldos(), inicio);
    }
}

// The cancellation's return meets an item still out whose balance its
// balances' statement did not lock: a till lowered it, as the stock engine
// does, and committed while the cancellation waited for that item's row.
// Nothing is raised out of the stock engine's order: the unit is undone and
// the cancellation tried again in a new unit, which chooses its balances
// afresh; the order is cancelled in that call, its stock exact, the item's
// balance raised once in all (a trigger counts every raise the server was
// asked for, undone or not). A second till, queued on that balance behind
// the first from the start, holds it when the retry asks for it. Probes that
// do not wait show both waits, on every road: while the first try waits for
// the item, the documents and the balances it chose are locked; while the
// retry waits for the second till's balance, it holds the documents and the
// balances before that one, and no item (a return that raised the balance
// without the check would wait there holding the items). Neither try holds
// the shop's numbering lock while it waits: a second import takes it.
TEST_F(PedidoNaLojaTest, AnItemLoweredAfterTheBalancesWereLockedIsTriedAgainInANewUnit)
{
    Local("create sequence teste_subidas");
    Local("create or replace function teste_subida() returns trigger language plpgsql as $$ begin perform "
          "nextval('teste_subidas'); return new; end $$");
    Local("create trigger teste_subida before update on produto for each row when (new.codproduto = 40 and "
          "new.quantidade > old.quantidade) execute function teste_subida()");
    const auto limpar = qScopeGuard([this] {
        Local("drop trigger teste_subida on produto");
        Local("drop function teste_subida()");
        Local("drop sequence teste_subidas");
    });
    const auto subidas = [this] {
        return LocalValue("select case when is_called then last_value else 0 end from teste_subidas").toInt();
    };
    int id = 21000;
    // The second till is queued on the balance's old row version: when the
    // first till commits, the server may let the road's new unit lock the new
    // version before that till does, and the till then waits for the road,
    // not the road for the till (seen on a loaded machine). Such a try shows
    // nothing of the road's waits. It is run again with a new order; the last
    // try is judged whatever befell it.
    constexpr int kTentativas = 4;
    for (Estrada estrada : {Estrada::Restaurante, Estrada::Retaguarda, Estrada::PorPedido, Estrada::Pulo})
    for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
        SCOPED_TRACE(Nome(estrada));
        SCOPED_TRACE(tentativa);
        id += 10;
        Pedido(id);
        const auto inicio = Saldos();
        const int codentrega = ComoEntrega(id);
        ASSERT_GT(codentrega, 0);
        const int item = ItemDoCaixa(codentrega);
        PerderFlag(id, QStringLiteral("Cancelado"));
        const int estradaPid = Pid(SessaoDaEstrada(estrada));
        const int subidasAntes = subidas();

        const auto sondar = [codentrega](plat::TDBConnection& observador) {
            QStringList vistos{QStringLiteral("entrega:") +
                               Sonda(observador, QStringLiteral("entrega where codentrega = %1").arg(codentrega))};
            for (int produto : {1, 20, 21, 30, 40})
                vistos << QStringLiteral("saldo %1:").arg(produto) +
                              Sonda(observador, QStringLiteral("produto where codproduto = %1").arg(produto));
            vistos << QStringLiteral("itens:") +
                          Sonda(observador, QStringLiteral("produtoentrega where codentrega = %1").arg(codentrega));
            vistos << QStringLiteral("numeração:") + SondaNumeracao(observador);
            return vistos;
        };
        // The till lowers the item and holds it (and its balance) until the
        // road waits for it.
        auto primeira = std::make_shared<QStringList>(), segunda = std::make_shared<QStringList>();
        Caixa pontoDeVenda(PgName(),
                           {{{},
                             {QStringLiteral("update produto set quantidade = quantidade - 2 where codproduto = 40"),
                              QStringLiteral("update produtoentrega set baixouestoque = true where sequencia = %1")
                                  .arg(item)}},
                            {[estradaPid, primeira, sondar](plat::TDBConnection& observador, int proprio) {
                                 if (!AguardarBloqueio(observador, estradaPid, proprio))
                                     return false;
                                 *primeira = sondar(observador);
                                 return true;
                             },
                             {}}});
        ASSERT_TRUE(pontoDeVenda.Feito(1));
        // The second till asks for that balance first, and is handed it as
        // the first commits: the retry waits for it.
        Caixa segundo(PgName(),
                      {{{}, {QStringLiteral("select 1 from produto where codproduto = 40 for update")}},
                       {[estradaPid, segunda, sondar](plat::TDBConnection& observador, int proprio) {
                            if (!AguardarBloqueio(observador, estradaPid, proprio))
                                return false;
                            *segunda = sondar(observador);
                            return true;
                        },
                        {}}});
        ASSERT_TRUE(AguardarBloqueio(LocalConn, segundo.Pid(), pontoDeVenda.Pid()))
            << "the second till never queued behind the first";

        const TPassou r = Passar(estrada, {id});
        EXPECT_EQ(pontoDeVenda.Terminar(), "");
        EXPECT_EQ(segundo.Terminar(), "");
        // The first till saw the road wait and the second never did: that
        // till lost the race above.
        if (!primeira->isEmpty() && segunda->isEmpty() && tentativa < kTentativas)
            continue;
        EXPECT_TRUE(pontoDeVenda.Viu() && segundo.Viu()) << "the road never waited where the test expects it";
        // Balance 40 is the first till's, whose update locks it `for no key
        // update`; then the second's, `for update`. The first try's items
        // statement waits at the till's item, having locked those before it.
        EXPECT_EQ(*primeira, QStringList({"entrega:U", "saldo 1:K", "saldo 20:K", "saldo 21:K", "saldo 30:K",
                                          "saldo 40:U", "itens:U", "numeração:-"}));
        EXPECT_EQ(*segunda, QStringList({"entrega:U", "saldo 1:K", "saldo 20:K", "saldo 21:K", "saldo 30:K",
                                         "saldo 40:K", "itens:-", "numeração:-"}));
        EXPECT_EQ(r.Erro, "");
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        if (estrada == Estrada::PorPedido) {
            EXPECT_EQ(r.Resultado.Situacao, TS::siCanceladoLocal) << r.Resultado.Mensagem.toStdString();
        }
        if (estrada == Estrada::Pulo) {
            EXPECT_EQ(r.Resposta, QStringLiteral("Pedido nº P%1 pulado; entrega %2 cancelada e estoque devolvido.")
                                      .arg(id)
                                      .arg(codentrega));
        }
        EXPECT_TRUE(Enviado(id));
        EXPECT_EQ(Entrega(codentrega), "Cancelada|true/true,true/true,true/true,true/true");
        EXPECT_EQ(Saldos(), inicio);
        EXPECT_EQ(subidas() - subidasAntes, 1);
        break;
    }
}

// A cancellation whose balances keep changing beside it is tried a bounded
// number of times in the pass or call, each in a new unit; then the order
// stays pending, told as a row another program holds, nothing of it written,
// and the next pass (or call) cancels it.
TEST_F(PedidoNaLojaTest, ACancellationThatKeepsMeetingNewItemsWaitsForTheNextPass)
{
    int id = 22000;
    for (Estrada estrada : {Estrada::Restaurante, Estrada::Retaguarda, Estrada::PorPedido}) {
        SCOPED_TRACE(Nome(estrada));
        id += 10;
        Pedido(id);
        const auto inicio = Saldos();
        const int codentrega = ComoEntrega(id);
        ASSERT_GT(codentrega, 0);
        const auto importado = Saldos();
        const QString antes = Entrega(codentrega);
        PerderFlag(id, QStringLiteral("Cancelado"));
        int tentativas = 0;
        const auto falhar = [&](const QString& passo) {
            if (passo == QLatin1String("cancelamento:entrega:1")) {
                ++tentativas;
                throw ESaldoForaDaTrava(QStringLiteral("injetada"));
            }
        };
        const QString motivo = QStringLiteral("Outro programa está com o registro em uso (bloqueado por outra conexão "
                                              "ao banco de dados); tente de novo em instantes. Injetada");

        TPassou r;
        if (estrada == Estrada::PorPedido) {
            TAmbienteImportacao ambiente = Ambiente();
            ambiente.InjetarFalha = falhar;
            r.Resultado = TImportacaoTarune::ImportarPedido(ambiente, Lido(id));
            EXPECT_EQ(r.Resultado.Situacao, TS::siErro);
            EXPECT_EQ(r.Resultado.Mensagem, motivo);
        } else {
            Importador->InjetarFalha = falhar;
            r = Passar(estrada, {id});
            Importador->InjetarFalha = nullptr;
            ASSERT_EQ(Relatorio.Erros.size(), 1);
            EXPECT_EQ(Relatorio.Erros[0], QStringLiteral("%1: Pedido P%2 (id %2 na plataforma) ficou pendente: %3")
                                              .arg(Origem(estrada))
                                              .arg(id)
                                              .arg(motivo));
        }
        EXPECT_EQ(r.Erro, "");
        EXPECT_EQ(tentativas, kTentativasCancelamento);
        EXPECT_FALSE(Enviado(id));
        EXPECT_EQ(Entrega(codentrega), antes);
        EXPECT_EQ(Saldos(), importado);

        const TPassou proxima = Passar(estrada, {id});
        EXPECT_EQ(proxima.Erro, "");
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        if (estrada == Estrada::PorPedido) {
            EXPECT_EQ(proxima.Resultado.Situacao, TS::siCanceladoLocal) << proxima.Resultado.Mensagem.toStdString();
        }
        EXPECT_TRUE(Enviado(id));
        EXPECT_EQ(Entrega(codentrega), "Cancelada|true/true,true/true,true/true");
        EXPECT_EQ(Saldos(), inicio);
    }
}

// Which balances giving an item back raises is one rule, the stock engine's
// own: the origin product the item lowered, else the lines of the production
// it went out through, else its own product, as the item's row keeps them,
// also once the link or the recipe changed since. For each way the
// cancellation's balances' lock statement and its re-read name exactly the
// balances the engine's return then raises (a trigger records every raise).
TEST_F(PedidoNaLojaTest, TheBalancesAReturnRaisesAreTheStockEnginesOwn)
{
    Local("create table teste_subidas_saldo (codproduto integer)");
    Local("create or replace function teste_subida_saldo() returns trigger language plpgsql as $$ begin insert into "
          "teste_subidas_saldo values (new.codproduto); return new; end $$");
    Local("create trigger teste_subida_saldo before update on produto for each row when (new.quantidade > "
          "old.quantidade) execute function teste_subida_saldo()");
    const auto limpar = qScopeGuard([this] {
        Local("drop trigger teste_subida_saldo on produto");
        Local("drop function teste_subida_saldo()");
        Local("drop table teste_subidas_saldo");
    });
    const auto ordenados = [](QList<int32_t> codigos) {
        std::sort(codigos.begin(), codigos.end());
        return codigos;
    };
    const struct {
        const char* nome;
        int item;              // the platform item: 101 own product, 102 origin, 103 recipe
        const char* depois;    // after the lowering; undone after the case
        const char* desfazer;
        QList<int32_t> saldos;
    } casos[] = {
        {"own product", 101, "", "", {1}},
        {"origin product", 102, "", "", {30}},
        {"recipe", 103, "", "", {20, 21}},
        {"origin product, linked to another since",
         102,
         "update produtoorigemfinal set codprodutoorigem = 21 where codprodutofinal = 2",
         "update produtoorigemfinal set codprodutoorigem = 30 where codprodutofinal = 2",
         {30}},
        {"recipe, changed since",
         103,
         "update produtoorigemfinal set codprodutoorigem = 40 where codprodutofinal = 3 and codprodutoorigem = 21",
         "update produtoorigemfinal set codprodutoorigem = 21 where codprodutofinal = 3 and codprodutoorigem = 40",
         {20, 21}},
    };
    int id = 24000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        id += 10;
        Pedido(id, QStringLiteral("Aberto"), {ItemPlataforma{c.item, 1, 10, "Não", "Item", {}}});
        const int codentrega = ComoEntrega(id);
        ASSERT_GT(codentrega, 0);
        if (*c.depois)
            Local(QString::fromUtf8(c.depois));

        // The lock statement, on a session of its own, its transaction left open.
        QList<int32_t> travados;
        {
            plat::TDBConnection sessao;
            testsupport::ConfigurePg(sessao, PgName());
            sessao.Connect();
            {
                plat::TDBTransaction transacao(sessao);
                const QSet<int32_t> s = TController_EntregaIntegracao::TravarEstoqueDasEntregas(sessao, {codentrega});
                travados = ordenados(QList<int32_t>(s.cbegin(), s.cend()));
            }
            vt::TvtPoolQuery::LimparConexao(&sessao);
        }
        // The re-read, on the registered connection.
        const std::vector<TItemADevolver> itens = TController_EntregaIntegracao::ItensADevolver(codentrega);
        ASSERT_EQ(itens.size(), 1u);
        // The engine's own return of that item.
        Local("delete from teste_subidas_saldo");
        NewvtEstoque()->Saida()->VoltaItem(TTipoMovimentacao::tmEntrega, itens[0].Sequencia, false);
        QList<int32_t> subidos;
        for (const QVariantList& linha : Linhas("select codproduto from teste_subidas_saldo order by codproduto"))
            subidos << linha[0].toInt();

        EXPECT_EQ(travados, c.saldos);
        EXPECT_EQ(ordenados(itens[0].Saldos), c.saldos);
        EXPECT_EQ(subidos, c.saldos);
        if (*c.desfazer)
            Local(QString::fromUtf8(c.desfazer));
    }
}

// The per-order road gives a delivery's stock back itself, under the
// balances it locked, and writes the delivery's row through the delivery's
// save, which gives back nothing more. An item a till adds and lowers between
// the cancellation's re-read and that save (a balance no statement of ours
// locked) stays out, its balance as the till left it; every other balance is
// back exactly.
TEST_F(PedidoNaLojaTest, ThePerOrderCancellationsSaveGivesNothingBackOfItsOwn)
{
    const int id = 25010;
    Pedido(id);
    const auto inicio = Saldos();
    const int codentrega = ComoEntrega(id);
    ASSERT_GT(codentrega, 0);
    PerderFlag(id, QStringLiteral("Cancelado"));
    TAmbienteImportacao ambiente = Ambiente();
    int item = 0;
    ambiente.InjetarFalha = [&](const QString& passo) {
        if (passo != QLatin1String("cancelamento:estoque:1"))
            return;
        // The till, on the fixture's own session: nothing of it waits for us.
        item = ItemDoCaixa(codentrega);
        Local("update produto set quantidade = quantidade - 2 where codproduto = 40");
        Local(QStringLiteral("update produtoentrega set baixouestoque = true where sequencia = %1").arg(item));
    };

    const auto r = TImportacaoTarune::ImportarPedido(ambiente, Lido(id));
    EXPECT_EQ(r.Situacao, TS::siCanceladoLocal) << r.Mensagem.toStdString();
    ASSERT_GT(item, 0) << "the cancellation never gave the stock back";
    EXPECT_TRUE(Enviado(id));
    EXPECT_EQ(Entrega(codentrega), "Cancelada|true/true,true/true,true/true,true/false");
    auto esperado = inicio;
    for (QVariantList& linha : esperado)
        if (linha[0].toInt() == 40)
            linha[1] = linha[1].toDouble() - 2;
    EXPECT_EQ(Saldos(), esperado);
}

// The skip cannot cancel the delivery while a till keeps a row of it: a
// balance its return raises, held past the skip's short wait (each try waits
// briefly and is undone; three tries, each a unit of its own as the till sees
// the waits, all well within the session's own lock limit), or, before the
// flag, the delivery's row held past the session's limit. The order is
// flagged all the same, as the skip is for; nothing of the delivery is
// cancelled or given back; the answer names the delivery left standing and
// says to cancel it at the till; the error log records it once.
TEST_F(PedidoNaLojaTest, ASkipATillHoldsBackNamesTheDeliveryLeftStanding)
{
    // The skip's session's own limit for a row another program holds, in ms.
    double limiteSessao = 0;
    {
        plat::TDBQuery q(&SvcLocal);
        q.SetSQL("select extract(epoch from current_setting('lock_timeout')::interval) * 1000 as ms");
        q.Open();
        limiteSessao = q.FieldByName("ms").AsFloat();
        q.Close();
    }
    ASSERT_GT(limiteSessao, 0);
    const struct {
        const char* nome;
        const char* retida;  // {entrega} filled in
        bool limiteCurto;    // the skip's session waits 1 s, not its own limit
        int tentativas;
    } casos[] = {
        {"a balance, after the flag", "produto where codproduto = 20", false, kTentativasCancelamento},
        {"the delivery's row, before the flag", "entrega where codentrega = {entrega}", true, 1},
    };
    int id = 26000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        id += 10;
        Pedido(id);
        const int codentrega = ComoEntrega(id);
        ASSERT_GT(codentrega, 0);
        const auto importado = Saldos();
        const QString antes = Entrega(codentrega);
        PerderFlag(id);
        const TPedidoPlataforma pedido = Lido(id);
        const int estradaPid = Pid(SvcLocal);
        if (c.limiteCurto)
            SvcLocal.ExecSQL("set lock_timeout = 1000");
        const auto restaurar = qScopeGuard([&] {
            if (c.limiteCurto)
                SvcLocal.ExecSQL("reset lock_timeout");
        });

        // The till holds its row until the skip has answered, and tells
        // each wait of the skip for it apart by the skip's unit of work.
        auto pulou = std::make_shared<std::atomic<bool>>(false);
        auto esperas = std::make_shared<QStringList>();
        Caixa caixa(PgName(),
                    {{{},
                      {QStringLiteral("select 1 from %1 for update")
                           .arg(QString::fromUtf8(c.retida).replace("{entrega}", QString::number(codentrega)))}},
                     {[estradaPid, pulou, esperas](plat::TDBConnection& observador, int proprio) {
                          plat::TDBQuery q(&observador);
                          q.SetSQL(QStringLiteral("select coalesce(max(xact_start::text), '') from pg_stat_activity "
                                                  "where pid = %1 and %2 = any(pg_blocking_pids(%1))")
                                       .arg(estradaPid)
                                       .arg(proprio));
                          while (!*pulou) {
                              q.Open();
                              const QString unidade = q.Fields()[0]->AsString();
                              q.Close();
                              if (!unidade.isEmpty() && !esperas->contains(unidade))
                                  *esperas << unidade;
                              QThread::msleep(20);
                          }
                          return true;
                      },
                      {}}});
        ASSERT_TRUE(caixa.Feito(1));
        QElapsedTimer relogio;
        relogio.start();
        QString erro;
        TPuloFeito feito;
        try {
            feito = ::PularPedido(*Importador, SvcNuvem, pedido, 1, MyName(), Relatorio);
        } catch (const std::exception& e) {
            erro = plat::ErrorMessage(e);
        }
        const qint64 duracao = relogio.elapsed();
        *pulou = true;
        EXPECT_EQ(caixa.Terminar(), "");
        EXPECT_EQ(erro, "");

        EXPECT_EQ(esperas->size(), c.tentativas) << esperas->join(", ").toStdString();
        if (!c.limiteCurto) {
            EXPECT_LT(duracao, limiteSessao) << "the skip waited for the till as long as the session allows";
        }
        EXPECT_TRUE(Enviado(id));
        EXPECT_EQ(Entrega(codentrega), antes);
        EXPECT_EQ(Saldos(), importado);
        EXPECT_EQ(feito.Local.EntregaDeixada(), codentrega);
        // Who held what, in the operator's words; the server's own, and
        // the lock conflict's advice to try again (a flagged order cannot
        // be), only in the error log.
        const QString falha = QStringLiteral("A entrega %1 não foi cancelada e continua ativa, com o estoque dela "
                                             "baixado: outro programa (um caixa do Orvalis, por exemplo) estava com "
                                             "ela ou com o estoque dela em uso. O pedido já foi marcado como enviado "
                                             "e não volta à lista: cancele a entrega %1 no Orvalis.")
                                  .arg(codentrega);
        EXPECT_EQ(RespostaPulo(pedido.CodigoPedido, feito),
                  QStringLiteral("Pedido nº P%1 pulado.\r\n\r\n").arg(id) + falha);
        // The orders' line leads with the order and what is left to do.
        EXPECT_EQ(LinhaDoPulo(pedido.CodigoPedido, &feito, QString(), QDateTime()),
                  QStringLiteral("Pedido P%1 pulado: cancele no Orvalis a entrega %2, que continua ativa")
                      .arg(id)
                      .arg(codentrega));
        ASSERT_EQ(Relatorio.Erros.size(), 1) << Relatorio.Erros.join('\n').toStdString();
        const QString registro = QStringLiteral("PularPedidoSelecionado: Pedido P%1 (id %1 na plataforma) pulado. ")
                                     .arg(id) +
                                 falha + QStringLiteral(" Detalhe: ") + plat::TextoRegistroEmUso();
        EXPECT_TRUE(Relatorio.Erros[0].startsWith(registro) && Relatorio.Erros[0].contains("lock timeout"))
            << Relatorio.Erros[0].toStdString();
        Relatorio.Erros.clear();
    }
}

// The skip flags the order on the platform before it locks any balance: while
// its flag waits for the platform (another session holds the orders' table),
// every balance of the order's items is free (probes that do not wait) and a
// sale of those products goes through, whether the skip will cancel the
// delivery or a sale of the delivery holds it back. Once the platform lets
// go, the skip does what it would have done, beside the sale.
TEST_F(PedidoNaLojaTest, TheSkipHoldsNoBalanceAcrossItsPlatformFlag)
{
    const QList<int> produtos{1, 20, 21, 30};
    int id = 23000;
    for (bool naVenda : {false, true}) {
        SCOPED_TRACE(naVenda ? "held back by a sale" : "cancelling the delivery");
        id += 10;
        Pedido(id);
        const auto inicio = Saldos();
        const int codentrega = ComoEntrega(id);
        ASSERT_GT(codentrega, 0);
        if (naVenda)
            Local(QStringLiteral("update entrega set codvenda = 77 where codentrega = %1").arg(codentrega));
        const auto importado = Saldos();
        const QString antes = Entrega(codentrega);
        PerderFlag(id, QStringLiteral("Cancelado"));
        const TPedidoPlataforma pedido = Lido(id);
        ConferirPulo(*Importador, SvcLocal, SvcNuvem, id, 1, MyName());

        // The platform held until the sale has ended; the sale's balances
        // probed first, so a held one is told, not waited for.
        std::promise<void> travou;
        QStringList vistos;
        QString erroVenda;
        bool viuPulo = false;
        std::thread plataforma([&] {
            try {
                plat::TDBConnection trava, observador, venda;
                testsupport::ConfigureMy(trava, MyName());
                testsupport::ConfigureMy(observador, MyName());
                testsupport::ConfigurePg(venda, PgName());
                trava.Connect();
                observador.Connect();
                venda.Connect();
                trava.ExecSQL("lock tables ws_pedidos write");
                travou.set_value();
                plat::TDBQuery q(&observador);
                q.SetSQL("select count(*) from information_schema.processlist where info like 'update ws_pedidos set "
                         "enviado%' and state like 'Waiting%'");
                QElapsedTimer relogio;
                relogio.start();
                while (!viuPulo && relogio.elapsed() < 30000) {
                    q.Open();
                    viuPulo = q.Fields()[0]->AsInteger() > 0;
                    q.Close();
                    if (!viuPulo)
                        QThread::msleep(20);
                }
                for (int produto : produtos)
                    vistos << QStringLiteral("saldo %1:").arg(produto) +
                                  Sonda(venda, QStringLiteral("produto where codproduto = %1").arg(produto));
                try {
                    plat::TDBTransaction transacao(venda);
                    venda.ExecSQL("select 1 from produto where codproduto in (1, 20, 21, 30) for update nowait");
                    venda.ExecSQL("update produto set quantidade = quantidade - 1 where codproduto in (1, 20, 21, 30)");
                    transacao.Commit();
                } catch (const std::exception& e) {
                    erroVenda = plat::ErrorMessage(e);
                }
                trava.ExecSQL("unlock tables");
            } catch (const std::exception& e) {
                erroVenda = plat::ErrorMessage(e);
            }
        });
        travou.get_future().wait();
        QString resposta, erro;
        try {
            resposta = ResultadoPulo(pedido.CodigoPedido, Importador->PularPedido(id, 1, MyName()));
        } catch (const std::exception& e) {
            erro = plat::ErrorMessage(e);
        }
        plataforma.join();
        EXPECT_TRUE(viuPulo) << "the skip's flag never waited for the platform";
        EXPECT_EQ(vistos, QStringList({"saldo 1:-", "saldo 20:-", "saldo 21:-", "saldo 30:-"}));
        EXPECT_EQ(erroVenda, "");
        EXPECT_EQ(erro, "");
        EXPECT_TRUE(Enviado(id));
        // The sale's unit of each product, beside what the skip did.
        const auto vendido = [&produtos](QList<QVariantList> saldos) {
            for (QVariantList& linha : saldos)
                if (produtos.contains(linha[0].toInt()))
                    linha[1] = linha[1].toDouble() - 1;
            return saldos;
        };
        if (naVenda) {
            EXPECT_EQ(resposta, QStringLiteral("Pedido nº P%1 pulado; a entrega %2 está na venda 77 e não foi "
                                               "cancelada; cancele a venda no Orvalis.")
                                    .arg(id)
                                    .arg(codentrega));
            EXPECT_EQ(Entrega(codentrega), antes);
            EXPECT_EQ(Saldos(), vendido(importado));
        } else {
            EXPECT_EQ(resposta, QStringLiteral("Pedido nº P%1 pulado; entrega %2 cancelada e estoque devolvido.")
                                    .arg(id)
                                    .arg(codentrega));
            EXPECT_EQ(Entrega(codentrega), "Cancelada|true/true,true/true,true/true");
            EXPECT_EQ(Saldos(), vendido(inicio));
        }
    }
}

// The point of sale raises the balance of one of the order's items, then
// writes the order's delivery row (not into a sale) while a cancellation
// holds it and waits for that balance: a real deadlock, which the server
// ends on our side (the point of sale waits a minute before it looks for
// one). The order's unit is undone, the order is told with the server's text
// and stays pending, without the error pause; the next pass cancels it once,
// its stock given back once beside what the point of sale raised.
TEST_F(PedidoNaLojaTest, ADeadlockTheServerEndsOnOurSideLeavesTheOrderForTheNextPass)
{
    int id = 18000;
    for (Estrada estrada : {Estrada::Restaurante, Estrada::Retaguarda, Estrada::PorPedido}) {
        SCOPED_TRACE(Nome(estrada));
        id += 10;
        Pedido(id);
        const auto inicio = Saldos();
        const int codentrega = ComoEntrega(id);
        ASSERT_GT(codentrega, 0);
        const auto importado = Saldos();
        const QString antes = Entrega(codentrega);
        PerderFlag(id, QStringLiteral("Cancelado"));
        // The balances as they stand with the point of sale's raise of product 1.
        const auto comPdv = [](QList<QVariantList> saldos) {
            for (QVariantList& linha : saldos)
                if (linha[0].toInt() == 1)
                    linha[1] = linha[1].toDouble() + 1;
            return saldos;
        };

        OutraSessao pontoDeVenda(
            PgName(),
            {QStringLiteral("select set_config('deadlock_timeout', '60s', true)"),
             QStringLiteral("update produto set quantidade = quantidade + 1 where codproduto = 1")},
            AguardandoLinha(Pid(SessaoDaEstrada(estrada))),
            {QStringLiteral("update entrega set observacoes = 'balcão' where codentrega = %1").arg(codentrega)});
        const TPassou r = Passar(estrada, {id});
        EXPECT_EQ(pontoDeVenda.Terminar(), "");
        EXPECT_TRUE(pontoDeVenda.Viu()) << "the road never waited for the point of sale's balance";
        EXPECT_EQ(r.Erro, "");
        EXPECT_FALSE(Enviado(id));
        EXPECT_EQ(Entrega(codentrega), antes);
        EXPECT_EQ(Saldos(), comPdv(importado));
        if (estrada == Estrada::PorPedido) {
            EXPECT_EQ(r.Resultado.Situacao, TS::siErro);
            EXPECT_TRUE(r.Resultado.Mensagem.contains("deadlock detected")) << r.Resultado.Mensagem.toStdString();
        } else {
            ASSERT_EQ(Relatorio.Erros.size(), 1);
            EXPECT_TRUE(Relatorio.Erros[0].startsWith(
                QStringLiteral("%1: Pedido P%2 (id %2 na plataforma) ficou pendente: ").arg(Origem(estrada)).arg(id)))
                << Relatorio.Erros[0].toStdString();
            EXPECT_TRUE(Relatorio.Erros[0].contains("deadlock detected")) << Relatorio.Erros[0].toStdString();
            EXPECT_TRUE(Relatorio.UltimoMemo.contains("deadlock detected")) << Relatorio.UltimoMemo.toStdString();
        }

        const TPassou proxima = Passar(estrada, {id});
        EXPECT_EQ(proxima.Erro, "");
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        EXPECT_TRUE(Enviado(id));
        EXPECT_EQ(Entrega(codentrega), "Cancelada|true/true,true/true,true/true");
        EXPECT_EQ(Saldos(), comPdv(inicio));
    }
}

// The server ends the road's session inside the stock return (a trigger on
// the returned product's balance ends its own backend): the pass stops for
// the error pause, the order gets no record, nothing of it is written; once
// reconnected, the order is cancelled once, its stock given back once.
TEST_F(PedidoNaLojaTest, ASessionEndedInsideTheStockReturnPausesAndTheOrderIsCancelledOnceAfter)
{
    int id = 19000;
    for (Estrada estrada : {Estrada::Restaurante, Estrada::Retaguarda, Estrada::PorPedido}) {
        SCOPED_TRACE(Nome(estrada));
        id += 10;
        Pedido(id);
        const auto inicio = Saldos();
        const int codentrega = ComoEntrega(id);
        ASSERT_GT(codentrega, 0);
        const auto importado = Saldos();
        const QString antes = Entrega(codentrega);
        PerderFlag(id, QStringLiteral("Cancelado"));
        Local("create or replace function teste_falha() returns trigger language plpgsql as $$ begin perform "
              "pg_terminate_backend(pg_backend_pid()); return new; end $$");
        Local("create trigger teste_falha before update on produto for each row when (new.codproduto = 1 and "
              "new.quantidade > old.quantidade) execute function teste_falha()");

        const TPassou r = Passar(estrada, {id});
        LimparFalhas();
        EXPECT_TRUE(r.ConexaoPerdida) << r.Erro.toStdString();
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        EXPECT_FALSE(Enviado(id));
        EXPECT_EQ(Entrega(codentrega), antes);
        EXPECT_EQ(Saldos(), importado);

        // A new session, as the reconnection gives it.
        if (estrada == Estrada::PorPedido) {
            Ctl.Disconnect();
            Ctl.Connect();
        } else {
            ReconectarServicos();
        }
        const TPassou depois = Passar(estrada, {id});
        EXPECT_EQ(depois.Erro, "");
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        if (estrada == Estrada::PorPedido) {
            EXPECT_EQ(depois.Resultado.Situacao, TS::siCanceladoLocal) << depois.Resultado.Mensagem.toStdString();
        }
        EXPECT_TRUE(Enviado(id));
        EXPECT_EQ(Entrega(codentrega), "Cancelada|true/true,true/true,true/true");
        EXPECT_EQ(Saldos(), inicio);
    }
}

// A copy of ours holds the order's lock (an import of it running elsewhere)
// while the point of sale puts its delivery into a sale: a road that looked
// the order up before and now waits for that lock cancels nothing once it
// has it.
TEST_F(PedidoNaLojaTest, ASaleMadeWhileTheRoadWaitsForTheOrdersLockStopsTheCancellation)
{
    int id = 12000;
    for (Estrada estrada : {Estrada::Restaurante, Estrada::Retaguarda, Estrada::PorPedido}) {
        SCOPED_TRACE(Nome(estrada));
        id += 10;
        Pedido(id);
        const int codentrega = ComoEntrega(id);
        ASSERT_GT(codentrega, 0);
        const auto importado = Saldos();
        const QString antes = Entrega(codentrega);
        PerderFlag(id, QStringLiteral("Cancelado"));

        OutraSessao copia(PgName(), {QStringLiteral("select pg_advisory_xact_lock(%1, %2)").arg(kClasseTravaPedido).arg(id)},
                          AguardandoTravaDoPedido(id),
                          {QStringLiteral("update entrega set codvenda = 77 where codentrega = %1").arg(codentrega)});
        const TPassou r = Passar(estrada, {id});
        EXPECT_EQ(copia.Terminar(), "");
        EXPECT_TRUE(copia.Viu()) << "the road never waited for the order's lock";
        EXPECT_EQ(r.Erro, "");
        EXPECT_EQ(Entrega(codentrega), antes);
        EXPECT_EQ(CodVenda(codentrega), 77);
        EXPECT_EQ(Saldos(), importado);
        EXPECT_FALSE(Enviado(id));
        if (estrada == Estrada::PorPedido) {
            EXPECT_EQ(r.Resultado.Situacao, TS::siVendaJaTransmitida) << r.Resultado.Mensagem.toStdString();
            EXPECT_EQ(r.Resultado.CodEntrega, codentrega);
        } else {
            EXPECT_EQ(Relatorio.Erros,
                      QStringList({QStringLiteral("%1: Pedido P%2 (id %2 na plataforma) ficou pendente: Entrega %3 já "
                                                  "transmitida na venda 77; cancele manualmente.")
                                       .arg(Origem(estrada))
                                       .arg(id)
                                       .arg(codentrega)}));
        }
    }
}

// The platform changes an order after a road read it and before the road
// flags it. Cancelled meanwhile: the flag holds only for the status read and
// changes no row; the road, reading the order's status after it, cancels
// the document it just wrote at once (another copy may have flagged the
// order, meeting it cancelled with nothing of it in the shop) and flags it
// as cancelled: one document, cancelled, unrecorded, and nothing left for
// the next pass. Cancelled meanwhile while another program holds the order's
// row past the wait: the flag fails, and the road, reading the status without
// a lock, still cancels what it wrote at once (the copy that met the order
// cancelled may flag it after, and no pass would list it again); the order
// stays pending, for the next pass to flag. Flagged meanwhile by another
// copy: done, as if the road had flagged it.
TEST_F(PedidoNaLojaTest, AnOrderThePlatformChangesBeforeItsFlagIsTakenAsItNowStands)
{
    enum class Mudanca { Cancelado, CanceladoEmUso, JaMarcado };
    const auto nome = [](Mudanca m) {
        return m == Mudanca::Cancelado ? " / cancelled" : m == Mudanca::JaMarcado ? " / flagged" : " / cancelled, held";
    };
    // The row held by another session: the road's session gives up on it
    // at once rather than after the program's 20 s.
    plat::TDBConnection trava;
    testsupport::ConfigureMy(trava, MyName());
    trava.Connect();
    SvcNuvem.ExecSQL("set session innodb_lock_wait_timeout = 1");
    const auto esperaDeVolta = qScopeGuard([this] { SvcNuvem.ExecSQL("set session innodb_lock_wait_timeout = default"); });
    int id = 13000;
    for (Estrada estrada : {Estrada::Restaurante, Estrada::Retaguarda, Estrada::PorPedido}) {
        for (Mudanca mudanca : {Mudanca::Cancelado, Mudanca::CanceladoEmUso, Mudanca::JaMarcado}) {
            SCOPED_TRACE(std::string(Nome(estrada)) + nome(mudanca));
            id += 10;
            Pedido(id);
            const auto inicio = Saldos();
            const QString sql = mudanca == Mudanca::JaMarcado
                                    ? QStringLiteral("update ws_pedidos set enviado = 1 where id = %1")
                                    : QStringLiteral("update ws_pedidos set status = 'Cancelado', enviado = 0 where id = %1");
            auto mudar = [this, sql, id, mudanca, &trava] {
                Platform(sql.arg(id));
                if (mudanca == Mudanca::CanceladoEmUso) {
                    trava.ExecSQL("start transaction");
                    trava.ExecSQL(QStringLiteral("select id from ws_pedidos where id = %1 for update").arg(id));
                }
            };
            const auto soltar = qScopeGuard([&trava, mudanca] {
                if (mudanca == Mudanca::CanceladoEmUso)
                    trava.ExecSQL("rollback");
            });
            Relatorio.Erros.clear();
            if (estrada == Estrada::PorPedido) {
                const TPedidoPlataforma lido = Lido(id);
                mudar();
                const auto r = TImportacaoTarune::ImportarPedido(Ambiente(), lido);
                if (mudanca == Mudanca::CanceladoEmUso) {
                    // Cancelled, its flag refused by the row in use.
                    EXPECT_NE(r.Situacao, TS::siImportado) << r.Mensagem.toStdString();
                    Relatorio.Erros << r.Mensagem;
                } else {
                    EXPECT_EQ(r.Situacao, mudanca == Mudanca::Cancelado ? TS::siCanceladoLocal : TS::siImportado)
                        << r.Mensagem.toStdString();
                    EXPECT_EQ(r.Mensagem, "");
                }
            } else {
                Importador->InjetarFalha = [mudar, feito = false](const QString& passo) mutable {
                    if (passo == QLatin1String("flag") && !std::exchange(feito, true))
                        mudar();
                };
                const TPassou r = Passar(estrada, {id});
                Importador->InjetarFalha = nullptr;
                EXPECT_EQ(r.Erro, "");
            }
            const char* tabela = estrada == Estrada::Retaguarda ? "pedidovenda" : "entrega";
            EXPECT_EQ(Documentos(tabela, id), 1);
            if (mudanca == Mudanca::CanceladoEmUso) {
                // Pending, told as the row in use; flagged by the next pass.
                EXPECT_FALSE(Enviado(id));
                EXPECT_TRUE(Relatorio.Erros.join('\n').contains(QStringLiteral("não foi liberado a tempo")))
                    << Relatorio.Erros.join('\n').toStdString();
            } else {
                EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
                EXPECT_TRUE(Enviado(id));
            }
            if (mudanca == Mudanca::JaMarcado)
                continue;

            EXPECT_EQ(Documentos(estrada == Estrada::Retaguarda ? "entrega" : "pedidovenda", id), 0);
            if (estrada == Estrada::Retaguarda) {
                EXPECT_EQ(PedidoVenda(LocalValue(QStringLiteral("select codpedidovenda from pedidovenda where "
                                                                "codigopedidotarunedelivery = %1")
                                                     .arg(id))
                                          .toInt()),
                          "C|3");
            } else {
                // The restaurant pass writes items that lowered no stock.
                EXPECT_TRUE(Entrega(LocalValue(QStringLiteral("select codentrega from entrega where "
                                                              "codigopedidotarunedelivery = %1")
                                                   .arg(id))
                                        .toInt())
                                .startsWith("Cancelada|"));
            }
            EXPECT_EQ(Saldos(), inicio);
        }
    }
}

// The per-order import looks at its first delivery's sale before anything
// else: a first delivery in a sale, cancelled already, alone or before a live
// one, leaves the whole order to the operator (siVendaJaTransmitida, naming
// that delivery), nothing changed and the order not flagged.
TEST_F(PedidoNaLojaTest, ThePerOrderImportLooksAtItsFirstDeliverysSaleFirst)
{
    int id = 14000;
    for (bool comViva : {false, true}) {
        SCOPED_TRACE(comViva ? "before a live delivery" : "alone");
        id += 10;
        Pedido(id);
        const int primeira = ComoEntrega(id);
        TController_EntregaIntegracao::CancelarEntrega(primeira);
        Local(QStringLiteral("update entrega set codvenda = 77 where codentrega = %1").arg(primeira));
        const int viva = comViva ? Gemea(id) : 0;
        const QString antesPrimeira = Entrega(primeira), antesViva = comViva ? Entrega(viva) : QString();
        const auto saldos = Saldos();
        PerderFlag(id, QStringLiteral("Cancelado"));

        const auto r = TImportacaoTarune::ImportarPedido(Ambiente(), Lido(id));
        EXPECT_EQ(r.Situacao, TS::siVendaJaTransmitida) << r.Mensagem.toStdString();
        EXPECT_EQ(r.CodEntrega, primeira);
        EXPECT_EQ(r.Mensagem, "Entrega já transmitida em venda; cancele manualmente.");
        EXPECT_FALSE(Enviado(id));
        EXPECT_EQ(Entrega(primeira), antesPrimeira);
        if (comViva) {
            EXPECT_EQ(Entrega(viva), antesViva);
        }
        EXPECT_EQ(Saldos(), saldos);
    }
}

// An order held back pass after pass is told on every pass (memo, status
// line) and recorded in the error log once per reason: again when it is held
// after it stopped being (cancelled, then held again for the same reason;
// flagged by the operator and pending once more), and when its reason
// changes.
TEST_F(PedidoNaLojaTest, AHeldOrderIsRecordedOncePerReason)
{
    enum class Retencao { Venda, Estoque };
    int id = 15000;
    for (Estrada estrada : {Estrada::Restaurante, Estrada::Retaguarda}) {
        for (Retencao retencao : {Retencao::Venda, Retencao::Estoque}) {
            SCOPED_TRACE(std::string(Nome(estrada)) + (retencao == Retencao::Venda ? " / sale" : " / stock return"));
            id += 10;
            Pedido(id);
            const int codentrega = ComoEntrega(id);
            ASSERT_GT(codentrega, 0);
            // Held: its delivery in sale 77, or its stock return refused.
            auto reter = [&] {
                if (retencao == Retencao::Venda)
                    Local(QStringLiteral("update entrega set codvenda = 77 where codentrega = %1").arg(codentrega));
                else
                    Local("delete from produto where codproduto = 30");
            };
            reter();
            PerderFlag(id, QStringLiteral("Cancelado"));
            int registros = 0;
            auto passar = [&](const QList<int>& ids) {
                const TPassou r = Passar(estrada, ids);
                EXPECT_EQ(r.Erro, "");
                registros += Relatorio.Erros.size();
            };

            for (int k = 0; k < 3; ++k) {
                passar({id});
                EXPECT_TRUE(Relatorio.UltimoMemo.contains(QStringLiteral("Pedido P%1 ficou pendente:").arg(id)))
                    << k << Relatorio.UltimoMemo.toStdString();
                EXPECT_TRUE(Relatorio.UltimaSituacaoPedidos.startsWith(QStringLiteral("Pedido P%1 pendente: ").arg(id)))
                    << k;
            }
            EXPECT_EQ(registros, 1);

            // Let go, the order is cancelled; held again for the same reason,
            // it is recorded again.
            Local(QStringLiteral("update entrega set codvenda = null where codentrega = %1").arg(codentrega));
            Local("insert into produto (codproduto, descricao, tipo, quantidade) values (30, 'Xarope', 'Normal', 100) "
                  "on conflict do nothing");
            passar({id});
            EXPECT_TRUE(Enviado(id));
            ASSERT_TRUE(Entrega(codentrega).startsWith("Cancelada|"));
            EXPECT_EQ(registros, 1);
            Local(QStringLiteral("update entrega set status = 'Fechada' where codentrega = %1").arg(codentrega));
            Local(QStringLiteral("update produtoentrega set voltouestoque = false where codentrega = %1").arg(codentrega));
            reter();
            PerderFlag(id, QStringLiteral("Cancelado"));
            passar({id});
            passar({id});
            EXPECT_EQ(registros, 2);

            // The operator flags it: a pass without it forgets it; pending
            // again, it is recorded again.
            Platform(QStringLiteral("update ws_pedidos set enviado = 1 where id = %1").arg(id));
            passar({});
            PerderFlag(id, QStringLiteral("Cancelado"));
            passar({id});
            EXPECT_EQ(registros, 3);

            // Another reason.
            Local(QStringLiteral("update entrega set codvenda = %1 where codentrega = %2")
                      .arg(retencao == Retencao::Venda ? 78 : 77)
                      .arg(codentrega));
            passar({id});
            passar({id});
            EXPECT_EQ(registros, 4);
            Local("insert into produto (codproduto, descricao, tipo, quantidade) values (30, 'Xarope', 'Normal', 100) "
                  "on conflict do nothing");
        }
    }
}

// A sale holds the skip back on an order an earlier version wrote twice or
// three times: its question and its answer name every delivery that stays,
// not only the one in the sale; nothing is cancelled and the order is flagged.
// Only the order's own: another platform database's live delivery of the
// number is neither named nor touched, and one recorded under the database's
// name retyped in other letters is the order's where the server ignores
// letter case (the comparison told so: the test server keeps it).
TEST_F(PedidoNaLojaTest, TheSkipNamesEveryDeliveryASaleLeavesStanding)
{
    const struct {
        const char* nome;
        int vivas;          // deliveries not in a sale, written before the one in the sale
        const char* lista;  // how the texts name all of them, in the order written
        bool deOutroBanco;  // another database's live delivery of the number, after the first
        bool retipado;      // the first recorded under the database's name in capitals
    } casos[] = {
        {"first live, second in a sale", 1, "%1 e %2", false, false},
        {"two live and one in a sale", 2, "%1, %2 e %3", false, false},
        {"beside another database's live delivery", 1, "%1 e %2", true, false},
        {"the first recorded under the name retyped", 1, "%1 e %2", true, true},
    };
    int id = 16000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        id += 100;
        Pedido(id);
        QList<int> entregas{ComoEntrega(id)};
        nomebanco::FixarCaixaDosServidores(c.retipado ? std::optional(nomebanco::TCaixa::Ignorada) : std::nullopt);
        const auto devolver = qScopeGuard([] { nomebanco::FixarCaixaDosServidores(std::nullopt); });
        if (c.retipado)
            Local(QStringLiteral("update %1 set banco = '%2' where documento = 'entrega' and codigo = %3")
                      .arg(QLatin1String(origempedido::kTabela), MyName().toUpper())
                      .arg(entregas[0]));
        int alheia = 0;
        if (c.deOutroBanco) {
            Local(QStringLiteral("insert into entrega (codigopedidotarunedelivery, status, tipo) values (%1, 'Aberta', "
                                 "'ENTREGA')")
                      .arg(id));
            alheia = LocalValue("select max(codentrega) from entrega").toInt();
            Local(QStringLiteral("insert into %1 (documento, codigo, banco) values ('entrega', %2, 'outro_banco')")
                      .arg(QLatin1String(origempedido::kTabela))
                      .arg(alheia));
        }
        while (entregas.size() <= c.vivas)
            entregas << Gemea(id + entregas.size() - 1);
        for (int e : entregas.mid(1))
            Local(QStringLiteral("update entrega set codigopedidotarunedelivery = %1 where codentrega = %2").arg(id).arg(e));
        const int naVenda = entregas.last();
        Local(QStringLiteral("update entrega set status = 'Fechada', codvenda = 77 where codentrega = %1").arg(naVenda));
        QStringList antes;
        for (int e : entregas)
            antes << Entrega(e);
        const QString alheiaAntes = alheia > 0 ? Entrega(alheia) : QString();
        const auto saldos = Saldos();
        PerderFlag(id, QStringLiteral("Cancelado"));

        const TPassou r = Passar(Estrada::Pulo, {id});
        EXPECT_EQ(r.Erro, "");
        QString lista = QString::fromLatin1(c.lista);
        for (int e : entregas)
            lista = lista.arg(e);
        EXPECT_EQ(r.Pergunta, QStringLiteral("O Pedido nº P%1 (Cliente Teste) já foi importado como entrega %2. As "
                                             "entregas %3 não serão canceladas: a entrega %4 está na venda 77; cancele a "
                                             "venda no Orvalis. Deseja pular o pedido e marcá-lo como enviado na nuvem?")
                                  .arg(id)
                                  .arg(entregas[0])
                                  .arg(lista)
                                  .arg(naVenda));
        EXPECT_EQ(r.Resposta, QStringLiteral("Pedido nº P%1 pulado; as entregas %2 não foram canceladas: a entrega %3 "
                                             "está na venda 77; cancele a venda no Orvalis.")
                                  .arg(id)
                                  .arg(lista)
                                  .arg(naVenda));
        EXPECT_TRUE(Enviado(id));
        for (int k = 0; k < entregas.size(); ++k)
            EXPECT_EQ(Entrega(entregas[k]), antes[k]) << k;
        if (alheia > 0) {
            EXPECT_EQ(Entrega(alheia), alheiaAntes);
        }
        EXPECT_EQ(Saldos(), saldos);
    }
}

// The restaurant pass and the per-order import ask where an order stands once,
// under the order's lock: a look before it would decide nothing the one
// under it does not. So for a new order and for one that stands in the shop
// with its flag lost; the server shows the order written once and flagged.
TEST_F(PedidoNaLojaTest, EachImportRoadAsksWhereTheOrderStandsOnceUnderItsLock)
{
    enum class Estrada { Restaurante, PorPedido };
    const struct {
        const char* nome;
        Estrada estrada;
        bool naLoja;
    } casos[] = {
        {"restaurant pass, new order", Estrada::Restaurante, false},
        {"restaurant pass, order in the shop", Estrada::Restaurante, true},
        {"per-order import, new order", Estrada::PorPedido, false},
        {"per-order import, order in the shop", Estrada::PorPedido, true},
    };
    int id = 700;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Pedido(++id);
        if (c.naLoja) {
            ComoEntrega(id);
            PerderFlag(id);
        }
        QStringList instrucoes;
        {
            vt::SqlTrace::Recorder rec(false);
            if (c.estrada == Estrada::Restaurante) {
                PassarRestaurante(id);
            } else {
                const auto r = TImportacaoTarune::ImportarPedido(Ambiente(), Lido(id));
                EXPECT_EQ(r.Situacao, c.naLoja ? TS::siJaImportado : TS::siImportado) << r.Mensagem.toStdString();
            }
            instrucoes = rec.Statements();
        }
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join("\n").toStdString();
        EXPECT_EQ(LocalValue(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1").arg(id))
                      .toInt(),
                  1);
        EXPECT_TRUE(Enviado(id));

        const QStringList perguntas = instrucoes.filter(QStringLiteral("loja_codentrega"));
        ASSERT_EQ(perguntas.size(), 1) << instrucoes.join("\n").toStdString();
        qsizetype trava = -1;
        for (qsizetype i = 0; i < instrucoes.size() && trava < 0; ++i)
            if (instrucoes[i].contains(QStringLiteral("pg_advisory_xact_lock")))
                trava = i;
        ASSERT_GE(trava, 0) << instrucoes.join("\n").toStdString();
        EXPECT_GT(instrucoes.indexOf(perguntas[0]), trava) << instrucoes.join("\n").toStdString();
    }
}

// Both roads read an order's items with their add-ons in one platform
// statement: each item's add-ons go under it, in the order they were stored,
// however the platform interleaved them across the order's items.
TEST_F(PedidoNaLojaTest, EachItemsAddOnsGoUnderItInTheOrderStored)
{
    Local("update configuracao2 set identificacaoacrescimo = '+'");
    const struct {
        const char* nome;
        bool restaurante;
    } casos[] = {{"restaurant pass", true}, {"per-order import", false}};
    int id = 720;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PedidoPlataforma p;
        p.Id = ++id;
        p.Telefone = QStringLiteral("1196%1").arg(id, 7, 10, QLatin1Char('0'));
        p.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}, ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}};
        InserirPedido(p);
        const auto itens = PlatformValue(QStringLiteral("select group_concat(ID_TABELA order by ID_TABELA) from "
                                                        "ws_pedidos_itens where ID_WS_PEDIDOS = %1")
                                             .arg(id))
                               .toString()
                               .split(u',');
        ASSERT_EQ(itens.size(), 2);
        for (const auto& [item, nome] : {std::pair{1, "Cheddar"}, std::pair{0, "Bacon"}, std::pair{1, "Catupiry"},
                                         std::pair{0, "Azeitona"}})
            Platform(QStringLiteral("insert into ws_adicionais_itens_pedidos (pedidos_itens_id, nome, valor) values "
                                    "(%1, '%2', 1)")
                         .arg(itens[item], QLatin1String(nome)));
        if (c.restaurante) {
            PassarRestaurante(id);
        } else {
            const auto r = TImportacaoTarune::ImportarPedido(Ambiente(), Lido(id));
            EXPECT_EQ(r.Situacao, TS::siImportado) << r.Mensagem.toStdString();
        }
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join("\n").toStdString();
        const auto notas = Linhas(QStringLiteral("select pe.observacoes from produtoentrega pe join entrega e on "
                                                 "e.codentrega = pe.codentrega where e.codigopedidotarunedelivery = %1 "
                                                 "order by pe.sequencia")
                                      .arg(id));
        ASSERT_EQ(notas.size(), 2);
        const QString um = notas[0][0].toString(), dois = notas[1][0].toString();
        EXPECT_TRUE(um.contains("+ Bacon\r\n+ Azeitona")) << um.toStdString();
        EXPECT_TRUE(dois.contains("+ Cheddar\r\n+ Catupiry")) << dois.toStdString();
        EXPECT_FALSE(um.contains("Cheddar") || um.contains("Catupiry")) << um.toStdString();
        EXPECT_FALSE(dois.contains("Bacon") || dois.contains("Azeitona")) << dois.toStdString();
    }
}

// Keys at the bottom of `integer` and 0, as a document of the shop's history
// may hold (a sequence started at its minimum, two shops' data merged).
constexpr int kChavesNoFundo[] = {std::numeric_limits<int32_t>::min(), 0};

// A delivery or a back-office order keyed 0 or below is the order's document
// like any other, on every road and in the period tool's listing. Sent again
// by the platform, the order is found and flagged, nothing written twice;
// cancelled there, the document is cancelled ("Cancelada" with the stock its
// items lowered given back, or "C"); a delivery in a sale, also one the point
// of sale puts into the sale while the road waits for its row, holds the
// cancellation back and is named.
TEST_F(PedidoNaLojaTest, ADocumentKeyedZeroOrBelowIsFoundAndCancelledOnEveryRoad)
{
    enum class Caso { Reenviado, Cancelado, EmVenda, VendaAoLado };
    static const char* const nomes[] = {"sent again", "cancelled", "in a sale", "put into a sale beside the road"};
    struct TCaso {
        int chave;
        const char* tabela;
        Estrada estrada;
        Caso caso;
    };
    std::vector<TCaso> casos;
    for (int chave : kChavesNoFundo)
        for (const char* tabela : {"entrega", "pedidovenda"})
            for (Estrada estrada : {Estrada::Restaurante, Estrada::Retaguarda, Estrada::PorPedido})
                for (Caso caso : {Caso::Reenviado, Caso::Cancelado, Caso::EmVenda, Caso::VendaAoLado})
                    // A sale holds deliveries alone.
                    if (QLatin1String(tabela) == QLatin1String("entrega") ||
                        caso == Caso::Reenviado || caso == Caso::Cancelado)
                        casos.push_back({chave, tabela, estrada, caso});
    int id = 30000;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::to_string(c.chave) + " / " + c.tabela + " / " + Nome(c.estrada) + " / " + nomes[int(c.caso)]);
        const int chave = c.chave;
        const bool entrega = QLatin1String(c.tabela) == QLatin1String("entrega");
        const bool naVenda = c.caso == Caso::EmVenda || c.caso == Caso::VendaAoLado;
        id += 10;
        Pedido(id);
        const auto inicio = Saldos();
        Rechavear(c.tabela, entrega ? ComoEntrega(id) : ComoPedidoVenda(id), chave);
        ASSERT_TRUE(Enviado(id));
        if (c.caso == Caso::EmVenda)
            Local(QStringLiteral("update entrega set status = 'Fechada', codvenda = 77 where codentrega = %1")
                      .arg(chave));
        const auto importado = Saldos();
        const QString antes = entrega ? Entrega(chave) : PedidoVenda(chave);
        PerderFlag(id, c.caso == Caso::Reenviado ? QStringLiteral("Aberto") : QStringLiteral("Cancelado"));
        if (c.estrada == Estrada::PorPedido && c.caso != Caso::VendaAoLado) {
            EXPECT_EQ(NaListagem(id), c.caso == Caso::Reenviado ? "Já importado" : "Cancelar no Orvalis");
        }

        std::optional<OutraSessao> pontoDeVenda;
        if (c.caso == Caso::VendaAoLado)
            pontoDeVenda.emplace(PgName(),
                                 QStringList{QStringLiteral("update entrega set codvenda = 77 where codentrega = %1")
                                                 .arg(chave)},
                                 AguardandoLinha(Pid(SessaoDaEstrada(c.estrada))), QStringList{});
        const TPassou r = Passar(c.estrada, {id});
        if (pontoDeVenda) {
            EXPECT_EQ(pontoDeVenda->Terminar(), "");
            EXPECT_TRUE(pontoDeVenda->Viu()) << "the road never waited for the point of sale's row";
        }
        EXPECT_EQ(r.Erro, "");
        EXPECT_EQ(Documentos("entrega", id), entrega ? 1 : 0) << "a second delivery written";
        EXPECT_EQ(Documentos("pedidovenda", id), entrega ? 0 : 1) << "a second back-office order written";

        if (naVenda) {
            EXPECT_FALSE(Enviado(id));
            EXPECT_EQ(Entrega(chave), antes);
            EXPECT_EQ(CodVenda(chave), 77);
            EXPECT_EQ(Saldos(), importado);
            if (c.estrada == Estrada::PorPedido) {
                EXPECT_EQ(r.Resultado.Situacao, TS::siVendaJaTransmitida) << r.Resultado.Mensagem.toStdString();
                EXPECT_EQ(r.Resultado.CodEntrega, chave);
            } else {
                EXPECT_EQ(Relatorio.Erros, QStringList({QStringLiteral("%1: Pedido P%2 (id %2 na plataforma) ficou "
                                                                       "pendente: Entrega %3 já transmitida na venda "
                                                                       "77; cancele manualmente.")
                                                            .arg(Origem(c.estrada))
                                                            .arg(id)
                                                            .arg(chave)}));
            }
        } else {
            const bool cancelado = c.caso == Caso::Cancelado;
            EXPECT_TRUE(Enviado(id));
            EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
            const QString depois = !cancelado ? antes
                                   : entrega  ? QStringLiteral("Cancelada|true/true,true/true,true/true")
                                              : QStringLiteral("C|3");
            EXPECT_EQ(entrega ? Entrega(chave) : PedidoVenda(chave), depois);
            EXPECT_EQ(Saldos(), cancelado && entrega ? inicio : importado);
            if (c.estrada == Estrada::PorPedido) {
                EXPECT_EQ(r.Resultado.Situacao, cancelado ? TS::siCanceladoLocal : TS::siJaImportado)
                    << r.Resultado.Mensagem.toStdString();
            }
        }
        // The key left free for the next case.
        Rechavear(c.tabela, chave, ChaveLivre(c.tabela));
    }
}

// The skip names a document keyed 0 or below as any other, in its question
// and its answer: such a delivery is cancelled with the stock its items
// lowered given back; one cancelled already, or in a sale, is left as it is
// and said so; a back-office order is left standing; one whose cancellation
// the shop's database refuses is named as the delivery left standing, in
// the answer and the status line.
TEST_F(PedidoNaLojaTest, TheSkipNamesAndCancelsADocumentKeyedZeroOrBelow)
{
    enum class Forma { Aberta, Cancelada, NaVenda, PedidoVenda, Recusada };
    static const char* const nomes[] = {"open", "cancelled already", "in a sale", "back-office order", "refused"};
    const QString fim = QStringLiteral(" Deseja pular o pedido e marcá-lo como enviado na nuvem?");
    int id = 32000;
    for (int chave : kChavesNoFundo) {
        for (Forma forma : {Forma::Aberta, Forma::Cancelada, Forma::NaVenda, Forma::PedidoVenda, Forma::Recusada}) {
            SCOPED_TRACE(std::to_string(chave) + " / " + nomes[int(forma)]);
            id += 10;
            Pedido(id);
            const auto inicio = Saldos();
            const char* tabela = forma == Forma::PedidoVenda ? "pedidovenda" : "entrega";
            Rechavear(tabela, forma == Forma::PedidoVenda ? ComoPedidoVenda(id) : ComoEntrega(id), chave);
            const QString c = QString::number(chave);
            if (forma == Forma::Cancelada) {
                // By the period tool's cancellation, its stock given back.
                const auto r = TImportacaoTarune::CancelarEntregaDoPedido(Ambiente(), id, 1, "Cancelado");
                EXPECT_EQ(r.Situacao, TS::siCanceladoLocal) << r.Mensagem.toStdString();
            }
            if (forma == Forma::NaVenda)
                Local(QStringLiteral("update entrega set status = 'Fechada', codvenda = 77 where codentrega = %1")
                          .arg(chave));
            if (forma == Forma::Recusada)
                FalharUpdate("entrega", QStringLiteral("new.codentrega = %1").arg(chave));
            PerderFlag(id);
            const auto antesDoPulo = Saldos();
            const QString antes = forma == Forma::PedidoVenda ? PedidoVenda(chave) : Entrega(chave);
            const TPedidoPlataforma pedido = Lido(id);
            const QString pergunta =
                PerguntaPulo(pedido, ConferirPulo(*Importador, SvcLocal, SvcNuvem, id, 1, MyName()));
            QString erro;
            TPuloFeito feito;
            try {
                feito = ::PularPedido(*Importador, SvcNuvem, pedido, 1, MyName(), Relatorio);
            } catch (const std::exception& e) {
                erro = plat::ErrorMessage(e);
            }
            LimparFalhas();
            EXPECT_EQ(erro, "");
            EXPECT_TRUE(Enviado(id));

            const QString importado = QStringLiteral("O Pedido nº P%1 (Cliente Teste) já foi importado como ").arg(id);
            const QString pulado = QStringLiteral("Pedido nº P%1 pulado").arg(id);
            QString esperada, resposta;
            switch (forma) {
            case Forma::Aberta:
            case Forma::Recusada:
                esperada = importado + QStringLiteral("entrega %1. A entrega %1 será cancelada e o estoque dela "
                                                      "devolvido.")
                                           .arg(c);
                break;
            case Forma::Cancelada: esperada = importado + QStringLiteral("entrega %1, já cancelada.").arg(c); break;
            case Forma::NaVenda:
                esperada = importado + QStringLiteral("entrega %1. A entrega %1 está na venda 77 e não será "
                                                      "cancelada; cancele a venda no Orvalis.")
                                           .arg(c);
                break;
            case Forma::PedidoVenda:
                esperada = importado + QStringLiteral("pedido %1, que não será alterado.").arg(c);
                break;
            }
            EXPECT_EQ(pergunta, esperada + fim);
            switch (forma) {
            case Forma::Aberta:
                resposta = pulado + QStringLiteral("; entrega %1 cancelada e estoque devolvido.").arg(c);
                EXPECT_EQ(Entrega(chave), "Cancelada|true/true,true/true,true/true");
                EXPECT_EQ(Saldos(), inicio);
                break;
            case Forma::Cancelada:
                resposta = pulado + QStringLiteral("; a entrega %1 já estava cancelada.").arg(c);
                EXPECT_EQ(Entrega(chave), antes);
                EXPECT_EQ(Saldos(), inicio);
                break;
            case Forma::NaVenda:
                resposta = pulado + QStringLiteral("; a entrega %1 está na venda 77 e não foi cancelada; cancele a "
                                                   "venda no Orvalis.")
                                        .arg(c);
                EXPECT_EQ(Entrega(chave), antes);
                EXPECT_EQ(Saldos(), antesDoPulo);
                break;
            case Forma::PedidoVenda:
                resposta = pulado + QStringLiteral("; o pedido %1 continua no sistema.").arg(c);
                EXPECT_EQ(PedidoVenda(chave), antes);
                break;
            case Forma::Recusada:
                resposta = pulado + QStringLiteral(".\r\n\r\nA entrega %1 não foi cancelada e continua ativa, com o "
                                                   "estoque dela baixado: o banco de dados local recusou a operação "
                                                   "(o motivo está no log de erros). O pedido já foi marcado como "
                                                   "enviado e não volta à lista: cancele a entrega %1 no Orvalis.")
                                        .arg(c);
                EXPECT_EQ(Entrega(chave), antes);
                EXPECT_EQ(Saldos(), antesDoPulo);
                EXPECT_EQ(LinhaDoPulo(pedido.CodigoPedido, &feito, QString(), QDateTime()),
                          QStringLiteral("Pedido P%1 pulado: cancele no Orvalis a entrega %2, que continua ativa")
                              .arg(id)
                              .arg(c));
                break;
            }
            EXPECT_EQ(RespostaPulo(pedido.CodigoPedido, feito), resposta);
            Rechavear(tabela, chave, ChaveLivre(tabela));
        }
    }
}

}  // namespace
