// The movement payload's JSON: the document stored and posted (every column of each
// row, in order), its number, date and text forms, the send form without the
// outbox's own members, and the reading of the wrapped and the flat form.
#include "DTO.DashboardMovimento.h"
#include "MensagemDeErro.h"
#include "QtPrinters.h"
#include "vtDateTime.h"
#include "vtJson.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace payload_json_test {
namespace {

using Membros = std::vector<std::pair<const char*, const char*>>;

// The members of fresh rows, as written: 0 for integers, "" for texts, null for empty
// nullables and zero time stamps.
const Membros CabecalhoNovo = {
    {"id", "0"}, {"empresa_id", "0"}, {"chave_integracao", R"("")"}, {"origem", R"("")"}, {"operacao", R"("")"},
    {"tipo", R"("")"}, {"status_movimento", R"("")"}, {"cnpj_emitente", R"("")"}, {"imei", R"("")"},
    {"cod_movimento_app", "null"}, {"cod_movimento_acumulado", "null"}, {"cod_caixa", "null"}, {"ecf", R"("")"},
    {"cod_funcionario", "null"}, {"funcionario", R"("")"}, {"cod_cliente", "null"}, {"cliente", R"("")"},
    {"cod_movimento_local", R"("")"}, {"cod_movimento_servidor", R"("")"}, {"cod_venda", "null"},
    {"cod_mesa", "null"}, {"cod_pedido", "null"}, {"sequencia", "null"}, {"data_abertura", "null"},
    {"data_fechamento", "null"}, {"data_cancelamento", "null"}, {"data_snapshot", "null"},
    {"total_produtos", "null"}, {"taxa_entrega", "null"}, {"acrescimo", "null"}, {"desconto", "null"},
    {"total_geral", "null"}, {"troco", "null"}, {"cancelado", "null"}, {"fechado", "null"},
    {"observacoes", R"("")"}, {"extras", R"("")"}, {"status_fila", R"("")"}, {"tentativas", "0"},
    {"ultima_tentativa_em", "null"}, {"proxima_tentativa_em", "null"}, {"enviado_em", "null"},
    {"ultimo_erro", R"("")"}, {"payload_json", R"("")"}, {"created_at", "null"}, {"updated_at", "null"},
};

// The order here is the order in the written text, since Objeto joins the members as listed and
// the tests compare whole strings. A new column has to be entered at its own place, and the
// expected count of 23 raised with it.
const Membros ItemNovo = {
    {"id", "0"}, {"empresa_id", "0"}, {"dashboard_movimento_id", "0"}, {"sequencia", "null"},
    {"cod_produto", "null"}, {"cod_grupo", "null"}, {"grupo", R"("")"}, {"descricao", R"("")"},
    {"quantidade", "null"}, {"valor_unitario", "null"}, {"valor_total", "null"}, {"desconto", "null"},
    {"acrescimo", "null"}, {"observacao", R"("")"}, {"situacao", R"("")"}, {"cancelado", "null"},
    {"cod_funcionario", "null"}, {"funcionario", R"("")"}, {"imei", R"("")"}, {"unidade", R"("")"},
    {"extras", R"("")"}, {"created_at", "null"}, {"updated_at", "null"},
};

// Works like ItemNovo, with 24 members. A column that must not be sent also has to be named in the
// list of the send form test, or that test will expect it in the posted text.
const Membros PagamentoNovo = {
    {"id", "0"}, {"empresa_id", "0"}, {"dashboard_movimento_id", "0"}, {"sequencia", "null"},
    {"cod_forma_pagamento", "null"}, {"descricao_forma_pagamento", R"("")"}, {"valor_pago", "null"},
    {"troco", "null"}, {"data_pagamento", "null"}, {"cancelado", "null"}, {"cod_funcionario", "null"},
    {"funcionario", R"("")"}, {"imei", R"("")"}, {"nome_pagador", R"("")"}, {"nsu", R"("")"},
    {"bandeira", R"("")"}, {"tipo_operacao", R"("")"}, {"documento_vinculado", R"("")"}, {"tef", "null"},
    {"numero_parcela", "null"}, {"data_vencimento", "null"}, {"extras", R"("")"}, {"created_at", "null"},
    {"updated_at", "null"},
};

// The object of those members, leaving out the names given.
QString Objeto(const Membros& membros, const QStringList& semOsMembros = {})
{
    // The values are already JSON text, quotes included, so they are inserted as they are. Members
    // left out are skipped before joining, which leaves no stray comma behind.
    QStringList partes;
    for (const auto& [nome, valor] : membros)
        if (!semOsMembros.contains(QLatin1String(nome)))
            partes << QStringLiteral("\"%1\":%2").arg(QLatin1String(nome), QString::fromUtf8(valor));
    return u'{' + partes.join(u',') + u'}';
}

// Turns the UTF-8 bytes of a literal into text, so that letters such as ç and € arrive as single
// characters.
QString u8(const char* texto)
{
    return QString::fromUtf8(texto);
}

// Milliseconds are fixed at 0, and leaving out the time gives exact midnight, the case in which
// only the date is written.
vt::TDateTime Momento(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0)
{
    return vt::TDateTime(vt::EncodeDateTime(ano, mes, dia, hora, minuto, segundo, 0));
}

// The payload takes ownership and the caller gets a reference to fill in, valid only while the
// payload holds the row. The list must exist: after SetItens(nullptr) this may not be called.
TDashboardMovimentoItem& NovoItem(TDashboardMovimentoPayload& p)
{
    return p.Itens()->Add(std::make_unique<TDashboardMovimentoItem>());
}

TDashboardMovimentoPgto& NovoPagamento(TDashboardMovimentoPayload& p)
{
    return p.Pagamentos()->Add(std::make_unique<TDashboardMovimentoPgto>());
}

TEST(PayloadJson, AFreshPayloadWritesEveryColumnOfItsRowsInOrder)
{
    TDashboardMovimentoPayload p;
    EXPECT_EQ(p.ToJSON(), QStringLiteral(R"({"movimento":%1,"itens":[],"pagamentos":[]})").arg(Objeto(CabecalhoNovo)));
    // The comparison above would still pass if a column vanished from both the row and the table;
    // the fixed sizes make such a loss visible.
    EXPECT_EQ(CabecalhoNovo.size(), 46u);
    EXPECT_EQ(ItemNovo.size(), 23u);
    EXPECT_EQ(PagamentoNovo.size(), 24u);

    // Array entries are joined by a comma and a blank, members by a comma alone.
    NovoItem(p);
    // Two items but one payment, so the text shows the separator between entries and also that a
    // single entry gets none.
    NovoItem(p);
    NovoPagamento(p);
    EXPECT_EQ(p.ToJSON(), QStringLiteral(R"({"movimento":%1,"itens":[%2, %2],"pagamentos":[%3]})")
                              .arg(Objeto(CabecalhoNovo), Objeto(ItemNovo), Objeto(PagamentoNovo)));
}

TEST(PayloadJson, NullHeaderOrListsAreWrittenAsNull)
{
    TDashboardMovimentoPayload p;
    TDashboardMovimento* cabecalho = p.Movimento();
    // This wraps a pointer that the payload already owns, so for a moment there are two owners.
    // The setter has to recognise its own object and let go of it without deleting; otherwise the
    // header would be freed and then used by the checks below.
    p.SetMovimento(std::unique_ptr<TDashboardMovimento>(cabecalho)); // the one it holds: kept
    EXPECT_EQ(p.Movimento(), cabecalho);
    p.SetItens(nullptr);
    p.SetPagamentos(nullptr);
    EXPECT_EQ(p.ToJSON(), QStringLiteral(R"({"movimento":%1,"itens":null,"pagamentos":null})").arg(Objeto(CabecalhoNovo)));
    // Each part is written as null on its own account: the lists went first with the header still
    // complete, and now the header follows.
    p.SetMovimento(nullptr);
    EXPECT_EQ(p.ToJSON(), QStringLiteral(R"({"movimento":null,"itens":null,"pagamentos":null})"));
    // Reading into a payload without objects fills nothing and does not fail.
    p.Parse(QStringLiteral(R"({"movimento":{"origem":"X"},"itens":[{"descricao":"A"}]})"));
    // The document did contain a header, so this shows that Parse fills existing objects and does
    // not create missing ones.
    EXPECT_EQ(p.Movimento(), nullptr);

    // Brings back the header and both lists in their fresh state. Nothing of the document parsed
    // in between has survived: origem is "" again and not "X".
    p.CriarObjetos();
    EXPECT_EQ(p.ToJSON(), QStringLiteral(R"({"movimento":%1,"itens":[],"pagamentos":[]})").arg(Objeto(CabecalhoNovo)));
}

TEST(PayloadJson, NumbersInTheGeneralFormWhateverTheRegionalSettings)
{
    // The regional settings are Brazilian ("," as decimal separator) in the tests.
    const struct {
        // Up to 15 digits are written in full, so 123456789012345 stays as it is while 1e15, which
        // needs 16, turns to 1E15. On the small side 0.0001 is still decimal and 0.00001 becomes
        // 1E-5. The exponent has neither a plus sign nor padding zeros.
        double valor;
        const char* texto;
    } casos[] = {
        {2.5, "2.5"},
        {3, "3"},
        {0.1, "0.1"},
        {1e-6, "1E-6"},
        // The framework's general form turns to the exponent below 0.0001.
        {0.00001, "1E-5"},
        {0.0001, "0.0001"},
        {1e15, "1E15"},
        {123456789012345, "123456789012345"},
        {-0.5, "-0.5"},
        {0, "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        TDashboardMovimentoPayload p;
        // The value goes into the header and into an item, so that the number form is checked for
        // both kinds of row.
        p.Movimento()->Total_geral = c.valor;
        NovoItem(p).Quantidade = c.valor;
        const QString json = p.ToJSON();
        // The comma closes the number in the searched text; without it the expected "0" would also
        // be found at the start of 0.1.
        EXPECT_TRUE(json.contains(QStringLiteral(R"("total_geral":%1,)").arg(QLatin1String(c.texto)))) << json.toStdString();
        EXPECT_TRUE(json.contains(QStringLiteral(R"("quantidade":%1,)").arg(QLatin1String(c.texto)))) << json.toStdString();
        // The send form keeps the number's text.
        EXPECT_TRUE(p.ToEnvioJSON().contains(QStringLiteral(R"("total_geral":%1,)").arg(QLatin1String(c.texto))));
    }
}

TEST(PayloadJson, ANumberThatIsNotFiniteIsRefusedNamingItsMember)
{
    // JSON has no way to write NaN or an infinity, so such a value must stop the writing instead
    // of producing text no reader accepts.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TDashboardMovimentoPayload cabecalho;
    cabecalho.Movimento()->Total_geral = nan;
    TDashboardMovimentoPayload item;
    // The first item is finite on purpose: the error has to name itens[1], which proves that the
    // index counts from zero and points at the offending row.
    NovoItem(item).Quantidade = 1;
    NovoItem(item).Quantidade = -inf;
    TDashboardMovimentoPayload pagamento;
    NovoPagamento(pagamento).Troco = inf;
    // The payloads are held by const reference, so they are not copied and both writing methods
    // must work on a const payload.
    const struct {
        const TDashboardMovimentoPayload& p;
        const char* membro;
    } casos[] = {
        {cabecalho, "movimento.total_geral"},
        {item, "itens[1].quantidade"},
        {pagamento, "pagamentos[0].troco"},
    };
    for (const auto& c : casos) {
        const QString esperada = QStringLiteral("Valor numerico nao finito no payload do dashboard: ") + c.membro;
        EXPECT_EQ(testsupport::Mensagem([&] { c.p.ToJSON(); }), esperada);
        // The send form refuses with the very same text, so a caller sees one message whichever
        // form it asked for.
        EXPECT_EQ(testsupport::Mensagem([&] { c.p.ToEnvioJSON(); }), esperada);
    }
}

TEST(PayloadJson, DatesAsDateAloneAtMidnightElseWithTheTime)
{
    TDashboardMovimentoPayload p;
    TDashboardMovimento& m = *p.Movimento();
    // Three states have to stay apart: a held zero is written as "", a date never set as null, and
    // a real one as text.
    m.Data_abertura = vt::TDateTime(0); // held, but no date
    m.Data_fechamento = Momento(2024, 5, 17);
    m.Data_snapshot = Momento(2024, 5, 17, 13, 45, 10);
    // One second past midnight is enough to bring the time back into the text.
    m.Created_at = Momento(2024, 1, 2, 0, 0, 1);
    const QString json = p.ToJSON();
    for (const char* membro : {R"("data_abertura":"")", R"("data_fechamento":"2024-05-17")",
                               R"("data_cancelamento":null)", R"("data_snapshot":"2024-05-17 13:45:10")",
                               R"("created_at":"2024-01-02 00:00:01")", R"("updated_at":null)"})
        EXPECT_TRUE(json.contains(QLatin1String(membro))) << membro << "\n" << json.toStdString();
}

TEST(PayloadJson, TextsEscapedOnlyAsJsonNeedsAndTheSendFormInAscii)
{
    TDashboardMovimentoPayload p;
    // The character 0x1F is added separately because a hex escape in a literal takes in every hex
    // digit after it: written as \x1fe, it would swallow the letter e that follows.
    p.Movimento()->Observacoes = u8("a\"b\\c\td\x01") + QChar(0x1f) + u8("e ç/f\r\n€");
    const QString json = p.ToJSON();
    EXPECT_TRUE(json.contains(u8(R"("observacoes":"a\"b\\c\td\u0001\u001Fe ç/f\r\n€")"))) << json.toStdString();
    EXPECT_TRUE(p.ToEnvioJSON().contains(u8(R"("observacoes":"a\"b\\c\td\u0001\u001Fe \u00E7\/f\r\n\u20AC")")));
}

TEST(PayloadJson, TheSendFormLeavesOutTheOutboxsOwnMembersAndNothingElse)
{
    TDashboardMovimentoPayload p;
    NovoItem(p);
    NovoItem(p);
    NovoPagamento(p);
    // Eleven of the header's 46 members stay at home, leaving 35 to be posted. For the rows it is
    // five, so 18 of an item's 23 and 19 of a payment's 24 remain.
    const QStringList doCabecalho = {"id", "empresa_id", "status_fila", "tentativas", "ultima_tentativa_em",
                                     "proxima_tentativa_em", "enviado_em", "ultimo_erro", "payload_json",
                                     "created_at", "updated_at"};
    const QStringList dosFilhos = {"id", "empresa_id", "dashboard_movimento_id", "created_at", "updated_at"};
    // Compact: no blank between array entries either.
    EXPECT_EQ(p.ToEnvioJSON(), QStringLiteral(R"({"movimento":%1,"itens":[%2,%2],"pagamentos":[%3]})")
                                   .arg(Objeto(CabecalhoNovo, doCabecalho), Objeto(ItemNovo, dosFilhos),
                                        Objeto(PagamentoNovo, dosFilhos)));

    // Without a header or lists there is nothing to clean.
    p.SetMovimento(nullptr);
    p.SetItens(nullptr);
    // Null parts are passed through as null, and the payments list next to them is still cleaned.
    EXPECT_EQ(p.ToEnvioJSON(), QStringLiteral(R"({"movimento":null,"itens":null,"pagamentos":[%1]})")
                                   .arg(Objeto(PagamentoNovo, dosFilhos)));
}

TEST(PayloadJson, RemovingMembersOfAJsonObject)
{
    vt::TJsonData d;
    // "id" and "Id" stand side by side to show that removal goes by exact case, unlike Parse,
    // which accepts column names in any case.
    ASSERT_TRUE(d.FromJson(QStringLiteral(R"({"id":1,"Id":2,"empresa_id":3,"x":[1],"created_at":null})")));
    // Removing an absent name, or removing from no object at all, does nothing. The cleaning
    // relies on the former here, as this object lacks some of the internal names,
    // dashboard_movimento_id among them.
    RemoverPar(&d, QStringLiteral("falta"));
    RemoverPar(nullptr, QStringLiteral("id"));
    LimparCamposInternosFilho(&d);
    EXPECT_EQ(d.ToJson(), QStringLiteral(R"({"Id":2,"x":[1]})")); // names are exact
}

TEST(PayloadJson, ParseRefusesTextThatIsNoJsonObject)
{
    // Two failures are told apart: text that is not JSON, which includes empty text and anything
    // trailing a complete object, and valid JSON whose root is something other than an object.
    const struct {
        const char* texto;
        const char* mensagem;
    } casos[] = {
        {"", "JSON do dashboard invalido"},
        {"   ", "JSON do dashboard invalido"},
        {"{", "JSON do dashboard invalido"},
        {R"({"movimento":{}} e mais)", "JSON do dashboard invalido"},
        {"[]", "Payload do dashboard deve ser um objeto JSON"},
        {R"("x")", "Payload do dashboard deve ser um objeto JSON"},
        {"12", "Payload do dashboard deve ser um objeto JSON"},
        {"null", "Payload do dashboard deve ser um objeto JSON"},
    };
    for (const auto& c : casos) {
        TDashboardMovimentoPayload p;
        EXPECT_EQ(testsupport::Mensagem([&] { p.Parse(u8(c.texto)); }), u8(c.mensagem)) << c.texto;
        // A refused text must leave the payload untouched, so it is compared with a newly made
        // one.
        EXPECT_EQ(p.ToJSON(), TDashboardMovimentoPayload().ToJSON()) << c.texto;
    }
    // A value a column cannot hold fails as the entity reader says.
    TDashboardMovimentoPayload p;
    // Only the start of the message is compared, the part that names the property being set.
    EXPECT_TRUE(testsupport::Mensagem([&] { p.Parse(QStringLiteral(R"({"movimento":{"id":"abc"}})")); })
                    .startsWith(QStringLiteral("Erro no SetValue() da propriedade [Movimento]")));
}

TEST(PayloadJson, AFlatHeaderTakesItsChildrenFromBesideItsColumns)
{
    TDashboardMovimentoPayload p;
    // With no "movimento" member the root itself is read as the header. Unknown names are passed
    // over, and a null leaves the column without a value.
    p.Parse(u8(R"({"chave_integracao":"K/1","ORIGEM":"DELIVERY","total_geral":10.5,"data_fechamento":"2024-05-17 13:45:10",)"
               R"("itens":[{"descricao":"Suco ç/","quantidade":2}],"desconhecido":1,"cod_caixa":null})"));
    const TDashboardMovimento& m = *p.Movimento();
    EXPECT_EQ(m.Chave_integracao, "K/1");
    EXPECT_EQ(m.Origem, "DELIVERY"); // names in any case
    EXPECT_EQ(m.Total_geral.GetValue(), 10.5);
    EXPECT_EQ(m.Data_fechamento.GetValue(), Momento(2024, 5, 17, 13, 45, 10));
    EXPECT_FALSE(m.Cod_caixa.GetHasValue());
    ASSERT_EQ(p.Itens()->Count(), 1);
    EXPECT_EQ((*p.Itens())[0].Descricao, u8("Suco ç/"));
    EXPECT_EQ((*p.Itens())[0].Quantidade.GetValue(), 2);
    // A list missing from the text stays empty instead of becoming null.
    EXPECT_EQ(p.Pagamentos()->Count(), 0);
}

TEST(PayloadJson, ParseAppendsToTheRowsAlreadyHeld)
{
    TDashboardMovimentoPayload p;
    // One row and one header column are filled beforehand, to show that reading adds to the lists
    // but overwrites only the header members it is given.
    NovoItem(p).Descricao = QStringLiteral("antes");
    p.Movimento()->Origem = QStringLiteral("MESA");
    p.Parse(QStringLiteral(R"({"movimento":{"tipo":"T"},"itens":[{"descricao":"A"}, {"descricao":"B"}],)"
                           R"("pagamentos":[{"valor_pago":1}]})"));
    // One row held before plus two read. Reading the same document twice into one payload would
    // therefore double its rows; use a new payload for a clean read.
    ASSERT_EQ(p.Itens()->Count(), 3);
    EXPECT_EQ((*p.Itens())[0].Descricao, "antes");
    EXPECT_EQ((*p.Itens())[2].Descricao, "B");
    EXPECT_EQ(p.Pagamentos()->Count(), 1);
    EXPECT_EQ(p.Movimento()->Origem, "MESA"); // members not given stay as they were
    EXPECT_EQ(p.Movimento()->Tipo, "T");

    // The flat form appends alike.
    p.Parse(QStringLiteral(R"({"tipo":"U","pagamentos":[{"valor_pago":2}]})"));
    // The flat text has no "itens", so the three rows stay; its one payment joins the earlier one
    // as the second entry.
    EXPECT_EQ(p.Itens()->Count(), 3);
    ASSERT_EQ(p.Pagamentos()->Count(), 2);
    EXPECT_EQ((*p.Pagamentos())[1].Valor_pago.GetValue(), 2);
    EXPECT_EQ(p.Movimento()->Tipo, "U");
}

TEST(PayloadJson, WrittenThenReadGivesTheSameDocument)
{
    TDashboardMovimentoPayload p;
    TDashboardMovimento& m = *p.Movimento();
    m.Id = 7;
    m.Chave_integracao = QStringLiteral("123:IMEI:DELIVERY:41");
    // A held 0 has to come back as 0 and not as null, in contrast to cod_venda, which is never
    // set.
    m.Cod_movimento_app = 0;
    m.Cod_pedido = 12;
    m.Data_abertura = vt::TDateTime(0);
    m.Data_fechamento = Momento(2024, 5, 17, 13, 45, 10);
    // This is written as 1E-6, so the reader has to understand the exponent form; the 15 digits of
    // the next value must come back without rounding.
    m.Total_geral = 1e-6;
    m.Troco = 123456789012345.0;
    m.Cancelado = false;
    m.Observacoes = u8("linha 1\r\nlinha \"2\" ç/€");
    m.Tentativas = 3;
    // Midnight is written as a date alone and has to be read back from that shorter text.
    m.Created_at = Momento(2024, 5, 17);
    TDashboardMovimentoItem& i = NovoItem(p);
    i.Quantidade = 2.5;
    // JSON kept inside a text column: it must be escaped as a string and come back as one, not
    // turn into a nested object.
    i.Extras = QStringLiteral(R"({"a":"b"})");
    NovoItem(p).Cancelado = true;
    TDashboardMovimentoPgto& pg = NovoPagamento(p);
    pg.Valor_pago = -0.5;
    pg.Data_pagamento = Momento(2024, 5, 17, 23, 59, 59);
    const QString json = p.ToJSON();

    // A new payload is needed because Parse appends; reading back into p would double its rows.
    TDashboardMovimentoPayload lido;
    lido.Parse(json);
    // Comparing the written texts covers each column of each row at once, unset ones included.
    EXPECT_EQ(lido.ToJSON(), json);
    EXPECT_TRUE(lido.Movimento()->Data_abertura.GetHasValue()); // "" is a held 0
    EXPECT_FALSE(lido.Movimento()->Cod_venda.GetHasValue());

    // The flat form of the same rows reads to the same document too.
    vt::TJsonData plano;
    ASSERT_TRUE(plano.FromJson(json));
    // Takes a copy of the header object and hangs both lists beside its columns, which is the flat
    // form. The wrapped document in plano stays unchanged.
    vt::TJsonData cabecalho = *plano.Find(QStringLiteral("movimento"))->data();
    cabecalho.AddNameValue(QStringLiteral("itens"), *plano.Find(QStringLiteral("itens")));
    cabecalho.AddNameValue(QStringLiteral("pagamentos"), *plano.Find(QStringLiteral("pagamentos")));
    TDashboardMovimentoPayload doPlano;
    doPlano.Parse(cabecalho.ToJson());
    // Whichever form was read, writing gives the wrapped one, so the result can be compared with
    // the first text directly.
    EXPECT_EQ(doPlano.ToJSON(), json);
}

} // namespace
}  // namespace payload_json_test
