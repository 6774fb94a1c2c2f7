// Two machines that send from one database: each sender on a session (and,
// where they overlap, a thread) of its own, against one dashboard stand-in.
// A movement saved again while one machine posts it and another claims it, a
// claim gone stale while its owner still posts singles, a machine whose clock
// runs ahead, and two machines storing one movement at the same moment.
#include "DashboardSuite.h"

#include "vtConexaoLocal.h"

#include <atomic>
#include <barrier>
#include <thread>

namespace {

using testsupport::ChaveApi;
using testsupport::CnpjA;
using tools::DashboardStandIn;

QVariant ValorEm(plat::TDBConnection& conexao, const QString& sql)
{
    plat::TDBQuery q(&conexao);
    q.SetSQL(sql);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields()[0]->Value();
}

// A sender's session as the send worker opens it; it leaves the statement
// pool before it closes, on the thread that opened it.
struct TSessaoRemetente {
    std::unique_ptr<plat::TDBConnection> Conexao = CriarConexaoWorker();
    ~TSessaoRemetente() { vt::TvtPoolQuery::LimparConexao(Conexao.get()); }
};

// The other machine: one batch of the sender on a thread and a session of its own.
class OutraMaquina {
public:
    ~OutraMaquina() { Esperar(); }
    void Iniciar()
    {
        FThread = std::thread([this] {
            try {
                TSessaoRemetente sessao;
                ProcessarLoteFilaDashboard(*sessao.Conexao, ChaveApi);
            } catch (const std::exception& e) {
                Falha = plat::ErrorMessage(e);
            }
        });
    }
    void Esperar()
    {
        if (FThread.joinable())
            FThread.join();
    }
    QString Falha;

private:
    std::thread FThread;
};

class DuasMaquinas : public testsupport::DashboardSuite {
protected:
    void SetUp() override
    {
        DashboardSuite::SetUp();
        RelogioDoEnvio();
        Configuracao = Conn.Configuracao();
    }
    // The hook's own session (the stand-in's thread), waiting for a state of the table.
    bool AguardarNoBanco(const QString& condicao)
    {
        vt::TConexaoLocal::TCopiaDaThread copia(Configuracao);
        return Aguardar(
            [&] {
                return ValorEm(copia.Conexao(), QStringLiteral("select count(*) > 0 from dashboard_movimento where ") +
                                                    condicao)
                    .toBool();
            },
            10000);
    }
    QStringList Aceitas(const QString& chave)
    {
        QStringList textos;
        for (const auto& r : Servico->Recebidos())
            for (int i = 0; i < r.Chaves.size(); ++i)
                if (r.Chaves[i] == chave && r.Status == 200)
                    textos << r.Movimentos[i];
        return textos;
    }

    plat::TConfiguracaoConexao Configuracao;
};

TEST_F(DuasMaquinas, AMovementSavedAgainWhileOneMachinePostsItAndAnotherClaimsItIsNeverSentWithoutItsNewText)
{
    const int id = Guardar(QStringLiteral("F1"), CnpjA, QStringLiteral("versão antiga"));
    // A's post is accepted, B's refused.
    Servico->Roteiro({DashboardStandIn::Passo{}, DashboardStandIn::Passo{500, 0, false, "indisponivel"}});
    OutraMaquina b;
    std::atomic<bool> primeira{true}, reivindicadaPorB{false};
    Servico->AoReceber([&](const DashboardStandIn::Recebido&) {
        if (!primeira.exchange(false))
            return;
        // While A's post is on its way: saved again, then claimed by B, whose
        // post waits behind A's answer.
        {
            vt::TConexaoLocal::TCopiaDaThread copia(Configuracao);
            auto p = Movimento(QStringLiteral("F1"), CnpjA, QStringLiteral("versão nova"));
            TController_DashboardMovimento::Salvar(p.get(), 0);
        }
        b.Iniciar();
        reivindicadaPorB =
            AguardarNoBanco(QStringLiteral("status_fila = 'ENVIANDO' and payload_json like '%versão nova%'"));
    });
    {
        TSessaoRemetente a;
        EXPECT_EQ(ProcessarLoteFilaDashboard(*a.Conexao, ChaveApi), 1);
    }
    b.Esperar();
    ASSERT_TRUE(reivindicadaPorB);
    EXPECT_EQ(b.Falha, "");
    ASSERT_EQ(Servico->Recebidos().size(), 2);
    EXPECT_TRUE(Aceitas(QStringLiteral("F1")).first().contains(QStringLiteral("versão antiga")));

    // A's acceptance was for its own claim: the row is B's failure, due again
    // with the new text, which the next cycle sends.
    const QVariantMap linha = Linha(id);
    EXPECT_EQ(linha["status_fila"].toString(), "ERRO");
    EXPECT_EQ(linha["ultimo_erro"].toString(), "HTTP 500 indisponivel");
    EXPECT_TRUE(linha["payload_json"].toString().contains(QStringLiteral("versão nova")));
    Servico->AoReceber({});
    Avancar(30);
    ProcessarFilaDashboard();
    EXPECT_EQ(Status(id), "ENVIADO");
    EXPECT_TRUE(Aceitas(QStringLiteral("F1")).last().contains(QStringLiteral("versão nova")));
}

TEST_F(DuasMaquinas, AClaimGoneStaleWhileItsOwnerPostsSinglesIsPostedByOneMachineOnly)
{
    const QList<int> ids = GuardarVarios({"S1", "S2", "S3"});
    // A's batch refused; A's single S1 and B's batch accepted.
    Servico->Roteiro({DashboardStandIn::Passo{500, 0, false, "lote recusado"}});
    OutraMaquina b;
    std::atomic<int> chamada{0};
    std::atomic<bool> tomadasPorB{false};
    Servico->AoReceber([&](const DashboardStandIn::Recebido&) {
        if (++chamada != 2)
            return;
        // A posts S1 alone; meanwhile the claims of S2 and S3 have aged past
        // the stale limit and B takes them.
        {
            vt::TConexaoLocal::TCopiaDaThread copia(Configuracao);
            copia.Conexao().ExecSQL(QStringLiteral(
                "update dashboard_movimento set ultima_tentativa_em = ultima_tentativa_em - interval '700 seconds' "
                "where chave_integracao in ('S2', 'S3')"));
        }
        b.Iniciar();
        tomadasPorB = AguardarNoBanco(QStringLiteral(
            "chave_integracao = 'S3' and status_fila = 'ENVIANDO' and ultima_tentativa_em > localtimestamp - "
            "interval '300 seconds'"));
    });
    {
        TSessaoRemetente a;
        ProcessarLoteFilaDashboard(*a.Conexao, ChaveApi);
    }
    b.Esperar();
    ASSERT_TRUE(tomadasPorB);
    EXPECT_EQ(b.Falha, "");
    for (int id : ids)
        EXPECT_EQ(Status(id), "ENVIADO") << id;
    QStringList aceitas = Servico->ChavesAceitas();
    aceitas.sort();
    EXPECT_EQ(aceitas, (QStringList{"S1", "S2", "S3"})) << "every movement accepted once";
    const QList<DashboardStandIn::Recebido> recebidos = Servico->Recebidos();
    ASSERT_EQ(recebidos.size(), 3);
    EXPECT_EQ(recebidos[1].Chaves, QStringList{"S1"});
    EXPECT_EQ(recebidos[2].Chaves, (QStringList{"S2", "S3"})) << "B's batch; A left them to it";
}

TEST_F(DuasMaquinas, AMachineWhoseClockRunsTenMinutesAheadTakesNoFreshClaim)
{
    const int id = Guardar(QStringLiteral("R1"));
    TSessaoRemetente a;
    TDashboardFilaItem item;
    ASSERT_TRUE(MarcarEnviando(*a.Conexao, id, plat::Now(), &item));

    Avancar(10 * 60);
    {
        TSessaoRemetente b;
        EXPECT_EQ(ProcessarLoteFilaDashboard(*b.Conexao, ChaveApi), 0);
    }
    EXPECT_TRUE(Servico->Recebidos().isEmpty());
    EXPECT_EQ(Status(id), "ENVIANDO");
    EXPECT_EQ(Linha(id)["tentativas"].toInt(), 1);
    EXPECT_TRUE(MarcarEnviado(*a.Conexao, item, plat::Now())) << "the claim is still A's";
    EXPECT_EQ(Status(id), "ENVIADO");
}

TEST_F(DuasMaquinas, OneMovementStoredByTwoMachinesAtOnceIsOneRowWithTheLaterSnapshot)
{
    constexpr int kPares = 30;
    std::barrier<> juntos(2);
    QString falhas[2];
    const auto maquina = [&](int n) {
        return std::thread([&, n] {
            vt::TConexaoLocal::TCopiaDaThread copia(Configuracao);
            for (int i = 0; i < kPares; ++i) {
                auto p = Movimento(QStringLiteral("P%1").arg(i), CnpjA,
                                   n == 0 ? QStringLiteral("anterior") : QStringLiteral("posterior"));
                p->Movimento()->Data_snapshot = vt::TDateTime(vt::EncodeDateTime(2024, 5, 17, 9, 50 + n, 0, 0));
                juntos.arrive_and_wait();
                try {
                    TController_DashboardMovimento::Salvar(p.get(), 0);
                } catch (const std::exception& e) {
                    falhas[n] += plat::ErrorMessage(e) + u'\n';
                }
            }
        });
    };
    std::thread a = maquina(0), b = maquina(1);
    a.join();
    b.join();
    EXPECT_EQ(falhas[0], "");
    EXPECT_EQ(falhas[1], "");
    EXPECT_EQ(Contar(), kPares);
    EXPECT_EQ(Valor(QStringLiteral("select count(distinct chave_integracao) from dashboard_movimento")).toInt(),
              kPares);
    EXPECT_EQ(Contar(QStringLiteral("payload_json like '%posterior%' and observacoes = 'posterior'")), kPares);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from dashboard_movimento_item")).toInt(), kPares)
        << "one set of children each";
}

}  // namespace
