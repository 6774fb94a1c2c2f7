// A table order turned into a dashboard movement from rows on the suite's
// database: the whole movement member by member (add-ons folded into their
// parent, a cancelled main item kept), the status, employee, customer and IMEI
// rules, the register, the extras texts, and the queue entry with its failures.
#include "DashboardSuite.h"

#include "DTO.Mesa.h"
#include "DTO.PagamentoParcial.h"
#include "DTO.Pedido.h"
#include "DTO.ProdutoPedido.h"
#include "uDashboardSync.Payloads.h"
#include "vtDateTime.h"
#include "vtFormatSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using testsupport::CnpjA;

// Expected members of a row's JSON, each as its JSON text.
using Membros = std::vector<std::pair<const char*, const char*>>;

// QJsonDocument holds an array or an object, not a bare value, so the value is wrapped in a
// one-element array and the brackets are cut off again: 2.5 becomes [2.5] and then 2.5. Strings
// keep their quotes, so the text "57" and the number 57 compare as different.
QString TextoJson(const QJsonValue& v)
{
    const QString s = QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
    return s.mid(1, s.size() - 2);
}

// Every member of the row's JSON against the table, one by one; the row has no
// member the table leaves out, except those named in `fora` (checked apart).
void ConfereMembros(const vt::TvtEntidade& linha, const Membros& esperados, const QStringList& fora = {})
{
    // The row is checked through its serialized text, parsed back, so the comparison covers what
    // ToJSON writes and not the object's fields. The order of the members plays no part here.
    const QJsonObject o = QJsonDocument::fromJson(linha.ToJSON().toUtf8()).object();
    QStringList chaves = o.keys();
    // Taking out a name that is not there does nothing, so a member in `fora` that is missing from
    // the JSON passes here; the caller has to check it itself.
    for (const QString& f : fora)
        chaves.removeAll(f);
    QStringList nomes;
    for (const auto& [nome, valor] : esperados) {
        nomes << QLatin1String(nome);
        // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run lists every
        // wrong member, each with its name.
        EXPECT_EQ(TextoJson(o.value(QLatin1String(nome))), QString::fromUtf8(valor)) << nome;
    }
    // Comparing the two name lists catches what the values cannot: a member missing from the JSON
    // although the table expects null, an extra member, or a name listed twice. The table is in
    // reading order, so both sides are sorted first.
    chaves.sort();
    nomes.sort();
    EXPECT_EQ(chaves, nomes);
}

// A session with a fixed answer for the register lookup. It knows one field, codcaixa of QCaixa;
// any other component or field gives 0, so code that asked for the wrong one would see no open
// register.
class SessaoFixa : public ivtSessaoDashboard {
public:
    explicit SessaoFixa(int32_t caixa, bool falha = false) : FCaixa(caixa), FFalha(falha) {}
    int32_t CampoInteiro(const QString& Componente, const QString& Campo) override
    {
        // The failure comes before the field is looked at, so with `falha` set the register given
        // to the constructor is never returned.
        if (FFalha)
            throw std::runtime_error("campo codcaixa ilegivel");
        return Componente == QLatin1String("QCaixa") && Campo == QLatin1String("codcaixa") ? FCaixa : 0;
    }

private:
    int32_t FCaixa;
    bool FFalha;
};

// Table 4 with its current order 57 (closed, not cancelled), waited on by Rui,
// for the customer Carla. Items by insertion time: 1 the main item; 2 and 3
// add-ons of 1 (3 cancelled); 4 a cancelled main item of Ana's with its own
// IMEI; 5 an add-on of an item that is not there. Payments: 1 in cash without
// IMEI or register; 2 a cancelled card payment on register 3 with an IMEI.
class PayloadMesa : public testsupport::DashboardSuite {
protected:
    void SetUp() override
    {
        // The base class prepares the suite first, since the emptying and the inserts below work
        // on its database.
        DashboardSuite::SetUp();
        Esvazia({"produtopedido", "pagamentoparcial", "pedido", "mesa", "vendedor", "produto", "grupo",
                 "formapagamento", "cliente", "emitente", "dispositivos"});
        // The odd blanks are part of the test: 'Massas ' and 'Rui ' are expected trimmed, 'Pizza '
        // is expected as stored, and the blank IMEIs must count as missing. The order's figures
        // agree with each other: 61.5 + 1.5 - 2.25 = 60.75. cidade is not in the emptied list, so
        // just row 901 is replaced and other cities stay. The text goes through fromUtf8 because
        // of the accented letters.
        Local(QString::fromUtf8(
            "delete from cidade where codcidade = 901; "
            "insert into cidade (codcidade, nomecidade, uf) values (901, 'Campinas', 'SP'); "
            "insert into emitente (codemitente, cnpjcpf, codcidade) values (1, '11.111.111/0001-11', 901); "
            "insert into cliente (codcliente, razaosocialnome) values (5, 'Carla Souza'); "
            "insert into grupo (codgrupo, nomegrupo) values (2, 'Massas '); "
            "insert into produto (codproduto, codgrupo, descricao) values (1, 2, 'Pizza '), (2, 2, 'Borda'), "
            "(3, null, 'Suco'); "
            "insert into vendedor (codvendedor, nome) values (3, 'Rui '), (6, 'Ana'); "
            "insert into formapagamento (codformapagamento, descricao) values (1, 'Dinheiro'), (2, 'Pix'); "
            "insert into mesa (codmesa, nome, status, nomecliente, fecharmesa, codpedido, telefonecliente, "
            "nomecliente2) values (4, '4', 'Ocupada', 'Conceição', true, 57, '', '  '); "
            "insert into pedido (codpedido, codmesa, codvendedor, cancelado, fechado, datahoraabertura, "
            "datahorafechamento, acrescimo, descontopedido, valortotalnf, valortotalproduto, troco, localizacao, "
            "numpessoas, qtdrodizio, codcliente, codvenda, nomemesacliente, nomecliente2, telefonecliente, "
            "motivocancelamentopedido) values (57, 4, 3, false, true, '2026-03-07 19:30:00', "
            "'2026-03-07 21:05:30', 1.5, 2.25, 60.75, 61.5, 4.25, 'Sala 1/A', 3, 2, 5, 8, 'Mesa 4', 'Joao', "
            "'1199', 'nao usado'); "
            "insert into produtopedido (sequencia, codpedido, codproduto, acrescimo, codmesaorigem, codvendedor, "
            "datahorainsercao, desconto, imei, observacoes, prioridade, quantidade, referencia, sequenciaapp, "
            "situacao, valortotal, valorunitario, sequenciaacrescimo, motivocancelamento) values "
            "(1, 57, 1, 0.5, 2, null, '2026-03-07 20:10:00', 1, '', 'sem cebola', 'A', 2, 'R/1', 11, 'Válido', "
            "40, 20, 0, ''), "
            "(2, 57, 2, 0, 0, null, '2026-03-07 20:11:00', 0, '', '', '', 1, '', 0, 'Válido', 2, 2, 1, ''), "
            "(3, 57, 2, 0, 0, null, '2026-03-07 20:12:00', 0, '', '', '', 1, '', 0, 'Cancelado', 3, 3, 1, ''), "
            "(4, 57, 3, 0, 0, 6, '2026-03-07 20:20:00', 0, ' IMEI-ITEM ', '', '', 1, '', 0, 'Cancelado', 10, 10, "
            "0, 'Pedido errado'), "
            "(5, 57, 2, 0, 0, null, '2026-03-07 20:21:00', 0, '', '', '', 1, '', 0, 'Válido', 7, 7, 99, ''); "
            "insert into pagamentoparcial (codpagamentoparcial, codpedido, codformapagamento, valorpago, troco, "
            "descformapgto, datahorainsercao, cancelado, codmovimentoacumulado, codcaixa, imei, nomepagador, "
            "pay_nsu, pay_parcelas, tef) values "
            "(1, 57, 1, 50, 4.25, ' Dinheiro ', '2026-03-07 21:00:00', false, 77, null, '  ', 'Carla', '', '', "
            "false), "
            "(2, 57, 2, 15, 0, 'Pix', '2026-03-07 21:01:00', true, 78, 3, ' IMEI-PGTO ', '', '123', '2x', true)"));
    }
    void TearDown() override
    {
        // The session set with DefinirSessaoDashboard outlives the call and is read later by
        // functions that take no session argument, so one left behind would give its register to
        // the next test. TearDown also runs when an ASSERT ended the test early.
        DefinirSessaoDashboard(nullptr);
        DashboardSuite::TearDown();
    }

    static std::unique_ptr<TDashboardMovimentoPayload> Construir(int32_t mesa = 4, int32_t pedido = 57)
    {
        // The operation is passed in lower case with blanks around it; the movement is expected to
        // hold FINALIZACAO, so each test that builds through here also runs the trimming and
        // upper-casing.
        return ConstruirPayloadMesa(mesa, pedido, QStringLiteral(" finalizacao "));
    }
    static QString Chave(const QString& imei, int32_t pedido = 57)
    {
        // The first arg call fills %1 and %2 in a single pass and the second fills the %3 that is
        // left. With CAIXA7 and order 57 the result is 11111111000111:CAIXA7:MESA:57.
        return QStringLiteral("%1:%2:MESA:%3").arg(CnpjA, imei).arg(pedido);
    }
};

// ---------------------------------------------------------------- the whole movement

TEST_F(PayloadMesa, TheOrderBecomesOneMovementMemberByMember)
{
    // Taken before the build, so that the snapshot time, which has no fixed value to compare with,
    // can be held between this moment and the one after it.
    const double antes = vt::Now().value;
    const auto p = Construir();
    const TDashboardMovimento& m = *p->Movimento();

    // Payment 1 has a blank IMEI and no register, so IMEI-PGTO and register 3 both come from
    // payment 2, although it is cancelled, while the accumulated movement 77 is payment 1's. The
    // CNPJ is stored with punctuation and expected as digits. The order's cancellation reason
    // stays out of the observations because the order is not cancelled. The members about queueing
    // and sending are still empty, as building the payload does not queue it.
    ConfereMembros(m,
                   {
                       {"id", "0"}, {"empresa_id", "0"},
                       {"chave_integracao", R"("11111111000111:IMEI-PGTO:MESA:57")"}, {"origem", R"("MESA")"},
                       {"operacao", R"("FINALIZACAO")"}, {"tipo", R"("MESA")"}, {"status_movimento", R"("FECHADA")"},
                       {"cnpj_emitente", R"("11111111000111")"}, {"imei", R"("IMEI-PGTO")"},
                       {"cod_movimento_app", "null"}, {"cod_movimento_acumulado", "77"}, {"cod_caixa", "3"},
                       {"ecf", R"("")"}, {"cod_funcionario", "3"}, {"funcionario", R"("Rui")"},
                       {"cod_cliente", "5"}, {"cliente", R"("Carla Souza")"}, {"cod_movimento_local", R"("57")"},
                       {"cod_movimento_servidor", R"("57")"}, {"cod_venda", "8"}, {"cod_mesa", "4"},
                       {"cod_pedido", "57"}, {"sequencia", "null"}, {"data_abertura", R"("2026-03-07 19:30:00")"},
                       {"data_fechamento", R"("2026-03-07 21:05:30")"}, {"data_cancelamento", "null"},
                       {"total_produtos", "61.5"}, {"taxa_entrega", "0"}, {"acrescimo", "1.5"},
                       {"desconto", "2.25"}, {"total_geral", "60.75"}, {"troco", "4.25"}, {"cancelado", "false"},
                       {"fechado", "true"}, {"observacoes", R"("Sala 1/A")"}, {"status_fila", R"("")"},
                       {"tentativas", "0"}, {"ultima_tentativa_em", "null"}, {"proxima_tentativa_em", "null"},
                       {"enviado_em", "null"}, {"ultimo_erro", R"("")"}, {"payload_json", R"("")"},
                       {"created_at", "null"}, {"updated_at", "null"},
                   },
                   {"data_snapshot", "extras"});
    // ASSERT, because the two range checks below would otherwise compare a default value and blur
    // the real failure.
    ASSERT_TRUE(m.Data_snapshot.GetHasValue());
    EXPECT_GE(m.Data_snapshot.GetValueOrDefault().value, antes);
    EXPECT_LE(m.Data_snapshot.GetValueOrDefault().value, vt::Now().value);
    // The table's blank second name gives way to the order's, its empty phone too.
    EXPECT_EQ(m.Extras, QStringLiteral(R"({"codmesa":4,"nome_mesa":"4","status_mesa":"Ocupada","fecharmesa":true,)"
                                       R"("nome_mesa_cliente":"Concei\u00E7\u00E3o","nome_cliente2":"Joao",)"
                                       R"("telefone_cliente":"1199","numpessoas":3,"qtdrodizio":2,)"
                                       R"("localizacao":"Sala 1\/A"})"));

    // Main items only: the add-ons 2 (kept) and 3 (cancelled) fold into item 1,
    // the add-on of an item that is not there goes nowhere.
    ASSERT_EQ(p->Itens()->Count(), 2);
    // The surcharge of 2.5 is the item's own 0.5 plus the 2 of the kept add-on; the cancelled
    // add-on's 3 and the stray add-on's 7 are left out, and the total stays at 40. The item has no
    // seller and an empty IMEI, so both come from the header. The group name is trimmed while the
    // description keeps its trailing blank.
    ConfereMembros((*p->Itens())[0],
                   {
                       {"id", "0"}, {"empresa_id", "0"}, {"dashboard_movimento_id", "0"}, {"sequencia", "1"},
                       {"cod_produto", "1"}, {"cod_grupo", "2"}, {"grupo", R"("Massas")"},
                       {"descricao", R"("Pizza ")"}, {"quantidade", "2"}, {"valor_unitario", "20"},
                       {"valor_total", "40"}, {"desconto", "1"}, {"acrescimo", "2.5"},
                       {"observacao", R"("sem cebola")"}, {"situacao", R"("Válido")"}, {"cancelado", "false"},
                       {"cod_funcionario", "3"}, {"funcionario", R"("Rui")"}, {"imei", R"("IMEI-PGTO")"},
                       {"unidade", R"("")"}, {"created_at", "null"}, {"updated_at", "null"},
                   },
                   {"extras"});
    // Compared as whole text, so the order of the keys and the escaping count too: a slash is
    // written as \/ and the insertion time has no seconds.
    EXPECT_EQ((*p->Itens())[0].Extras,
              QStringLiteral(R"({"sequenciaapp":11,"sequenciaacrescimo":0,"referencia":"R\/1","prioridade":"A",)"
                             R"("codmesaorigem":2,"motivocancelamento":"","datahorainsercao":"07\/03\/2026 20:10"})"));
    // A cancelled main item is still sent, with its own waiter and IMEI.
    ConfereMembros((*p->Itens())[1],
                   {
                       {"id", "0"}, {"empresa_id", "0"}, {"dashboard_movimento_id", "0"}, {"sequencia", "4"},
                       {"cod_produto", "3"}, {"cod_grupo", "null"}, {"grupo", R"("")"}, {"descricao", R"("Suco")"},
                       {"quantidade", "1"}, {"valor_unitario", "10"}, {"valor_total", "10"}, {"desconto", "0"},
                       {"acrescimo", "0"}, {"observacao", R"("")"}, {"situacao", R"("Cancelado")"},
                       {"cancelado", "true"}, {"cod_funcionario", "6"}, {"funcionario", R"("Ana")"},
                       {"imei", R"("IMEI-ITEM")"}, {"unidade", R"("")"}, {"created_at", "null"},
                       {"updated_at", "null"},
                   },
                   {"extras"});
    // The cancellation reason travels in the extras, next to the cancelled flag and the situation
    // checked above.
    EXPECT_EQ((*p->Itens())[1].Extras,
              QStringLiteral(R"({"sequenciaapp":0,"sequenciaacrescimo":0,"referencia":"","prioridade":"",)"
                             R"("codmesaorigem":0,"motivocancelamento":"Pedido errado",)"
                             R"("datahorainsercao":"07\/03\/2026 20:20"})"));

    // Every payment, the cancelled one included; without an IMEI of its own a
    // payment takes the movement's, and the movement's employee fills in.
    ASSERT_EQ(p->Pagamentos()->Count(), 2);
    // The blank IMEI is replaced by the movement's, the description loses its outer blanks, and an
    // empty pay_parcelas gives a null instalment number rather than 0.
    ConfereMembros((*p->Pagamentos())[0],
                   {
                       {"id", "0"}, {"empresa_id", "0"}, {"dashboard_movimento_id", "0"}, {"sequencia", "1"},
                       {"cod_forma_pagamento", "1"}, {"descricao_forma_pagamento", R"("Dinheiro")"},
                       {"valor_pago", "50"}, {"troco", "4.25"}, {"data_pagamento", R"("2026-03-07 21:00:00")"},
                       {"cancelado", "false"}, {"cod_funcionario", "3"}, {"funcionario", R"("Rui")"},
                       {"imei", R"("IMEI-PGTO")"}, {"nome_pagador", R"("Carla")"}, {"nsu", R"("")"},
                       {"bandeira", R"("")"}, {"tipo_operacao", R"("")"}, {"documento_vinculado", R"("")"},
                       {"tef", "false"}, {"numero_parcela", "null"}, {"data_vencimento", "null"},
                       {"created_at", "null"}, {"updated_at", "null"},
                   },
                   {"extras"});
    // Just the beginning is compared, which pins the payment code as the first key and leaves the
    // rest of the text open.
    EXPECT_TRUE((*p->Pagamentos())[0].Extras.startsWith(QLatin1String(R"({"codpagamentoparcial":1,)")));
    const TDashboardMovimentoPgto& cartao = (*p->Pagamentos())[1];
    EXPECT_EQ(cartao.Sequencia.GetValueOrDefault(), 2);
    EXPECT_TRUE(cartao.Cancelado.GetValueOrDefault());
    EXPECT_EQ(cartao.Imei, "IMEI-PGTO");
    EXPECT_EQ(cartao.Nsu, "123");
    // The column holds the text '2x', and the number is taken from its leading digit.
    EXPECT_EQ(cartao.Numero_parcela.GetValueOrDefault(), 2);
    EXPECT_EQ(cartao.Cod_funcionario.GetValueOrDefault(), 3);
}

// ---------------------------------------------------------------- header rules

TEST_F(PayloadMesa, StatusClosedAndCancelledFollowTheOrdersFlags)
{
    // The four middle columns are pieces of SQL, not values: they go into the update as they
    // stand, so texts and dates carry their own quotes and null is the bare word. The first case
    // shows that a cancelled order counts as closed even with fechado false.
    struct Caso {
        const char* nome;
        const char* cancelado;
        const char* fechado;
        const char* motivo;
        const char* fechamento;
        const char* status;
        bool eCancelado, eFechado;
        bool comDataCancelamento;
        const char* observacoes;
    } casos[] = {
        {"cancelled with a reason", "true", "false", "'Cliente desistiu'", "'2026-03-07 21:05:30'", "CANCELADA",
         true, true, true, "Cliente desistiu"},
        {"cancelled, blank reason, no closing time", "true", "true", "'   '", "null", "CANCELADA", true, true, false,
         "Sala 1/A"},
        {"closed: a reason counts only when cancelled", "false", "true", "'Cliente desistiu'",
         "'2026-03-07 21:05:30'", "FECHADA", false, true, false, "Sala 1/A"},
        {"open", "false", "false", "null", "null", "ABERTA", false, false, false, "Sala 1/A"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // All four columns are written in each round, so no case depends on the one before it and
        // they can be reordered freely.
        Local(QStringLiteral("update pedido set cancelado = %1, fechado = %2, motivocancelamentopedido = %3, "
                             "datahorafechamento = %4 where codpedido = 57")
                  .arg(c.cancelado, c.fechado, c.motivo, c.fechamento));
        const auto p = Construir();
        const TDashboardMovimento& m = *p->Movimento();
        EXPECT_EQ(m.Status_movimento, c.status);
        EXPECT_EQ(m.Cancelado.GetValueOrDefault(), c.eCancelado);
        EXPECT_EQ(m.Fechado.GetValueOrDefault(), c.eFechado);
        // The cancellation time is taken from the order's closing time, as the exact value below
        // shows. The second case is cancelled but has no closing time, and so has no cancellation
        // date either.
        EXPECT_EQ(m.Data_cancelamento.GetHasValue(), c.comDataCancelamento);
        if (c.comDataCancelamento) {
            EXPECT_DOUBLE_EQ(m.Data_cancelamento.GetValueOrDefault().value,
                             vt::EncodeDateTime(2026, 3, 7, 21, 5, 30, 0));
        }
        // Compared as text through QLatin1String; comparing the two char pointers directly would
        // compare addresses.
        EXPECT_EQ(m.Data_fechamento.GetHasValue(), QLatin1String(c.fechamento) != QLatin1String("null"));
        // A reason replaces the location as the observation when the order is cancelled and the
        // reason is more than blanks; in the other three cases 'Sala 1/A' remains.
        EXPECT_EQ(m.Observacoes, c.observacoes);
    }
}

// The name and the code come by different routes. The name is reached from the table through its
// current order to the seller, while the code can also be read from the order itself. In the last
// case seller 3 exists, yet the table no longer points to an order, so the code is 3 and the name
// is empty.
TEST_F(PayloadMesa, TheEmployeeIsTheTablesWaiterElseTheOrdersSeller)
{
    struct Caso {
        const char* nome;
        const char* sql;
        int32_t codigo; // 0: none
        const char* funcionario;
    } casos[] = {
        {"the waiter of the table's current order", "", 3, "Rui"},
        {"a seller with no row: the table has none, the order's code stays",
         "update pedido set codvendedor = 9 where codpedido = 57", 9, ""},
        {"no seller at all", "update pedido set codvendedor = null where codpedido = 57", 0, ""},
        {"the table has moved on to no order",
         "update pedido set codvendedor = 3 where codpedido = 57; update mesa set codpedido = null", 3, ""},
    };
    // The updates add up from case to case, so the order matters: the last one has to put seller 3
    // back because the case before it set the column to null.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The first case has no SQL and runs on the rows exactly as SetUp left them.
        if (*c.sql)
            Local(QString::fromUtf8(c.sql));
        const auto p = Construir();
        const TDashboardMovimento& m = *p->Movimento();
        EXPECT_EQ(m.Cod_funcionario.GetHasValue(), c.codigo > 0);
        EXPECT_EQ(m.Cod_funcionario.GetValueOrDefault(), c.codigo);
        EXPECT_EQ(m.Funcionario, c.funcionario);
        // An item without a seller of its own copies the header; Ana's keeps hers.
        EXPECT_EQ((*p->Itens())[0].Cod_funcionario.GetHasValue(), c.codigo > 0);
        EXPECT_EQ((*p->Itens())[0].Cod_funcionario.GetValueOrDefault(), c.codigo);
        EXPECT_EQ((*p->Itens())[0].Funcionario, c.funcionario);
        // Item 4 has a seller of its own, so Ana stays in all four cases, even when the header has
        // no employee at all.
        EXPECT_EQ((*p->Itens())[1].Cod_funcionario.GetValueOrDefault(), 6);
        EXPECT_EQ((*p->Itens())[1].Funcionario, "Ana");
        // The payment rows in the fixture carry no seller, so they follow the header's code; with
        // no seller, the default 0 matches the case's 0.
        EXPECT_EQ((*p->Pagamentos())[0].Cod_funcionario.GetValueOrDefault(), c.codigo);
    }
}

// Whether a name counts is decided without its blanks, but the chosen name is passed on as stored:
// '  ' is skipped, while ' Bia ' comes out with both blanks. In the first case 'Bia' is already
// there and still loses to the customer record.
TEST_F(PayloadMesa, TheCustomerIsTheFirstNameThatHoldsMoreThanBlanks)
{
    struct Caso {
        const char* nome;
        const char* sql;
        const char* cliente;
    } casos[] = {
        {"the order's customer record first", "update mesa set nomecliente2 = 'Bia'", "Carla Souza"},
        {"then the table's second name, untrimmed", "update pedido set codcliente = null; "
                                                    "update mesa set nomecliente2 = ' Bia '",
         " Bia "},
        {"then the order's second name", "update mesa set nomecliente2 = '  '", "Joao"},
        {"then the table's name", "update pedido set nomecliente2 = ''", "Conceição"},
        {"else the name the table was opened under", "update mesa set nomecliente = ' '", "Mesa 4"},
        {"which may be empty", "update pedido set nomemesacliente = null", ""},
    };
    // Each case clears one more name than the one before.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The updates need no where clause, because SetUp leaves a single row in mesa and a single
        // row in pedido.
        Local(QString::fromUtf8(c.sql));
        EXPECT_EQ(Construir()->Movimento()->Cliente, QString::fromUtf8(c.cliente));
    }
    // The second case removed the customer code and no later one put it back, so a name found
    // elsewhere must not bring a code with it.
    EXPECT_FALSE(Construir()->Movimento()->Cod_cliente.GetHasValue());
}

TEST_F(PayloadMesa, TheTableCodeComesFromTheArgumentWhenTheOrderHasNone)
{
    // With no table code on the order, the argument is the one source left.
    Local("update pedido set codmesa = null where codpedido = 57");
    EXPECT_EQ(Construir(4)->Movimento()->Cod_mesa.GetValueOrDefault(), 4);

    // A table that is not there still names the movement by the code asked for.
    const auto semMesa = Construir(44);
    EXPECT_EQ(semMesa->Movimento()->Cod_mesa.GetValueOrDefault(), 44);
    // With no row for table 44, its name falls back to the code written as text, the status is
    // empty and the closing flag is false.
    EXPECT_TRUE(semMesa->Movimento()->Extras.startsWith(
        QLatin1String(R"({"codmesa":44,"nome_mesa":"44","status_mesa":"","fecharmesa":false,)")))
        << semMesa->Movimento()->Extras.toStdString();
    // The name Conceição belongs to the row of table 4 and is out of reach here, so the name on
    // the order is used.
    EXPECT_TRUE(semMesa->Movimento()->Extras.contains(QLatin1String(R"("nome_mesa_cliente":"Mesa 4")")));
    // Order 57 still has seller 3, but the name is looked up by way of the table, and there is
    // none.
    EXPECT_EQ(semMesa->Movimento()->Funcionario, "");

    // Table 9 has no row either; the code on the order beats the argument without one.
    Local("update pedido set codmesa = 9 where codpedido = 57");
    EXPECT_EQ(Construir(4)->Movimento()->Cod_mesa.GetValueOrDefault(), 9) << "the order's own table first";
}

// ---------------------------------------------------------------- IMEI and register

TEST_F(PayloadMesa, WithoutPaymentsTheImeiComesFromTheItemsElseTheRegisterFallback)
{
    // Removes both sources that come before the register, payments and item IMEIs, so that the
    // cases can add one source at a time from the weakest upwards.
    Local("delete from pagamentoparcial; update produtopedido set imei = '' where codpedido = 57");
    struct Caso {
        const char* nome;
        const char* sql;
        const char* imei;
        int32_t caixa; // 0: none
    } casos[] = {
        {"no register anywhere", "update configuracao2 set app_codcaixa = null", "SEM_IMEI", 0},
        {"the app sales' register without a terminal", "update configuracao2 set app_codcaixa = 7", "CAIXA7", 7},
        {"the register's payment terminal",
         "insert into dispositivos (imei, ativo, modalidadeapp, codcaixa) "
         "values (' TERM-7 ', true, 'Terminal Recebimento', 7)",
         "TERM-7", 7},
        {"an item's IMEI, an add-on's included", "update produtopedido set imei = ' IMEI-ADD ' where sequencia = 3",
         "IMEI-ADD", 7},
    };
    // Each case keeps what the earlier ones set up. Register 7 gives CAIXA7 until a terminal row
    // for it exists, then the terminal's trimmed IMEI is used, and in the end an IMEI on item 3, a
    // cancelled add-on, beats both while the register stays 7.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Local(QString::fromUtf8(c.sql));
        const auto p = Construir();
        const TDashboardMovimento& m = *p->Movimento();
        EXPECT_EQ(m.Imei, c.imei);
        EXPECT_EQ(m.Chave_integracao, Chave(c.imei));
        EXPECT_EQ(m.Cod_caixa.GetValueOrDefault(), c.caixa);
        EXPECT_EQ(m.Cod_caixa.GetHasValue(), c.caixa > 0);
        // The accumulated movement is taken from the payments, so without any it has to be absent,
        // not 0.
        EXPECT_FALSE(m.Cod_movimento_acumulado.GetHasValue());
        EXPECT_EQ(p->Pagamentos()->Count(), 0);
        // In the last case this carries the IMEI of add-on 3 to item 1 by way of the header, since
        // item 1 has none itself.
        EXPECT_EQ((*p->Itens())[0].Imei, c.imei) << "an item without its own takes the movement's";
    }
}

// The lists are built in memory, but the fixture is still needed: the register fallback can look
// for a payment terminal, and SetUp has emptied dispositivos, so register 3 must end as CAIXA3.
TEST_F(PayloadMesa, TheImeiOfTheFirstPaymentThenOfTheFirstItemThenTheFallback)
{
    auto pagamentos = [](std::initializer_list<const char*> imeis) {
        vt::TObjectList<TPagamentoParcial> l;
        // Add takes over the new object and returns a reference to it, which allows the IMEI to be
        // set in the same statement. The list is the owner, so it must outlive every pointer
        // passed on below.
        for (const char* i : imeis)
            l.Add(std::make_unique<TPagamentoParcial>()).Imei = QString::fromUtf8(i);
        return l;
    };
    auto itens = [](std::initializer_list<const char*> imeis) {
        vt::TObjectList<TProdutoPedido> l;
        for (const char* i : imeis)
            l.Add(std::make_unique<TProdutoPedido>()).Imei = QString::fromUtf8(i);
        return l;
    };
    const auto pg = pagamentos({" ", " P2 ", "P3"});
    const auto pgVazio = pagamentos({"", "\t"});
    const auto it = itens({"", " I2 "});
    const auto itVazio = itens({" "});
    // The blank first entry is skipped, " P2 " is taken and trimmed, and P3 is never reached.
    EXPECT_EQ(ObterImeiMesa(&pg, &it, 3), "P2");
    EXPECT_EQ(ObterImeiMesa(&pgVazio, &it, 3), "I2");
    // A null list means the same as a list without a usable IMEI: the search moves on to the
    // items.
    EXPECT_EQ(ObterImeiMesa(nullptr, &it, 3), "I2");
    EXPECT_EQ(ObterImeiMesa(&pgVazio, &itVazio, 3), "CAIXA3");
    EXPECT_EQ(ObterImeiMesa(nullptr, nullptr, 0), "SEM_IMEI");
    // A negative register counts as none, just like 0; otherwise the text would become CAIXA-2.
    EXPECT_EQ(ObterImeiMesa(nullptr, nullptr, -2), "SEM_IMEI");

    EXPECT_EQ(ConstruirChaveMesa(57, CnpjA, QStringLiteral("CAIXA3")), "11111111000111:CAIXA3:MESA:57");
    // Without a CNPJ the colon stays, so the key still has its four parts in the same places.
    EXPECT_EQ(ConstruirChaveMesa(57, QString(), QStringLiteral("SEM_IMEI")), ":SEM_IMEI:MESA:57");
}

// Runs through the order of preference from strongest to weakest. The setting of 5 is in place
// from the start, so every result other than 5 shows that a stronger source was used.
TEST_F(PayloadMesa, TheRegisterIsThePaymentsElseTheSessionsElseTheAppSalesOne)
{
    Local("update configuracao2 set app_codcaixa = 5");
    vt::TObjectList<TPagamentoParcial> pagamentos;
    pagamentos.Add(std::make_unique<TPagamentoParcial>()).Codcaixa = 0;
    pagamentos.Add(std::make_unique<TPagamentoParcial>()).Codcaixa = 8;
    pagamentos.Add(std::make_unique<TPagamentoParcial>()).Codcaixa = 9;
    // Register 0 counts as none, so the first payment is passed over; 8 wins over 9 because it
    // comes first.
    EXPECT_EQ(ObterCodCaixaMesa(&pagamentos), 8);

    struct Caso {
        const char* nome;
        // Shared ownership keeps the sessions alive in the table for the whole loop; the null
        // entry stands for no session.
        std::shared_ptr<ivtSessaoDashboard> sessao;
        int32_t caixa;
    } casos[] = {
        {"no session: the app sales' register", nullptr, 5},
        {"the register open in the session", std::make_shared<SessaoFixa>(12), 12},
        {"a session without a register open", std::make_shared<SessaoFixa>(0), 5},
        {"a session that cannot be read", std::make_shared<SessaoFixa>(12, true), 5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        DefinirSessaoDashboard(c.sessao);
        // The same register is expected in three ways: asked for directly, with no payment list,
        // and with a payment that has no register. The last session holds 12 but throws on
        // reading, and the failure must end in the setting's 5 instead of reaching the caller.
        EXPECT_EQ(ObterCodCaixaAtual(), c.caixa);
        EXPECT_EQ(ObterCodCaixaMesa(nullptr), c.caixa);
        vt::TObjectList<TPagamentoParcial> semCaixa;
        semCaixa.Add(std::make_unique<TPagamentoParcial>());
        EXPECT_EQ(ObterCodCaixaMesa(&semCaixa), c.caixa);
    }
    // The session goes first, so that the settings row is the one source left; once that is
    // deleted too, the answer is 0 and no error.
    DefinirSessaoDashboard(nullptr);
    Local("delete from configuracao2");
    EXPECT_EQ(ObterCodCaixaAtual(), 0) << "no settings row";
}

// ---------------------------------------------------------------- items

TEST(PayloadMesaItens, AnItemIsCancelledWhenItsSituationSaysCancel)
{
    // The match needs the letters "cancel" in any case, with blanks around them allowed:
    // "Canceled" therefore counts, while "Canc" is too short. The item is built in memory, so a
    // plain TEST without the database is enough.
    const struct {
        const char* situacao;
        bool cancelado;
    } casos[] = {
        {"Cancelado", true}, {"cancelada", true}, {"CANCELAMENTO", true}, {"  cancel ", true},
        {"Válido", false},   {"", false},         {"Canc", false},        {"Canceled", true},
    };
    for (const auto& c : casos) {
        TProdutoPedido i;
        i.Situacao = QString::fromUtf8(c.situacao);
        EXPECT_EQ(ItemMesaCancelado(i), c.cancelado) << c.situacao;
    }
}

TEST(PayloadMesaItens, TheInsertionTimeFollowsTheRegionalSeparatorsAndIsLeftOutWhenZero)
{
    // The insertion time is left at its default of zero, so the first expected text ends with the
    // reason and has no date key at all.
    TProdutoPedido i;
    i.Sequenciaapp = 3;
    i.Sequenciaacrescimo = 1;
    i.Referencia = QString::fromUtf8("Ref\t\"ç\"");
    i.MotivoCancelamento = QStringLiteral("a\\b");
    EXPECT_EQ(CriarExtrasItemMesa(i),
              QStringLiteral(R"({"sequenciaapp":3,"sequenciaacrescimo":1,"referencia":"Ref\t\"\u00E7\"",)"
                             R"("prioridade":"","codmesaorigem":0,"motivocancelamento":"a\\b"})"));

    // The 59 seconds show that the time is cut to the minute and not rounded: 03:04:59 is written
    // as 03:04.
    i.Datahorainsercao = vt::TDateTime(vt::EncodeDateTime(2026, 1, 2, 3, 4, 59, 0));
    EXPECT_TRUE(CriarExtrasItemMesa(i).endsWith(QLatin1String(R"("datahorainsercao":"02\/01\/2026 03:04"})")));

    // The regional settings are shared by the whole process, so they are copied here and put back
    // right after the one call that needs the others, before the result is checked. Left changed,
    // they would alter the dates in later tests.
    const vt::FormatSettings brasil = vt::FormatSettings::regional();
    vt::FormatSettings outro = brasil;
    // Only the separators change: 02/01/2026 03:04 becomes 02-01-2026 03.04, with day, month and
    // year in the same order. The dash and the dot also need no JSON escaping, unlike the slash.
    outro.DateSeparator = u'-';
    outro.TimeSeparator = u'.';
    vt::FormatSettings::setRegional(outro);
    const QString comOutro = CriarExtrasItemMesa(i);
    vt::FormatSettings::setRegional(brasil);
    EXPECT_TRUE(comOutro.endsWith(QLatin1String(R"("datahorainsercao":"02-01-2026 03.04"})")))
        << comOutro.toStdString();
}

// ---------------------------------------------------------------- the queue entry

TEST_F(PayloadMesa, TheEntryStoresTheMovementAndACancellationReplacesIt)
{
    TDashboardSync::DefinirEndereco(QString()); // stored, not sent
    const QString chave = Chave(QStringLiteral("IMEI-PGTO"));
    TDashboardSync::EnfileirarMesa(4, 57, QStringLiteral("finalizacao"));
    // Storing happens after the call returns, hence the wait. It asks for the row and for an empty
    // queue, so the first entry is finished before the order is changed and queued again.
    ASSERT_TRUE(Aguardar([&] { return Contar() == 1 && !PossuiEnfileiramentoPendente(); }, 10000));
    EXPECT_EQ(Contar(QStringLiteral("chave_integracao = '%1' and status_movimento = 'FECHADA'").arg(chave)), 1);

    Local("update pedido set cancelado = true, motivocancelamentopedido = 'Desistiu' where codpedido = 57");
    TDashboardSync::EnfileirarMesa(4, 57, QStringLiteral("cancelamento"));
    // The count is already 1 from the first entry, so waiting for that would end at once; the new
    // status is what shows that the second entry has been stored.
    ASSERT_TRUE(Aguardar([&] { return Contar(QStringLiteral("status_movimento = 'CANCELADA'")) == 1; }, 10000));
    // The key is made of CNPJ, IMEI and order, and cancelling the order changes none of them, so
    // the second movement lands on the first one's row.
    EXPECT_EQ(Contar(), 1) << "the same key replaces the stored movement";
    // Reads both fields from the stored row: the operation is now the second one in upper case,
    // and the reason has taken the place of the location.
    EXPECT_EQ(Valor(QStringLiteral("select operacao || '|' || observacoes from dashboard_movimento")).toString(),
              "CANCELAMENTO|Desistiu");
    // Nothing but the one notice that the address is missing.
    EXPECT_EQ(Log().count(QLatin1String("DashboardSync[")),
              Log().count(QStringLiteral("Endereço do dashboard não configurado")))
        << Log().toStdString();
}

TEST_F(PayloadMesa, AnUnknownOrderIsLoggedAndNothingIsQueued)
{
    // The capture ends straight after the call and before Finalizar, so the message has to be
    // written by EnfileirarMesa itself: the order is looked up in the call, not later in the
    // background.
    testing::internal::CaptureStderr();
    TDashboardSync::EnfileirarMesa(4, 999, QStringLiteral("FINALIZACAO"));
    const QString saida = QString::fromStdString(testing::internal::GetCapturedStderr());
    // Without this, a count of 0 could just mean that an entry was still waiting to be stored.
    TDashboardSync::Finalizar(); // stores whatever was queued
    EXPECT_EQ(Contar(), 0);
    // The whole output is compared, line end included, so a second message would fail the test.
    // The brackets name the call, the table and order as 4/999, and the operation.
    EXPECT_EQ(saida, QStringLiteral("DashboardSync[EnfileirarMesa 4/999 FINALIZACAO]: "
                                    "Pedido da mesa nao localizado para dashboard\n"));
    EXPECT_TRUE(Log().contains(QLatin1String("DashboardSync[EnfileirarMesa 4/999 FINALIZACAO]")));
    EXPECT_TRUE(Log().contains(QLatin1String("Pedido da mesa nao localizado para dashboard")));
}

// Both keys must be positive and the dashboard key must be more than blanks; otherwise the call
// returns without queueing or logging anything.
TEST_F(PayloadMesa, NothingWithoutKeysOrWhileTheEngineIsOff)
{
    const struct {
        const char* nome;
        const char* sql;
        int32_t mesa, pedido;
    } casos[] = {
        {"no table", "", 0, 57},
        {"no order", "", 4, 0},
        {"negative keys", "", -4, -57},
        {"the engine off: no dashboard key", "update configuracao2 set apikeydashboard = '  '", 4, 57},
        {"unknown order while off: not even read", "", 4, 999},
    };
    // The dashboard key blanked in the fourth case stays blank for the fifth. There, order 999
    // would be logged as not found if it were looked up, so the silent log shows that the engine
    // check comes first.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.sql)
            Local(QString::fromUtf8(c.sql));
        TDashboardSync::EnfileirarMesa(c.mesa, c.pedido, QStringLiteral("FINALIZACAO"));
    }
    // One flush after the loop covers all five calls; the count below then speaks for every case
    // at once.
    TDashboardSync::Finalizar();
    EXPECT_EQ(Contar(), 0);
    EXPECT_FALSE(Log().contains(QLatin1String("DashboardSync"))) << Log().toStdString();
}

} // namespace
