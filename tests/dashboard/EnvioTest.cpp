// The sender against the dashboard stand-in and the suite's database: batches
// per issuer, the body's forms, the headers, the single posts after a refused
// batch, back-off and the stale claim, the rows it must leave alone, and a
// table of faults that each end with every movement accepted and none posted
// again after its acceptance was recorded. The cycles run on the test's thread
// at a clock the test moves.
#include "DashboardSuite.h"

#include "Clock.h"
#include "vtConexaoLocal.h"

#include <QMap>
#include <QTcpServer>

namespace {

using testsupport::ChaveApi;
using testsupport::CnpjA;
using testsupport::CnpjB;
using tools::DashboardStandIn;

class Envio : public testsupport::DashboardSuite {
protected:
    void SetUp() override
    {
        DashboardSuite::SetUp();
        // Comes after the base set-up: it fixes the clock at 10:00 on 17 May 2024 and captures the
        // connection settings for the cycle, which is given no connection of its own.
        RelogioDoEnvio();
    }

    // One send cycle, as the send worker runs it.
    void Ciclo() { ProcessarFilaDashboard(); }
    // A cycle that may end in a lost session, as a fault leaves it.
    void CicloTolerante()
    {
        try {
            ProcessarFilaDashboard();
        } catch (const std::exception&) {
            // The send worker logs it and tries again after its wait.
        }
    }

    // Puts a row straight into a state that would otherwise take several cycles. The text goes
    // into the statement as it is, so the caller quotes its values, and it must hold no %1 style
    // marker, because the second arg would fill it with the id.
    void Definir(int id, const QString& atribuicoes)
    {
        Local(QStringLiteral("update dashboard_movimento set %1 where id = %2").arg(atribuicoes).arg(id));
    }
};

// Both ends are included and numbers are padded to two digits: K, 0, 29 gives K00 to K29, thirty
// keys.
QStringList Chaves(const QString& prefixo, int de, int ate)
{
    QStringList chaves;
    for (int i = de; i <= ate; ++i)
        chaves << QStringLiteral("%1%2").arg(prefixo).arg(i, 2, 10, QLatin1Char('0'));
    return chaves;
}

TEST_F(Envio, ThirtyRowsOfOneIssuerLeaveAsBatchesOfTwentyFiveAndFive)
{
    // The rows are stored one second apart, which fixes the order the batches are checked against.
    const QList<int> ids = GuardarVarios(Chaves(QStringLiteral("K"), 0, 29), CnpjA);
    Ciclo();
    const QList<DashboardStandIn::Recebido> recebidos = Servico->Recebidos();
    ASSERT_EQ(recebidos.size(), 2);
    EXPECT_EQ(recebidos[0].Chaves, Chaves(QStringLiteral("K"), 0, 24));
    EXPECT_EQ(recebidos[1].Chaves, Chaves(QStringLiteral("K"), 25, 29));
    for (const auto& r : recebidos) {
        EXPECT_TRUE(r.Json.startsWith(u'[')) << "a batch of several is an array";
        EXPECT_EQ(r.Cabecalho("cnpj_emitente"), CnpjA.toUtf8());
    }
    for (int id : ids) {
        const QVariantMap linha = Linha(id);
        EXPECT_EQ(linha["status_fila"].toString(), "ENVIADO") << id;
        EXPECT_EQ(linha["tentativas"].toInt(), 1);
        EXPECT_EQ(linha["ultimo_erro"].toString(), "");
        EXPECT_FALSE(linha["enviado_em"].isNull());
    }
}

// Rows are stored with issuers mixed, yet posts come out grouped and in issuer order: blank, then
// 111..., then 222.... Inside a group the order of storing is kept, so B1 leaves before B2
// although A1 was stored between them.
TEST_F(Envio, EachIssuerHasBatchesOfItsOwnAndABlankIssuerGoesWithoutItsHeader)
{
    GuardarVarios({QStringLiteral("B1")}, CnpjB);
    GuardarVarios({QStringLiteral("A1")}, CnpjA);
    GuardarVarios({QStringLiteral("B2")}, CnpjB);
    GuardarVarios({QStringLiteral("A2")}, CnpjA);
    GuardarVarios({QStringLiteral("S1")}, QString());
    Ciclo();
    const QList<DashboardStandIn::Recebido> recebidos = Servico->Recebidos();
    ASSERT_EQ(recebidos.size(), 3);
    EXPECT_EQ(recebidos[0].Chaves, QStringList{"S1"});
    // A null value, not merely an empty one, is what tells a header left out from one sent blank.
    EXPECT_TRUE(recebidos[0].Cabecalho("cnpj_emitente").isNull());
    EXPECT_EQ(recebidos[1].Chaves, (QStringList{"A1", "A2"}));
    EXPECT_EQ(recebidos[1].Cabecalho("cnpj_emitente"), CnpjA.toUtf8());
    EXPECT_EQ(recebidos[2].Chaves, (QStringList{"B1", "B2"}));
    EXPECT_EQ(recebidos[2].Cabecalho("cnpj_emitente"), CnpjB.toUtf8());
    EXPECT_EQ(Contar(QStringLiteral("status_fila = 'ENVIADO'")), 5);
}

TEST_F(Envio, OneRowIsPostedAsItsOwnPayloadWithTheServicesHeaders)
{
    const int id = Guardar(QStringLiteral("U1"));
    Ciclo();
    const QList<DashboardStandIn::Recebido> recebidos = Servico->Recebidos();
    ASSERT_EQ(recebidos.size(), 1);
    const DashboardStandIn::Recebido& r = recebidos[0];
    const QString payload = Linha(id)["payload_json"].toString();
    EXPECT_EQ(r.Json, payload) << "the object itself, not an array of one";
    // The expectation follows the actual length of the stored payload, so the test holds if the
    // payload grows past the limit.
    EXPECT_EQ(r.Comprimido, payload.size() >= 2048);
    QMap<QByteArray, QByteArray> cabecalhos;
    // HTTP header names ignore case, so they are lowered before the look-up.
    for (const auto& h : r.Cabecalhos)
        cabecalhos.insert(h.first.toLower(), h.second);
    EXPECT_EQ(cabecalhos.value("content-type"), "text/plain");
    EXPECT_EQ(cabecalhos.value("accept"), "application/json");
    EXPECT_EQ(cabecalhos.value("cnpj_emitente"), CnpjA.toUtf8());
    EXPECT_EQ(cabecalhos.value("dados_emitente"), "0");
    EXPECT_EQ(cabecalhos.value("testar_imei"), "nao");
    EXPECT_EQ(cabecalhos.value("apikeydashboard"), ChaveApi.toUtf8()) << "the key as stored, trimmed";
    EXPECT_EQ(Status(id), "ENVIADO");
}

TEST_F(Envio, BodiesFrom2048CharactersOnAreSentCompressed)
{
    // A movement of exactly n characters.
    const auto texto = [](const QString& chave, int n) {
        // The filler is what remains of n after the fixed start and end, so n must be at least
        // their joint length. The text is plain ASCII, so characters and bytes count the same.
        const QString inicio = QStringLiteral("{\"movimento\":{\"chave_integracao\":\"%1\",\"observacoes\":\"").arg(chave);
        const QString fim = QStringLiteral("\"},\"itens\":[],\"pagamentos\":[]}");
        return inicio + QString(n - inicio.size() - fim.size(), u'x') + fim;
    };
    // Different issuers keep the two rows in separate posts; under one issuer they would leave
    // together as an array, and neither length would be tested alone. CnpjA sorts first, so the
    // short body is the first received.
    const int curto = Guardar(QStringLiteral("C2047"), CnpjA);
    const int longo = Guardar(QStringLiteral("C2048"), CnpjB);
    Definir(curto, QStringLiteral("payload_json = '%1'").arg(texto(QStringLiteral("C2047"), 2047)));
    Definir(longo, QStringLiteral("payload_json = '%1'").arg(texto(QStringLiteral("C2048"), 2048)));
    Ciclo();
    const QList<DashboardStandIn::Recebido> recebidos = Servico->Recebidos();
    ASSERT_EQ(recebidos.size(), 2);
    EXPECT_FALSE(recebidos[0].Comprimido);
    // The raw bytes are compared here because a short body travels as it is; for the long one
    // below, the decoded text is compared instead.
    EXPECT_EQ(recebidos[0].CorpoBruto, texto(QStringLiteral("C2047"), 2047).toUtf8());
    EXPECT_TRUE(recebidos[1].Comprimido);
    EXPECT_EQ(recebidos[1].Json, texto(QStringLiteral("C2048"), 2048));
    EXPECT_FALSE(recebidos[1].CorpoBruto.contains('\n')) << "Base64 in one line";

    // The batch body itself.
    TDashboardFilaItem a, b, c;
    a.PayloadJson = QStringLiteral("{\"a\":1}");
    b.PayloadJson = QStringLiteral("{\"b\":2}");
    c.PayloadJson = QStringLiteral("{\"c\":3}");
    // No item gives an empty body, one gives its bare object, and only two or more get the
    // brackets and commas.
    EXPECT_EQ(MontarCorpoLoteDashboard({}), "");
    EXPECT_EQ(MontarCorpoLoteDashboard({&a}), "{\"a\":1}");
    EXPECT_EQ(MontarCorpoLoteDashboard({&a, &b, &c}), "[{\"a\":1},{\"b\":2},{\"c\":3}]");
}

TEST_F(Envio, ARefusedBatchIsLoggedOnceAndEachRowPostedAloneWithItsOwnOutcome)
{
    const QList<int> ids = GuardarVarios({"R1", "R2", "R3"}, CnpjA);
    DashboardStandIn::Passo recusa{500, 0, false, "falhou no lote"};
    DashboardStandIn::Passo ok;
    DashboardStandIn::Passo ocupado{503, 0, false, "ocupado\r\nagora"};
    // One step is used per post, in order: the batch, then R1, R2 and R3. The refusal of R2 must
    // not keep R3 from being posted.
    Servico->Roteiro({recusa, ok, ocupado, ok});
    Ciclo();
    const QList<DashboardStandIn::Recebido> recebidos = Servico->Recebidos();
    ASSERT_EQ(recebidos.size(), 4);
    EXPECT_EQ(recebidos[0].Chaves, (QStringList{"R1", "R2", "R3"}));
    EXPECT_EQ(recebidos[1].Chaves, QStringList{"R1"});
    EXPECT_EQ(recebidos[2].Chaves, QStringList{"R2"});
    EXPECT_EQ(recebidos[3].Chaves, QStringList{"R3"});
    EXPECT_EQ(Status(ids[0]), "ENVIADO");
    EXPECT_EQ(Status(ids[1]), "ERRO");
    // The carriage return and the line feed each become a space, hence the two spaces.
    EXPECT_EQ(Linha(ids[1])["ultimo_erro"].toString(), "HTTP 503 ocupado  agora");
    EXPECT_EQ(Status(ids[2]), "ENVIADO");
    const QString linha = QStringLiteral("DashboardSync[WorkerBatch %1]").arg(CnpjA);
    // Only the batch's failure writes this label; the refusal of R2 is kept in its row and adds no
    // second line of it.
    EXPECT_EQ(Log().count(linha), 1) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("Fallback individual apos falha do lote: HTTP 500 falhou no lote")));
}

TEST_F(Envio, AFailedRowWaitsItsBackOffAndKeepsTheStartOfTheAnswer)
{
    struct Caso {
        // The cycle adds one attempt before it fails, so the wait belongs to this number plus one:
        // 10 before means attempt 11.
        int tentativasAntes;
        int esperaSegundos;
    };
    QByteArray resposta = "linha 1\r\nlinha 2\t";
    resposta += QByteArray(1000 - resposta.size(), 'z');
    // The answer's start takes 17 characters, 7 + 2 + 7 + 1, with its control characters turned to
    // spaces. With 383 z it reaches 400, and the "HTTP 500 " in front is not counted in that.
    const QString esperado = QStringLiteral("HTTP 500 linha 1  linha 2 ") + QString(400 - 17, u'z');
    const int id = Guardar(QStringLiteral("E1"));
    for (const Caso caso : {Caso{0, 30}, Caso{1, 60}, Caso{10, 300}}) {
        SCOPED_TRACE(caso.tentativasAntes);
        // Clearing the due time makes the row ready at once, whatever wait the previous case left
        // on it.
        Definir(id, QStringLiteral("status_fila = 'PENDENTE', proxima_tentativa_em = null, tentativas = %1")
                        .arg(caso.tentativasAntes));
        Servico->Roteiro({{500, 0, false, resposta}});
        Ciclo();
        const QVariantMap linha = Linha(id);
        EXPECT_EQ(linha["status_fila"].toString(), "ERRO");
        EXPECT_EQ(linha["tentativas"].toInt(), caso.tentativasAntes + 1);
        EXPECT_EQ(linha["ultimo_erro"].toString(), esperado);
        EXPECT_EQ(linha["proxima_tentativa_em"].toDateTime(), Agora.addSecs(caso.esperaSegundos));
        // Not due before its time.
        Servico->Limpar();
        // One second short of the due time, so an empty list proves the row was held back; the
        // earlier post has just been cleared from it.
        Avancar(caso.esperaSegundos - 1);
        Ciclo();
        EXPECT_TRUE(Servico->Recebidos().isEmpty());
        Avancar(1);
    }
    // Thirty seconds per attempt, never under 30 nor over 300: attempt 3 waits 90, attempt 10
    // reaches 300, and attempt 11 would be 330 but stays at 300. Zero and negative attempts count
    // as the first.
    for (auto [tentativa, segundos] :
         std::initializer_list<std::pair<int, int>>{{-1, 30}, {0, 30}, {1, 30}, {2, 60}, {3, 90}, {10, 300}, {11, 300}})
        EXPECT_EQ(ProximoBackoffSegundos(tentativa), segundos) << tentativa;

    // A long text is kept as its first 1000 characters, trimmed first.
    Definir(id, QStringLiteral("status_fila = 'PENDENTE', proxima_tentativa_em = null, tentativas = 3"));
    TDashboardFilaItem item;
    // MarcarErro needs an item that holds a claim, so the row is claimed first; the claim raises
    // the attempts from 3 to 4.
    ASSERT_TRUE(MarcarEnviando(Conn, id, Agora, &item));
    ASSERT_EQ(item.TentativaAtual, 4);
    // The two leading blanks show the order of the steps: cutting before trimming would leave 998
    // characters instead of 1000.
    ASSERT_TRUE(MarcarErro(Conn, item, QStringLiteral("  ") + QString(1500, u'e'), Agora));
    EXPECT_EQ(Linha(id)["ultimo_erro"].toString(), QString(1000, u'e'));
}

TEST_F(Envio, AHugeErrorPageIsReadOnlyAsFarAsTheMessageNeeds)
{
    const int id = Guardar(QStringLiteral("G1"));
    Servico->Roteiro({{500, 0, false, QByteArray(4 * 1024 * 1024, 'g')}});
    Ciclo();
    const QVariantMap linha = Linha(id);
    EXPECT_EQ(linha["status_fila"].toString(), "ERRO");
    EXPECT_EQ(linha["ultimo_erro"].toString(), QStringLiteral("HTTP 500 ") + QString(400, u'g'));
}

TEST_F(Envio, AKeyTheServiceRepeatsLeavesNoTraceInTheLinesTheLogOrTheRow)
{
    QString longa = QStringLiteral("segredo-");
    // Grows by tens from 8 characters and stops at 198, which still fits the column.
    while (longa.size() < 190)  // the column holds 200
        longa += QStringLiteral("0123456789");
    struct Caso {
        const char* nome;
        QString chave;
        QByteArray corpo;
    };
    // Where the cut at 400 characters falls inside the key, and where the
    // answer is read only in part and ends in the key's first characters.
    const QByteArray texto = "apikey recusada: ";
    // 378 dots and the 17 characters of text put the key at position 395, so a cut at 400 would
    // keep its first five characters, and a search for the whole key would then miss them. Masked
    // before the cut, the three asterisks fit inside the 400.
    const QByteArray noCorte =
        QByteArray(395 - texto.size(), '.') + texto + ChaveApi.toUtf8() + " / " + ChaveApi.toUtf8();
    ASSERT_EQ(noCorte.indexOf(ChaveApi.toUtf8()), 395);
    const QList<Caso> casos{
        {"no corte dos 400", ChaveApi, noCorte},
        {"resposta lida em parte", longa, (longa + u' ').repeated(40).toUtf8()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Esvazia({"dashboard_movimento_item", "dashboard_movimento_pgto", "dashboard_movimento"});
        Local(QStringLiteral("update configuracao2 set apikeydashboard = '%1'").arg(caso.chave));
        const QList<int> ids = GuardarVarios({"K1", "K2"}, CnpjA);
        // The standing answer refuses the batch and both single posts, so each path that records
        // an error sees the repeated key.
        Servico->Padrao({401, 0, false, caso.corpo});
        // The log lines also go to standard error; the capture must be closed by its matching read
        // before the checks.
        testing::internal::CaptureStderr();
        Ciclo();
        const QString linhas = QString::fromStdString(testing::internal::GetCapturedStderr());
        ASSERT_EQ(Servico->Recebidos().size(), 3) << "the batch and each row alone";
        // The header still carries the whole key: masking touches what is recorded, not what is
        // sent.
        EXPECT_EQ(Servico->Recebidos()[0].Cabecalho("apikeydashboard"), caso.chave.toUtf8());
        // Looking for the first ten characters also finds a key that was cut short, which a search
        // for the whole key would miss.
        const QString rastro = caso.chave.left(10);
        for (int id : ids) {
            const QString erro = Linha(id)["ultimo_erro"].toString();
            EXPECT_TRUE(erro.startsWith(QStringLiteral("HTTP 401 "))) << erro.toStdString();
            EXPECT_TRUE(erro.contains(QStringLiteral("***"))) << erro.toStdString();
            EXPECT_FALSE(erro.contains(rastro)) << erro.toStdString();
        }
        EXPECT_TRUE(linhas.contains(QStringLiteral("Fallback individual apos falha do lote: HTTP 401")))
            << linhas.toStdString();
        EXPECT_FALSE(linhas.contains(rastro)) << linhas.toStdString();
        EXPECT_FALSE(Log().contains(rastro)) << Log().toStdString();
        // Restores the normal answer and empties the list, so the next case counts its three posts
        // from zero.
        Servico->Padrao({});
        Servico->Limpar();
    }
    // Any text: every occurrence of the trimmed key, nothing else.
    EXPECT_EQ(MascararChaveDashboard(QStringLiteral("a abc b abc"), QStringLiteral(" abc\n")), "a *** b ***");
    // A key of blanks trims to nothing, and the text must then come back untouched.
    EXPECT_EQ(MascararChaveDashboard(QStringLiteral("sem chave"), QStringLiteral("  ")), "sem chave");
}

TEST_F(Envio, AClaimIsTakenAgainFromSixHundredSecondsOn)
{
    // By the server's clock, whatever the machine's says.
    const int id = Guardar(QStringLiteral("V1"));
    for (auto [segundos, postado] : std::initializer_list<std::pair<int, bool>>{{599, false}, {600, true}}) {
        SCOPED_TRACE(segundos);
        // The claim's age is set from the database's own clock. The test's clock stands in 2024,
        // so a sender that measured by it would not find these ages.
        Definir(id, QStringLiteral("status_fila = 'ENVIANDO', tentativas = 1, ultima_tentativa_em = localtimestamp "
                                   "- interval '%1 seconds'")
                        .arg(segundos));
        Servico->Limpar();
        Ciclo();
        EXPECT_EQ(Servico->Recebidos().size(), postado ? 1 : 0);
        EXPECT_EQ(Status(id), postado ? "ENVIADO" : "ENVIANDO");
        // Taking over a stale claim counts as a new attempt; a claim left alone keeps its count.
        EXPECT_EQ(Linha(id)["tentativas"].toInt(), postado ? 2 : 1);
    }
}

TEST_F(Envio, AnEmptyPayloadIsAnErrorAndNeverPosted)
{
    const QList<int> ids = GuardarVarios({"P1", "P2"}, CnpjA);
    Definir(ids[0], QStringLiteral("payload_json = '  '"));
    Ciclo();
    const QVariantMap vazio = Linha(ids[0]);
    EXPECT_EQ(vazio["status_fila"].toString(), "ERRO");
    EXPECT_EQ(vazio["ultimo_erro"].toString(), "payload_json vazio");
    // The row is claimed before its payload is found blank, so it uses an attempt and waits 30
    // seconds like another first failure.
    EXPECT_EQ(vazio["tentativas"].toInt(), 1);
    EXPECT_EQ(vazio["proxima_tentativa_em"].toDateTime(), Agora.addSecs(30));
    const QList<DashboardStandIn::Recebido> recebidos = Servico->Recebidos();
    ASSERT_EQ(recebidos.size(), 1);
    EXPECT_EQ(recebidos[0].Chaves, QStringList{"P2"}) << "the other row alone, as its object";
    EXPECT_FALSE(recebidos[0].Json.startsWith(u'['));
}

TEST_F(Envio, WithoutAKeyOrAnAddressNoRowIsTouched)
{
    struct Caso {
        const char* nome;
        const char* sql;
        bool semEndereco;
    };
    // One row serves the three cases, since none of them may change it.
    const int id = Guardar(QStringLiteral("N1"));
    for (const Caso& caso : {Caso{"chave em branco", "update configuracao2 set apikeydashboard = '   '", false},
                             Caso{"sem configuracao", "delete from configuracao2", false},
                             Caso{"sem endereco", "select 1", true}}) {
        SCOPED_TRACE(caso.nome);
        // The "select 1" of the last case leaves the configuration as it is, so there the address
        // alone is absent.
        Local(QLatin1String(caso.sql));
        TDashboardSync::DefinirEndereco(caso.semEndereco ? QString() : Servico->BaseUrl());
        Ciclo();
        const QVariantMap linha = Linha(id);
        EXPECT_EQ(linha["status_fila"].toString(), "PENDENTE");
        // Zero attempts and no attempt time show that the row was not even claimed, so it owes no
        // back-off once the settings are back.
        EXPECT_EQ(linha["tentativas"].toInt(), 0);
        EXPECT_TRUE(linha["ultima_tentativa_em"].isNull());
        EXPECT_TRUE(Servico->Recebidos().isEmpty());
        // Deleting before inserting restores the key both after the update and after the delete.
        Local(QStringLiteral("delete from configuracao2; insert into configuracao2 (codconfiguracao, "
                             "apikeydashboard) values (1, '%1')")
                  .arg(ChaveApi));
    }
}

// ---------------------------------------------------------------- faults

struct TFalha {
    // More than a label: the start of this text selects the extra checks after the rounds
    // ("movimento salvo", "sessao local"). Renaming a fault silently skips its checks.
    const char* nome;
    // Sets the stand-in's script or hook; `rodada` hooks run before each cycle.
    std::function<void(class Envio&, const QList<int>& ids)> preparar;
    // May be empty; otherwise it receives the round's number, counted from 0.
    std::function<void(int rodada)> antesDaRodada;
    QMap<QString, int> vezesExatas;  // accepted exactly this often (others: at least once)
};

class Falhas : public Envio {
protected:
    // The test's own database session, which the fault that ends sessions has to spare.
    int PidDoTeste() { return Valor(QStringLiteral("select pg_backend_pid()")).toInt(); }
};

// Every fault gets four fresh rows and up to eight rounds to have them all ENVIADO. Then the
// number of acceptances per key is compared, and one more cycle, with the rows aged past the stale
// limit, must post nothing.
TEST_F(Falhas, EveryMovementIsAcceptedAndNoneIsPostedAgainAfterItsAcceptanceWasRecorded)
{
    const plat::TConfiguracaoConexao configuracao = Conn.Configuracao();
    const int pidDoTeste = PidDoTeste();
    quint16 portaFechada = 0;
    {
        // The system picks a free port, and leaving the block closes it again, which gives an
        // address where nothing listens.
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
        portaFechada = s.serverPort();
    }
    // Sessions the fault below ended: the cycle's own.
    auto terminadas = std::make_shared<std::atomic<int>>(0);
    const QString enderecoFechado = QStringLiteral("http://127.0.0.1:%1/").arg(portaFechada);
    const QMap<QString, int> umaVez{{"F1", 1}, {"F2", 1}, {"F3", 1}, {"F4", 1}};
    using Passo = DashboardStandIn::Passo;
    Passo cai;
    cai.Derrubar = true;
    Passo lento;
    // Longer than the limits of 300 and 800 milliseconds set in the slow-answer fault, so the
    // sender gives up before the answer comes.
    lento.DelayMs = 1500;

    const QList<TFalha> falhas{
        {"servico fora do ar e de volta",
         [&](Envio&, const QList<int>&) { TDashboardSync::DefinirEndereco(enderecoFechado); },
         [&](int rodada) {
             // Rounds 0 and 1 meet the closed port; from round 2 on the service answers.
             if (rodada == 2)
                 TDashboardSync::DefinirEndereco(Servico->BaseUrl());
         },
         umaVez},
        {"conexoes derrubadas sem resposta",
         [&](Envio&, const QList<int>&) { Servico->Roteiro({cai, cai, cai, Passo{}, cai}); }, {}, umaVez},
        {"resposta mais lenta que o prazo",
         [&](Envio&, const QList<int>&) {
             // Here the service may accept a post whose answer the sender no longer waits for, so
             // a repeat is legitimate and no exact count is set for this fault.
             TDashboardSync::DefinirPrazos(300, 800);
             Servico->Roteiro({lento, lento});
         },
         {},
         {}},
        {"sessao local terminada entre o POST e o registro",
         [&](Envio&, const QList<int>&) {
             // Shared ownership because the hook is copied and runs after this function has
             // returned; a plain local would be gone by then.
             auto primeira = std::make_shared<std::atomic<bool>>(true);
             Servico->AoReceber([=](const DashboardStandIn::Recebido&) {
                 // The exchange yields true once, so only the first post triggers the fault and
                 // later rounds run undisturbed.
                 if (!primeira->exchange(false))
                     return;
                 plat::TDBConnection c;
                 c.AplicarConfiguracao(configuracao);
                 c.Connect();
                 {
                     plat::TDBQuery q(&c);
                     q.SetSQL(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname "
                                             "= current_database() and pid not in (pg_backend_pid(), %1)")
                                  .arg(pidDoTeste));
                     q.Open();
                     // PostgreSQL returns true for a session it could signal; the sum is checked
                     // to be 1 after the rounds.
                     for (q.First(); !q.Eof(); q.Next())
                         *terminadas += q.Fields()[0]->AsBoolean() ? 1 : 0;
                 }
                 c.Disconnect();
             });
         },
         {},
         umaVez},
        {"movimento salvo de novo durante o envio",
         [&](Envio&, const QList<int>&) {
             auto primeira = std::make_shared<std::atomic<bool>>(true);
             Servico->AoReceber([=](const DashboardStandIn::Recebido&) {
                 if (!primeira->exchange(false))
                     return;
                 vt::TConexaoLocal::TCopiaDaThread copia(configuracao);
                 // F1 is stored again with new text while its old text is on the way. It must
                 // therefore be accepted twice, and the acceptance of the old text must not mark
                 // the new one as sent.
                 auto p = Movimento(QStringLiteral("F1"), CnpjA, QStringLiteral("versão nova"));
                 TController_DashboardMovimento::Salvar(p.get(), 0);
             });
         },
         {},
         {{"F1", 2}, {"F2", 1}, {"F3", 1}, {"F4", 1}}},
    };

    for (const TFalha& falha : falhas) {
        SCOPED_TRACE(falha.nome);
        Esvazia({"dashboard_movimento_item", "dashboard_movimento_pgto", "dashboard_movimento"});
        Servico = std::make_unique<DashboardStandIn>();
        TDashboardSync::DefinirEndereco(Servico->BaseUrl());
        TDashboardSync::DefinirPrazos(15000, 30000);
        // Two issuers give two batches, F1 to F3 and F4, so a fault in the first post can be seen
        // not to harm the second.
        QList<int> ids = GuardarVarios({"F1", "F2", "F3"}, CnpjA);
        ids += GuardarVarios({"F4"}, CnpjB);
        // Runs after the rows are stored and the service and limits are reset; done earlier, its
        // settings would be overwritten.
        falha.preparar(*this, ids);

        bool todos = false;
        // The bound turns a row that never gets through into a failure listing each key, state and
        // error, rather than an endless loop.
        for (int rodada = 0; rodada < 8 && !todos; ++rodada) {
            if (falha.antesDaRodada)
                falha.antesDaRodada(rodada);
            CicloTolerante();
            todos = Contar(QStringLiteral("status_fila = 'ENVIADO'")) == ids.size();
            // Past the longest back-off; a claim left behind needs two rounds.
            Avancar(301);
        }
        ASSERT_TRUE(todos) << Valor("select string_agg(chave_integracao || ' ' || status_fila || ' ' || "
                                    "coalesce(ultimo_erro, ''), ' | ') from dashboard_movimento")
                                  .toString()
                                  .toStdString();
        const QStringList aceitas = Servico->ChavesAceitas();
        for (const QString chave : {"F1", "F2", "F3", "F4"}) {
            if (falha.vezesExatas.contains(chave))
                EXPECT_EQ(aceitas.count(chave), falha.vezesExatas[chave]) << chave.toStdString();
            else
                EXPECT_GE(aceitas.count(chave), 1) << chave.toStdString();
        }
        if (QString(falha.nome).startsWith(QLatin1String("movimento salvo"))) {
            EXPECT_TRUE(Linha(ids[0])["payload_json"].toString().contains(QStringLiteral("versão nova")));
            QStringList ultimoF1;
            // Posts are listed in order of arrival, so the last accepted text of F1 is the one the
            // service ends up with.
            for (const auto& r : Servico->Recebidos())
                for (int i = 0; i < r.Chaves.size(); ++i)
                    if (r.Chaves[i] == "F1" && r.Status == 200)
                        ultimoF1 << r.Movimentos[i];
            ASSERT_FALSE(ultimoF1.isEmpty());
            EXPECT_TRUE(ultimoF1.last().contains(QStringLiteral("versão nova"))) << "the newer text was sent last";
        }

        if (QString(falha.nome).startsWith(QLatin1String("sessao local"))) {
            EXPECT_EQ(*terminadas, 1) << "the cycle's session was ended between the POST and its recording";
        }

        // Accepted and recorded: never posted again, not even once a claim
        // would be stale.
        Servico->AoReceber({});
        Servico->Limpar();
        Avancar(700);
        // Avancar moves only the test's clock, while a claim's age is judged by the server's, so
        // the stored times are moved back by the same 700 seconds, past the limit of 600.
        Local(QStringLiteral("update dashboard_movimento set ultima_tentativa_em = ultima_tentativa_em - interval "
                             "'700 seconds'"));
        CicloTolerante();
        EXPECT_TRUE(Servico->Recebidos().isEmpty());
    }
    // Checked once after the loop: the log folder is shared by all the faults of this test.
    EXPECT_FALSE(Log().contains(ChaveApi)) << "the key never reaches the log";
}

}  // namespace
