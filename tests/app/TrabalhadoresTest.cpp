// Worker threads writing through the records on connections of their own, made
// from settings the main thread took, while the main thread reconnects the
// local connection as the window does.
#include "AppFixture.h"
#include "EsperaSessao.h"
#include "Controller.Entrega.h"
#include "Controller.ProdutoEntrega.h"
#include "UDM1.h"
#include "dbDMConexao.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"
#include "uTrabalhadorSync.h"
#include "vtConexaoLocal.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <array>
#include <atomic>
#include <optional>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using testsupport::AppFixture;

namespace {

class TrabalhadoresTest : public AppFixture {
protected:
    static int Pid(plat::TDBConnection& conn)
    {
        plat::TDBQuery q(&conn);
        q.SetSQL("select pg_backend_pid()");
        q.Open();
        return q.Fields()[0]->AsInteger();
    }
};

// What one worker did, for the main thread to check after joining it.
struct TTrabalhador {
    int ProdutoA = 0, ProdutoB = 0;  // its own products: one unit of A and two of B a delivery
    QList<int> Entregas;
    std::set<int> Pids;               // its session as the records saw it, before and after each save
    bool SempreAPropria = true;       // the records always reached its own copy
    QString Erro;
};

TEST_F(TrabalhadoresTest, TwoWorkersSaveDeliveriesOnTheirOwnSessionsWhileTheWindowReconnects)
{
    constexpr int kEntregas = 12;
    constexpr int kSalvasPorReconexao = 3;
    constexpr int kSaldoInicial = 100;
    WriteAmbientesIni(DefaultAmbientes());
    WriteArquivoIni(QStringLiteral("[bd]\nnome=%1\n").arg(PgName()));
    Local("update configuracao set utilizarbaixaestoquerestaurante = true, utilizabaixaautomaticacomposicao = true");
    Local("update configuracao2 set identificacaoacrescimo = '', rest_quebrarlinhaobsitens = false");
    Local("insert into cliente (codcliente, razaosocialnome) values (5, 'Consumidor Final')");
    Local(QStringLiteral("insert into produto (codproduto, descricao, tipo, quantidade) values "
                         "(901, 'X-Burguer', 'Normal', %1), (902, 'Suco', 'Normal', %1), "
                         "(911, 'X-Salada', 'Normal', %1), (912, 'Refrigerante', 'Normal', %1)")
              .arg(kSaldoInicial));
    CreateModules();
    ASSERT_TRUE(testsupport::ReconectarLocal(FPrincipal->Sessao())) << FPrincipal->Sessao().UltimoErroConexao().toStdString();

    // Taken here, on the thread that owns the connection and rewrites it below.
    const plat::TConfiguracaoConexao configuracao = FPrincipal->Sessao().Conexoes().Controladores;
    std::atomic<int> reconexoes{0};
    std::atomic<int> terminados{0};
    std::array<TTrabalhador, 2> trabalhadores;
    trabalhadores[0].ProdutoA = 901;
    trabalhadores[0].ProdutoB = 902;
    trabalhadores[1].ProdutoA = 911;
    trabalhadores[1].ProdutoB = 912;

    auto trabalho = [&](TTrabalhador& t) {
        try {
            vt::TConexaoLocal::TCopiaDaThread copia(configuracao);
            auto confere = [&] {
                t.SempreAPropria = t.SempreAPropria && &vt::TConexaoLocal::Atual() == &copia.Conexao();
                t.Pids.insert(Pid(vt::TConexaoLocal::Atual()));
            };
            int vista = 0;
            for (int i = 0; i < kEntregas; ++i) {
                // Every third save waits for a reconnection of the window it has
                // not seen yet, so saves and reconnections interleave throughout.
                if (i % kSalvasPorReconexao == 0) {
                    QElapsedTimer espera;
                    espera.start();
                    while (reconexoes <= vista && espera.elapsed() < 10000)
                        QThread::msleep(1);
                    vista = reconexoes;
                }
                confere();
                TEntrega entrega;
                entrega.Tipo = "ENTREGA";
                entrega.Status = "Aberta";
                TController_Entrega::Salvar(entrega, 0, false, false);
                for (const auto& [produto, quantidade] : {std::pair{t.ProdutoA, 1.0}, std::pair{t.ProdutoB, 2.0}}) {
                    TProdutoEntrega item;
                    item.Codentrega = entrega.Codentrega;
                    item.Codproduto = produto;
                    item.Quantidade = quantidade;
                    TController_ProdutoEntrega::SalvaProduto(item, 0, false);
                }
                t.Entregas << entrega.Codentrega;
                confere();
            }
        } catch (const std::exception& e) {
            t.Erro = plat::ErrorMessage(e);
        }
        ++terminados;
    };
    std::thread primeiro(trabalho, std::ref(trabalhadores[0]));
    std::thread segundo(trabalho, std::ref(trabalhadores[1]));

    bool reconectou = true;
    QString erroDaJanela;
    while (terminados < 2) {
        if (!testsupport::ReconectarLocal(FPrincipal->Sessao())) {
            reconectou = false;
            erroDaJanela = FPrincipal->Sessao().UltimoErroConexao();
        }
        // The window keeps no session: it only rewrites the settings the
        // next sessions are made from.
        EXPECT_FALSE(DMConexao->DBPostgres.Connected());
        ++reconexoes;
    }
    primeiro.join();
    segundo.join();

    EXPECT_TRUE(reconectou) << erroDaJanela.toStdString();
    EXPECT_GE(reconexoes, kEntregas / kSalvasPorReconexao);
    std::set<int> entregas;
    for (const TTrabalhador& t : trabalhadores) {
        SCOPED_TRACE(t.ProdutoA);
        ASSERT_TRUE(t.Erro.isEmpty()) << t.Erro.toStdString();
        EXPECT_TRUE(t.SempreAPropria);
        // One session for the whole work.
        ASSERT_EQ(t.Pids.size(), 1u);

        QStringList chaves, esperado;
        for (const int codigo : t.Entregas) {
            entregas.insert(codigo);
            chaves << QString::number(codigo);
            esperado << QStringLiteral("%1 %2 1.000 t").arg(codigo).arg(t.ProdutoA)
                     << QStringLiteral("%1 %2 2.000 t").arg(codigo).arg(t.ProdutoB);
        }
        ASSERT_EQ(t.Entregas.size(), kEntregas);
        const QString emChaves = chaves.join(',');
        EXPECT_EQ(LocalValue(QStringLiteral("select count(*) from entrega where codentrega in (%1) and codcliente = 5")
                                 .arg(emChaves))
                      .toInt(),
                  kEntregas);
        EXPECT_EQ(LocalValue(QStringLiteral("select string_agg(format('%s %s %s %s', codentrega, codproduto, "
                                            "quantidade, baixouestoque), '; ' order by codentrega, sequencia) "
                                            "from produtoentrega where codentrega in (%1)")
                                 .arg(emChaves))
                      .toString(),
                  esperado.join("; "));
        EXPECT_EQ(LocalValue(QStringLiteral("select format('%s %s', a.quantidade, b.quantidade) from produto a, "
                                            "produto b where a.codproduto = %1 and b.codproduto = %2")
                                 .arg(t.ProdutoA)
                                 .arg(t.ProdutoB))
                      .toString(),
                  QStringLiteral("%1 %2").arg(kSaldoInicial - kEntregas).arg(kSaldoInicial - 2 * kEntregas));
    }
    EXPECT_EQ(entregas.size(), size_t(2 * kEntregas));  // no delivery twice, none shared
    EXPECT_NE(*trabalhadores[0].Pids.begin(), *trabalhadores[1].Pids.begin());
}


// The sync worker keeps its sessions from one job to the next while the
// settings it was handed stay the same; any field that changed, however
// small, makes them anew.
TEST_F(TrabalhadoresTest, SyncWorkerRenewsItsSessionsWhenAnySettingChanges)
{
    TRelatorioSync relatorio;
    TTrabalhadorSync trabalhador(relatorio);
    TConexoesCapturadas c;
    c.Local = c.Controladores = LocalConn.Configuracao();
    c.Nuvem = PlatformConn.Configuracao();
    // The local session's pid and its lock limit, as the job found them.
    auto sessao = [&](const TConexoesCapturadas& conexoes) {
        auto lido = std::make_shared<std::pair<int, QString>>();
        // The worker says when a step has ended, and how.
        std::optional<TResultadoTrabalho> fim;
        QEventLoop laco;
        const auto ligacao = QObject::connect(&trabalhador, &TTrabalhadorSync::Terminou, &laco,
                                              [&](const TResultadoTrabalho& r) {
                                                  fim = r;
                                                  laco.quit();
                                              });
        EXPECT_TRUE(trabalhador.Iniciar(conexoes, [lido](TAmbienteTrabalho& A, TRelatorioSync&) {
            lido->first = Pid(A.Local());
            plat::TDBQuery q(&A.Local());
            q.SetSQL("select current_setting('lock_timeout')");
            q.Open();
            lido->second = q.Fields()[0]->AsString();
        }));
        QTimer::singleShot(60000, &laco, &QEventLoop::quit);
        laco.exec();
        QObject::disconnect(ligacao);
        EXPECT_TRUE(fim.has_value());
        if (fim) {
            EXPECT_TRUE(fim->Ok) << fim->Mensagem.toStdString();
        }
        return *lido;
    };
    const auto primeira = sessao(c);
    EXPECT_EQ(sessao(c).first, primeira.first);

    const struct {
        const char* campo;
        std::function<void(TConexoesCapturadas&)> muda;
        const char* limite;
    } casos[] = {
        {"lock timeout", [](TConexoesCapturadas& x) { x.Local.LockTimeoutSeconds = 7; }, "7s"},
        {"platform read timeout", [](TConexoesCapturadas& x) { x.Nuvem.ReadTimeoutSeconds = 29; }, "7s"},
        {"records' label", [](TConexoesCapturadas& x) { x.Controladores.Rotulo = "outro"; }, "7s"},
    };
    int anterior = primeira.first;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.campo);
        caso.muda(c);
        const auto agora = sessao(c);
        EXPECT_NE(agora.first, anterior);
        EXPECT_EQ(agora.second, QString(caso.limite));
        anterior = agora.first;
    }
}

} // namespace
