// A delivery as the dashboard sees it: the rules every builder shares, the
// delivery's origin, status and key, its payload built from rows on the local
// server, and the entry from the delivery save to the dashboard stand-in.
#include "Controller.Entrega.h"
#include "DTO.Entrega.h"
#include "DTO.PagamentoParcial.h"
#include "DashboardSuite.h"
#include "uDashboardEntregaSync.h"
#include "uDashboardSync.Payloads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using testsupport::DashboardSuite;

namespace {

// The session's records: the employee logged in, raising on demand.
class SessaoDeTeste : public ivtSessaoDashboard {
public:
    explicit SessaoDeTeste(int32_t funcionario, bool falhar = false) : FFuncionario(funcionario), FFalhar(falhar) {}
    // Knows one field, QFuncionario.codfuncionario, compared in exact case; any other component or
    // field reads as 0.
    int32_t CampoInteiro(const QString& Componente, const QString& Campo) override
    {
        // The raise comes before the names are looked at, so with falhar set the employee code
        // handed to the constructor is never answered.
        if (FFalhar)
            throw plat::Exception(QStringLiteral("campo sem valor inteiro"));
        return Componente == QLatin1String("QFuncionario") && Campo == QLatin1String("codfuncionario") ? FFuncionario
                                                                                                      : 0;
    }

private:
    int32_t FFuncionario;
    bool FFalhar;
};

TEST(RegrasDashboard, ValuesTextsAndInstalments)
{
    // White space, tabs included, goes from both ends and the letters are then raised; a text of
    // nothing but white space ends up empty.
    EXPECT_EQ(TextoMaiusculo(QStringLiteral("  pizza\t")), QStringLiteral("PIZZA"));
    EXPECT_EQ(TextoMaiusculo(QStringLiteral("ação")), QStringLiteral("AçãO"));  // A-Z only
    EXPECT_EQ(TextoMaiusculo(QStringLiteral(" \r\n ")), QString());

    // A code of 0 or below counts as no value and 1 is the first one held. The same goes for the
    // zero date below, so an unset column is not mistaken for a real code or time.
    EXPECT_FALSE(ValorIntOpcional(0).GetHasValue());
    EXPECT_FALSE(ValorIntOpcional(-3).GetHasValue());
    EXPECT_EQ(ValorIntOpcional(1).GetValue(), 1);
    EXPECT_FALSE(ValorDateTimeOpcional(vt::TDateTime(0)).GetHasValue());
    // Ids carried as text have no empty state: 0 and negative numbers both give "0", where
    // ValorIntOpcional would hold nothing.
    EXPECT_EQ(ValorStringId(0), QStringLiteral("0"));
    EXPECT_EQ(ValorStringId(-5), QStringLiteral("0"));
    EXPECT_EQ(ValorStringId(153), QStringLiteral("153"));

    // The first run of digits is the answer, so "3 de 10" gives 3 and not 10. No digits, a plain
    // "0" and a number too large for int32_t (99999999999 is above 2147483647) all give 0 instead
    // of raising.
    const struct {
        const char* texto;
        int32_t parcela;
    } parcelas[] = {{"12x", 12}, {"3 de 10", 3}, {"em 4 vezes", 4}, {"", 0}, {"sem", 0}, {"0", 0},
                    {"99999999999", 0}};
    for (const auto& c : parcelas)
        EXPECT_EQ(ObterNumeroParcela(QString::fromUtf8(c.texto)), c.parcela) << c.texto;
}

TEST(RegrasDashboard, OriginStatusClosedAndCancelled)
{
    // The rows fix the precedence. An event ticket wins over a ticket, either ticket flag wins
    // over the type, the type is compared trimmed and in any case, and what is left is BALCAO.
    // Tickets count as closed whatever their own status says ("Aberta" still gives FECHADA),
    // except that a cancelled status wins over everything and also counts as closed.
    const struct {
        const char* nome;
        bool ingresso, ficha, fichaapp;
        const char* tipo;
        const char* status;
        const char* origem;
        const char* statusMovimento;
        bool fechado, cancelado;
    } casos[] = {
        {"ticket and event ticket", true, true, false, "ENTREGA", "", "INGRESSO", "FECHADA", true, false},
        {"app ticket", false, false, true, "", "Aberta", "FICHA", "FECHADA", true, false},
        {"delivery type with blanks", false, false, false, " entrega ", "Fechada", "ENTREGA", "FECHADA", true, false},
        {"counter, no status", false, false, false, "", "", "BALCAO", "ABERTA", false, false},
        {"other type, own status", false, false, false, "MESA", " em preparo ", "BALCAO", "EM PREPARO", false, false},
        {"cancelled in any case", false, false, false, "ENTREGA", "cancelado", "ENTREGA", "CANCELADA", true, true},
        {"cancelled ticket", false, true, false, "", "Cancelada", "FICHA", "CANCELADA", true, true},
    };
    for (const auto& c : casos) {
        TEntrega e;
        e.IngressoApp = c.ingresso;
        e.Ficha = c.ficha;
        e.Fichaapp = c.fichaapp;
        e.Tipo = QString::fromUtf8(c.tipo);
        e.Status = QString::fromUtf8(c.status);
        // The origin is worked out first because the status and the closed rule both take it as an
        // argument; a wrong origin therefore tends to show up in the next checks of the same row
        // too.
        const QString origem = ObterOrigemEntrega(e);
        EXPECT_EQ(origem, QString::fromUtf8(c.origem)) << c.nome;
        EXPECT_EQ(ObterStatusMovimentoEntrega(e, origem), QString::fromUtf8(c.statusMovimento)) << c.nome;
        EXPECT_EQ(EntregaFechadaDashboard(e, origem), c.fechado) << c.nome;
        // Cancellation depends on the delivery alone, not on its origin; "cancelado" and
        // "Cancelada" are both recognised.
        EXPECT_EQ(EntregaCanceladaDashboard(e), c.cancelado) << c.nome;
    }
}

TEST(RegrasDashboard, ExtrasEscapeSlashTabAndEveryCharacterBeyondAscii)
{
    TEntrega e;
    e.Codentrega = 7;
    e.Endereco = QStringLiteral("Rua A/B\tAção \U0001F355");
    EXPECT_EQ(CriarExtrasEntrega(e),
              QStringLiteral("{\"codentrega\":7,\"codpedidoapp\":0,\"codmovimentoapp\":0,\"ficha\":false,"
                             "\"fichaapp\":false,\"ingressoapp\":false,\"entregador\":\"\","
                             "\"endereco\":\"Rua A\\/B\\tA\\u00E7\\u00E3o \\uD83C\\uDF55\"}"));
}

// The delivery of the golden payload, its items, payments and what they join.
class PayloadEntrega : public DashboardSuite {
protected:
    void SetUp() override
    {
        DashboardSuite::SetUp();
        // The rows below use fixed codes such as 153, 4 and 9, so rows already in these tables
        // could collide with them or join into the payload.
        Esvazia({"pagamentoparcial", "produtoentrega", "entrega", "formapagamento", "produto", "grupo", "cidade",
                 "funcionario", "cliente", "emitente", "dispositivos"});
        // The builder stamps the payload with the current time; holding the clock at 20:30 is what
        // lets the golden document state data_snapshot as a constant.
        plat::SetClock([] { return QDateTime(QDate(2026, 3, 1), QTime(20, 30, 0)); });
        // Each odd value feeds one rule of the golden document. The punctuated CNPJ is reduced to
        // its digits; codvenda 0 becomes null; the delivery's blank IMEI gives way to item 2's.
        // The surcharge 6.5 is acrescimoentrega 1.5 plus taxaentrega 5, and 25 + 6.5 makes the
        // total 31.5. Items 2 and 3 name item 1 in sequenciaacrescimo, so item 1 gets an acrescimo
        // of 2 while its valor_total stays 20. The group name loses its blanks, but the courier's
        // name keeps them inside extras.
        Local(QStringLiteral(
            "insert into cidade (codcidade, nomecidade, uf) values (7, 'Recife', 'PE'); "
            "insert into emitente (codemitente, cnpjcpf, codcidade) values (1, '12.345.678/0001-90', 7); "
            "insert into funcionario (codfuncionario, nome) values (4, 'Bia'), (9, ' Caio '); "
            "insert into cliente (codcliente, razaosocialnome, logradouro, numero) values (8, 'Ana', 'Rua A/B', '10'); "
            "insert into grupo (codgrupo, nomegrupo) values (2, ' Pizzas '); "
            "insert into produto (codproduto, codgrupo, descricao, qtdficha) values "
            "  (1, 2, 'Pizza', null), (2, 2, 'Borda', null), (3, 2, 'Bacon', null), (4, null, 'Suco', 2); "
            "insert into formapagamento (codformapagamento, descricao) values (1, 'Dinheiro'), (3, 'Cartao'); "
            "insert into entrega (codentrega, codcliente, codcaixa, codmovimentoacumulado, codmovimentoapp, "
            "  codpedidoapp, sequencia, datahorasolicitacao, datahorafechamento, imei, observacoes, status, tipo, "
            "  taxaentrega, taxatotalgeral, totalprodutos, troco, codfuncionario, acrescimoentrega, "
            "  descontoentrega, codvenda, codfuncionarioentrega) values "
            "  (153, 8, 3, 12, 0, 0, 41, '2026-03-01 19:05:00', '2026-03-01 19:50:00', '  ', 'sem cebola', "
            "   'Fechada', 'ENTREGA', 5, 31.5, 25, 8.5, 4, 1.5, 0, 0, 9); "
            "insert into produtoentrega (sequencia, codentrega, codproduto, codapp, imei, observacoes, quantidade, "
            "  sequenciaacrescimo, sequenciaapp, valortotal, valorunitario, codpedidoapp, cancelado) values "
            "  (1, 153, 1, 0, '', 'bem assada', 1, 0, 0, 20, 20, 0, false), "
            "  (2, 153, 2, 0, ' IMEI-77 ', '', 1, 1, 0, 2, 2, 0, false), "
            "  (3, 153, 3, 0, '', '', 1, 1, 0, 3, 3, 0, true), "
            "  (4, 153, 4, 0, 'IMEI-ITEM', '', 2, 0, 0, 5, 2.5, 0, true); "
            "insert into pagamentoparcial (codpagamentoparcial, codformapagamento, valorpago, descformapgto, troco, "
            "  codentrega, datahorainsercao, cancelado, imei, pay_parcelas, pay_nsu, pix_chave, tef) values "
            "  (70, 1, 40, ' Dinheiro ', 8.5, 153, '2026-03-01 19:51:00', false, '', '', '', 'a/b', false), "
            "  (71, 3, 0, 'Cartao', 0, 153, null, true, ' POS-1 ', '3x', '123', '', true)"));
    }
};

// Every member of the delivery's movement as it is posted: add-on 2 folded into
// item 1, the cancelled add-on 3 adding nothing, the cancelled item 4 kept; the
// movement's IMEI is item 2's, which rows without their own take.
const char* const OuroEntrega = R"JSON(
{
 "movimento": {
  "chave_integracao": "12345678000190:IMEI-77:ENTREGA:0:153",
  "origem": "ENTREGA",
  "operacao": "FINALIZACAO",
  "tipo": "ENTREGA",
  "status_movimento": "FECHADA",
  "cnpj_emitente": "12345678000190",
  "imei": "IMEI-77",
  "cod_movimento_app": 0,
  "cod_movimento_acumulado": 12,
  "cod_caixa": 3,
  "ecf": "",
  "cod_funcionario": 4,
  "funcionario": "Bia",
  "cod_cliente": 8,
  "cliente": "Ana",
  "cod_movimento_local": "0",
  "cod_movimento_servidor": "153",
  "cod_venda": null,
  "cod_mesa": null,
  "cod_pedido": null,
  "sequencia": 41,
  "data_abertura": "2026-03-01 19:05:00",
  "data_fechamento": "2026-03-01 19:50:00",
  "data_cancelamento": null,
  "data_snapshot": "2026-03-01 20:30:00",
  "total_produtos": 25,
  "taxa_entrega": 5,
  "acrescimo": 6.5,
  "desconto": 0,
  "total_geral": 31.5,
  "troco": 8.5,
  "cancelado": false,
  "fechado": true,
  "observacoes": "sem cebola",
  "extras": "{\"codentrega\":153,\"codpedidoapp\":0,\"codmovimentoapp\":0,\"ficha\":false,\"fichaapp\":false,\"ingressoapp\":false,\"entregador\":\" Caio \",\"endereco\":\"Rua A\\/B, 10\"}"
 },
 "itens": [
  {
   "sequencia": 1,
   "cod_produto": 1,
   "cod_grupo": 2,
   "grupo": "Pizzas",
   "descricao": "Pizza",
   "quantidade": 1,
   "valor_unitario": 20,
   "valor_total": 20,
   "desconto": 0,
   "acrescimo": 2,
   "observacao": "bem assada",
   "situacao": "Fechada",
   "cancelado": false,
   "cod_funcionario": 4,
   "funcionario": "Bia",
   "imei": "IMEI-77",
   "unidade": "",
   "extras": "{\"codapp\":0,\"codpedidoapp\":0,\"sequenciaapp\":0,\"sequenciaacrescimo\":0,\"qtdficha\":0,\"statusentrega\":\"Fechada\"}"
  },
  {
   "sequencia": 4,
   "cod_produto": 4,
   "cod_grupo": null,
   "grupo": "",
   "descricao": "Suco",
   "quantidade": 2,
   "valor_unitario": 2.5,
   "valor_total": 5,
   "desconto": 0,
   "acrescimo": 0,
   "observacao": "",
   "situacao": "Fechada",
   "cancelado": true,
   "cod_funcionario": 4,
   "funcionario": "Bia",
   "imei": "IMEI-ITEM",
   "unidade": "",
   "extras": "{\"codapp\":0,\"codpedidoapp\":0,\"sequenciaapp\":0,\"sequenciaacrescimo\":0,\"qtdficha\":2,\"statusentrega\":\"Fechada\"}"
  }
 ],
 "pagamentos": [
  {
   "sequencia": 70,
   "cod_forma_pagamento": 1,
   "descricao_forma_pagamento": "Dinheiro",
   "valor_pago": 40,
   "troco": 8.5,
   "data_pagamento": "2026-03-01 19:51:00",
   "cancelado": false,
   "cod_funcionario": 4,
   "funcionario": "Bia",
   "imei": "IMEI-77",
   "nome_pagador": "",
   "nsu": "",
   "bandeira": "",
   "tipo_operacao": "",
   "documento_vinculado": "",
   "tef": false,
   "numero_parcela": null,
   "data_vencimento": null,
   "extras": "{\"codpagamentoparcial\":70,\"codapp\":0,\"codmovimentoapp\":0,\"sequenciaapp\":0,\"pay_tipo\":\"\",\"pay_cnpj\":\"\",\"pay_cartao\":\"\",\"pay_atk\":\"\",\"pix_psp\":\"\",\"pix_chave\":\"a\\/b\",\"pix_pagador\":\"\",\"pix_pagador_documento\":\"\",\"pix_endtoendid\":\"\",\"pix_txid\":\"\"}"
  },
  {
   "sequencia": 71,
   "cod_forma_pagamento": 3,
   "descricao_forma_pagamento": "Cartao",
   "valor_pago": 0,
   "troco": 0,
   "data_pagamento": null,
   "cancelado": true,
   "cod_funcionario": 4,
   "funcionario": "Bia",
   "imei": "POS-1",
   "nome_pagador": "",
   "nsu": "123",
   "bandeira": "",
   "tipo_operacao": "",
   "documento_vinculado": "",
   "tef": true,
   "numero_parcela": 3,
   "data_vencimento": null,
   "extras": "{\"codpagamentoparcial\":71,\"codapp\":0,\"codmovimentoapp\":0,\"sequenciaapp\":0,\"pay_tipo\":\"\",\"pay_cnpj\":\"\",\"pay_cartao\":\"\",\"pay_atk\":\"\",\"pix_psp\":\"\",\"pix_chave\":\"\",\"pix_pagador\":\"\",\"pix_pagador_documento\":\"\",\"pix_endtoendid\":\"\",\"pix_txid\":\"\"}"
  }
 ]
})JSON";

// Each member of Esperado in Obtido, named by its path when they differ. Mais:
// Obtido may hold more (the outbox's own columns of a stored movement).
void CompararMembros(const QJsonValue& Esperado, const QJsonValue& Obtido, const QString& Caminho, bool Mais)
{
    // Walks both trees together and goes deeper only where both sides have the same kind of
    // container; a mismatch of kinds falls to the last branch and is reported there as unequal
    // values.
    if (Esperado.isObject() && Obtido.isObject()) {
        const QJsonObject e = Esperado.toObject(), o = Obtido.toObject();
        // Comparing the key lists catches members that Obtido has in excess. QJsonObject returns
        // its keys sorted, so the order of members in the text plays no part.
        if (!Mais) {
            EXPECT_EQ(e.keys(), o.keys()) << Caminho.toStdString();
        }
        for (const QString& k : e.keys()) {
            // A missing member is reported here by name; the recursion then compares against an
            // undefined value, which cannot equal anything in the golden document, so it is
            // reported once more and the walk goes on.
            EXPECT_TRUE(o.contains(k)) << (Caminho + u'.' + k).toStdString();
            CompararMembros(e.value(k), o.value(k), Caminho + u'.' + k, Mais);
        }
    } else if (Esperado.isArray() && Obtido.isArray()) {
        const QJsonArray e = Esperado.toArray(), o = Obtido.toArray();
        // Stops this call when the sizes differ, so the loop never indexes past the end of Obtido.
        // Only this array is given up: the callers carry on with the remaining members.
        ASSERT_EQ(e.size(), o.size()) << Caminho.toStdString();
        // Entries are matched by position, so the order of items and payments is part of what is
        // compared.
        for (qsizetype i = 0; i < e.size(); ++i)
            CompararMembros(e.at(i), o.at(i), Caminho + u'[' + QString::number(i) + u']', Mais);
    } else {
        // Numbers are compared as values, so 25 and 25.0 are equal. The extras members are strings
        // holding JSON, so there each character counts, including member order and escapes.
        EXPECT_EQ(Esperado, Obtido) << Caminho.toStdString();
    }
}

void CompararComOuro(const QString& Json, bool Mais = false)
{
    // Both texts are parsed before comparing, which makes the golden document's indentation
    // irrelevant. A failed ASSERT leaves this helper only; the test that called it continues.
    const QJsonDocument esperado = QJsonDocument::fromJson(QByteArray(OuroEntrega));
    const QJsonDocument obtido = QJsonDocument::fromJson(Json.toUtf8());
    ASSERT_TRUE(esperado.isObject());
    ASSERT_TRUE(obtido.isObject()) << Json.toStdString();
    CompararMembros(esperado.object(), obtido.object(), QStringLiteral("payload"), Mais);
}

TEST_F(PayloadEntrega, TheGoldenDelivery)
{
    // The operation is passed with blanks and in lower case, while the golden document holds
    // FINALIZACAO: the builder normalises it. Mais stays false, so an extra member in the send
    // form fails as well.
    const auto p = ConstruirPayloadEntrega(153, QStringLiteral(" finalizacao "));
    CompararComOuro(p->ToEnvioJSON());
}

TEST_F(PayloadEntrega, WithoutAnyImeiOrRegisterEveryRowSaysSemImei)
{
    // The register has to be cleared too, because a delivery with a register gets a name made from
    // it (CAIXA8 for register 8) instead of SEM_IMEI. Null on the items and blanks on the payments
    // show that both count as no IMEI.
    Local(QStringLiteral("update entrega set codcaixa = 0, codpedidoapp = 0; update produtoentrega set imei = null; "
                         "update pagamentoparcial set imei = '   '"));
    const auto p = ConstruirPayloadEntrega(153, QStringLiteral("FINALIZACAO"));
    EXPECT_EQ(p->Movimento()->Chave_integracao, QStringLiteral("12345678000190:SEM_IMEI:ENTREGA:0:153"));
    for (const TDashboardMovimentoItem& i : *p->Itens())
        EXPECT_EQ(i.Imei, QStringLiteral("SEM_IMEI"));
    for (const TDashboardMovimentoPgto& g : *p->Pagamentos())
        EXPECT_EQ(g.Imei, QStringLiteral("SEM_IMEI"));

    // A delivery without payments still has a payments list, an empty one rather than null.
    Local(QStringLiteral("delete from pagamentoparcial"));
    EXPECT_EQ(ConstruirPayloadEntrega(153, QStringLiteral("FINALIZACAO"))->Pagamentos()->size(), 0);
}

TEST_F(PayloadEntrega, ImeiFallbackAndIssuerDocument)
{
    // Register 7 gets a receiving terminal whose IMEI has blanks around it. The three calls below
    // walk the fallback in order: no register gives SEM_IMEI, a register with a device gives that
    // device's trimmed IMEI, and a register without one gives CAIXA and its number.
    Local(QStringLiteral("insert into dispositivos (coddispositivos, imei, ativo, codcaixa, modalidadeapp) values "
                         "(1, ' TR-9 ', true, 7, 'Terminal Recebimento')"));
    EXPECT_EQ(ObterImeiFallback(0), QStringLiteral("SEM_IMEI"));
    EXPECT_EQ(ObterImeiFallback(7), QStringLiteral("TR-9"));
    EXPECT_EQ(ObterImeiFallback(8), QStringLiteral("CAIXA8"));

    // A missing issuer keys movements without it, and says so once.
    EXPECT_EQ(ObterCnpjEmitente(), QStringLiteral("12345678000190"));
    // The issuer was read successfully just before, so the empty answer that follows shows that
    // the earlier CNPJ is not kept between calls.
    Local(QStringLiteral("delete from emitente"));
    EXPECT_EQ(ObterCnpjEmitente(), QString());
    // The empty part keeps its place, leaving the key with a leading colon and the same number of
    // parts.
    EXPECT_EQ(ConstruirPayloadEntrega(153, QStringLiteral("FINALIZACAO"))->Movimento()->Chave_integracao,
              QStringLiteral(":IMEI-77:ENTREGA:0:153"));
    // The issuer was looked up at least twice since the delete, once directly and once by the
    // builder, yet the log names it a single time.
    EXPECT_EQ(Log().count(QStringLiteral("DashboardSync[ObterCnpjEmitente]")), 1) << Log().toStdString();
}

TEST_F(PayloadEntrega, TheEmployeeLoggedInComesFirstOnPaymentsEachPartOnItsOwn)
{
    // Code and name are resolved apart. Employee 5 has no row in funcionario, so the code 5 from
    // the session stays while the name falls back to the delivery's own, Bia. When the session
    // raises, the build still succeeds and both parts come from the delivery.
    const struct {
        const char* nome;
        std::shared_ptr<ivtSessaoDashboard> sessao;
        vt::Nullable<int32_t> cod;
        const char* funcionario;
    } casos[] = {
        {"no session", nullptr, 4, "Bia"},
        {"employee logged in", std::make_shared<SessaoDeTeste>(9), 9, "Caio"},
        {"employee without a name", std::make_shared<SessaoDeTeste>(5), 5, "Bia"},
        {"session failing", std::make_shared<SessaoDeTeste>(9, true), 4, "Bia"},
    };
    for (const auto& c : casos) {
        // The session is shared by all builds and is read during one, so it has to be in place
        // before ConstruirPayloadEntrega is called.
        DefinirSessaoDashboard(c.sessao);
        const auto p = ConstruirPayloadEntrega(153, QStringLiteral("FINALIZACAO"));
        // This refers to a row owned by p, so p has to outlive the checks below.
        const TDashboardMovimentoPgto& g = p->Pagamentos()->First();
        EXPECT_EQ(g.Cod_funcionario, c.cod) << c.nome;
        EXPECT_EQ(g.Funcionario, QString::fromUtf8(c.funcionario)) << c.nome;
        // Items always carry the delivery's own employee.
        EXPECT_EQ(p->Itens()->First().Cod_funcionario, vt::Nullable<int32_t>(4)) << c.nome;
    }
    // The session set by the last case would otherwise stay in force and change the payment
    // employee in later tests.
    DefinirSessaoDashboard(nullptr);
}

TEST_F(PayloadEntrega, TheEntryQueuesNothingForNoDeliveryAnUnknownOneOrTheEngineOff)
{
    // Code 0 means there is no delivery to speak of: the entry returns without even a log line.
    TDashboardSync::EnfileirarEntrega(0, QStringLiteral("FINALIZACAO"));
    EXPECT_TRUE(Log().isEmpty());

    // An unknown code does not raise to the caller, which is in the middle of saving; it ends in
    // the log, with the code and the operation as they were passed.
    TDashboardSync::EnfileirarEntrega(999, QStringLiteral("Finalizacao"));
    EXPECT_TRUE(Log().contains(QStringLiteral("DashboardSync[EnfileirarEntrega 999 Finalizacao]")) &&
                Log().contains(QStringLiteral("Entrega nao localizada para dashboard")))
        << Log().toStdString();
    EXPECT_EQ(Contar(), 0);

    // With no row in configuracao2 the engine counts as off, and even the existing delivery 153 is
    // ignored.
    Local(QStringLiteral("delete from configuracao2"));
    // The log still holds the lines about delivery 999; it is removed so that the empty log below
    // speaks for the switched-off engine alone.
    QFile::remove(plat::ArquivoLog());
    TDashboardSync::EnfileirarEntrega(153, QStringLiteral("FINALIZACAO"));
    // Checked before counting: with nothing pending, the 0 rows below cannot be a row still on its
    // way.
    EXPECT_FALSE(PossuiEnfileiramentoPendente());
    EXPECT_EQ(Contar(), 0);
    EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

// A delivery saved finished reaches the service with the golden body; saved
// again cancelled, it replaces its stored movement under the same key.
TEST_F(PayloadEntrega, ASavedDeliveryReachesTheServiceAndItsCancellationReplacesIt)
{
    Local(QStringLiteral("delete from configuracao; insert into configuracao (codconfiguracao) values (1)"));
    // The controller reaches the dashboard only through the queue given here, so it must be set
    // before the first save.
    TController_Entrega::DefineFilaDashboard(std::make_shared<TFilaDashboardEntrega>());
    const QString chave = QStringLiteral("12345678000190:IMEI-77:ENTREGA:0:153");

    // The stored delivery already has the status Fechada, so saving it unchanged is enough to send
    // a finished movement. The same object is kept for the cancellation.
    std::unique_ptr<TEntrega> e = TController_Entrega::Get(153);
    TController_Entrega::Salvar(*e, 0, true, false);
    // The save returns before the service has the movement, hence the wait of up to 15 seconds.
    // The ASSERT also keeps the next line from taking the last of an empty list of requests.
    ASSERT_TRUE(Aguardar([&] { return Servico->ChavesAceitas().contains(chave); }, 15000)) << Log().toStdString();
    CompararComOuro(Servico->Recebidos().constLast().Movimentos.value(0), true);

    e->Status = QStringLiteral("Cancelada");
    TController_Entrega::Salvar(*e, 0, true, false);
    // The key was already accepted once, so looking for it would succeed at once; waiting for a
    // count of 2 is what proves the second sending.
    ASSERT_TRUE(Aguardar([&] { return Servico->ChavesAceitas().count(chave) == 2; }, 15000)) << Log().toStdString();
    // Two sendings but one row: the shared key made the second save update the stored movement
    // instead of adding another.
    EXPECT_EQ(Contar(), 1);
    EXPECT_EQ(Valor(QStringLiteral("select status_movimento from dashboard_movimento")).toString(),
              QStringLiteral("CANCELADA"));
    // A cancelled delivery is closed as well, and now carries the cancellation time that was null
    // in the golden document.
    EXPECT_EQ(Contar(QStringLiteral("cancelado and fechado and data_cancelamento is not null")), 1);
    // The queue outlives this test; taking it away keeps deliveries saved by later tests out of
    // the dashboard.
    TController_Entrega::DefineFilaDashboard(nullptr);
}

}  // namespace
