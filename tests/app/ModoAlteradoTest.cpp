// The mode and the switch "Não atualizar pedidos" as another machine stores
// them (its settings dialog, or anything that writes configuracao2), the
// settings row gone and back, the platform login lost: what the order imports
// are doing is one state, followed by the session's order passes from what is
// stored, and told once at each change however it was met (memo, the orders'
// status line, one error-log record); the imports never stop unseen. Copies
// of the built program, as machines, import every order once across the
// changes.
#include "Clock.h"
#include "EsperaSessao.h"
#include "LogErros.h"
#include "PrivateMariaDb.h"
#include "RestauranteFixture.h"
#include "Sinais.h"
#include "SondaSessao.h"
#include "uSessaoPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <gtest/gtest.h>

using testsupport::PedidoPlataforma;

namespace modo_alterado_test {
namespace {

constexpr bool R = true, B = false;
// The session lock a test holds to stop a pass at an order's customer.
constexpr int kPausa = 424244;
// The class of the shop's numbering lock, which every copy's imports take.
constexpr int kClasseNumeracao = 0x45505351;

const QString kModoRetaguarda =
    QStringLiteral("Modo de importação alterado nas configurações: pedidos seguem como retaguarda");
const QString kModoRestaurante =
    QStringLiteral("Modo de importação alterado nas configurações: pedidos seguem como restaurante");
const QString kDesligada = QStringLiteral("Importação de pedidos desligada nas configurações");
const QString kSemLogin = QStringLiteral("Importação de pedidos parada: login na plataforma não efetuado");
const QString kSemConfiguracao =
    QStringLiteral("Importação de pedidos parada: configurações não encontradas no banco local");
QString Retomada(bool restaurante)
{
    return QStringLiteral("Importação de pedidos retomada: pedidos seguem como ") +
           (restaurante ? QStringLiteral("restaurante") : QStringLiteral("retaguarda"));
}

// The orders' status line says each of them in a form that fits it.
QString NaLinha(const QString& texto)
{
    static const QHash<QString, QString> linhas = {
        {kModoRetaguarda, QStringLiteral("Modo alterado: pedidos seguem como retaguarda")},
        {kModoRestaurante, QStringLiteral("Modo alterado: pedidos seguem como restaurante")},
        {kDesligada, kDesligada},
        {kSemLogin, QStringLiteral("Importação parada: login na plataforma não efetuado")},
        {kSemConfiguracao, QStringLiteral("Importação parada: configurações não encontradas")},
        {Retomada(true), QStringLiteral("Importação retomada: pedidos seguem como restaurante")},
        {Retomada(false), QStringLiteral("Importação retomada: pedidos seguem como retaguarda")},
    };
    return linhas.value(texto, texto);
}

TTemporizador TimerDe(bool restaurante)
{
    return restaurante ? TTemporizador::ImportaPedidoSiteRestaurante : TTemporizador::ImportaPedidoRetaguarda;
}

QString Lido(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Until `feito` holds, looked at every 20 ms, at most `ms`.
bool Aguardar(const std::function<bool()>& feito, int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!feito() && relogio.elapsed() < ms)
        QThread::msleep(20);
    return feito();
}

class ModoBase : public testsupport::RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        Local("set client_min_messages = warning");
    }
    void TearDown() override
    {
        if (LocalConn.InTransaction())
            LocalConn.Rollback();
        Local("select pg_advisory_unlock_all()");
        Local("drop trigger if exists teste_pausa on cliente");
        DevolverConfiguracao2();
        RestauranteFixture::TearDown();
    }

    // The settings row taken away, as a rewrite or a restore may leave it
    // for a while, and put back as it was.
    void RemoverConfiguracao2()
    {
        Local("create temporary table if not exists configuracao2_guardada as select * from configuracao2 with no data");
        Local("insert into configuracao2_guardada select * from configuracao2");
        Local("delete from configuracao2");
    }
    void DevolverConfiguracao2()
    {
        if (LocalValue("select to_regclass('pg_temp.configuracao2_guardada') is not null").toBool()) {
            Local("insert into configuracao2 select * from configuracao2_guardada");
            Local("drop table configuracao2_guardada");
        }
    }
    // Reads of configuracao2 the server has counted: each settings read of
    // a copy's passes is one, so a copy that went through `n` passes has
    // made this grow by at least `n`.
    qint64 LeiturasDaConfiguracao2()
    {
        return LocalValue("select seq_scan from pg_stat_user_tables where relname = 'configuracao2'").toLongLong();
    }

    void Modo(bool restaurante)
    {
        Config2(restaurante ? "delivery_usar_restaurante = true" : "delivery_usar_restaurante = false");
    }
    // An order of its own customer, with one item.
    void Pedido(int id)
    {
        PedidoPlataforma p;
        p.Id = id;
        p.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
        InserirPedido(p);
    }
    int Entregas(int id)
    {
        return Contar(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1").arg(id));
    }
    int PedidosVenda(int id)
    {
        return Contar(QStringLiteral("select count(*) from pedidovenda where codigopedidotarunedelivery = %1").arg(id));
    }
    // Order `id` stands once, as one document of the mode given holding its
    // one item, and is flagged taken.
    void UmaVez(int id, bool restaurante)
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(Entregas(id), restaurante ? 1 : 0);
        EXPECT_EQ(PedidosVenda(id), restaurante ? 0 : 1);
        const QString itens =
            restaurante ? QStringLiteral("select count(*) from produtoentrega i join entrega e on e.codentrega = "
                                         "i.codentrega where e.codigopedidotarunedelivery = %1")
                        : QStringLiteral("select count(*) from produtopedidovenda i join pedidovenda p on "
                                         "p.codpedidovenda = i.codpedidovenda where p.codigopedidotarunedelivery = %1");
        EXPECT_EQ(Contar(itens.arg(id)), 1);
        EXPECT_TRUE(Enviado(id));
    }
    void Pendente(int id)
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(Entregas(id) + PedidosVenda(id), 0);
        EXPECT_FALSE(Enviado(id));
    }
    // Sessions of this suite's database waiting for a lock (other suites run
    // beside it on the same server).
    bool AlguemEspera()
    {
        return LocalValue("select count(*) from pg_locks l join pg_database d on d.oid = l.database where not "
                          "l.granted and d.datname = current_database()")
                   .toInt() > 0;
    }
    // Every customer insert waits while kPausa is held.
    void PausarNoCliente()
    {
        Local(QStringLiteral("create or replace function teste_pausa() returns trigger language plpgsql as $$ begin "
                             "perform pg_advisory_lock(%1); perform pg_advisory_unlock(%1); return new; end $$")
                  .arg(kPausa));
        Local("create trigger teste_pausa before insert on cliente for each row execute function teste_pausa()");
    }
};

// One session of the program, without a window, as the program runs it
// without a display.
class ModoAlteradoTest : public ModoBase {
protected:
    // A session logged in to account 1, its timers as the settings say.
    void Comecar(bool restaurante)
    {
        Modo(restaurante);
        // No timer fires by itself while a test runs: the test ticks them.
        Config1("delivery_tempoverificacao = 600000, delivery_tempoverificacaopedido = 600000");
        NovaSessao();
        testsupport::TSondaSessao::DefinirUsuario(*Sessao, 1);
        ASSERT_TRUE(testsupport::ReconectarTudo(*Sessao));
        Sessao->AplicarConfiguracaoTimers();
        ASSERT_TRUE(Sessao->Ligado(TimerDe(restaurante)));
        ASSERT_FALSE(Sessao->Ligado(TimerDe(!restaurante)));
        SituacoesPedidos.clear();
        Memo.clear();
        Memos.clear();
        Fechamentos = 0;
    }
    // A session of its own, its error log empty and what it tells heard.
    void NovaSessao()
    {
        Sessao.reset();
        QFile::remove(plat::ArquivoLog());
        SituacoesPedidos.clear();
        Memo.clear();
        Memos.clear();
        Painel = {};
        Sessao = std::make_unique<TSessaoPrograma>();
        testsupport::TSondaSessao::Conexoes(*Sessao).Rest.BaseURL = Http->BaseUrl() + "/api";
        QObject::connect(Sessao.get(), &TSessaoPrograma::SituacaoPedidos,
                         [this](const QString& t) { SituacoesPedidos << t; });
        QObject::connect(Sessao.get(), &TSessaoPrograma::Situacao, [this](const QString& t) { Situacoes << t; });
        QObject::connect(Sessao.get(), &TSessaoPrograma::Memo, [this](const QString& t) {
            Memo = t;
            Memos << t;
        });
        QObject::connect(Sessao.get(), &TSessaoPrograma::Fechar, [this] { ++Fechamentos; });
        QObject::connect(Sessao.get(), &TSessaoPrograma::Painel, [this](const TPainel& p) { Painel = p; });
    }
    // The platform's login: accepting account 1, or refusing.
    void Login(bool aceito)
    {
        tools::HttpStandIn::Response r;
        r.Body = aceito ? "{\"user_id\": 1}" : "{\"erro\": \"Senha inválida\"}";
        Http->SetResponse("/api/autenticar.php", r);
    }
    // The tick of a mode's timer, and its work ended.
    void Tick(bool restaurante)
    {
        SituacoesPedidos.clear();
        if (restaurante)
            Sessao->tImportaPedidoSiteRestauranteTimer();
        else
            Sessao->tImportaPedidoRetaguardaTimer();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        QCoreApplication::processEvents();
        ASSERT_FALSE(Sessao->PausaAtiva()) << Memo.toStdString();
    }
    // The error log's records that tell `texto`.
    int Registros(const QString& texto) { return int(Lido(plat::ArquivoLog()).count(texto)); }
    // The settings dialog closed: the timers it held given back, the settings
    // read again and its two logins.
    void FecharDialogo()
    {
        const TEstadoTimers timers = Sessao->PausarTimers();
        Sessao->RestaurarTimers(timers);
        Sessao->AplicarConfiguracoes();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        Sessao->AposConfiguracao();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        QCoreApplication::processEvents();
    }
    // Only the timer of `restaurante`'s mode runs among the order timers.
    void SoOTimer(bool restaurante)
    {
        EXPECT_TRUE(Sessao->Ligado(TimerDe(restaurante)));
        EXPECT_FALSE(Sessao->Ligado(TimerDe(!restaurante)));
    }

    // The memo texts told with a line that ends with `texto`.
    int NoMemo(const QString& texto) const
    {
        return int(std::count_if(Memos.begin(), Memos.end(), [&](const QString& m) {
            const QStringList linhas = m.split(u'\n');
            return std::any_of(linhas.begin(), linhas.end(), [&](const QString& l) { return l.endsWith(texto); });
        }));
    }

    QStringList SituacoesPedidos;
    QStringList Situacoes;  // the connections' and catalogue's line
    QString Memo;
    QStringList Memos;
    int Fechamentos = 0;
    TPainel Painel;
};

// A tick of the mode left behind meets the change (after its own reconnection
// too, which reads the settings first): it lists nothing, tells the change
// once and hands over to the other timer, whose passes import the next orders
// in the new mode. An order the old mode wrote and whose flag was lost is met
// by the new mode and written nothing more.
TEST_F(ModoAlteradoTest, AChangeMadeElsewhereIsFollowedAndToldOnce)
{
    const struct {
        const char* nome;
        bool de;
        bool reconecta;  // the tick finds the platform session gone and reconnects first
    } casos[] = {
        {"restaurante para retaguarda", R, false},
        {"retaguarda para restaurante", B, false},
        {"retaguarda para restaurante, após a reconexão do tick", B, true},
        {"restaurante para retaguarda, após a reconexão do tick", R, true},
    };
    int base = 100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        base += 100;
        const bool para = !c.de;
        const QString aviso = para ? kModoRestaurante : kModoRetaguarda;
        ASSERT_NO_FATAL_FAILURE(Comecar(c.de));
        Pedido(base);
        Pedido(base + 1);
        ASSERT_NO_FATAL_FAILURE(Tick(c.de));
        UmaVez(base, c.de);
        UmaVez(base + 1, c.de);

        Modo(para);
        Pedido(base + 2);
        Pedido(base + 3);
        // As if its flag had not been written: the new mode meets it.
        Platform(QStringLiteral("update ws_pedidos set enviado = 0 where id = %1").arg(base + 1));
        if (c.reconecta)
            testsupport::TSondaSessao::DefinirNuvemConectada(*Sessao, false);
        ASSERT_NO_FATAL_FAILURE(Tick(c.de));
        Pendente(base + 2);
        Pendente(base + 3);
        EXPECT_FALSE(Enviado(base + 1));
        SoOTimer(para);
        EXPECT_EQ(Sessao->Temporizador(TimerDe(para)).interval(), 600000);
        EXPECT_EQ(SituacoesPedidos, QStringList{NaLinha(aviso)});
        EXPECT_TRUE(Memo.endsWith(" - " + aviso)) << Memo.toStdString();
        EXPECT_EQ(Registros(aviso), 1);

        // Asked again of the mode left behind: nothing more is told.
        ASSERT_NO_FATAL_FAILURE(Tick(c.de));
        EXPECT_TRUE(SituacoesPedidos.isEmpty()) << SituacoesPedidos.join('\n').toStdString();
        SoOTimer(para);

        ASSERT_NO_FATAL_FAILURE(Tick(para));
        EXPECT_FALSE(SituacoesPedidos.isEmpty());
        EXPECT_FALSE(SituacoesPedidos.contains(NaLinha(aviso))) << SituacoesPedidos.join('\n').toStdString();
        SoOTimer(para);
        UmaVez(base, c.de);
        UmaVez(base + 1, c.de);
        UmaVez(base + 2, para);
        UmaVez(base + 3, para);
        EXPECT_EQ(Registros(aviso), 1);
        Sessao.reset();
    }
}

// The pass that meets the change ends while a tool window holds the timers:
// the other mode's timer comes on when the window closes, not before. Or it
// ends after "Sair": no timer comes on, and nothing is told or recorded.
TEST_F(ModoAlteradoTest, AToolWindowOpenAtTheChangeGetsTheNewModesTimerOnClosingAndSairNone)
{
    enum class Durante { Ferramenta, Sair };
    for (const Durante durante : {Durante::Ferramenta, Durante::Sair}) {
        SCOPED_TRACE(durante == Durante::Ferramenta ? "ferramenta aberta" : "\"Sair\"");
        const int id = durante == Durante::Ferramenta ? 300 : 310;
        ASSERT_NO_FATAL_FAILURE(Comecar(R));
        Pedido(id);
        Modo(B);
        const bool catalogo = Sessao->Ligado(TTemporizador::EnviaCadastros);
        // The pass waits at its settings read until the test lets it go.
        LocalConn.StartTransaction();
        Local("lock table configuracao2 in access exclusive mode");
        Sessao->tImportaPedidoSiteRestauranteTimer();
        ASSERT_TRUE(Aguardar([this] { return AlguemEspera(); }, 30000)) << "a passagem não chegou às configurações";
        TEstadoTimers estado;
        if (durante == Durante::Ferramenta)
            estado = Sessao->PausarTimers();
        else
            EXPECT_FALSE(Sessao->PodeFechar());
        LocalConn.Commit();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        QCoreApplication::processEvents();
        // After "Sair" nothing follows its own status line: no line, no memo,
        // no record.
        const bool sair = durante == Durante::Sair;
        EXPECT_EQ(SituacoesPedidos, sair ? QStringList() : QStringList{NaLinha(kModoRetaguarda)});
        EXPECT_EQ(NoMemo(kModoRetaguarda), sair ? 0 : 1) << Memos.join('\n').toStdString();
        EXPECT_EQ(Registros(kModoRetaguarda), sair ? 0 : 1);
        for (TTemporizador t : {TTemporizador::ImportaPedidoSiteRestaurante, TTemporizador::ImportaPedidoRetaguarda,
                                TTemporizador::EnviaCadastros, TTemporizador::PausarAposErro})
            EXPECT_FALSE(Sessao->Ligado(t)) << int(t);
        Pendente(id);
        if (durante == Durante::Sair) {
            EXPECT_EQ(Fechamentos, 1);
            Sessao.reset();
            continue;
        }
        Sessao->RestaurarTimers(estado);
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        SoOTimer(B);
        EXPECT_EQ(Sessao->Ligado(TTemporizador::EnviaCadastros), catalogo);
        EXPECT_FALSE(Sessao->PausaAtiva());
        ASSERT_NO_FATAL_FAILURE(Tick(B));
        UmaVez(id, B);
        Sessao.reset();
    }
}

// The switch set elsewhere: each pass of either mode lists nothing and keeps
// its timer, told once while it stays set; cleared, the next tick imports.
TEST_F(ModoAlteradoTest, TheSwitchSetElsewhereKeepsTheTimerAndIsToldOnce)
{
    for (const bool modo : {R, B}) {
        SCOPED_TRACE(modo ? "restaurante" : "retaguarda");
        const int base = modo ? 400 : 500;
        ASSERT_NO_FATAL_FAILURE(Comecar(modo));
        Pedido(base);
        Config2("delivery_nao_atualizar_pedidos = true");
        ASSERT_NO_FATAL_FAILURE(Tick(modo));
        Pendente(base);
        SoOTimer(modo);
        EXPECT_EQ(SituacoesPedidos, QStringList{kDesligada});
        EXPECT_TRUE(Memo.endsWith(" - " + kDesligada)) << Memo.toStdString();
        EXPECT_EQ(Registros(kDesligada), 1);

        ASSERT_NO_FATAL_FAILURE(Tick(modo));
        Pendente(base);
        SoOTimer(modo);
        EXPECT_TRUE(SituacoesPedidos.isEmpty()) << SituacoesPedidos.join('\n').toStdString();
        EXPECT_EQ(Registros(kDesligada), 1);

        Config2("delivery_nao_atualizar_pedidos = false");
        ASSERT_NO_FATAL_FAILURE(Tick(modo));
        UmaVez(base, modo);
        SoOTimer(modo);
        EXPECT_FALSE(SituacoesPedidos.isEmpty());
        EXPECT_FALSE(SituacoesPedidos.contains(kDesligada)) << SituacoesPedidos.join('\n').toStdString();
        EXPECT_FALSE(Memo.endsWith(kDesligada)) << "the memo still says the imports are off";
        // The resume is told too, once.
        EXPECT_EQ(SituacoesPedidos.count(NaLinha(Retomada(modo))), 1) << SituacoesPedidos.join('\n').toStdString();
        EXPECT_EQ(Registros(Retomada(modo)), 1);

        // Set once more: told again.
        Config2("delivery_nao_atualizar_pedidos = true");
        Pedido(base + 1);
        ASSERT_NO_FATAL_FAILURE(Tick(modo));
        Pendente(base + 1);
        EXPECT_EQ(Registros(kDesligada), 2);
        Config2("delivery_nao_atualizar_pedidos = false");
        Sessao.reset();
    }
}

// What the imports are doing, met by each road the session has to meet it: a
// pass (the tick of the timer that runs), the error pause's reconnection, the
// start (the show) and the settings dialog (its close, then the main
// window's login). Each change is told once: the orders' status line, the
// memo and one error-log record, nothing more at the next tick; at the start
// only when the imports are off. Afterwards exactly one order timer runs, the
// stored mode's (with the row missing, the one that ran; at a start without
// it, the back-office one), and the order badge shows "-" while they are off.
TEST_F(ModoAlteradoTest, EachStateOfTheImportsIsToldOnceHoweverItWasMet)
{
    enum class Via { Passagem, Reconexao, Inicio, Dialogo };
    const struct {
        Via via;
        const char* nome;
    } vias[] = {
        {Via::Passagem, "passagem"},
        {Via::Reconexao, "reconexão da pausa"},
        {Via::Inicio, "início"},
        {Via::Dialogo, "diálogo"},
    };
    const struct {
        const char* nome;
        std::function<void()> antes;  // stored before the session started
        std::function<void()> mudar;  // then changed elsewhere
        QString texto;
        bool importa;
        bool restaurante;          // the order timer left on
        bool restauranteNoInicio;  // ... when the change was there at the start
    } estados[] = {
        {"modo para retaguarda", [] {}, [this] { Modo(B); }, kModoRetaguarda, true, B, B},
        {"retomada", [this] { Config2("delivery_nao_atualizar_pedidos = true"); },
         [this] { Config2("delivery_nao_atualizar_pedidos = false"); }, Retomada(R), true, R, R},
        {"desligada", [] {}, [this] { Config2("delivery_nao_atualizar_pedidos = true"); }, kDesligada, false, R, R},
        {"login recusado", [] {},
         [this] {
             Login(false);
             if (Sessao)
                 testsupport::TSondaSessao::DefinirUsuario(*Sessao, 0);
         },
         kSemLogin, false, R, R},
        {"configuracao2 removida", [] {}, [this] { RemoverConfiguracao2(); }, kSemConfiguracao, false, R, B},
    };
    // A user to log in with; the platform accepts it until a case says not.
    Config1("delivery_usuario = 'loja'");
    for (const auto& via : vias) {
        for (const auto& estado : estados) {
            SCOPED_TRACE(std::string(via.nome) + ", " + estado.nome);
            Login(true);
            Modo(R);
            Config2("delivery_nao_atualizar_pedidos = false");
            estado.antes();
            if (via.via == Via::Inicio) {
                Config1("delivery_tempoverificacao = 600000, delivery_tempoverificacaopedido = 600000");
                estado.mudar();
                NovaSessao();
                Sessao->Mostrar();
            } else {
                ASSERT_NO_FATAL_FAILURE(Comecar(R));
                estado.mudar();
                switch (via.via) {
                case Via::Passagem:
                    Sessao->tImportaPedidoSiteRestauranteTimer();
                    break;
                case Via::Reconexao:
                    Sessao->TratarErroTimers("Sistema", "rede caiu");
                    Sessao->tmrPausarAposErroTimer();
                    break;
                default:
                    // As the dialog closes, then as the main window follows it.
                    Sessao->AplicarConfiguracoes();
                    Sessao->AposConfiguracao();
                    break;
                }
            }
            ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
            QCoreApplication::processEvents();
            EXPECT_FALSE(Sessao->PausaAtiva()) << Memos.join('\n').toStdString();

            const bool timer = via.via == Via::Inicio ? estado.restauranteNoInicio : estado.restaurante;
            SoOTimer(timer);
            EXPECT_EQ(Painel.PedidosAtivos, estado.importa);
            const int vezes = via.via == Via::Inicio && estado.importa ? 0 : 1;
            EXPECT_EQ(SituacoesPedidos.count(NaLinha(estado.texto)), vezes) << SituacoesPedidos.join('\n').toStdString();
            EXPECT_EQ(NoMemo(estado.texto), vezes) << Memos.join('\n').toStdString();
            EXPECT_EQ(Registros(estado.texto), vezes);

            // The next tick of the timer that runs finds it told already, and
            // asks the platform for no login it refused.
            const auto pedidos = Http->Requests().size();
            ASSERT_NO_FATAL_FAILURE(Tick(timer));
            SoOTimer(timer);
            EXPECT_FALSE(SituacoesPedidos.contains(NaLinha(estado.texto))) << SituacoesPedidos.join('\n').toStdString();
            EXPECT_EQ(Registros(estado.texto), vezes);
            EXPECT_EQ(Painel.PedidosAtivos, estado.importa);
            if (!estado.importa) {
                EXPECT_EQ(Http->Requests().size(), pedidos);
            }
            Sessao.reset();
            DevolverConfiguracao2();
        }
    }
}

// While the imports stay off, a message that takes the orders' status line
// (here an order skipped) has its pass; the next tick says again that they
// are off, on that line only: no memo line, no record.
TEST_F(ModoAlteradoTest, WhileOffTheStatusLineComesBackToSayingSo)
{
    ASSERT_NO_FATAL_FAILURE(Comecar(R));
    Pedido(450);
    Config2("delivery_nao_atualizar_pedidos = true");
    ASSERT_NO_FATAL_FAILURE(Tick(R));
    EXPECT_EQ(SituacoesPedidos, QStringList{kDesligada});

    // The operator skips the order meanwhile, answering yes.
    QObject::connect(Sessao.get(), &TSessaoPrograma::Pergunta,
                     [](const QString&, const QString&, const std::function<void()>& sim) { sim(); });
    TPedidoPlataforma pedido;
    pedido.Id = 450;
    pedido.UserId = 1;
    pedido.CodigoPedido = QStringLiteral("P450");
    SituacoesPedidos.clear();
    Sessao->PularPedido(pedido, Sessao->LoginPlataforma());
    ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
    ASSERT_EQ(SituacoesPedidos.size(), 1);
    EXPECT_TRUE(SituacoesPedidos[0].startsWith("Pedido P450 pulado em ")) << SituacoesPedidos[0].toStdString();
    EXPECT_TRUE(Enviado(450));

    const int memos = Memos.size();
    ASSERT_NO_FATAL_FAILURE(Tick(R));
    EXPECT_EQ(SituacoesPedidos, QStringList{kDesligada});
    EXPECT_EQ(Memos.size(), memos);
    EXPECT_EQ(Registros(kDesligada), 1);
    // Nothing else took it: the next tick says nothing.
    ASSERT_NO_FATAL_FAILURE(Tick(R));
    EXPECT_TRUE(SituacoesPedidos.isEmpty()) << SituacoesPedidos.join('\n').toStdString();
}

// What a pass's own end raises (here a listener of the pending list) is that
// pass's failure, told as such on the orders' lines and in one record: no
// error pause, the timer back on by the usual rule, the next pass as any.
TEST_F(ModoAlteradoTest, AFailureInAPassesOwnEndIsThatPassesNotANetworkPause)
{
    ASSERT_NO_FATAL_FAILURE(Comecar(R));
    Pedido(460);
    auto falhou = std::make_shared<bool>(false);
    QObject::connect(Sessao.get(), &TSessaoPrograma::PedidosPendentes, [falhou] {
        if (!std::exchange(*falhou, true))
            throw std::runtime_error("a lista não pôde ser mostrada");
    });
    const QString falha = QStringLiteral("Falha na importação de pedidos: a lista não pôde ser mostrada");
    ASSERT_NO_FATAL_FAILURE(Tick(R));
    EXPECT_TRUE(*falhou);
    UmaVez(460, R);
    SoOTimer(R);
    EXPECT_FALSE(Sessao->Ligado(TTemporizador::PausarAposErro));
    EXPECT_EQ(SituacoesPedidos.count(falha), 1) << SituacoesPedidos.join('\n').toStdString();
    EXPECT_EQ(NoMemo(falha), 1) << Memos.join('\n').toStdString();
    EXPECT_EQ(Registros(falha), 1);
    EXPECT_FALSE(Memos.join('\n').contains("Aguardando rede")) << Memos.join('\n').toStdString();

    Pedido(461);
    ASSERT_NO_FATAL_FAILURE(Tick(R));
    UmaVez(461, R);
    EXPECT_FALSE(SituacoesPedidos.contains(falha));
    EXPECT_EQ(Registros(falha), 1);
}

// The mode changes while a pass is inside an order: that pass reads the
// settings once, so the order in progress and the rest of its list end in
// its mode, whole; the next tick of that mode hands over.
TEST_F(ModoAlteradoTest, AnOrderInProgressAtTheChangeEndsInItsMode)
{
    ASSERT_NO_FATAL_FAILURE(Comecar(R));
    for (int id : {600, 601, 602})
        Pedido(id);
    PausarNoCliente();
    Local(QStringLiteral("select pg_advisory_lock(%1)").arg(kPausa));
    Sessao->tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(Aguardar([this] { return AlguemEspera(); }, 30000)) << "a passagem não chegou ao cliente";
    Modo(B);
    Local(QStringLiteral("select pg_advisory_unlock(%1)").arg(kPausa));
    ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
    QCoreApplication::processEvents();
    for (int id : {600, 601, 602})
        UmaVez(id, R);
    SoOTimer(R);

    Pedido(603);
    ASSERT_NO_FATAL_FAILURE(Tick(R));
    EXPECT_EQ(SituacoesPedidos, QStringList{NaLinha(kModoRetaguarda)});
    Pendente(603);
    SoOTimer(B);
    ASSERT_NO_FATAL_FAILURE(Tick(B));
    UmaVez(603, B);
}

// Another platform user stored from another session while a login holds:
// the next pass lists nothing of the account logged in (that login holds no
// more, and the imports say they stopped for want of one); the next tick
// logs in with the user stored, and its passes import that account's orders
// only: an order of the old account, added after the change, stays pending.
TEST_F(ModoAlteradoTest, AnotherAccountStoredElsewhereIsTheOneImported)
{
    // The platform knows "loja" as account 1 and "outra" as account 2, whose
    // item and payment are linked as account 1's are.
    Http->SetHandler("/api/autenticar.php", [](const tools::HttpStandIn::Request& pedido) {
        tools::HttpStandIn::Response r;
        r.Body = pedido.Body.contains("usuario=outra") ? "{\"user_id\": 2}" : "{\"user_id\": 1}";
        return r;
    });
    Platform("insert into ws_itens (id, user_id, nome_item, codigo_orvalis, quantidade) values (201, 2, 'Pizza', 1, 0)");
    Platform("insert into ws_formas_pagamento (user_id, f_pagamento, codigo_orvalis) values (2, 'Cartão', 2)");
    const auto pedidoDe = [this](int id, int conta) {
        PedidoPlataforma p;
        p.Id = id;
        p.UserId = conta;
        p.Telefone = QStringLiteral("1196%1").arg(id, 7, 10, QLatin1Char('0'));
        p.Itens[0].Produto = conta == 1 ? 101 : 201;
        InserirPedido(p);
    };
    Modo(R);
    Config1("delivery_usuario = 'loja', delivery_senha = 'segredo', delivery_tempoverificacao = 600000, "
            "delivery_tempoverificacaopedido = 600000");
    NovaSessao();
    // A login of its own, as the reconnection makes it.
    ASSERT_TRUE(testsupport::ReconectarTudo(*Sessao));
    ASSERT_EQ(Sessao->UsuarioPlataforma(), 1);
    Sessao->AplicarConfiguracaoTimers();
    pedidoDe(1200, 1);
    ASSERT_NO_FATAL_FAILURE(Tick(R));
    UmaVez(1200, R);

    Config1("delivery_usuario = 'outra'");
    pedidoDe(1201, 1);
    pedidoDe(1202, 2);
    Http->ClearRequests();
    // The tick that reads it lists nothing for the old account and logs in
    // with the user stored, so the imports never say they stopped.
    ASSERT_NO_FATAL_FAILURE(Tick(R));
    Pendente(1201);
    Pendente(1202);
    ASSERT_EQ(Http->Requests().size(), 1);
    EXPECT_TRUE(Http->Requests()[0].Body.contains("usuario=outra"));
    EXPECT_EQ(Sessao->UsuarioPlataforma(), 2);
    EXPECT_EQ(Registros(kSemLogin), 0);

    // Then that account's orders.
    pedidoDe(1203, 1);
    ASSERT_NO_FATAL_FAILURE(Tick(R));
    UmaVez(1202, R);
    Pendente(1201);
    Pendente(1203);
    ASSERT_NO_FATAL_FAILURE(Tick(R));
    Pendente(1201);
    Pendente(1203);
}

// A change met by the error pause's reconnection is told after the
// reconnection's own line: the memo ends with it and the orders' status line
// keeps its words that matter, whatever else the reconnection said.
TEST_F(ModoAlteradoTest, AChangeMetByTheReconnectionStaysOnScreen)
{
    const QDateTime agora(QDate(2026, 12, 14), QTime(9, 5, 7));
    plat::SetClock([agora] { return agora; });
    const struct {
        const char* nome;
        std::function<void()> antes, mudar;
        QString texto;
        bool restaurante;  // the order timer at the end
    } casos[] = {
        {"modo para retaguarda", [] {}, [this] { Modo(B); }, kModoRetaguarda, B},
        {"retomada", [this] { Config2("delivery_nao_atualizar_pedidos = true"); },
         [this] { Config2("delivery_nao_atualizar_pedidos = false"); }, Retomada(R), R},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Modo(R);
        Config2("delivery_nao_atualizar_pedidos = false");
        c.antes();
        ASSERT_NO_FATAL_FAILURE(Comecar(R));
        c.mudar();
        Sessao->TratarErroTimers("Sistema", "rede caiu");
        Sessao->tmrPausarAposErroTimer();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        QCoreApplication::processEvents();
        EXPECT_FALSE(Sessao->PausaAtiva());
        EXPECT_EQ(Memo, "Reconectado com sucesso em 14/12/2026 09:05:07\n14/12/2026 09:05:07 - " + c.texto);
        ASSERT_FALSE(SituacoesPedidos.isEmpty());
        EXPECT_EQ(SituacoesPedidos.last(), NaLinha(c.texto));
        EXPECT_EQ(Registros(c.texto), 1);
        SoOTimer(c.restaurante);
        Sessao.reset();
    }
    plat::SetClock(nullptr);
}

// Intervals stored elsewhere are followed at the next settings read, by
// whichever tick reads them: each timer takes its own, and its badge counts
// what the timer will do; a value not above zero keeps the timer's.
TEST_F(ModoAlteradoTest, IntervalsStoredElsewhereAreFollowedAtTheNextRead)
{
    ASSERT_NO_FATAL_FAILURE(Comecar(R));
    const struct {
        const char* nome;
        int catalogo, pedidos;            // as stored
        int catalogoTimer, pedidosTimer;  // the timers' afterwards
    } casos[] = {
        {"mais curtos", 3000, 1000, 3000, 1000},
        {"mais longos", 45000, 15000, 45000, 15000},
        {"zero", 0, 0, 45000, 15000},
        {"de volta", 600000, 600000, 600000, 600000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Config1(QStringLiteral("delivery_tempoverificacao = %1, delivery_tempoverificacaopedido = %2")
                    .arg(c.catalogo)
                    .arg(c.pedidos));
        ASSERT_NO_FATAL_FAILURE(Tick(R));
        EXPECT_EQ(Sessao->Temporizador(TTemporizador::EnviaCadastros).interval(), c.catalogoTimer);
        EXPECT_EQ(Sessao->Temporizador(TimerDe(R)).interval(), c.pedidosTimer);
        EXPECT_EQ(Sessao->Temporizador(TimerDe(B)).interval(), c.pedidosTimer);
        EXPECT_EQ(Painel.Produtos.Total, c.catalogoTimer / 1000);
        EXPECT_EQ(Painel.Pedidos, (TContador{c.pedidosTimer / 1000, c.pedidosTimer / 1000}));
        SoOTimer(R);
    }
}

// A platform order's row another session holds, past the platform
// session's read limit, while a pass flags the order: the flag's wait ends
// before that limit as the order's row in use, told in plain words without
// the server's, the order stays pending and no pause begins; once the row is
// free the next pass flags it, the order standing once. The session's waits
// are lowered through its settings to keep it quick, the row's under the
// read limit as the program's own are.
TEST_F(ModoAlteradoTest, APlatformRowHeldWhileAPassFlagsItIsThatOrdersRowInUse)
{
    Login(true);
    Comecar(R);
    plat::TConfiguracaoConexao& nuvem = testsupport::TSondaSessao::Conexoes(*Sessao).Nuvem;
    nuvem.ReadTimeoutSeconds = 3;
    nuvem.LockTimeoutSeconds = 1;
    Pedido(1500);
    plat::TDBConnection plataforma;
    testsupport::ConfigureMy(plataforma, MyName());
    plataforma.Connect();
    plataforma.ExecSQL("start transaction");
    plataforma.ExecSQL("select id from ws_pedidos where id = 1500 for update");

    Tick(R);
    const QString emUso = plat::TextoRegistroEmUso(
        "o pedido na plataforma não foi liberado a tempo para ser marcado como enviado");
    EXPECT_FALSE(Painel.Pausa);
    EXPECT_FALSE(Enviado(1500));
    ASSERT_FALSE(SituacoesPedidos.isEmpty());
    EXPECT_TRUE(SituacoesPedidos.last().endsWith(" pendente: " + emUso)) << SituacoesPedidos.last().toStdString();
    for (const char* servidor : {"Lost connection", "Lock wait", "perdida"})
        EXPECT_FALSE(Memos.join('\n').contains(QLatin1String(servidor))) << Memos.join('\n').toStdString();
    EXPECT_EQ(Registros(emUso), 1);

    plataforma.ExecSQL("rollback");
    Tick(R);
    UmaVez(1500, R);
}

// A table another program holds past the session's wait at what a tick reads
// before its work: the pending list's table on the platform (its own screens,
// LOCK TABLES ... WRITE), or the shop's settings table under a maintenance
// script (an ALTER TABLE in its open transaction, which holds it ACCESS
// EXCLUSIVE: the read ends on the local lock limit, before the statement
// limit), met by each road a tick reads the settings on. That tick's job is
// refused in plain words naming the database, the server's words only in the
// error log, and no pause begins; while only the platform's list is held the
// catalogue's tick sends. Once free, the next ticks work as any: the order is
// imported once. The waits are lowered through the session's settings to
// keep it quick, under their limits as the program's own are.
TEST_F(ModoAlteradoTest, ATableHeldAtATicksFirstReadsIsThatTicksRefusalNeverThePause)
{
    enum class Tique {
        Passagem,           // an order tick's pass
        PedidosSemLogin,    // an order tick without a login: the settings alone
        PedidosReconexao,   // an order tick whose platform session is gone: its reconnection first
        Catalogo,           // the catalogue tick: its reconnection, then the export
        CatalogoDesligado,  // the catalogue tick while its switch is set: the settings alone
    };
    const struct {
        const char* nome;
        bool plataforma;  // the platform's list, else the shop's settings
        Tique tique;
        bool modo;
    } casos[] = {
        {"a lista de pedidos na plataforma", true, Tique::Passagem, R},
        {"as configurações, na passagem", false, Tique::Passagem, B},
        {"as configurações, sem login", false, Tique::PedidosSemLogin, R},
        {"as configurações, na reconexão do tique de pedidos", false, Tique::PedidosReconexao, R},
        {"as configurações, no tique do catálogo", false, Tique::Catalogo, R},
        {"as configurações, com o envio de produtos desligado", false, Tique::CatalogoDesligado, R},
    };
    const auto enviado = [this] {
        return LocalValue("select delivery_datahoraimportacaoexportacao is not null from configuracao").toBool();
    };
    int id = 1600;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        Login(true);
        const bool desligado = c.tique == Tique::CatalogoDesligado;
        Config2(desligado ? "delivery_nao_atualizar_produtos = true" : "delivery_nao_atualizar_produtos = false");
        ASSERT_NO_FATAL_FAILURE(Comecar(c.modo));
        // A pass with nothing to tell first: the memo says so.
        ASSERT_NO_FATAL_FAILURE(Tick(c.modo));
        TConexoesSessao& conexoes = testsupport::TSondaSessao::Conexoes(*Sessao);
        conexoes.Nuvem.ReadTimeoutSeconds = 3;
        conexoes.Nuvem.LockTimeoutSeconds = 1;
        conexoes.Controladores.LockTimeoutSeconds = 1;
        if (c.tique == Tique::PedidosSemLogin)
            testsupport::TSondaSessao::DefinirUsuario(*Sessao, 0);
        if (c.tique == Tique::PedidosReconexao)
            testsupport::TSondaSessao::DefinirNuvemConectada(*Sessao, false);
        Pedido(id);
        Local("update configuracao set delivery_datahoraimportacaoexportacao = null");
        plat::TDBConnection outro;
        if (c.plataforma) {
            testsupport::ConfigureMy(outro, MyName());
            outro.Connect();
            outro.ExecSQL("lock tables ws_pedidos write");
        } else {
            testsupport::ConfigurePg(outro, PgName());
            outro.Connect();
            outro.StartTransaction();
            outro.ExecSQL("alter table configuracao add column manutencao_do_caixa integer");
        }

        const bool catalogo = c.tique == Tique::Catalogo || desligado;
        SituacoesPedidos.clear();
        Situacoes.clear();
        if (catalogo)
            Sessao->tEnviaCadastrosTimer();
        else if (c.modo)
            Sessao->tImportaPedidoSiteRestauranteTimer();
        else
            Sessao->tImportaPedidoRetaguardaTimer();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        QCoreApplication::processEvents();
        EXPECT_FALSE(Sessao->PausaAtiva()) << Memos.join('\n').toStdString();
        const QString recusa =
            (catalogo ? QStringLiteral("Envio recusado: ") : QStringLiteral("Pedidos não verificados: ")) +
            plat::TextoRegistroEmUso(c.plataforma ? "um registro do banco da plataforma não foi liberado a tempo"
                                                  : "um registro do banco local não foi liberado a tempo");
        const QStringList& linha = catalogo ? Situacoes : SituacoesPedidos;
        ASSERT_FALSE(linha.isEmpty());
        EXPECT_EQ(linha.last(), recusa);
        EXPECT_EQ(NoMemo(recusa), 1) << Memos.join('\n').toStdString();
        const QString registro = Lido(plat::ArquivoLog());
        EXPECT_EQ(Registros(recusa + QStringLiteral(" Detalhe: ")), 1) << registro.toStdString();
        const char* servidor = c.plataforma ? "Lock wait timeout" : "lock timeout";
        EXPECT_TRUE(registro.contains(QLatin1String(servidor))) << registro.toStdString();
        EXPECT_FALSE(Memos.join('\n').contains(QLatin1String(servidor))) << Memos.join('\n').toStdString();
        EXPECT_EQ(Registros("Pausa iniciada"), 0) << registro.toStdString();
        SoOTimer(c.modo);
        EXPECT_TRUE(Sessao->Ligado(TTemporizador::EnviaCadastros));

        if (c.plataforma) {
            // The catalogue's tick while the platform's list is still held.
            Sessao->tEnviaCadastrosTimer();
            ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
            QCoreApplication::processEvents();
            EXPECT_FALSE(Sessao->PausaAtiva()) << Memos.join('\n').toStdString();
            EXPECT_TRUE(enviado());
            outro.ExecSQL("unlock tables");
        } else {
            outro.Rollback();
            EXPECT_FALSE(enviado());
        }
        Pendente(id);
        // Free again: each tick works as any.
        if (catalogo) {
            if (desligado)
                Config2("delivery_nao_atualizar_produtos = false");
            Sessao->tEnviaCadastrosTimer();
            ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
            QCoreApplication::processEvents();
            EXPECT_TRUE(enviado());
        }
        if (c.tique == Tique::PedidosSemLogin)
            testsupport::TSondaSessao::DefinirUsuario(*Sessao, 1);
        ASSERT_NO_FATAL_FAILURE(Tick(c.modo));
        UmaVez(id, c.modo);
        EXPECT_EQ(Registros("Pausa iniciada"), 0);
        // The memo no longer keeps an orders' refusal the pass made good
        // (without a login, it tells that imports resumed).
        if (!catalogo && c.tique != Tique::PedidosSemLogin) {
            EXPECT_TRUE(Memo.endsWith("Pedidos verificados: nenhum pendente com problema")) << Memo.toStdString();
        }
        Sessao.reset();
    }
    Config2("delivery_nao_atualizar_produtos = false");
}

// A table another program holds whole past the session's wait (LOCK TABLES
// ... WRITE on the platform, ACCESS EXCLUSIVE in the shop) at a read a pass
// makes for its orders, several pending, each read in its place: the item
// check (its platform lines, its look of the shop's products), an order's
// lines in either mode, its city, where a back-office order stands, the item
// count of an order found in the shop; or a table the orders' units take
// (the deliveries, where the look asks whether the order stands in the
// shop; the customers, each found and locked inside the unit, in either
// mode; the payments, which a delivery's unit writes once it holds the
// shop's numbering lock). The pass waits once (the server shows one
// statement of ours waiting), never holding the numbering lock, leaves the
// rest of its orders for the next tick, told once with how many and why (a
// table the units take by its name), and frees the worker: the catalogue
// tick that came meanwhile runs while the table is still held (and sends,
// unless it needs that table too). Once free, each order is imported once.
TEST_F(ModoAlteradoTest, AHeldTableCostsAPassOneWaitAndFreesTheWorker)
{
    const struct {
        const char* nome;
        const char* tabela;
        bool plataforma;
        bool modo;
        bool naLoja;   // the first order stands in the shop already, unflagged
        bool exporta;  // the export needs nothing of the table
        bool nomeada;  // one the orders' units take: the line names it
    } casos[] = {
        {"a conferência dos itens", "ws_pedidos_itens", true, R, false, true, false},
        {"os itens do pedido na retaguarda", "ws_pedidos_itens", true, B, false, true, false},
        {"os itens do pedido no restaurante", "ws_adicionais_itens_pedidos", true, R, false, true, false},
        {"a contagem dos itens de um pedido já na loja", "ws_pedidos_itens", true, B, true, true, false},
        {"os produtos da conferência no restaurante", "produto", false, R, false, false, false},
        {"os produtos da conferência na retaguarda", "produto", false, B, false, false, false},
        {"a cidade do pedido", "cidade", false, R, false, true, false},
        {"onde o pedido está na retaguarda", "entrega", false, B, false, true, true},
        {"as entregas, no restaurante", "entrega", false, R, false, true, true},
        {"os clientes, no restaurante", "cliente", false, R, false, true, true},
        {"os clientes, na retaguarda", "cliente", false, B, false, true, true},
        {"os pagamentos, no restaurante", "pagamentoparcial", false, R, false, true, true},
    };
    // The statements of ours waiting for a table another session holds, as
    // the suite's server lists them, each by its own id there.
    const auto esperando = [this](bool plataforma) {
        QSet<QString> ids;
        plat::TDBQuery q(plataforma ? &PlatformConn : &LocalConn);
        q.SetSQL(plataforma ? "select query_id from information_schema.processlist where db = database() and state = "
                              "'Waiting for table metadata lock'"
                            : "select pid || '/' || query_start from pg_stat_activity where datname = "
                              "current_database() and wait_event_type = 'Lock'");
        q.Open();
        for (; !q.Eof(); q.Next())
            ids.insert(q.Fields()[0]->AsString());
        return ids;
    };
    // A session of this database waiting while it holds the shop's numbering
    // lock, which every copy's imports queue on.
    const auto esperaNumerando = [this] {
        return LocalValue(QStringLiteral("select count(*) from pg_locks l join pg_stat_activity a on a.pid = l.pid "
                                         "where a.datname = current_database() and a.wait_event_type = 'Lock' and "
                                         "l.locktype = 'advisory' and l.granted and l.classid = %1")
                              .arg(kClasseNumeracao))
                   .toInt() > 0;
    };
    int base = 1700;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        base += 10;
        const QList<int> ids{base, base + 1, base + 2, base + 3};
        for (int id : ids)
            Pedido(id);
        if (c.naLoja) {
            // Written by the other mode, whose flag was lost.
            Config2("delivery_usar_restaurante = true");
            PassarRestaurante();
            ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
            Platform(QStringLiteral("update ws_pedidos set enviado = 0 where id in (%1, %2, %3, %4)")
                         .arg(ids[0]).arg(ids[1]).arg(ids[2]).arg(ids[3]));
            Local(QStringLiteral("delete from produtoentrega where codentrega in (select codentrega from entrega "
                                 "where codigopedidotarunedelivery <> %1); delete from entrega where "
                                 "codigopedidotarunedelivery in (%2, %3, %4)")
                      .arg(ids[0]).arg(ids[1]).arg(ids[2]).arg(ids[3]));
        }
        Login(true);
        ASSERT_NO_FATAL_FAILURE(Comecar(c.modo));
        TConexoesSessao& conexoes = testsupport::TSondaSessao::Conexoes(*Sessao);
        conexoes.Nuvem.ReadTimeoutSeconds = 3;
        conexoes.Nuvem.LockTimeoutSeconds = 1;
        conexoes.Local.LockTimeoutSeconds = 1;
        Local("update configuracao set delivery_datahoraimportacaoexportacao = null");
        plat::TDBConnection outro;
        if (c.plataforma) {
            testsupport::ConfigureMy(outro, MyName());
            outro.Connect();
            outro.ExecSQL(QStringLiteral("lock tables %1 write").arg(QLatin1String(c.tabela)));
        } else {
            testsupport::ConfigurePg(outro, PgName());
            outro.Connect();
            outro.StartTransaction();
            outro.ExecSQL(QStringLiteral("lock table %1 in access exclusive mode").arg(QLatin1String(c.tabela)));
        }

        SituacoesPedidos.clear();
        if (c.modo)
            Sessao->tImportaPedidoSiteRestauranteTimer();
        else
            Sessao->tImportaPedidoRetaguardaTimer();
        // Every wait of the pass, as the server shows it, until the pass ends;
        // the catalogue's tick comes while it waits.
        QSet<QString> esperas;
        bool numerando = false;
        while (Sessao->Trabalho() == TTrabalho::PassagemPedidos) {
            const QSet<QString> agora = esperando(c.plataforma);
            if (!agora.isEmpty() && esperas.isEmpty())
                Sessao->tEnviaCadastrosTimer();
            esperas.unite(agora);
            numerando = numerando || (!agora.isEmpty() && !c.plataforma && esperaNumerando());
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        EXPECT_EQ(esperas.size(), 1);
        EXPECT_FALSE(numerando);
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        QCoreApplication::processEvents();
        EXPECT_FALSE(Sessao->PausaAtiva()) << Memos.join('\n').toStdString();
        const QString deixados =
            QStringLiteral("4 pedidos pendentes ficaram para a próxima verificação: ") +
            (c.nomeada ? QStringLiteral("tabela %1 em uso por outro programa (uma manutenção do banco de dados ou uma "
                                        "atualização do Orvalis, por exemplo)")
                             .arg(QLatin1String(c.tabela))
                       : plat::TextoRegistroEmUso(c.plataforma
                                                      ? "um registro do banco da plataforma não foi liberado a tempo"
                                                      : "um registro do banco local não foi liberado a tempo"));
        EXPECT_EQ(SituacoesPedidos, QStringList{deixados});
        EXPECT_EQ(NoMemo(deixados), 1) << Memos.join('\n').toStdString();
        EXPECT_EQ(Registros(deixados + QStringLiteral(" Detalhe: ")), 1) << Lido(plat::ArquivoLog()).toStdString();
        EXPECT_EQ(Registros("ficou pendente"), 0) << Lido(plat::ArquivoLog()).toStdString();
        EXPECT_EQ(Registros("Pausa iniciada"), 0);
        for (int id : ids)
            EXPECT_FALSE(Enviado(id)) << id;

        if (c.plataforma)
            outro.ExecSQL("unlock tables");
        else
            outro.Rollback();
        // The export ran while the table was held.
        if (c.exporta) {
            EXPECT_TRUE(LocalValue("select delivery_datahoraimportacaoexportacao is not null from configuracao").toBool());
        }
        ASSERT_NO_FATAL_FAILURE(Tick(c.modo));
        for (int id : ids) {
            if (c.naLoja && id == ids[0]) {
                EXPECT_EQ(Entregas(id), 1);
                EXPECT_EQ(PedidosVenda(id), 0);
                EXPECT_TRUE(Enviado(id));
            } else {
                UmaVez(id, c.modo);
            }
        }
        EXPECT_EQ(Registros("Pausa iniciada"), 0);
        Sessao.reset();
    }
}

// A shop table taken whole by another program while a pass runs, once its
// first order is in (at that order's flag): the next order's unit waits on
// it, for the unit's short wait (the deliveries, where the look asks whether
// the order stands in the shop; the customers, in either mode) or for the
// session's own (the payments, written once the order is numbered), and the
// pass ends there, that wait its only one: the three orders left told once,
// the table by its name, none as a refusal of its own. Once the table is
// free, the next pass imports them.
TEST_F(ModoAlteradoTest, ATableTakenDuringAPassEndsItAtTheOrderThatMetIt)
{
    const struct {
        const char* tabela;
        bool modo;
    } casos[] = {{"entrega", R}, {"cliente", R}, {"cliente", B}, {"pagamentoparcial", R}};
    SvcLocal.LockTimeoutSeconds = 1;
    ReconectarServicos();
    Importador->EsperaRegistroMs = 300;
    const auto passar = [this](bool modo) {
        Relatorio.Erros.clear();
        Relatorio.Memos.clear();
        Relatorio.UltimaSituacaoPedidos.clear();
        modo ? PassarRestaurante() : PassarRetaguarda();
    };
    int base = 1800;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tabela) + (c.modo ? ", restaurante" : ", retaguarda"));
        base += 10;
        const QList<int> ids{base, base + 1, base + 2, base + 3};
        for (int id : ids)
            Pedido(id);
        plat::TDBConnection outro;
        testsupport::ConfigurePg(outro, PgName());
        outro.Connect();
        Importador->InjetarFalha = [&](const QString& passo) {
            if (passo == QLatin1String("flag") && !outro.InTransaction()) {
                outro.StartTransaction();
                outro.ExecSQL(QStringLiteral("lock table %1 in access exclusive mode").arg(QLatin1String(c.tabela)));
            }
        };
        passar(c.modo);
        Importador->InjetarFalha = nullptr;
        ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        ASSERT_TRUE(outro.InTransaction()) << "no order reached its flag";
        const QString deixados = QStringLiteral("3 pedidos pendentes ficaram para a próxima verificação: tabela %1 em "
                                                "uso por outro programa (uma manutenção do banco de dados ou uma "
                                                "atualização do Orvalis, por exemplo)")
                                     .arg(QLatin1String(c.tabela));
        EXPECT_EQ(Relatorio.UltimaSituacaoPedidos, deixados);
        EXPECT_EQ(Relatorio.Memos.filter(deixados).size(), 1) << Relatorio.Memos.join('\n').toStdString();
        EXPECT_EQ(Relatorio.Erros.size(), 1) << Relatorio.Erros.join('\n').toStdString();
        EXPECT_TRUE(Relatorio.Erros.value(0).contains(deixados + QStringLiteral(" Detalhe: ")))
            << Relatorio.Erros.value(0).toStdString();
        // Read back once the table is free: the test's reads would wait too.
        outro.Rollback();
        UmaVez(ids[0], c.modo);
        for (int id : ids.mid(1))
            Pendente(id);

        passar(c.modo);
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        for (int id : ids)
            UmaVez(id, c.modo);
    }
}

// A till holds one order's customer (its row, not its table) past the
// unit's short wait, in either mode: that order alone stays pending, told
// and recorded as the customer's record in use, and the pass goes on with
// the orders after it (the tables looked at once the wait ended are found
// free). Once the till ends, the next pass imports it.
TEST_F(ModoAlteradoTest, ARowATillHoldsIsThatOrdersRefusalAndThePassGoesOn)
{
    const QString motivo = plat::TextoRegistroEmUso("o cadastro do cliente do pedido não foi liberado a tempo");
    int base = 1900;
    for (bool modo : {R, B}) {
        SCOPED_TRACE(modo ? "restaurante" : "retaguarda");
        base += 10;
        const QList<int> ids{base, base + 1, base + 2, base + 3};
        for (int id : ids)
            Pedido(id);
        const int retido = ids[1];
        const QString codcliente =
            LocalValue(QStringLiteral("insert into cliente (razaosocialnome, telefone) values ('Cliente do caixa', "
                                      "'%1') returning codcliente")
                           .arg(TImportacaoTarune::FormatarTelefone(
                               QStringLiteral("1197%1").arg(retido, 7, 10, QLatin1Char('0')))))
                .toString();
        Login(true);
        ASSERT_NO_FATAL_FAILURE(Comecar(modo));
        plat::TDBConnection caixa;
        testsupport::ConfigurePg(caixa, PgName());
        caixa.Connect();
        caixa.StartTransaction();
        caixa.ExecSQL(QStringLiteral("select 1 from cliente where codcliente = %1 for update").arg(codcliente));

        ASSERT_NO_FATAL_FAILURE(Tick(modo));
        const QString registro = Lido(plat::ArquivoLog());
        EXPECT_EQ(Registros(QStringLiteral("Pedido P%1 (id %1 na plataforma) ficou pendente: ").arg(retido) + motivo), 1)
            << registro.toStdString();
        EXPECT_EQ(Registros("ficou pendente"), 1) << registro.toStdString();
        EXPECT_EQ(Registros("para a próxima verificação"), 0) << registro.toStdString();
        Pendente(retido);
        for (int id : ids)
            if (id != retido)
                UmaVez(id, modo);

        caixa.Rollback();
        ASSERT_NO_FATAL_FAILURE(Tick(modo));
        UmaVez(retido, modo);
        // Written for the customer the till held, found once it was free.
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from %1 where codigopedidotarunedelivery = %2 and codcliente "
                                        "= %3")
                             .arg(modo ? "entrega" : "pedidovenda")
                             .arg(retido)
                             .arg(codcliente)),
                  1);
        Sessao.reset();
    }
}

// The tables a pass takes are looked at in a block of the server's own
// procedural language: on a shop whose database has it dropped (its
// administrator's choice) they are not looked at, and a pass of either mode
// imports every order all the same, none refused for the look.
TEST_F(ModoAlteradoTest, WithoutTheServersProceduralLanguageEveryOrderIsImported)
{
    Local("drop extension plpgsql cascade");
    const auto devolver = qScopeGuard([this] {
        try {
            Local("create extension plpgsql");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    });
    int base = 2000;
    for (bool modo : {R, B}) {
        SCOPED_TRACE(modo ? "restaurante" : "retaguarda");
        base += 10;
        for (int id : {base, base + 1})
            Pedido(id);
        Relatorio.Erros.clear();
        modo ? PassarRestaurante() : PassarRetaguarda();
        EXPECT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        for (int id : {base, base + 1})
            UmaVez(id, modo);
    }
}

// The error pause's reconnection meets the settings' table held by a
// maintenance script: it ends no pause on settings it could not read, and
// the pause says why in the operator's words, not as the network's; the table
// free, the next reconnection ends it.
TEST_F(ModoAlteradoTest, APauseWhoseReconnectionMeetsTheSettingsHeldGoesOnSayingWhy)
{
    Login(true);
    ASSERT_NO_FATAL_FAILURE(Comecar(R));
    testsupport::TSondaSessao::Conexoes(*Sessao).Controladores.LockTimeoutSeconds = 1;
    Sessao->TratarErroTimers("Sistema", "rede caiu");
    ASSERT_TRUE(Sessao->PausaAtiva());
    plat::TDBConnection script;
    testsupport::ConfigurePg(script, PgName());
    script.Connect();
    script.StartTransaction();
    script.ExecSQL("alter table configuracao add column manutencao_do_caixa integer");

    Situacoes.clear();
    Sessao->tmrPausarAposErroTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Sessao->PausaAtiva());
    ASSERT_FALSE(Situacoes.isEmpty());
    EXPECT_EQ(Situacoes.last(),
              "Pausado: " + plat::TextoRegistroEmUso("um registro do banco local não foi liberado a tempo"));
    EXPECT_EQ(Registros("Pausa encerrada"), 0);

    script.Rollback();
    Sessao->tmrPausarAposErroTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Sessao->PausaAtiva()) << Memos.join('\n').toStdString();
    EXPECT_EQ(Registros("Pausa encerrada"), 1);
}

// The stored platform database set to a name its server lacks: the
// catalogue tick's reconnection meets it and the pause begins, said in its
// own words (naming the database, never as a refused login) on the status
// line and in one record. The settings dialog opened and closed meanwhile
// (its read, its logins) keeps the pause, its badges and its line; the name
// put right, the next reconnection ends it, with one more record.
TEST_F(ModoAlteradoTest, AWrongPlatformDatabaseIsToldInItsOwnWordsAndItsPauseOutlastsTheDialog)
{
    const QString semBanco = QStringLiteral("O banco \"vantrel_com\" não existe no servidor do banco da "
                                            "plataforma; confira o nome do banco nas configurações");
    const QString linhaPedidos = QStringLiteral("Pausa: corrija o Nome Banco nas Configurações; o banco "
                                                "\"vantrel_com\" não existe no servidor do banco da plataforma");
    Login(true);
    Config1("delivery_usuario = 'loja', delivery_senha = 'segredo'");
    Config2("delivery_nao_atualizar_produtos = false");
    // The orders' line says the pause in either mode, not what a pass last
    // said of an order.
    for (const bool modo : {R, B}) {
        SCOPED_TRACE(modo ? "restaurante" : "retaguarda");
        Config1(QStringLiteral("delivery_nomebanco = '%1'").arg(MyName()));
        Comecar(modo);
        Situacoes.clear();
        Config1("delivery_nomebanco = 'vantrel_com'");
        Sessao->tEnviaCadastrosTimer();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        QCoreApplication::processEvents();
        ASSERT_TRUE(Sessao->PausaAtiva()) << Memo.toStdString();
        EXPECT_TRUE(Painel.Pausa);
        ASSERT_FALSE(Situacoes.isEmpty());
        EXPECT_EQ(Situacoes.last(), "Pausado: " + semBanco);
        // The orders' line says what cures it: no reconnection does.
        ASSERT_FALSE(SituacoesPedidos.isEmpty());
        EXPECT_EQ(SituacoesPedidos.last(), linhaPedidos);
        EXPECT_EQ(Registros("Pausa iniciada: " + semBanco), 1) << Lido(plat::ArquivoLog()).toStdString();

        // The dialog opened and closed.
        ASSERT_NO_FATAL_FAILURE(FecharDialogo());
        EXPECT_TRUE(Sessao->PausaAtiva());
        EXPECT_TRUE(Painel.Pausa);
        EXPECT_EQ(Situacoes.last(), "Pausado: " + semBanco);
        EXPECT_EQ(SituacoesPedidos.last(), linhaPedidos);
        for (const QString& linha : Situacoes)
            EXPECT_FALSE(linha.startsWith("Login recusado")) << linha.toStdString();
        EXPECT_EQ(Registros("Pausa iniciada"), 1) << Lido(plat::ArquivoLog()).toStdString();
        EXPECT_EQ(Registros("Pausa encerrada"), 0) << Lido(plat::ArquivoLog()).toStdString();

        Config1(QStringLiteral("delivery_nomebanco = '%1'").arg(MyName()));
        Sessao->tmrPausarAposErroTimer();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        QCoreApplication::processEvents();
        EXPECT_FALSE(Sessao->PausaAtiva()) << Memo.toStdString();
        EXPECT_FALSE(Painel.Pausa);
        EXPECT_EQ(Registros("Pausa iniciada"), 1) << Lido(plat::ArquivoLog()).toStdString();
        EXPECT_EQ(Registros("Pausa encerrada: Reconectado com sucesso em "), 1)
            << Lido(plat::ArquivoLog()).toStdString();
    }
}

// A platform database's name stored with blanks around it (typed so on
// another machine, or written by hand), which no database can have: the
// server reaches the database by the name without them, so in either mode
// the orders come in, a cancellation reaches its document, and nothing
// pauses. What is written is recorded with the name as stored.
TEST_F(ModoAlteradoTest, ANameStoredWithBlanksAroundItIsTheDatabaseItNames)
{
    Login(true);
    Config1("delivery_usuario = 'loja', delivery_senha = 'segredo'");
    int id = 7720;
    for (const bool modo : {R, B}) {
        SCOPED_TRACE(modo ? "restaurante" : "retaguarda");
        Config1(QStringLiteral("delivery_nomebanco = '%1 '").arg(MyName()));
        ASSERT_NO_FATAL_FAILURE(Comecar(modo));
        const int novo = ++id, cancelado = ++id;
        Pedido(novo);
        Pedido(cancelado);
        ASSERT_NO_FATAL_FAILURE(Tick(modo));
        UmaVez(novo, modo);
        UmaVez(cancelado, modo);
        const QString registro =
            modo ? QStringLiteral("select o.banco from entregaponte_origem_pedido o join entrega d on o.documento = "
                                  "'entrega' and o.codigo = d.codentrega where d.codigopedidotarunedelivery = %1")
                 : QStringLiteral("select o.banco from entregaponte_origem_pedido o join pedidovenda d on o.documento "
                                  "= 'pedidovenda' and o.codigo = d.codpedidovenda where d.codigopedidotarunedelivery "
                                  "= %1");
        EXPECT_EQ(LocalValue(registro.arg(novo)).toString(), MyName() + u' ');

        Platform(
            QStringLiteral("update ws_pedidos set status = 'Cancelado', enviado = 0 where id = %1").arg(cancelado));
        ASSERT_NO_FATAL_FAILURE(Tick(modo));
        const QString status =
            modo ? QStringLiteral("select status from entrega where codigopedidotarunedelivery = %1")
                 : QStringLiteral("select status from pedidovenda where codigopedidotarunedelivery = %1");
        EXPECT_EQ(LocalValue(status.arg(cancelado)).toString(), modo ? "Cancelada" : "C");
        EXPECT_TRUE(Enviado(cancelado));
        EXPECT_FALSE(Sessao->PausaAtiva());
        EXPECT_EQ(Registros("Pausa iniciada"), 0) << Lido(plat::ArquivoLog()).toStdString();
    }
}

// The error pause a platform database name its server lacks began, ended by
// each road that can end it once the name is put right: the reconnect loop,
// the window shown again (its reconnection) and the settings dialog closed
// (its logins connect again). Each end is one record that names what ended it.
TEST_F(ModoAlteradoTest, EachPausesEndNamesWhatEndedIt)
{
    Login(true);
    Config1("delivery_usuario = 'loja', delivery_senha = 'segredo'");
    Config2("delivery_nao_atualizar_produtos = false");
    const struct {
        const char* nome;
        std::function<void()> encerrar;
        const char* fim;
    } casos[] = {
        {"o laço de reconexão", [this] { Sessao->tmrPausarAposErroTimer(); },
         "Pausa encerrada: Reconectado com sucesso em "},
        {"a janela mostrada de novo", [this] { Sessao->Mostrar(); }, "Pausa encerrada: Reconectado com sucesso em "},
        {"o diálogo de configurações fechado", [this] { FecharDialogo(); },
         "Pausa encerrada: Configurações aplicadas no diálogo Parâmetros Do Sistema em "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Config1(QStringLiteral("delivery_nomebanco = '%1'").arg(MyName()));
        Comecar(R);
        Config1("delivery_nomebanco = 'vantrel_com'");
        Sessao->tEnviaCadastrosTimer();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        ASSERT_TRUE(Sessao->PausaAtiva()) << Memo.toStdString();
        // Only the road under test ends it: the loop's own tick waits.
        testsupport::TSondaSessao::Temporizador(*Sessao, TTemporizador::PausarAposErro).setInterval(600000);

        Config1(QStringLiteral("delivery_nomebanco = '%1'").arg(MyName()));
        ASSERT_NO_FATAL_FAILURE(c.encerrar());
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        QCoreApplication::processEvents();
        EXPECT_FALSE(Sessao->PausaAtiva()) << Memo.toStdString();
        const QString log = Lido(plat::ArquivoLog());
        EXPECT_EQ(Registros("Pausa iniciada"), 1) << log.toStdString();
        EXPECT_EQ(Registros("Pausa encerrada"), 1) << log.toStdString();
        EXPECT_EQ(Registros(QString::fromUtf8(c.fim)), 1) << log.toStdString();
    }
}

// A platform database name its server lacks, stored through the settings
// dialog: from the dialog's logins on, the imports and the export say the
// database is missing, in its own words, on their lines, in the memo and in
// one record each, never that no login was made; the order tick that follows
// keeps saying it. Stored elsewhere, the pass that reads it finds no login
// for it yet, and the order tick that logs in with it says, in its place,
// that the database is missing.
TEST_F(ModoAlteradoTest, AMissingPlatformDatabaseIsToldAsSuchNeverAsALoginNotMade)
{
    const QString semBanco = QStringLiteral("o banco \"vantrel_com\" não existe no servidor do banco da "
                                            "plataforma; confira o nome do banco nas configurações");
    const QString pedidos = QStringLiteral("Importação de pedidos parada: ") + semBanco;
    const QString catalogo = QStringLiteral("Envio de produtos parado: ") + semBanco;
    const QString linhaPedidos = QStringLiteral("Importação parada: ") + semBanco;
    const QString linhaCatalogo = QStringLiteral("O") + semBanco.mid(1);
    Login(true);
    Config1("delivery_usuario = 'loja', delivery_senha = 'segredo'");
    Config2("delivery_nao_atualizar_produtos = false");

    {
        SCOPED_TRACE("pelo diálogo");
        Config1(QStringLiteral("delivery_nomebanco = '%1'").arg(MyName()));
        Comecar(R);
        Situacoes.clear();
        // The dialog stores it and closes.
        Config1("delivery_nomebanco = 'vantrel_com'");
        ASSERT_NO_FATAL_FAILURE(FecharDialogo());
        ASSERT_FALSE(SituacoesPedidos.isEmpty());
        EXPECT_EQ(SituacoesPedidos.last(), linhaPedidos);
        ASSERT_FALSE(Situacoes.isEmpty());
        EXPECT_EQ(Situacoes.last(), linhaCatalogo);
        EXPECT_EQ(NoMemo(pedidos), 1) << Memos.join('\n').toStdString();
        EXPECT_EQ(NoMemo(catalogo), 1) << Memos.join('\n').toStdString();
        QStringList dito = Memos + Situacoes + SituacoesPedidos;
        // The order tick that follows, before any pause.
        Tick(R);
        dito += Memos + SituacoesPedidos;
        EXPECT_EQ(Registros(pedidos), 1);
        EXPECT_EQ(Registros(catalogo), 1);
        for (const char* semLogin : {"login na plataforma não efetuado", "login não efetuado"}) {
            EXPECT_EQ(Registros(QString::fromUtf8(semLogin)), 0) << Lido(plat::ArquivoLog()).toStdString();
            for (const QString& texto : dito)
                EXPECT_FALSE(texto.contains(QString::fromUtf8(semLogin))) << texto.toStdString();
        }
    }
    {
        SCOPED_TRACE("em outra máquina");
        Config1(QStringLiteral("delivery_nomebanco = '%1'").arg(MyName()));
        Comecar(R);
        // Logged in for the account stored, as at a start.
        Sessao->AplicarConfiguracoes();
        ASSERT_TRUE(testsupport::AguardarTrabalho(*Sessao));
        ASSERT_TRUE(Sessao->LoginPlataforma().Conta.has_value());
        Memos.clear();
        SituacoesPedidos.clear();
        const int semLoginAntes = Registros(QStringLiteral("login na plataforma não efetuado"));
        Config1("delivery_nomebanco = 'vantrel_com'");
        // The first tick that reads it logs in with it and says so.
        Tick(R);
        ASSERT_FALSE(SituacoesPedidos.isEmpty());
        EXPECT_EQ(SituacoesPedidos.last(), linhaPedidos);
        EXPECT_EQ(NoMemo(pedidos), 1) << Memos.join('\n').toStdString();
        EXPECT_TRUE(Memo.contains(pedidos)) << Memo.toStdString();
        EXPECT_EQ(Registros(pedidos), 1) << Lido(plat::ArquivoLog()).toStdString();
        EXPECT_EQ(Registros(QStringLiteral("login na plataforma não efetuado")), semLoginAntes)
            << Lido(plat::ArquivoLog()).toStdString();
        for (const char* semLogin : {"login na plataforma não efetuado", "login não efetuado"})
            for (const QString& texto : Memos + SituacoesPedidos)
                EXPECT_FALSE(texto.contains(QString::fromUtf8(semLogin))) << texto.toStdString();
        Tick(R);
        EXPECT_EQ(Registros(pedidos), 1) << Lido(plat::ArquivoLog()).toStdString();
    }
}

// Several orders waiting for an item no local product is linked to, in
// either mode, pass after pass: each is named on the main window with its
// item (the memo, at the pass's end, holds every one; the orders' line names
// them all, with any other order the pass left pending, here one the shop
// holds with its items diverging) and recorded once in the error log,
// however many passes meet it.
TEST_F(ModoAlteradoTest, EveryOrderWaitingForAnUnlinkedItemIsNamedAndRecordedOnce)
{
    Platform("insert into ws_itens (id, user_id, nome_item, codigo_orvalis, quantidade) values "
             "(105, 1, 'Suco Natural', null, 0)");
    const QString motivo = QStringLiteral("Item \"Suco Natural\" não possui código Orvalis na nuvem");
    int base = 1700;
    for (const bool modo : {R, B}) {
        SCOPED_TRACE(modo ? "restaurante" : "retaguarda");
        Comecar(modo);
        QStringList codigos;
        for (int id = base; id < base + 5; ++id) {
            PedidoPlataforma p;
            p.Id = id;
            p.Codigo = QStringLiteral("N%1").arg(id);
            p.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
            if (id < base + 4)
                p.Itens = {testsupport::ItemPlataforma{105, 1, 9, QStringLiteral("Não"), QStringLiteral("Suco Natural"),
                                                       {}}};
            InserirPedido(p);
            codigos << p.Codigo.toString();
        }
        // The last one stands in the shop already, without its items.
        Local(QStringLiteral("insert into entrega (codentrega, status, tipo, codigopedidotarunedelivery) values (%1, "
                             "'Aberta', 'ENTREGA', %1)")
                  .arg(base + 4));
        for (int passagem = 1; passagem <= 2; ++passagem) {
            SCOPED_TRACE(passagem);
            Tick(modo);
            ASSERT_FALSE(SituacoesPedidos.isEmpty());
            EXPECT_EQ(SituacoesPedidos.last(),
                      QStringLiteral("5 pedidos pendentes: %1 (motivos no memo)").arg(codigos.join(", ")));
            for (int k = 0; k < 4; ++k) {
                EXPECT_TRUE(Memo.contains(QStringLiteral(" - Pedido ") + codigos[k] + QStringLiteral(":\r\n") + motivo))
                    << codigos[k].toStdString() << ": " << Memo.toStdString();
                EXPECT_EQ(Registros(QStringLiteral("Pedido %1 (id %2 na plataforma) ficou pendente: ")
                                        .arg(codigos[k])
                                        .arg(base + k) +
                                    motivo),
                          1)
                    << Lido(plat::ArquivoLog()).toStdString();
                Pendente(base + k);
            }
            EXPECT_TRUE(Memo.contains(QStringLiteral(" - Pedido %1 já existe localmente").arg(codigos[4])))
                << Memo.toStdString();
            EXPECT_FALSE(Enviado(base + 4));
        }
        Local(QStringLiteral("delete from entrega where codentrega = %1").arg(base + 4));
        Platform(QStringLiteral("delete from ws_pedidos_itens where id_ws_pedidos between %1 and %2").arg(base).arg(base + 4));
        Platform(QStringLiteral("delete from ws_pedidos where id between %1 and %2").arg(base).arg(base + 4));
        base += 10;
    }
}

// Two copies of the built program, each in a folder of its own as on two
// machines, both in restaurant mode, the mode changed in the database between
// their passes: every order, before, at and after the change, stands once;
// each copy tells the change once.
class DuasCopiasTest : public ModoBase {
protected:
    struct Copia {
        QString Pasta;
        QProcess Processo;
        QString Saida() const { return Lido(Pasta + "/saida.txt"); }
        QString Log() const { return Lido(Pasta + "/entregaponte.log"); }
    };

    void SetUp() override
    {
        ModoBase::SetUp();
        Servidor = std::make_unique<testsupport::PrivateMariaDb>();
        ProgramaComContaPropria(*Servidor);
        // A pass a second; no catalogue export between them.
        Config1("delivery_tempoverificacaopedido = 1000");
        Config2("delivery_nao_atualizar_produtos = true");
        for (int k = 0; k < 2; ++k) {
            auto& copia = Copias[k];
            copia = std::make_unique<Copia>();
            copia->Pasta = Folder->path() + QStringLiteral("/maquina%1").arg(k + 1);
            ASSERT_TRUE(QDir().mkpath(copia->Pasta));
            // The runtime folder's own rule, and the passwords kept from others.
            QFile::setPermissions(copia->Pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            for (const char* arquivo : {"entregaponte", "arquivo.ini", "ambientes.ini"})
                ASSERT_TRUE(QFile::copy(Folder->path() + u'/' + QLatin1String(arquivo),
                                        copia->Pasta + u'/' + QLatin1String(arquivo)))
                    << arquivo;
            QFile::setPermissions(copia->Pasta + "/ambientes.ini", QFile::ReadOwner | QFile::WriteOwner);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.remove("DISPLAY");
            env.remove("EP_AMBIENTES_INI");
            // One copy per machine: each its own runtime folder.
            env.insert("XDG_RUNTIME_DIR", copia->Pasta);
            copia->Processo.setProcessEnvironment(env);
            copia->Processo.setProcessChannelMode(QProcess::MergedChannels);
            copia->Processo.setStandardOutputFile(copia->Pasta + "/saida.txt");
            copia->Processo.setProgram(copia->Pasta + "/entregaponte");
        }
    }
    void TearDown() override
    {
        for (auto& copia : Copias)
            if (copia && copia->Processo.state() != QProcess::NotRunning) {
                copia->Processo.kill();
                copia->Processo.waitForFinished();
            }
        ModoBase::TearDown();
        Servidor.reset();
    }

    bool TodosEnviados(int de, int ate)
    {
        return PlatformValue(QStringLiteral("select count(*) from ws_pedidos where id between %1 and %2 and enviado = 0")
                                 .arg(de)
                                 .arg(ate))
                   .toInt() == 0;
    }
    QString Saidas() const
    {
        return Copias[0]->Saida() + "\n----\n" + Copias[1]->Saida();
    }
    // Until the copies' passes have read the settings `n` more times than
    // `desde` (each pass reads them once; a pass that imports, more).
    bool AguardarLeituras(qint64 desde, int n)
    {
        return Aguardar([&] { return LeiturasDaConfiguracao2() >= desde + n; }, 90000);
    }
    // "Sair" by SIGTERM, and the copy ends well.
    void Encerrar(Copia& copia)
    {
        ASSERT_TRUE(testsupport::Sinalizar(copia.Processo, SIGTERM));
        ASSERT_TRUE(copia.Processo.waitForFinished(60000)) << copia.Saida().toStdString();
        EXPECT_EQ(copia.Processo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copia.Processo.exitCode(), 0) << copia.Saida().toStdString();
    }
    void Iniciar(Copia& copia)
    {
        copia.Processo.start();
        ASSERT_TRUE(copia.Processo.waitForStarted());
    }

    std::unique_ptr<testsupport::PrivateMariaDb> Servidor;
    std::unique_ptr<Copia> Copias[2];
};

TEST_F(DuasCopiasTest, BothFollowTheModeChangedInTheDatabaseAndEveryOrderStandsOnce)
{
    for (int id = 700; id < 706; ++id)
        Pedido(id);
    for (auto& copia : Copias) {
        copia->Processo.start();
        ASSERT_TRUE(copia->Processo.waitForStarted());
    }
    ASSERT_TRUE(Aguardar([this] { return TodosEnviados(700, 705); }, 90000)) << Saidas().toStdString();

    // Orders arriving at the change, taken by whichever pass meets them.
    for (int id = 710; id < 716; ++id)
        Pedido(id);
    Modo(B);
    // Each copy's pass of the old mode met the change: from now on both run
    // back-office passes only.
    ASSERT_TRUE(Aguardar(
        [this] {
            return Copias[0]->Log().contains(kModoRetaguarda) && Copias[1]->Log().contains(kModoRetaguarda);
        },
        90000))
        << Saidas().toStdString();
    for (int id = 720; id < 726; ++id)
        Pedido(id);
    ASSERT_TRUE(Aguardar([this] { return TodosEnviados(710, 725); }, 90000)) << Saidas().toStdString();

    for (int id = 700; id < 706; ++id)
        UmaVez(id, R);
    for (int id = 710; id < 716; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Entregas(id) + PedidosVenda(id), 1);
        EXPECT_TRUE(Enviado(id));
    }
    for (int id = 720; id < 726; ++id)
        UmaVez(id, B);

    for (auto& copia : Copias) {
        EXPECT_EQ(copia->Log().count(kModoRetaguarda), 1) << copia->Log().toStdString();
        ASSERT_TRUE(testsupport::Sinalizar(copia->Processo, SIGTERM));
    }
    for (auto& copia : Copias) {
        ASSERT_TRUE(copia->Processo.waitForFinished(60000)) << copia->Saida().toStdString();
        EXPECT_EQ(copia->Processo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copia->Processo.exitCode(), 0) << copia->Saida().toStdString();
    }
}

// One copy started while "Não atualizar pedidos" is set: it says so, its
// order timer runs all the same and its passes leave the orders pending;
// cleared from another session, the imports resume within two intervals and
// the copy says so.
TEST_F(DuasCopiasTest, ACopyStartedWithTheSwitchSetResumesWhenItIsClearedElsewhere)
{
    constexpr int kIntervalo = 2000;
    Config1(QStringLiteral("delivery_tempoverificacaopedido = %1").arg(kIntervalo));
    Config2("delivery_nao_atualizar_pedidos = true");
    Pedido(800);
    Copia& copia = *Copias[0];
    ASSERT_NO_FATAL_FAILURE(Iniciar(copia));
    ASSERT_TRUE(Aguardar([&] { return copia.Log().contains(kDesligada); }, 90000)) << copia.Saida().toStdString();
    ASSERT_TRUE(AguardarLeituras(LeiturasDaConfiguracao2(), 3)) << copia.Saida().toStdString();
    Pendente(800);

    QElapsedTimer relogio;
    relogio.start();
    Config2("delivery_nao_atualizar_pedidos = false");
    ASSERT_TRUE(Aguardar([this] { return Enviado(800); }, 90000)) << copia.Saida().toStdString();
    const qint64 ms = relogio.elapsed();
    RecordProperty("ms_ate_retomar", int(ms));
    // The next tick imports; a second interval leaves room for its work.
    EXPECT_LE(ms, 2 * kIntervalo) << "imports resumed " << ms << " ms after the switch was cleared";
    UmaVez(800, R);
    // The resume is told as the pass that imported ends, after its flag.
    ASSERT_TRUE(Aguardar([&] { return copia.Log().contains(Retomada(R)); }, 90000)) << copia.Log().toStdString();
    EXPECT_EQ(copia.Log().count(kDesligada), 1) << copia.Log().toStdString();
    EXPECT_EQ(copia.Log().count(Retomada(R)), 1) << copia.Log().toStdString();
    ASSERT_NO_FATAL_FAILURE(Encerrar(copia));
}

// A copy whose stored password the platform refuses: it says the imports are
// off for want of a login and asks the platform nothing more while the
// stored user and password stay as refused; the password corrected elsewhere
// is logged in with by the next catalogue interval, and the imports resume.
// With the catalogue off only the order ticks may log in; with it on, its
// own ticks too.
TEST_F(DuasCopiasTest, ARefusedLoginIsNotAskedAgainUntilThePasswordIsCorrectedElsewhere)
{
    constexpr int kCatalogo = 3000;
    Config1(QStringLiteral("delivery_tempoverificacao = %1").arg(kCatalogo));
    Http->SetHandler("/api/autenticar.php", [](const tools::HttpStandIn::Request& pedido) {
        tools::HttpStandIn::Response r;
        r.Body = pedido.Body.contains("senha=nova") ? "{\"user_id\": 1}" : "{\"erro\": \"Senha inválida\"}";
        return r;
    });
    const struct {
        const char* nome;
        bool catalogo;
        int pedido;
    } casos[] = {{"catálogo desligado", false, 900}, {"catálogo ligado", true, 901}};
    int k = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Config1("delivery_senha = 'segredo'");
        Config2(c.catalogo ? "delivery_nao_atualizar_produtos = false" : "delivery_nao_atualizar_produtos = true");
        Http->ClearRequests();
        Pedido(c.pedido);
        Copia& copia = *Copias[k++];
        ASSERT_NO_FATAL_FAILURE(Iniciar(copia));
        ASSERT_TRUE(Aguardar([&] { return copia.Log().contains(kSemLogin); }, 90000)) << copia.Saida().toStdString();
        const auto noInicio = Http->Requests().size();
        EXPECT_GE(noInicio, 1);

        // Three catalogue intervals of order passes, one a second.
        QElapsedTimer relogio;
        relogio.start();
        ASSERT_TRUE(AguardarLeituras(LeiturasDaConfiguracao2(), 3 * kCatalogo / 1000)) << copia.Saida().toStdString();
        RecordProperty(c.catalogo ? "ms_recusado_catalogo_ligado" : "ms_recusado_catalogo_desligado",
                       int(relogio.elapsed()));
        const qint64 intervalos = relogio.elapsed() / kCatalogo + 1;
        const auto depois = Http->Requests().size();
        EXPECT_LE(depois - noInicio, intervalos);
        EXPECT_EQ(depois, noInicio) << "a refused login was asked again with the same password";
        Pendente(c.pedido);

        relogio.restart();
        Config1("delivery_senha = 'nova'");
        ASSERT_TRUE(Aguardar([&] { return Enviado(c.pedido); }, 90000)) << copia.Saida().toStdString();
        const qint64 ms = relogio.elapsed();
        RecordProperty(c.catalogo ? "ms_ate_retomar_catalogo_ligado" : "ms_ate_retomar_catalogo_desligado", int(ms));
        RecordProperty(c.catalogo ? "logins_recusado_catalogo_ligado" : "logins_recusado_catalogo_desligado",
                       int(depois - noInicio));
        EXPECT_LE(ms, kCatalogo + 1000 + 2000) << "imports resumed " << ms << " ms after the password was corrected";
        UmaVez(c.pedido, R);
        EXPECT_EQ(Http->Requests().size(), depois + 1);
        EXPECT_EQ(copia.Log().count(kSemLogin), 1) << copia.Log().toStdString();
        EXPECT_EQ(copia.Log().count(Retomada(R)), 1) << copia.Log().toStdString();
        ASSERT_NO_FATAL_FAILURE(Encerrar(copia));
    }
}

// The settings row removed from under a restaurant copy and put back: the
// row missing is no mode, so no order is written as a back-office order
// meanwhile; the copy says so once, and once that the imports resumed.
TEST_F(DuasCopiasTest, TheSettingsRowRemovedAndPutBackWritesNothingMeanwhile)
{
    Pedido(1000);
    Copia& copia = *Copias[0];
    ASSERT_NO_FATAL_FAILURE(Iniciar(copia));
    ASSERT_TRUE(Aguardar([this] { return Enviado(1000); }, 90000)) << copia.Saida().toStdString();
    UmaVez(1000, R);

    RemoverConfiguracao2();
    Pedido(1001);
    Pedido(1002);
    ASSERT_TRUE(Aguardar([&] { return copia.Log().contains(kSemConfiguracao); }, 90000))
        << copia.Saida().toStdString();
    ASSERT_TRUE(AguardarLeituras(LeiturasDaConfiguracao2(), 3)) << copia.Saida().toStdString();
    Pendente(1001);
    Pendente(1002);

    DevolverConfiguracao2();
    ASSERT_TRUE(Aguardar([this] { return Enviado(1001) && Enviado(1002); }, 90000)) << copia.Saida().toStdString();
    UmaVez(1001, R);
    UmaVez(1002, R);
    EXPECT_EQ(Contar("select count(*) from pedidovenda"), 0);
    // The resume is told as the pass that imported them ends, after their flags.
    ASSERT_TRUE(Aguardar([&] { return copia.Log().contains(Retomada(R)); }, 90000)) << copia.Log().toStdString();
    EXPECT_EQ(copia.Log().count(kSemConfiguracao), 1) << copia.Log().toStdString();
    EXPECT_EQ(copia.Log().count(Retomada(R)), 1) << copia.Log().toStdString();
    ASSERT_NO_FATAL_FAILURE(Encerrar(copia));
}

// Two copies: one importing, the switch set meanwhile and the other started
// while it is set. Cleared from psql, both import again (each says so) and
// every order stands once.
TEST_F(DuasCopiasTest, BothImportOnceTheSwitchSetAtTheStartOfOneIsCleared)
{
    Copia& primeira = *Copias[0];
    Copia& segunda = *Copias[1];
    Pedido(1100);
    ASSERT_NO_FATAL_FAILURE(Iniciar(primeira));
    ASSERT_TRUE(Aguardar([this] { return Enviado(1100); }, 90000)) << Saidas().toStdString();

    Config2("delivery_nao_atualizar_pedidos = true");
    ASSERT_TRUE(Aguardar([&] { return primeira.Log().contains(kDesligada); }, 90000)) << Saidas().toStdString();
    ASSERT_NO_FATAL_FAILURE(Iniciar(segunda));
    ASSERT_TRUE(Aguardar([&] { return segunda.Log().contains(kDesligada); }, 90000)) << Saidas().toStdString();
    for (int id = 1110; id < 1116; ++id)
        Pedido(id);
    ASSERT_TRUE(AguardarLeituras(LeiturasDaConfiguracao2(), 4)) << Saidas().toStdString();
    for (int id = 1110; id < 1116; ++id)
        Pendente(id);

    Config2("delivery_nao_atualizar_pedidos = false");
    ASSERT_TRUE(Aguardar(
        [&] { return primeira.Log().contains(Retomada(R)) && segunda.Log().contains(Retomada(R)); }, 90000))
        << Saidas().toStdString();
    for (int id = 1120; id < 1126; ++id)
        Pedido(id);
    ASSERT_TRUE(Aguardar([this] { return TodosEnviados(1110, 1125); }, 90000)) << Saidas().toStdString();
    UmaVez(1100, R);
    for (int id = 1110; id < 1126; ++id)
        if (id < 1116 || id >= 1120)
            UmaVez(id, R);
    for (Copia* copia : {&primeira, &segunda}) {
        EXPECT_EQ(copia->Log().count(kDesligada), 1) << copia->Log().toStdString();
        EXPECT_EQ(copia->Log().count(Retomada(R)), 1) << copia->Log().toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(Encerrar(primeira));
    ASSERT_NO_FATAL_FAILURE(Encerrar(segunda));
}

// The catalogue switch set at a copy's start, and set while it sends, then
// cleared from another session: the copy's catalogue timer never stopped, so
// it sends again within two catalogue intervals (the export's stamp); each
// change is told once, with one record.
TEST_F(DuasCopiasTest, TheCatalogueSwitchClearedElsewhereIsFollowedLikeTheOrders)
{
    constexpr int kCatalogo = 3000;
    const QString kDesligado = QStringLiteral("Envio de produtos desligado nas configurações");
    const QString kRetomado = QStringLiteral("Envio de produtos retomado");
    Config1(QStringLiteral("delivery_tempoverificacao = %1").arg(kCatalogo));
    const auto carimbo = [this] {
        return LocalValue("select coalesce(delivery_datahoraimportacaoexportacao::text, '') from configuracao")
            .toString();
    };
    const struct {
        const char* nome;
        bool noInicio;
    } casos[] = {{"desligado no início", true}, {"desligado enquanto envia", false}};
    int k = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Config2(c.noInicio ? "delivery_nao_atualizar_produtos = true" : "delivery_nao_atualizar_produtos = false");
        Copia& copia = *Copias[k++];
        ASSERT_NO_FATAL_FAILURE(Iniciar(copia));
        if (!c.noInicio) {
            const QString antes = carimbo();
            ASSERT_TRUE(Aguardar([&] { return carimbo() != antes; }, 90000)) << copia.Saida().toStdString();
            Config2("delivery_nao_atualizar_produtos = true");
        }
        ASSERT_TRUE(Aguardar([&] { return copia.Log().contains(kDesligado); }, 90000)) << copia.Saida().toStdString();
        // Two catalogue intervals of the copy's passes, one a second: nothing
        // is sent.
        const QString parado = carimbo();
        ASSERT_TRUE(AguardarLeituras(LeiturasDaConfiguracao2(), 2 * kCatalogo / 1000)) << copia.Saida().toStdString();
        EXPECT_EQ(carimbo(), parado);

        QElapsedTimer relogio;
        relogio.start();
        Config2("delivery_nao_atualizar_produtos = false");
        ASSERT_TRUE(Aguardar([&] { return carimbo() != parado; }, 90000)) << copia.Saida().toStdString();
        const qint64 ms = relogio.elapsed();
        RecordProperty(c.noInicio ? "ms_ate_enviar_desligado_no_inicio" : "ms_ate_enviar_desligado_enviando",
                       int(ms));
        EXPECT_LE(ms, 2 * kCatalogo) << "the export resumed " << ms << " ms after the switch was cleared";
        ASSERT_TRUE(Aguardar([&] { return copia.Log().contains(kRetomado); }, 90000)) << copia.Saida().toStdString();
        EXPECT_EQ(copia.Log().count(kDesligado), 1) << copia.Log().toStdString();
        EXPECT_EQ(copia.Log().count(kRetomado), 1) << copia.Log().toStdString();
        EXPECT_TRUE(copia.Saida().contains("[Label1] " + kDesligado)) << copia.Saida().toStdString();
        ASSERT_NO_FATAL_FAILURE(Encerrar(copia));
    }
}

// Both intervals changed from another session while a copy runs: the next
// ticks of each timer come at the new interval (the order passes as the
// platform's general log has them, the exports by their stamps), and back.
TEST_F(DuasCopiasTest, IntervalsChangedElsewhereAreTheNextTicksIntervals)
{
    Platform("set global log_output = 'TABLE'");
    Platform("truncate table mysql.general_log");
    Platform("set global general_log = 1");
    Config2("delivery_nao_atualizar_produtos = false");
    // Millisecond times, all from one clock (this machine's).
    const auto passagens = [this] {
        QList<qint64> t;
        plat::TDBQuery q(&PlatformConn);
        // The copy's reads of its pending orders; this very query, whose text
        // holds the same words, is this session's.
        q.SetSQL("select cast(unix_timestamp(event_time) * 1000 as signed) from mysql.general_log where "
                 "command_type = 'Execute' and thread_id <> connection_id() and argument like "
                 "'%from ws_pedidos p left join ws_formas_pagamento%' and argument like '%Em Andamento%' "
                 "order by event_time");
        q.Open();
        for (; !q.Eof(); q.Next())
            t << q.Fields()[0]->AsLargeInt();
        return t;
    };
    auto envios = std::make_shared<QList<qint64>>();
    const auto lerEnvios = [this, envios] {
        const QVariant v = LocalValue("select cast(extract(epoch from delivery_datahoraimportacaoexportacao) * 1000 "
                                      "as bigint) from configuracao");
        if (!v.isNull() && (envios->isEmpty() || envios->last() != v.toLongLong()))
            *envios << v.toLongLong();
    };
    const auto agora = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The gaps between the ticks of `tempos` that came after the first one
    // after `desde`, once there are `n` of them.
    const auto intervalos = [](const QList<qint64>& tempos, qint64 desde) {
        QList<qint64> depois, gaps;
        for (qint64 t : tempos)
            if (t > desde)
                depois << t;
        for (qsizetype i = 2; i < depois.size(); ++i)
            gaps << depois[i] - depois[i - 1];
        return gaps;
    };
    Copia& copia = *Copias[0];
    const struct {
        const char* nome;
        int catalogo, pedidos;
    } fases[] = {{"curtos", 2000, 1000}, {"longos", 6000, 4000}, {"curtos de novo", 2000, 1000}};
    bool primeira = true;
    for (const auto& f : fases) {
        SCOPED_TRACE(f.nome);
        const qint64 desde = agora();
        Config1(QStringLiteral("delivery_tempoverificacao = %1, delivery_tempoverificacaopedido = %2")
                    .arg(f.catalogo)
                    .arg(f.pedidos));
        if (primeira) {
            ASSERT_NO_FATAL_FAILURE(Iniciar(copia));
            primeira = false;
        }
        ASSERT_TRUE(Aguardar(
            [&] {
                lerEnvios();
                return intervalos(passagens(), desde).size() >= 2 && intervalos(*envios, desde).size() >= 2;
            },
            120000))
            << copia.Saida().toStdString();
        for (qint64 gap : intervalos(passagens(), desde)) {
            EXPECT_GE(gap, f.pedidos * 9 / 10) << "order passes " << gap << " ms apart";
            EXPECT_LE(gap, f.pedidos * 3) << "order passes " << gap << " ms apart";
        }
        for (qint64 gap : intervalos(*envios, desde)) {
            EXPECT_GE(gap, f.catalogo * 9 / 10) << "exports " << gap << " ms apart";
            EXPECT_LE(gap, f.catalogo * 3) << "exports " << gap << " ms apart";
        }
    }
    Platform("set global general_log = 0");
    ASSERT_NO_FATAL_FAILURE(Encerrar(copia));
}

// The stored platform database set to a name the platform lacks from
// another session, while the copy exports: its reconnection meets the
// missing database and the error pause begins, told in its own words. The
// right name put back, the next reconnection connects to it (the database
// stored, on its own preset's server: not the one a login left, nor the
// wrong name's preset's server, nor the designed one, each a server of its
// own here), the pause ends told as a resume, once, and an order added after
// the correction is imported within a few reconnection loops.
TEST_F(DuasCopiasTest, ADatabaseNameCorrectedElsewhereEndsThePause)
{
    constexpr int kLaco = 10000;  // the reconnect loop's interval
    const QString kSemBanco = QStringLiteral("O banco \"vantrel_com\" não existe no servidor do banco da "
                                             "plataforma; confira o nome do banco nas configurações");
    Config1("delivery_tempoverificacao = 3000");
    Config2("delivery_nao_atualizar_produtos = false");
    Pedido(1200);
    Copia& copia = *Copias[0];
    // The right name's preset on the copy's own server; the wrong name's on
    // the suite's, which has no such database; the designed connection on a
    // port nothing listens on.
    const auto& s = testsupport::Servers();
    const QString conta = QStringLiteral("usuario=%1\nsenha=%2\n").arg(Servidor->User(), Servidor->Password());
    QFile ambientes(copia.Pasta + "/ambientes.ini");
    ASSERT_TRUE(ambientes.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ambientes.write(QStringLiteral("[local]\nsenha=%1\nporta=%2\n\n"
                                   "[nuvem]\nservidor=127.0.0.1\nporta=1\n%3banco=ruderovaroraze\n\n"
                                   "[ruderovaroraze]\nurl=%4/api\nservidor=127.0.0.1\nporta=%5\n%3\n"
                                   "[vantrel_com]\nurl=%4/api\nservidor=%6\nporta=%7\nusuario=%8\nsenha=%9\n")
                        .arg(s.PgPassword)
                        .arg(s.PgPort)
                        .arg(conta, Http->BaseUrl())
                        .arg(Servidor->Port())
                        .arg(s.MyHost)
                        .arg(s.MyPort)
                        .arg(s.MyUser, s.MyPassword)
                        .toUtf8());
    ambientes.close();
    ASSERT_NO_FATAL_FAILURE(Iniciar(copia));
    ASSERT_TRUE(Aguardar([this] { return Enviado(1200); }, 90000)) << copia.Saida().toStdString();

    Config1("delivery_nomebanco = 'vantrel_com'");
    ASSERT_TRUE(Aguardar([&] { return copia.Saida().contains("[Reconectar] " + kSemBanco); }, 90000))
        << copia.Saida().toStdString();
    const qsizetype antes = copia.Saida().size();

    QElapsedTimer relogio;
    relogio.start();
    Config1("delivery_nomebanco = 'ruderovaroraze'");
    Pedido(1201);
    ASSERT_TRUE(Aguardar([this] { return Enviado(1201); }, 6 * kLaco)) << copia.Saida().toStdString();
    RecordProperty("ms_ate_importar_depois_de_corrigido", int(relogio.elapsed()));
    UmaVez(1201, R);
    const QString depois = copia.Saida().mid(antes);
    EXPECT_EQ(depois.count("Reconectado com sucesso em "), 1) << depois.toStdString();
    EXPECT_EQ(copia.Log().count(Retomada(R)), 1) << copia.Log().toStdString();
    // Once the pass has imported, nothing of the wrong name comes again.
    EXPECT_FALSE(copia.Saida().mid(copia.Saida().indexOf("Reconectado com sucesso em ", antes)).contains(kSemBanco))
        << copia.Saida().toStdString();
    ASSERT_NO_FATAL_FAILURE(Encerrar(copia));
}

// Two copies with the catalogue on, orders every two seconds and the
// catalogue every three; a till holds the settings row, which each export
// stamps, for longer than the session's wait. Each copy's export meets the
// row and leaves the stamp to a later one without waiting (it says so), so
// neither copy's imports wait behind it: orders added during the hold are
// imported within two order intervals, both copies' passes go on, and no
// pause begins. Once the row is free a later export stamps it.
TEST_F(DuasCopiasTest, ATillHoldingTheSettingsRowHoldsNoCopysImports)
{
    constexpr int kIntervalo = 2000;
    const QString kAdiado = QStringLiteral("Data do envio não gravada (configurações em uso por outro programa): ");
    const QString kVerificados = QStringLiteral("[Label2] Pedidos verificados em ");
    Config1(QStringLiteral("delivery_tempoverificacaopedido = %1, delivery_tempoverificacao = 3000, "
                           "delivery_datahoraimportacaoexportacao = null")
                .arg(kIntervalo));
    Config2("delivery_nao_atualizar_produtos = false");
    Pedido(1400);
    for (auto& copia : Copias)
        ASSERT_NO_FATAL_FAILURE(Iniciar(*copia));
    ASSERT_TRUE(Aguardar([this] { return Enviado(1400); }, 90000)) << Saidas().toStdString();
    // Each copy has sent the catalogue once.
    ASSERT_TRUE(Aguardar(
        [this] {
            return Copias[0]->Saida().contains("[Label1] Último Envio Itens") &&
                   Copias[1]->Saida().contains("[Label1] Último Envio Itens");
        },
        90000))
        << Saidas().toStdString();

    // The till: the row held in a transaction of its own.
    plat::TDBConnection caixa;
    testsupport::ConfigurePg(caixa, PgName());
    caixa.Connect();
    caixa.ExecSQL("begin");
    caixa.ExecSQL("select codconfiguracao from configuracao for update");
    const QDateTime carimboAntes = LocalValue("select delivery_datahoraimportacaoexportacao from configuracao").toDateTime();
    const qsizetype antes[2] = {Copias[0]->Saida().size(), Copias[1]->Saida().size()};
    const auto desde = [&](int k) { return Copias[k]->Saida().mid(antes[k]); };
    // Both copies' exports have met the row; a stamp that waits for it would
    // hold each for the session's whole wait first.
    ASSERT_TRUE(Aguardar([&] { return desde(0).contains(kAdiado) && desde(1).contains(kAdiado); }, 15000))
        << Saidas().toStdString();

    int id = 1401;
    const auto importadoATempo = [&] {
        const int pedido = id++;
        QElapsedTimer relogio;
        relogio.start();
        Pedido(pedido);
        EXPECT_TRUE(Aguardar([&] { return Enviado(pedido); }, 90000)) << Saidas().toStdString();
        const qint64 ms = relogio.elapsed();
        EXPECT_LE(ms, 2 * kIntervalo) << "order " << pedido << " imported " << ms << " ms after it was added";
        UmaVez(pedido, R);
    };
    importadoATempo();
    // Held past the session's wait (20 s): each copy's exports, one every
    // three seconds at most, have met it eight times.
    ASSERT_TRUE(Aguardar([&] { return desde(0).count(kAdiado) >= 8 && desde(1).count(kAdiado) >= 8; }, 120000))
        << Saidas().toStdString();
    const qsizetype tarde[2] = {Copias[0]->Saida().size(), Copias[1]->Saida().size()};
    importadoATempo();
    importadoATempo();
    // Both copies' passes went on meanwhile.
    ASSERT_TRUE(Aguardar(
        [&] {
            return Copias[0]->Saida().mid(tarde[0]).contains(kVerificados) &&
                   Copias[1]->Saida().mid(tarde[1]).contains(kVerificados);
        },
        4 * kIntervalo))
        << Saidas().toStdString();
    EXPECT_EQ(LocalValue("select delivery_datahoraimportacaoexportacao from configuracao").toDateTime(),
              carimboAntes);

    caixa.ExecSQL("rollback");
    const QDateTime solto = QDateTime::currentDateTime();
    ASSERT_TRUE(Aguardar(
        [&] {
            const QVariant carimbo = LocalValue("select delivery_datahoraimportacaoexportacao from configuracao");
            return !carimbo.isNull() && carimbo.toDateTime() > carimboAntes && carimbo.toDateTime() >= solto.addSecs(-1);
        },
        30000))
        << Saidas().toStdString();
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(desde(k).contains("Aguardando rede")) << desde(k).toStdString();
        EXPECT_FALSE(desde(k).contains("Pausado")) << desde(k).toStdString();
        EXPECT_FALSE(Copias[k]->Log().contains("Pausa iniciada")) << Copias[k]->Log().toStdString();
    }
    for (auto& copia : Copias)
        ASSERT_NO_FATAL_FAILURE(Encerrar(*copia));
}

// Both switches set, and then the settings row missing: nothing is imported
// or sent, so nothing of the platform is needed. The platform is stopped for
// longer than two order intervals and started again: no pause begins and no
// connection reaches it meanwhile, as its general log has them; once the
// imports are on again the copy imports as before.
TEST_F(DuasCopiasTest, WhileNothingIsImportedOrSentThePlatformIsLeftAlone)
{
    Config1("delivery_tempoverificacao = 1000, delivery_tempoverificacaopedido = 1000");
    Platform("set global log_output = 'TABLE'");
    Servidor->AdicionarOpcoes({QStringLiteral("--general-log=1"), QStringLiteral("--log-output=TABLE")});
    const struct {
        const char* nome;
        std::function<void()> desligar, religar;
        QString dito;
    } casos[] = {
        {"ambos desligados",
         [this] { Config2("delivery_nao_atualizar_pedidos = true, delivery_nao_atualizar_produtos = true"); },
         [this] { Config2("delivery_nao_atualizar_pedidos = false"); }, kDesligada},
        {"configuracao2 faltando", [this] { RemoverConfiguracao2(); }, [this] { DevolverConfiguracao2(); },
         kSemConfiguracao},
    };
    int k = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Config2("delivery_nao_atualizar_pedidos = false, delivery_nao_atualizar_produtos = true");
        const int pedido = 1300 + 10 * k;
        Pedido(pedido);
        Copia& copia = *Copias[k++];
        ASSERT_NO_FATAL_FAILURE(Iniciar(copia));
        ASSERT_TRUE(Aguardar([&] { return Enviado(pedido); }, 90000)) << copia.Saida().toStdString();

        c.desligar();
        ASSERT_TRUE(Aguardar([&] { return copia.Log().contains(c.dito); }, 90000)) << copia.Saida().toStdString();
        // From the next tick on: every connection the platform takes is logged.
        ASSERT_TRUE(AguardarLeituras(LeiturasDaConfiguracao2(), 1)) << copia.Saida().toStdString();
        Platform("set global general_log = 1");
        Platform("truncate table mysql.general_log");
        PlatformConn.Disconnect();
        ASSERT_TRUE(AguardarLeituras(LeiturasDaConfiguracao2(), 3)) << copia.Saida().toStdString();
        Servidor->Stop();
        // Longer than two order intervals: three of its reads, one a tick.
        ASSERT_TRUE(AguardarLeituras(LeiturasDaConfiguracao2(), 3)) << copia.Saida().toStdString();
        Servidor->Start();
        ASSERT_TRUE(AguardarLeituras(LeiturasDaConfiguracao2(), 3)) << copia.Saida().toStdString();
        PlatformConn.Connect();
        EXPECT_EQ(PlatformValue("select count(*) from mysql.general_log where command_type = 'Connect' and "
                                "thread_id <> connection_id()")
                      .toInt(),
                  0)
            << PlatformValue("select group_concat(argument separator ' | ') from mysql.general_log where "
                             "command_type = 'Connect' and thread_id <> connection_id()")
                   .toString()
                   .toStdString();
        EXPECT_FALSE(copia.Saida().contains("Aguardando rede")) << copia.Saida().toStdString();

        // On again: the copy goes for the platform, and imports.
        c.religar();
        Pedido(pedido + 1);
        ASSERT_TRUE(Aguardar([&] { return Enviado(pedido + 1); }, 90000)) << copia.Saida().toStdString();
        UmaVez(pedido + 1, R);
        ASSERT_NO_FATAL_FAILURE(Encerrar(copia));
    }
}

}  // namespace
}  // namespace modo_alterado_test
