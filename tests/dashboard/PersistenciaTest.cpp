// Movement persistence on the suite's databases: a new movement and its children,
// a movement saved again (back in the queue, children replaced), the snapshot rule,
// the look-up by identity with the reuse of the stored device and key, and the one
// unit of work, shown with a failure at each write and at the commit.
#include "Controller.DashboardMovimento.h"
#include "ConexaoLocalSuite.h"
#include "Clock.h"
#include "MensagemDeErro.h"
#include "vtPoolQuery.h"

#include <QVariantMap>

#include <initializer_list>
#include <limits>
#include <optional>
#include <thread>

namespace {

using TC = TController_DashboardMovimento;

// Every movement built by Entrega carries this issuer. The search by identity needs an issuer, so
// a stored row meant to be found must have the same one.
const QString Cnpj = QStringLiteral("12345678000190");

// The year and the month are fixed at May 2024, so the cases name just a day and a time.
vt::TDateTime Momento(int dia, int hora, int minuto = 0, int segundo = 0, int ms = 0)
{
    return vt::TDateTime(vt::EncodeDateTime(2024, 5, dia, hora, minuto, segundo, ms));
}

// A finished delivery as its builder hands it over.
std::unique_ptr<TDashboardMovimentoPayload> Entrega(const QString& chave, vt::TDateTime fechamento,
                                                    std::initializer_list<const char*> itens = {"Pizza", "Suco"},
                                                    int pagamentos = 1)
{
    // The snapshot date is left unset, so the store derives it, here from the closing date. A case
    // that tests the snapshot rule must set it on the payload itself.
    auto p = std::make_unique<TDashboardMovimentoPayload>();
    TDashboardMovimento& m = *p->Movimento();
    m.Chave_integracao = chave;
    m.Origem = QStringLiteral("DELIVERY");
    m.Operacao = QStringLiteral("FINALIZACAO");
    m.Cnpj_emitente = Cnpj;
    m.Imei = QStringLiteral("IMEI-1");
    // Together with the source and the issuer, this code identifies the movement when its key is
    // not found. Two deliveries meant to be different movements need different codes as well as
    // different keys.
    m.Cod_movimento_servidor = QStringLiteral("41");
    m.Data_fechamento = fechamento;
    m.Total_geral = 42.5;
    for (const char* descricao : itens) {
        TDashboardMovimentoItem& i = p->Itens()->Add(std::make_unique<TDashboardMovimentoItem>());
        i.Descricao = QString::fromUtf8(descricao);
        i.Quantidade = 1;
        // The children carry the same device as the header, as the store compares the two when it
        // reuses a stored device.
        i.Imei = QStringLiteral("IMEI-1");
    }
    for (int n = 0; n < pagamentos; ++n)
        p->Pagamentos()->Add(std::make_unique<TDashboardMovimentoPgto>()).Valor_pago = 42.5;
    return p;
}

// The first column of every row of a statement, as text.
QStringList Coluna(plat::TDBConnection& conn, const QString& sql)
{
    // A null is written as "<null>", so a comparison can tell it from a stored empty text. The
    // rows come in the order of the statement, and callers who compare lists add their own "order
    // by".
    plat::TDBQuery q(&conn);
    q.SetSQL(sql);
    q.Open();
    QStringList valores;
    for (q.First(); !q.Eof(); q.Next())
        valores << (q.Fields()[0]->IsNull() ? QStringLiteral("<null>") : q.Fields()[0]->AsString());
    return valores;
}

// A header as every save leaves it: waiting for its first send.
void NaFilaSemTentativas(const QVariantMap& cabecalho)
{
    // Shared by the first save and the save after a send, since both must leave the same state.
    // The three dates must be null in the database, so that nothing of an earlier attempt remains.
    EXPECT_EQ(cabecalho["status_fila"].toString(), "PENDENTE");
    EXPECT_EQ(cabecalho["tentativas"].toInt(), 0);
    EXPECT_EQ(cabecalho["ultimo_erro"].toString(), "");
    for (const char* nulo : {"ultima_tentativa_em", "proxima_tentativa_em", "enviado_em"})
        EXPECT_TRUE(cabecalho[nulo].isNull()) << nulo;
}

// The fixture reads the tables over its own connection, Conn, while the store writes over another.
// What these helpers see has therefore been committed.
class Persistencia : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Esvaziar();
        // The store stamps its rows from this clock. Cases that save twice move it on between the
        // saves to tell creation from update.
        Relogio(Momento(17, 10));
    }
    void TearDown() override
    {
        // An empty function takes the fixed clock away, so that a later suite does not run in May
        // 2024.
        plat::SetClock({});
        ConexaoLocalSuite::TearDown();
    }

    // The items and payments are emptied before the headers they belong to.
    void Esvaziar() { Esvazia({"dashboard_movimento_item", "dashboard_movimento_pgto", "dashboard_movimento"}); }

    // The moment is converted once and captured by value, so the clock stays at that time until it
    // is set again.
    static void Relogio(vt::TDateTime agora)
    {
        const QDateTime q = vt::ToQDateTime(agora.value);
        plat::SetClock([q] { return q; });
    }

    // The first row of a statement, by column name.
    QVariantMap Linha(const QString& sql)
    {
        // A statement without rows gives an empty map, and a null column gives an invalid
        // QVariant. Both answer true to isNull, so a check for null alone does not prove that the
        // row exists.
        plat::TDBQuery q(&Conn);
        q.SetSQL(sql);
        q.Open();
        QVariantMap linha;
        if (!q.IsEmpty())
            for (const auto& f : q.Fields())
                linha.insert(f->FieldName(), f->IsNull() ? QVariant() : f->Value());
        return linha;
    }

    // A header's columns as the database holds them (dates as text, so nothing in
    // between converts them).
    QVariantMap Cabecalho(int id)
    {
        return Linha(QStringLiteral(
                         "select id, chave_integracao, imei, operacao, observacoes, status_fila, tentativas, "
                         "ultimo_erro, payload_json, ultima_tentativa_em, proxima_tentativa_em, enviado_em, "
                         "to_char(created_at, 'YYYY-MM-DD HH24:MI:SS') as criado, "
                         "to_char(updated_at, 'YYYY-MM-DD HH24:MI:SS') as alterado, "
                         "to_char(data_snapshot, 'YYYY-MM-DD HH24:MI:SS.MS') as snapshot "
                         "from dashboard_movimento where id = %1")
                         .arg(id));
    }

    int Contar(const char* tabela) { return Valor(QStringLiteral("select count(*) from ") + tabela).toInt(); }

    // The member hides the free function of the same name, so the call has to be qualified with
    // "::". Without that it would look for a matching member.
    QStringList Coluna(const QString& sql) { return ::Coluna(Conn, sql); }
    // The order by id is the order of insertion, so this also shows that the items were stored in
    // the payload's order.
    QStringList Itens(int id)
    {
        return Coluna(QStringLiteral("select descricao from dashboard_movimento_item "
                                     "where dashboard_movimento_id = %1 order by id")
                          .arg(id));
    }

    // Every row of the three tables, to show that a failed store changed nothing.
    QString Tudo()
    {
        // Each row is cast to text as a whole, so a change in any column shows. string_agg over no
        // rows gives null, which coalesce turns into an empty text; three empty tables therefore
        // give three line breaks.
        QString tudo;
        for (const char* tabela : {"dashboard_movimento", "dashboard_movimento_item", "dashboard_movimento_pgto"})
            tudo += Valor(QStringLiteral("select coalesce(string_agg(t::text, ' | ' order by id), '') from %1 t")
                              .arg(QLatin1String(tabela)))
                        .toString() +
                    u'\n';
        return tudo;
    }

    // A stored movement written by hand, as another program could have left it.
    void Guardada(int id, const QString& colunas, const QString& valores)
    {
        // The columns and values passed in are added after the fixed ones and must match each
        // other in number and order. The status 'ENVIADO' and the remark 'guardada' show later
        // whether the row was overwritten.
        Local(QStringLiteral("insert into dashboard_movimento (id, status_fila, observacoes, %1) values (%2, 'ENVIADO', "
                             "'guardada', %3)")
                  .arg(colunas)
                  .arg(id)
                  .arg(valores));
        // One child goes in with the header, so a case can tell whether the stored items were
        // replaced or left alone.
        Local(QStringLiteral("insert into dashboard_movimento_item (dashboard_movimento_id, descricao) values (%1, "
                             "'item guardado')")
                  .arg(id));
    }
};

TEST_F(Persistencia, ANewMovementIsQueuedWithItsChildren)
{
    // Two payloads are built from the same input because saving changes the first one in place.
    // The second stays as built, to compare with the stored document.
    auto p = Entrega(QStringLiteral("K1"), Momento(17, 9, 30));
    // What the stored document holds: the payload as built, its snapshot date taken
    // from the closing date, before the outbox fills its own columns.
    auto documento = Entrega(QStringLiteral("K1"), Momento(17, 9, 30));
    documento->Movimento()->Data_snapshot = Momento(17, 9, 30);

    // The account is 0 on this local database, where the rows do not belong to one.
    TC::Salvar(p.get(), 0);

    const int id = p->Movimento()->Id;
    ASSERT_GT(id, 0);
    // The new id is the last value of the table's own sequence, so the store took it from there
    // and drew no further number.
    EXPECT_EQ(Valor("select last_value from dashboard_movimento_id_seq").toInt(), id);
    EXPECT_EQ(Contar("dashboard_movimento"), 1);
    const QVariantMap c = Cabecalho(id);
    EXPECT_EQ(c["chave_integracao"].toString(), "K1");
    NaFilaSemTentativas(c);
    EXPECT_EQ(c["criado"].toString(), "2024-05-17 10:00:00");
    EXPECT_EQ(c["alterado"].toString(), "2024-05-17 10:00:00");
    EXPECT_EQ(c["snapshot"].toString(), "2024-05-17 09:30:00.000");
    EXPECT_EQ(c["payload_json"].toString(), documento->ToJSON());
    // The document is written before the header has its number, so it holds id 0 although the row
    // and the object have the new one.
    EXPECT_TRUE(c["payload_json"].toString().contains(QLatin1String(R"({"movimento":{"id":0,"empresa_id":0,)")));

    EXPECT_EQ(Itens(id), QStringList({"Pizza", "Suco"}));
    // Each child is stamped with the same moment as the header.
    EXPECT_EQ(Coluna("select to_char(created_at, 'YYYY-MM-DD HH24:MI:SS') from dashboard_movimento_item"),
              QStringList({"2024-05-17 10:00:00", "2024-05-17 10:00:00"}));
    EXPECT_EQ(Coluna(QStringLiteral("select valor_pago from dashboard_movimento_pgto where dashboard_movimento_id = %1")
                         .arg(id)),
              QStringList({"42.5"}));
    // The payload was changed in place as it was stored.
    EXPECT_EQ(p->Movimento()->Status_fila, "PENDENTE");
    // The children in memory received the header's number too. It did not exist until the header
    // had been stored.
    EXPECT_EQ((*p->Itens())[1].Dashboard_movimento_id, id);
    EXPECT_EQ((*p->Pagamentos())[0].Dashboard_movimento_id, id);
}

TEST_F(Persistencia, SavedAgainAfterItsSendItIsQueuedAgainWithItsNewChildren)
{
    // A movement that was sent and one that failed must both go back to the same waiting state, so
    // the case runs once for each.
    for (const char* estado : {"ENVIADO", "ERRO"}) {
        SCOPED_TRACE(estado);
        Esvaziar();
        Relogio(Momento(17, 10));
        auto primeiro = Entrega(QStringLiteral("K1"), Momento(17, 9, 30));
        TC::Salvar(primeiro.get(), 0);
        const int id = primeiro->Movimento()->Id;
        // This writes the traces a sender would leave: three attempts, three dates and an error
        // text. Every one of them has to be gone after the second save.
        Local(QStringLiteral("update dashboard_movimento set status_fila = '%1', tentativas = 3, "
                             "ultima_tentativa_em = now(), proxima_tentativa_em = now(), enviado_em = now(), "
                             "ultimo_erro = 'falhou'")
                  .arg(QLatin1String(estado)));
        // The item ids are kept so that the check below can tell rows that were deleted and
        // inserted from rows that were updated.
        const QStringList idsAntigos = Coluna("select id from dashboard_movimento_item");

        Relogio(Momento(17, 11));
        // The closing time, 10:45, becomes the snapshot date and is later than the stored 09:30.
        // With an earlier one the store would drop this save.
        auto segundo = Entrega(QStringLiteral("K1"), Momento(17, 10, 45), {"Pizza grande"}, 0);
        segundo->Movimento()->Operacao = QStringLiteral("CANCELAMENTO");
        if (QLatin1String(estado) == QLatin1String("ERRO"))
            segundo->SetPagamentos(nullptr); // no list at all removes the old ones just the same
        TC::Salvar(segundo.get(), 0);

        // The same key leads to the same row. The header is updated, so its number and creation
        // time stay, while the update time moves to 11:00.
        EXPECT_EQ(segundo->Movimento()->Id, id);
        EXPECT_EQ(Contar("dashboard_movimento"), 1);
        const QVariantMap c = Cabecalho(id);
        EXPECT_EQ(c["operacao"].toString(), "CANCELAMENTO");
        NaFilaSemTentativas(c);
        EXPECT_EQ(c["criado"].toString(), "2024-05-17 10:00:00");
        EXPECT_EQ(c["alterado"].toString(), "2024-05-17 11:00:00");
        EXPECT_TRUE(c["payload_json"].toString().contains(QLatin1String(R"("operacao":"CANCELAMENTO")")));
        EXPECT_EQ(Itens(id), QStringList({"Pizza grande"}));
        // The remaining item has a new id, so the old rows were removed and the children written
        // again.
        EXPECT_FALSE(idsAntigos.contains(Coluna("select id from dashboard_movimento_item").value(0)));
        EXPECT_EQ(Contar("dashboard_movimento_pgto"), 0);
    }
}

TEST_F(Persistencia, TheSnapshotDateIsTheFirstDateTheMovementHasElseTheTimeOfTheStore)
{
    // Each candidate falls on its own day, so the day of the result tells which date was taken.
    const vt::TDateTime s = Momento(10, 1), c = Momento(11, 1), f = Momento(12, 1), a = Momento(13, 1),
                        u = Momento(14, 1), k = Momento(15, 1);
    const struct {
        const char* caso;
        // An empty optional stands for a date without a value, and vt::TDateTime(0) for a present
        // zero date. The "then opened" row uses both and expects both to be passed over.
        std::optional<vt::TDateTime> snapshot, cancelamento, fechamento, abertura;
        vt::TDateTime alterado, criado, esperada;
    } casos[] = {
        {"snapshot first", s, c, f, a, u, k, s},
        {"then cancelled", std::nullopt, c, f, a, u, k, c},
        {"then closed", std::nullopt, std::nullopt, f, a, u, k, f},
        {"then opened", vt::TDateTime(0), vt::TDateTime(0), std::nullopt, a, u, k, a},
        {"then updated", std::nullopt, std::nullopt, std::nullopt, std::nullopt, u, k, u},
        {"then created", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, k, k},
        {"none: the store's time", vt::TDateTime(0), std::nullopt, std::nullopt, std::nullopt, {}, {}, Momento(17, 10)},
    };
    // The conversion keeps the two kinds of missing date apart. A zero stays a present value, so
    // the rule itself has to reject it.
    const auto nula = [](const std::optional<vt::TDateTime>& d) {
        return d ? vt::Nullable<vt::TDateTime>(*d) : vt::Nullable<vt::TDateTime>();
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TDashboardMovimento m;
        m.Data_snapshot = nula(c.snapshot);
        m.Data_cancelamento = nula(c.cancelamento);
        m.Data_fechamento = nula(c.fechamento);
        m.Data_abertura = nula(c.abertura);
        m.Updated_at = c.alterado;
        m.Created_at = c.criado;
        TC::NormalizarDataSnapshot(&m);
        ASSERT_TRUE(m.Data_snapshot.GetHasValue());
        EXPECT_EQ(m.Data_snapshot.GetValue().value, c.esperada.value);
    }
    // A null movement gives the zero date, which sorts before any real snapshot.
    EXPECT_EQ(TC::ObterDataComparacaoSnapshot(nullptr).value, 0);
}

TEST_F(Persistencia, AnOlderSnapshotChangesNothingAndAnEqualOneIsStored)
{
    // The stored snapshot carries milliseconds, as the clock gives them.
    const vt::TDateTime guardada = Momento(17, 9, 30, 0, 600);
    // Older is refused; equal or newer is stored. Accepting an equal date lets the same state be
    // saved again, for instance with corrected children.
    const struct {
        vt::TDateTime snapshot;
        bool gravada;
    } casos[] = {
        {Momento(17, 9, 29, 59, 600), false},
        {Momento(17, 9, 30, 0, 599), false},
        {guardada, true},
        {Momento(17, 9, 30, 0, 601), true},
        {Momento(18, 8), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(vt::ToQDateTime(c.snapshot.value).toString(Qt::ISODateWithMs).toStdString());
        Esvaziar();
        Relogio(Momento(17, 10));
        auto primeiro = Entrega(QStringLiteral("K1"), Momento(17, 9));
        // The snapshot is set directly. Left unset it would be taken from the closing date, 09:00
        // in both payloads, and every row would compare as equal.
        primeiro->Movimento()->Data_snapshot = guardada;
        TC::Salvar(primeiro.get(), 0);
        const QString antes = Tudo();

        Relogio(Momento(17, 11));
        auto outro = Entrega(QStringLiteral("K1"), Momento(17, 9), {"Outro"});
        outro->Movimento()->Data_snapshot = c.snapshot;
        outro->Movimento()->Observacoes = QStringLiteral("nova");
        // An outdated movement is dropped quietly. The caller gets no error and has to read the
        // table to see that nothing was stored.
        EXPECT_NO_THROW(TC::Salvar(outro.get(), 0));
        if (c.gravada) {
            const QVariantMap cab = Cabecalho(primeiro->Movimento()->Id);
            EXPECT_EQ(cab["observacoes"].toString(), "nova");
            EXPECT_EQ(cab["alterado"].toString(), "2024-05-17 11:00:00");
            EXPECT_EQ(Itens(primeiro->Movimento()->Id), QStringList({"Outro"}));
        } else {
            // Every table is compared in full, so an update time or a child touched by the refused
            // save would show as well.
            EXPECT_EQ(Tudo(), antes);
        }
    }
}

TEST_F(Persistencia, AStoredRowWithoutSnapshotIsComparedByItsTimeStamps)
{
    // Without a stored snapshot the update time is compared, and without that the creation time.
    // In the first row 09:59 is older than 10:00 and refused; in the third the creation time of
    // 09:00 refuses 08:59. A row with no dates at all gives way even to the year 2000.
    const struct {
        const char* alterado;
        const char* criado;
        vt::TDateTime snapshot;
        bool gravada;
    } casos[] = {
        {"'2024-05-17 10:00'", "'2024-05-17 09:00'", Momento(17, 9, 59), false},
        {"'2024-05-17 10:00'", "'2024-05-17 09:00'", Momento(17, 10), true},
        {"null", "'2024-05-17 09:00'", Momento(17, 8, 59), false},
        {"null", "'2024-05-17 09:00'", Momento(17, 9, 30), true},
        {"null", "null", vt::TDateTime(vt::EncodeDate(2000, 1, 1)), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.alterado) + " " + c.criado);
        Esvaziar();
        Guardada(900, QStringLiteral("chave_integracao, data_snapshot, updated_at, created_at"),
                 QStringLiteral("'K9', null, %1, %2").arg(QLatin1String(c.alterado), QLatin1String(c.criado)));
        auto p = Entrega(QStringLiteral("K9"), Momento(17, 9));
        p->Movimento()->Data_snapshot = c.snapshot;
        p->Movimento()->Observacoes = QStringLiteral("nova");
        TC::Salvar(p.get(), 0);
        // The remark tells which version the row holds. The count below shows that a refused save
        // did not end up as a second row.
        EXPECT_EQ(Cabecalho(900)["observacoes"].toString(), c.gravada ? "nova" : "guardada");
        EXPECT_EQ(Contar("dashboard_movimento"), 1);
    }
}

TEST_F(Persistencia, AMovementWithAnotherKeyIsFoundByWhoItIsInItsSource)
{
    // This marks a column as null. 0 cannot do so, because one of the rows tests a stored code of
    // 0.
    constexpr int Nenhum = std::numeric_limits<int>::min();
    struct Identidade {
        const char* origem;
        const char* servidor;
        int app, pedido, venda;
        const char* cnpj;
    };
    // Which code identifies a movement depends on its source: DELIVERY uses the server code, or
    // the app code when that is blank or 0; MESA uses the order; PDV uses the sale. The issuer and
    // source must match too. In the second row the app codes agree, yet server codes 41 and 42
    // decide, so no match is made.
    const struct {
        const char* caso;
        Identidade guardada, nova;
        bool encontrada;
    } casos[] = {
        {"server code", {"DELIVERY", "41", Nenhum, Nenhum, Nenhum, "123"}, {"DELIVERY", " 41 ", 5, 8, Nenhum, "123"}, true},
        {"other server code", {"DELIVERY", "41", 5, Nenhum, Nenhum, "123"}, {"DELIVERY", "42", 5, Nenhum, Nenhum, "123"}, false},
        {"app code when server is 0", {"DELIVERY", "0", 77, Nenhum, Nenhum, "123"}, {"DELIVERY", "0", 77, Nenhum, Nenhum, "123"}, true},
        {"app code when server is blank", {"DELIVERY", "9", 77, Nenhum, Nenhum, "123"}, {"DELIVERY", " ", 77, Nenhum, Nenhum, "123"}, true},
        {"app code 0", {"DELIVERY", "0", 0, Nenhum, Nenhum, "123"}, {"DELIVERY", "0", 0, Nenhum, Nenhum, "123"}, false},
        {"no app code", {"DELIVERY", "0", Nenhum, Nenhum, Nenhum, "123"}, {"DELIVERY", "", Nenhum, Nenhum, Nenhum, "123"}, false},
        {"other origin", {"DELIVERY", "41", Nenhum, Nenhum, Nenhum, "123"}, {"BALCAO", "41", Nenhum, Nenhum, Nenhum, "123"}, false},
        {"other issuer", {"DELIVERY", "41", Nenhum, Nenhum, Nenhum, "123"}, {"DELIVERY", "41", Nenhum, Nenhum, Nenhum, "124"}, false},
        {"no issuer", {"DELIVERY", "41", Nenhum, Nenhum, Nenhum, ""}, {"DELIVERY", "41", Nenhum, Nenhum, Nenhum, " "}, false},
        {"table order", {"MESA", "9", Nenhum, 9, Nenhum, "123"}, {"MESA", "0", Nenhum, 9, Nenhum, "123"}, true},
        {"table order by its order only", {"MESA", "9", Nenhum, 9, Nenhum, "123"}, {"MESA", "9", Nenhum, 10, Nenhum, "123"}, false},
        {"table order without order", {"MESA", "9", Nenhum, 9, Nenhum, "123"}, {"MESA", "9", Nenhum, Nenhum, Nenhum, "123"}, false},
        {"sale", {"PDV", "5", Nenhum, 5, 100, "123"}, {"PDV", "5", Nenhum, 5, 100, "123"}, true},
        {"other sale of the same order", {"PDV", "5", Nenhum, 5, 100, "123"}, {"PDV", "5", Nenhum, 5, 101, "123"}, false},
        {"sale without sale code", {"PDV", "5", Nenhum, 5, 100, "123"}, {"PDV", "5", Nenhum, 5, Nenhum, "123"}, false},
    };
    // The same marker is turned into the word null for the stored row and into an empty Nullable
    // for the payload, so both sides of a row mean the same.
    const auto sql = [&](int v) { return v == Nenhum ? QStringLiteral("null") : QString::number(v); };
    const auto valor = [&](int v) { return v == Nenhum ? vt::Nullable<int32_t>() : vt::Nullable<int32_t>(v); };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Esvaziar();
        const Identidade& g = c.guardada;
        // The stored snapshot is 1 May, well before the payload's 17 May. A movement that is found
        // is therefore written and not refused as outdated.
        Guardada(500,
                 "chave_integracao, imei, origem, cnpj_emitente, cod_movimento_servidor, cod_movimento_app, cod_pedido, "
                 "cod_venda, data_snapshot",
                 QStringLiteral("'K-GUARDADA', 'IMEI-G', '%1', '%2', '%3', %4, %5, %6, '2024-05-01'")
                     .arg(QLatin1String(g.origem), QLatin1String(g.cnpj), QLatin1String(g.servidor), sql(g.app),
                          sql(g.pedido), sql(g.venda)));

        const Identidade& n = c.nova;
        // The key matches no stored row, so the identity is the only way to reach row 500.
        auto p = Entrega(QStringLiteral("K-NOVA"), Momento(17, 9));
        TDashboardMovimento& m = *p->Movimento();
        m.Origem = QLatin1String(n.origem);
        m.Cnpj_emitente = QLatin1String(n.cnpj);
        m.Cod_movimento_servidor = QLatin1String(n.servidor);
        m.Cod_movimento_app = valor(n.app);
        m.Cod_pedido = valor(n.pedido);
        m.Cod_venda = valor(n.venda);
        TC::Salvar(p.get(), 0);

        if (c.encontrada) {
            // The stored movement, under its own key and device.
            EXPECT_EQ(m.Id, 500);
            EXPECT_EQ(Contar("dashboard_movimento"), 1);
            const QVariantMap cab = Cabecalho(500);
            // The key of the stored row stays and "K-NOVA" is dropped. Otherwise a later save
            // under the old key would no longer find the movement by it.
            EXPECT_EQ(cab["chave_integracao"].toString(), "K-GUARDADA");
            EXPECT_EQ(cab["imei"].toString(), "IMEI-G");
            EXPECT_EQ(Itens(500), QStringList({"Pizza", "Suco"}));
        } else {
            // The new movement gets a row of its own, and the stored one keeps its item, so
            // nothing was replaced by mistake.
            EXPECT_NE(m.Id, 500);
            EXPECT_EQ(Contar("dashboard_movimento"), 2);
            EXPECT_EQ(Cabecalho(m.Id)["chave_integracao"].toString(), "K-NOVA");
            EXPECT_EQ(Itens(500), QStringList({"item guardado"}));
        }
    }
}

TEST_F(Persistencia, AStoredMovementKeepsItsDeviceOnTheHeaderAndOnTheChildrenThatHadTheNewOne)
{
    // The stored device is padded with blanks and is expected back trimmed.
    Guardada(500, "chave_integracao, imei, data_snapshot", "'K1', ' IMEI-G ', '2024-05-01'");
    auto p = Entrega(QStringLiteral("K1"), Momento(17, 9), {"sem", "do payload", "outro"}, 2);
    // Blanks and small letters must not matter when a child's device is compared with this one. A
    // child that is blank or has the same device takes the stored one; a child with a different
    // device, such as "OUTRO" or "CAIXA7", keeps its own.
    p->Movimento()->Imei = QStringLiteral(" imei-b ");
    auto& itens = *p->Itens();
    itens[0].Imei = QStringLiteral("  ");
    itens[1].Imei = QStringLiteral("IMEI-B"); // the payload's own device, in another case
    itens[2].Imei = QStringLiteral("OUTRO");
    (*p->Pagamentos())[0].Imei = QStringLiteral("imei-b\t");
    (*p->Pagamentos())[1].Imei = QStringLiteral("CAIXA7");
    TC::Salvar(p.get(), 0);

    EXPECT_EQ(Cabecalho(500)["imei"].toString(), "IMEI-G");
    EXPECT_EQ(Coluna("select imei from dashboard_movimento_item order by id"),
              QStringList({"IMEI-G", "IMEI-G", "OUTRO"}));
    EXPECT_EQ(Coluna("select imei from dashboard_movimento_pgto order by id"), QStringList({"IMEI-G", "CAIXA7"}));
    // The document stored shows the device it was stored under.
    EXPECT_TRUE(Cabecalho(500)["payload_json"].toString().contains(QLatin1String(R"("imei":"IMEI-G")")));

    // A stored row without a device leaves the payload's own.
    Esvaziar();
    Guardada(501, "chave_integracao, imei, data_snapshot", "'K1', '', '2024-05-01'");
    auto q = Entrega(QStringLiteral("K1"), Momento(17, 9));
    q->Movimento()->Imei = QStringLiteral("IMEI-B");
    TC::Salvar(q.get(), 0);
    EXPECT_EQ(Cabecalho(501)["imei"].toString(), "IMEI-B");
    // Nothing is replaced here, so the children keep "IMEI-1" although the header now says
    // "IMEI-B".
    EXPECT_EQ(Coluna("select imei from dashboard_movimento_item order by id"), QStringList({"IMEI-1", "IMEI-1"}));
}

TEST_F(Persistencia, ABlankKeyIsStoredOnlyUnderTheKeyOfAMovementFoundByIdentity)
{
    Guardada(500, "chave_integracao, origem, cnpj_emitente, cod_movimento_servidor, data_snapshot",
             QStringLiteral("'K-GUARDADA', 'DELIVERY', '%1', '41', '2024-05-01'").arg(Cnpj));
    const QString antes = Tudo();

    // No identity: nothing to take a key from.
    auto semIdentidade = Entrega(QStringLiteral(" \t"), Momento(17, 9));
    // Server code 0 does not count as a code, and Entrega sets no app code, so this delivery has
    // no identity left to search by.
    semIdentidade->Movimento()->Cod_movimento_servidor = QStringLiteral("0");
    EXPECT_EQ(testsupport::Mensagem([&] { TC::Salvar(semIdentidade.get(), 0); }),
              "Chave de integracao do dashboard nao informada");
    EXPECT_EQ(Tudo(), antes);

    // Entrega gives this one server code 41 and the same issuer, which match row 500. The key is
    // taken from that row, so the blank one never reaches the table.
    auto comIdentidade = Entrega(QString(), Momento(17, 9));
    TC::Salvar(comIdentidade.get(), 0);
    EXPECT_EQ(comIdentidade->Movimento()->Id, 500);
    EXPECT_EQ(Cabecalho(500)["chave_integracao"].toString(), "K-GUARDADA");
    EXPECT_EQ(Contar("dashboard_movimento"), 1);
}

// A trigger that makes one write fail, dropped again when the case ends.
class Falha {
public:
    // The pattern must hold one open place for the table's name. The function is created or
    // replaced each time, so the object can be used again and again, and the trigger is created
    // after the function it calls.
    Falha(plat::TDBConnection& conn, const QString& criacao, const QString& tabela) : FConn(conn), FTabela(tabela)
    {
        FConn.ExecSQL(QStringLiteral("create or replace function falha_injetada() returns trigger language plpgsql "
                                     "as $$ begin raise exception 'falha injetada'; end $$"));
        FConn.ExecSQL(criacao.arg(tabela));
    }
    // The trigger must be gone before the next case empties the tables, because a failing delete
    // trigger would stop that too. The connection is held by reference and has to outlive this
    // object.
    ~Falha() { FConn.ExecSQL(QStringLiteral("drop trigger falha on %1").arg(FTabela)); }

private:
    plat::TDBConnection& FConn;
    QString FTabela;
};

TEST_F(Persistencia, AFailureAtAnyWriteOrAtTheCommitLeavesTheTablesAsTheyWere)
{
    // There are two places to fill, the event and the table. Calling arg("insert", "%1") fills the
    // first and puts a new open place in the second, which Falha fills with the table's name.
    const QString antes = QStringLiteral("create trigger falha before %1 on %2 for each row execute function falha_injetada()");
    // A constraint trigger that is initially deferred runs at the commit and not at the insert.
    // Every write has then succeeded, and the commit itself is what fails.
    const QString noCommit = QStringLiteral("create constraint trigger falha after insert on %1 deferrable initially "
                                            "deferred for each row execute function falha_injetada()");
    // Row triggers fire only when a row is touched. The stored movement has two items and one
    // payment and the new one has one of each, so every delete and insert named here meets at
    // least one row.
    const struct {
        const char* passo;
        QString criacao;
        const char* tabela;
        bool substitui; // over a stored movement, else a new one
    } casos[] = {
        {"new header", antes.arg("insert", "%1"), "dashboard_movimento", false},
        {"new items, after the header", antes.arg("insert", "%1"), "dashboard_movimento_item", false},
        {"new payments", antes.arg("insert", "%1"), "dashboard_movimento_pgto", false},
        {"commit of a new movement", noCommit, "dashboard_movimento_pgto", false},
        {"header replaced", antes.arg("update", "%1"), "dashboard_movimento", true},
        {"old items removed", antes.arg("delete", "%1"), "dashboard_movimento_item", true},
        {"old payments removed", antes.arg("delete", "%1"), "dashboard_movimento_pgto", true},
        {"items replaced", antes.arg("insert", "%1"), "dashboard_movimento_item", true},
        {"payments replaced", antes.arg("insert", "%1"), "dashboard_movimento_pgto", true},
        {"commit of a replaced movement", noCommit, "dashboard_movimento_item", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.passo);
        Esvaziar();
        Relogio(Momento(17, 10));
        auto guardado = Entrega(QStringLiteral("K1"), Momento(17, 9));
        TC::Salvar(guardado.get(), 0);
        const QString estado = Tudo();
        {
            // The block ends the trigger's life before the tables are compared and before the next
            // round begins.
            Falha falha(Conn, c.criacao, QLatin1String(c.tabela));
            Relogio(Momento(17, 11));
            auto p = Entrega(c.substitui ? QStringLiteral("K1") : QStringLiteral("K2"), Momento(17, 10), {"Novo"});
            // The stored movement has server code 41. With 42 a payload under K2 is not found by
            // identity either and is truly a new movement; under K1 the key still finds the stored
            // one.
            p->Movimento()->Cod_movimento_servidor = QStringLiteral("42");
            // The database's own message reaches the caller, so the failure is not swallowed by
            // the undoing of the writes.
            EXPECT_TRUE(testsupport::Mensagem([&] { TC::Salvar(p.get(), 0); }).contains("falha injetada"));
        }
        EXPECT_EQ(Tudo(), estado);
    }
}

TEST_F(Persistencia, WhatCannotBeStoredIsRefusedBeforeAnyWrite)
{
    // Each refusal has its own message: no payload, no header, and a value that is not a finite
    // number.
    EXPECT_EQ(testsupport::Mensagem([] { TC::Salvar(nullptr, 0); }), "Payload do dashboard nao informado");
    TDashboardMovimentoPayload semCabecalho;
    semCabecalho.SetMovimento(nullptr);
    EXPECT_EQ(testsupport::Mensagem([&] { TC::Salvar(&semCabecalho, 0); }), "Cabecalho do movimento nao informado");

    auto p = Entrega(QStringLiteral("K1"), Momento(17, 9));
    (*p->Itens())[1].Valor_total = std::numeric_limits<double>::quiet_NaN();
    // The message gives the path to the value, with the item counted from zero, so itens[1] is the
    // second one.
    EXPECT_EQ(testsupport::Mensagem([&] { TC::Salvar(p.get(), 0); }),
              "Valor numerico nao finito no payload do dashboard: itens[1].valor_total");
    // SetUp emptied the tables, so three empty lines mean that not even the header was written
    // before the bad item was noticed.
    EXPECT_EQ(Tudo(), "\n\n\n");
}

TEST_F(Persistencia, TheStoreRunsOnASessionOfItsOwnThatLeavesThePool)
{
    // The caller's transaction is not the store's: undoing it keeps the movement.
    {
        // This transaction is open on the thread's registered connection while the store runs. If
        // the store wrote over that connection, leaving the block would take the movement away
        // with it.
        plat::TDBTransaction doChamador(Conn);
        auto p = Entrega(QStringLiteral("K1"), Momento(17, 9));
        TC::Salvar(p.get(), 0);
        EXPECT_TRUE(Conn.InTransaction());
    }
    EXPECT_EQ(Contar("dashboard_movimento"), 1);
    EXPECT_EQ(Contar("dashboard_movimento_item"), 2);
    // The private session's prepared statements went with it.
    for (const auto& e : vt::TvtPoolQuery::Entradas())
        EXPECT_FALSE(e.SQL.contains(QLatin1String("dashboard_movimento"))) << e.SQL.toStdString();

    // Without a connection of its own the thread has no settings to copy.
    Registro.reset();
    auto p = Entrega(QStringLiteral("K2"), Momento(17, 9));
    // The store copies its settings from the connection registered for the calling thread. With
    // the registration gone it fails with this message and does not fall back to other settings.
    EXPECT_EQ(testsupport::Mensagem([&] { TC::Salvar(p.get(), 0); }),
              QStringLiteral("Nenhuma conexão local registrada nesta thread"));
}

TEST_F(Persistencia, TheStoresOwnSessionCarriesTheSettingsOfTheThreadsConnection)
{
    plat::TConfiguracaoConexao conf = Conn.Configuracao();
    // The application name is a setting the server can report back, so it shows that the specific
    // options are carried over and not just the database and the user.
    conf.SpecificOptions.insert(QStringLiteral("postgreSQL.ApplicationName"), QStringLiteral("PainelTeste"));
    const std::unique_ptr<plat::TDBConnection> propria = CriarConexaoDashboard(conf);
    ASSERT_TRUE(propria->Connected());
    plat::TDBQuery q(propria.get());
    // The answers come from the server, so they show what the new session is really using and not
    // what was asked for.
    q.SetSQL(QStringLiteral("select current_database(), current_user, current_setting('application_name')"));
    q.Open();
    EXPECT_EQ(q.Fields()[0]->AsString(), PgName());
    EXPECT_EQ(q.Fields()[1]->AsString(), Conn.Username);
    EXPECT_EQ(q.Fields()[2]->AsString(), "PainelTeste");

    // A connect the server refuses reaches the caller.
    conf.Password = QStringLiteral("senha-errada");
    // A server that accepts local logins without checking the password would let the wrong one
    // pass. The missing database makes the connect fail in that case too.
    conf.Database = QStringLiteral("banco_que_nao_existe");
    EXPECT_THROW(CriarConexaoDashboard(conf), std::exception);
}

TEST_F(Persistencia, AWorkerThreadStoresThroughTheConnectionItRegisteredItself)
{
    // As the engine's worker does: settings taken here, on the connection's own
    // thread; the worker opens and registers its own connection from them.
    const plat::TConfiguracaoConexao conf = Conn.Configuracao();
    // The open transaction makes any use of the main connection by the worker stand out, and shows
    // that the store does not need that connection to be free.
    plat::TDBTransaction ocupada(Conn); // the main thread's connection stays busy
    QString falha;
    int id = 0;
    // An exception that left the thread's function would end the whole program. It is caught
    // inside and handed over as text for the main thread to check.
    std::thread trabalhador([&] {
        try {
            plat::TDBConnection daThread;
            daThread.AplicarConfiguracao(conf);
            daThread.Connect();
            // The registration is declared after the connection it refers to, so it is destroyed
            // first and never points at a closed connection.
            vt::TConexaoLocal::TRegistro registro(daThread);
            auto p = Entrega(QStringLiteral("K-THREAD"), Momento(17, 9));
            TC::Salvar(p.get(), 0);
            id = p->Movimento()->Id;
        } catch (const std::exception& e) {
            falha = plat::ErrorMessage(e);
        }
    });
    // The text and the id are plain variables written by the worker. They may be read after the
    // join, which orders the two threads.
    trabalhador.join();
    EXPECT_EQ(falha, "");
    ASSERT_GT(id, 0);
    EXPECT_EQ(Itens(id), QStringList({"Pizza", "Suco"}));
}

TEST(BancoDashboard, TheProviderNameTellsWhatTheDatabaseHolds)
{
    // The provider's name is compared without regard to case. PostgreSQL keeps the JSON document
    // and has no company column to fill; the other providers listed do the opposite, and then only
    // for a company number above zero.
    const struct {
        const char* provedor;
        bool json;
        bool empresa; // with company 5
    } casos[] = {
        {"postgreSQL", true, false}, {"PostgreSQL", true, false}, {"MySQL", false, true},
        {"mysql", false, true},      {"SQLite", false, true},
    };
    for (const auto& c : casos) {
        plat::TConfiguracaoConexao conf;
        conf.ProviderName = QLatin1String(c.provedor);
        EXPECT_EQ(BancoDashboardPersistirPayloadJson(conf), c.json) << c.provedor;
        EXPECT_EQ(BancoDashboardUsaEmpresaID(conf, 5), c.empresa) << c.provedor;
        EXPECT_FALSE(BancoDashboardUsaEmpresaID(conf, 0)) << c.provedor;
        EXPECT_FALSE(BancoDashboardUsaEmpresaID(conf, -1)) << c.provedor;
    }
}

// On the platform's database the rows belong to an account and no document is kept.
class PersistenciaMySql : public testsupport::DatabaseSuite {
protected:
    void SetUp() override
    {
        testsupport::ConfigureMy(Conn, MyName());
        Conn.Connect();
        // The store looks up the thread's registered connection, so the registration has to be in
        // place before the first save. It is made once the connection is open.
        Registro.emplace(Conn);
        for (const char* tabela : {"dashboard_movimento_item", "dashboard_movimento_pgto", "dashboard_movimento"})
            Conn.ExecSQL(QStringLiteral("delete from ") + QLatin1String(tabela));
    }
    QStringList Coluna(const QString& sql) { return ::Coluna(Conn, sql); }

    plat::TDBConnection Conn;
    // This is declared after Conn and so destroyed before it, which ends the registration while
    // the connection still exists. The optional allows it to be made in SetUp and not with the
    // fixture.
    std::optional<vt::TConexaoLocal::TRegistro> Registro;
};

TEST_F(PersistenciaMySql, AMovementIsFoundAgainOnlyInItsOwnAccount)
{
    auto p = Entrega(QStringLiteral("K1"), Momento(17, 9));
    TC::Salvar(p.get(), 7);
    const int id = p->Movimento()->Id;
    ASSERT_GT(id, 0);
    // No document is kept on this database, so the member in memory stays blank as well.
    EXPECT_EQ(p->Movimento()->Payload_json, "");
    auto denovo = Entrega(QStringLiteral("K1"), Momento(17, 10), {"Novo"});
    // The same key in the same account finds the row again. The closing date is an hour later, so
    // the save is not refused as outdated.
    TC::Salvar(denovo.get(), 7);
    EXPECT_EQ(denovo->Movimento()->Id, id);
    // Account 8 uses the same key, source, issuer and server code. The account alone has to keep
    // the two movements apart, in the search by key and in the search by identity.
    auto outraConta = Entrega(QStringLiteral("K1"), Momento(17, 10), {"Outra"});
    TC::Salvar(outraConta.get(), 8);
    EXPECT_NE(outraConta->Movimento()->Id, id);

    EXPECT_EQ(Coluna("select concat(id, ':', empresa_id) from dashboard_movimento order by id"),
              QStringList({QStringLiteral("%1:7").arg(id), QStringLiteral("%1:8").arg(outraConta->Movimento()->Id)}));
    // The first save's "Pizza" and "Suco" are gone, replaced by "Novo" within account 7, and
    // saving for account 8 removed nothing of account 7. The children carry the account too.
    EXPECT_EQ(Coluna("select concat(empresa_id, ':', descricao) from dashboard_movimento_item order by id"),
              QStringList({"7:Novo", "8:Outra"}));
    EXPECT_EQ(Coluna("select empresa_id from dashboard_movimento_pgto order by id"), QStringList({"7", "8"}));
}

} // namespace
