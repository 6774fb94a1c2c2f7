// A point-of-sale sale turned into a dashboard movement: one sale on the suite's
// database checked member by member, a cancelled NFC-e, the employee from the
// register opening, the status, key, date, change and customer rules, and the
// entry's failure line for a sale that is not there.
#include "DTO.NFce.h"
#include "DTO.PgtoVenda.h"
#include "DTO.Venda.h"
#include "DashboardSuite.h"
#include "uDashboardSync.Payloads.h"

#include <cstdlib>
#include <ctime>

namespace payload_venda_pdv_test {
namespace {

using vt::Nullable;
using vt::TDateTime;

// The time parts default to zero, so Momento(2024, 3, 1) is midnight of that day. The key and date
// cases below rely on this when a sale has a date but no usable time.
TDateTime Momento(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0, int ms = 0)
{
    return TDateTime(vt::EncodeDateTime(ano, mes, dia, hora, minuto, segundo, ms));
}

// The movement's dates are nullable, so an expected date is wrapped as a present value before it
// is compared. An absent date is written out as Nullable<TDateTime>() instead.
Nullable<TDateTime> Opcional(TDateTime d)
{
    return Nullable<TDateTime>(d);
}

// The session's employee as the program body would offer it.
class SessaoFixa : public ivtSessaoDashboard {
public:
    explicit SessaoFixa(int32_t Cod) : FCod(Cod) {}
    // The component and the field must both match exactly. A lookup under another name gets 0,
    // which the employee rule treats as nobody logged in and passes over.
    int32_t CampoInteiro(const QString& Componente, const QString& Campo) override
    {
        return Componente == "QFuncionario" && Campo == "codfuncionario" ? FCod : 0;
    }

private:
    int32_t FCod;
};

// Local time three hours behind UTC, with no daylight saving, for the whole
// case: the payment's cancellation date carries the offset.
class FusoFixo {
public:
    // The zone is swapped when the object is built and put back when it goes out of scope. The
    // object must therefore stay alive while the code under test turns a local date into an
    // offset.
    explicit FusoFixo(const char* Tz)
    {
        // getenv returns a pointer into the environment itself. The text is copied into FAntes
        // before qputenv runs, because changing the variable may invalidate that pointer.
        const char* antes = std::getenv("TZ");
        // This tells a variable that was not set from one that was set to an empty text, since the
        // destructor has to remove the first and restore the second.
        FTinha = antes != nullptr;
        if (FTinha)
            FAntes = antes;
        qputenv("TZ", Tz);
        // The C library keeps the zone it has already read. Without tzset the new value of TZ
        // might not reach the local time conversions.
        tzset();
    }
    ~FusoFixo()
    {
        if (FTinha)
            qputenv("TZ", FAntes);
        else
            qunsetenv("TZ");
        // The restored zone has to be read again too, or the cases that follow could still run on
        // this one's offset.
        tzset();
    }

private:
    bool FTinha = false;
    QByteArray FAntes;
};

// These are the digits of the issuer's '11.111.111/0001-11' inserted in SetUp. The movement and
// its key are expected to carry the number without its punctuation.
const QString Cnpj = QStringLiteral("11111111000111");

// Sale 10: operator 3 (Ana), customer 5 (Carla), register 2 (number 3), an
// NFC-e "transmitida" in small letters, two items (the second cancelled, with
// no quantity) and two payments (the second cancelled at the card terminal).
class PayloadVendaPdv : public testsupport::DashboardSuite {
protected:
    // Each case starts from the same rows and the same clock. The base is set up first, then the
    // tables are emptied with referring rows listed before the rows they refer to, and then the
    // lookup rows go in ahead of the sale that points at them.
    void SetUp() override
    {
        DashboardSuite::SetUp();
        Esvazia({"produtovenda", "pgtomovimentoecf", "nfce", "venda", "modeloserie", "movimentoacumulado",
                 "funcionario", "caixa", "dispositivos", "emitente", "cidade", "produto", "grupo", "cliente",
                 "formapagamento"});
        // Several names are padded with blanks so that the expectations show which members are
        // trimmed: ' Ana ' becomes "Ana", while the product's 'Refri ' keeps its blank. Product 2
        // has no group, which gives the second item an empty group code and name.
        Local("insert into cidade (codcidade, nomecidade, uf) values (7, 'Recife', 'PE'); "
              "insert into emitente (codemitente, cnpjcpf, codcidade) values (1, '11.111.111/0001-11', 7); "
              "insert into modeloserie (codmodeloserie, modelo, serie) values (1, '65', '1'); "
              "insert into funcionario (codfuncionario, nome) values (3, ' Ana '), (7, 'Bia'), (9, 'Caio'); "
              "insert into caixa (codcaixa, numerocaixa) values (2, ' 3 '); "
              "insert into cliente (codcliente, razaosocialnome) values (5, ' Carla '); "
              "insert into grupo (codgrupo, nomegrupo) values (3, ' Bebidas '); "
              "insert into produto (codproduto, codgrupo, descricao) values (1, 3, 'Refri '), (2, null, 'Avulso'); "
              "insert into formapagamento (codformapagamento, descricao, nomepagamentonfce) "
              "values (1, 'Dinheiro', 'Dinheiro NFCe'), (2, 'Cartao', ' Cartao ')");
        // Competing columns hold different values so that a wrong choice shows. The order codes
        // are 5 and 9, the operator is 3 against seller 9, and the sale's own name is Dora against
        // customer Carla. The colon in dashboard_uuid is there because a colon also separates the
        // parts of the key.
        Local("insert into venda (codvenda, codmodeloserie, codcliente, nome, codcaixa, ecf, numeronf, dataemisao, "
              "horaemissao, dashboard_uuid, situacao, dfe_status, codmovimentoacumulado, codoperador, codvendedor, "
              "codpedido, codpedidovenda, sequenciadiaria, valortotalproduto, valorfrete, valorseguro, valortotalnf, "
              "descontoacrescimoproduto, acrescimoitens, descontoitens, informacaocomplementaradicional, "
              "justificativacancelamento, pagopor, presencacomprador, trocosolidario, cnpjcpf, "
              "informacaocomplementarfisco, vendaemcontigencia) values "
              "(10, 1, 5, 'Dora', 2, ' 7 ', 77, '2026-03-07', '14:05:09', 'ab:cd', 'FECHADO', 'AUTORIZADA', 120, 3, "
              "9, 9, 5, 15, 30, 4, 0.5, 33.5, -2.5, 1, 0, 'Obs/1', ' Desistiu ', '0', '1', true, '123', "
              "'fisco', false)");
        // dhrecibo, 14:06:00, is later than the sale's issue time of 14:05:09, so the closing date
        // can be told from the opening date.
        Local("insert into nfce (codvenda, status, cstat, xmotivo, chnfe, nprot, dhrecibo) values "
              "(10, ' transmitida ', '100', 'Autorizado o uso', '3526', '135', '2026-03-07 14:06:00')");
        // The database assigns the item's key, so it is read back with "returning" and compared
        // later. The total of 21 includes the surcharge of 1. The 0.5 sits in desconto and not in
        // descontoitem, which is 0.
        ItemA = Valor("insert into produtovenda (codvenda, codproduto, quantidade, valorunitario, valortotal, "
                      "descontoitem, acrescimoitem, desconto, acrescimo, statusatualizado, infadprod, "
                      "unidademedidavenda, codprodutovenda, nitemnfe, codbaixar, quantidadebaixar, sequenciapedido, "
                      "sequenciaentrega) values (10, 1, 2, 10, 21, 0, 1, 0.5, 0, null, 'sem gelo', 'UN', 44, 1, 0, "
                      "1.5, 6, 0) returning sequencia")
                    .toInt();
        // With quantity 0 a division for the unit price is impossible. The true in
        // statusatualizado is what marks this item as cancelled; the first item has null there and
        // stays active.
        ItemB = Valor("insert into produtovenda (codvenda, codproduto, quantidade, valorunitario, valortotal, "
                      "descontoitem, acrescimoitem, statusatualizado, imei, sequenciaapp) values "
                      "(10, 2, 0, 8, 0, 1, 0, true, ' IMEI-ITEM ', 3) returning sequencia")
                    .toInt();
        // This payment has an empty IMEI and no terminal data. It shows the members that fall back
        // to the movement's values and those that stay blank.
        Local("insert into pgtomovimentoecf (codpgtomovimentoecf, codvenda, codformapagamento, formapagamento, "
              "valorpago, troco, ecf, cancelado, datahora, nsu, codcaixa, prazo, cheque, tef, guiacheque, cartaopos, "
              "status, pixpsp, imei, canceladopos) values "
              "(501, 10, 1, ' Dinheiro ', 20, 2, '7', false, '2026-03-07 14:05:30', 'N1', 2, false, false, false, "
              "false, false, 'OK', false, '', false)");
        // Here cancelado is false and canceladopos is true, so the payment counts as cancelled
        // through the terminal flag alone. It has no datahora and an empty formapagamento, and it
        // carries two sequence numbers, 'N2' in nsu and ' 000123 ' in pay_nsu.
        Local("insert into pgtomovimentoecf (codpgtomovimentoecf, codvenda, codformapagamento, formapagamento, "
              "valorpago, troco, ecf, cancelado, nsu, codcaixa, prazo, cheque, tef, guiacheque, cartaopos, status, "
              "pixpsp, imei, pay_cnpj, pay_bandeira, pay_cartao, pay_operacao, pay_tipo, pay_nsu, pay_aid, pay_ns, "
              "pay_parcelas, pay_atk, pay_documentovinculado, pay_tipo_operacao, pix_pagador, respostasipag, "
              "canceladopos, canceladopos_data) values "
              "(502, 10, 2, '', 16.5, 3, '7', false, 'N2', 2, false, false, true, false, true, 'APROVADO', false, "
              "' POS-9 ', '01.234', 'VISA', '4111', 'CREDITO', 'TEF', ' 000123 ', 'A0', 'NS', '3x', 'ATK', 'DOC1', "
              "' ', 'João', 'r/1', true, '2026-03-07 15:00:00.250')");
        // The build reads the time from this clock. Fixing it at 2026-03-08 09:30 makes the
        // snapshot date, and the closing date of a sale without dates, exact values to compare
        // with.
        plat::SetClock([] { return QDateTime(QDate(2026, 3, 8), QTime(9, 30)); });
    }
    // The session is held outside the fixture, so it is cleared here. Otherwise the employee set
    // by one case would still be logged in during the next.
    void TearDown() override
    {
        DefinirSessaoDashboard(nullptr);
        DashboardSuite::TearDown();
    }

    // Keys of the two item rows as the database generated them. They can differ from run to run,
    // so the expectations use these members and not fixed numbers.
    int ItemA = 0;
    int ItemB = 0;
};

TEST_F(PayloadVendaPdv, ASaleBecomesOneMovementMemberByMember)
{
    // The zone must be set before the payload is built, because the second payment's extras turn a
    // local date into text with its offset. In a POSIX TZ value a positive number lies west of
    // UTC, so "<-03>3" means -03:00.
    FusoFixo fuso("<-03>3");
    // If the platform ignored TZ, the later offset check would fail for a reason unrelated to the
    // payload, so the case stops here.
    ASSERT_EQ(QDateTime(QDate(2026, 3, 7), QTime(15, 0)).offsetFromUtc(), -3 * 3600) << "TZ not honoured";

    // The operation and the document type go in with blanks and small letters and are expected
    // back trimmed and in capitals.
    const auto payload = ConstruirPayloadVendaPdv(10, " finalizacao ", " nfce ");
    // A reference into the payload, so the payload has to outlive the checks made through it.
    const TDashboardMovimento& m = *payload->Movimento();
    // The key is made of issuer, device, source and the sale's own identifier, joined by colons.
    // The identifier "ab:cd" becomes "ab-cd" so that it cannot be read as two parts.
    EXPECT_EQ(m.Chave_integracao, Cnpj + ":POS-9:PDV:ab-cd");
    EXPECT_EQ(m.Origem, "PDV");
    EXPECT_EQ(m.Operacao, "FINALIZACAO");
    EXPECT_EQ(m.Tipo, "NFCE");
    EXPECT_EQ(m.Status_movimento, "Transmitida");
    EXPECT_EQ(m.Cnpj_emitente, Cnpj);
    EXPECT_EQ(m.Imei, "POS-9"); // the first payment that has one
    EXPECT_EQ(m.Cod_movimento_app, Nullable<int32_t>(10));
    EXPECT_EQ(m.Cod_movimento_acumulado, Nullable<int32_t>(120));
    EXPECT_EQ(m.Cod_caixa, Nullable<int32_t>(2));
    EXPECT_EQ(m.Ecf, "7");
    // Operator 3 takes precedence over seller 9, who is on the same sale.
    EXPECT_EQ(m.Cod_funcionario, Nullable<int32_t>(3));
    EXPECT_EQ(m.Funcionario, "Ana");
    EXPECT_EQ(m.Cod_cliente, Nullable<int32_t>(5));
    EXPECT_EQ(m.Cliente, "Carla");
    EXPECT_EQ(m.Cod_movimento_local, "10");
    // The sale's codpedidovenda, 5, fills both the server's movement code, which is text, and
    // Cod_pedido further down. The codpedido of 9 appears in the extras alone.
    EXPECT_EQ(m.Cod_movimento_servidor, "5");
    EXPECT_EQ(m.Cod_venda, Nullable<int32_t>(10));
    EXPECT_EQ(m.Cod_mesa, Nullable<int32_t>());
    EXPECT_EQ(m.Cod_pedido, Nullable<int32_t>(5));
    EXPECT_EQ(m.Sequencia, Nullable<int32_t>(15));
    EXPECT_EQ(m.Data_snapshot, Opcional(Momento(2026, 3, 8, 9, 30)));
    // The issue date and the issue time are two columns, joined here into one moment.
    EXPECT_EQ(m.Data_abertura, Opcional(Momento(2026, 3, 7, 14, 5, 9)));
    // The closing date comes from the NFC-e's receipt date, not from the sale.
    EXPECT_EQ(m.Data_fechamento, Opcional(Momento(2026, 3, 7, 14, 6)));
    EXPECT_EQ(m.Data_cancelamento, Nullable<TDateTime>());
    EXPECT_EQ(m.Total_produtos, Nullable<double>(30));
    EXPECT_EQ(m.Taxa_entrega, Nullable<double>(4));
    EXPECT_EQ(m.Acrescimo, Nullable<double>(1));
    // The sale stores one signed adjustment, -2.5, which is expected back as a positive discount.
    // The surcharge of 1 checked above matches acrescimoitens.
    EXPECT_EQ(m.Desconto, Nullable<double>(2.5));
    EXPECT_EQ(m.Total_geral, Nullable<double>(33.5));
    EXPECT_EQ(m.Troco, Nullable<double>(2)); // not the change of the payment cancelled at the terminal
    EXPECT_EQ(m.Cancelado, Nullable<bool>(false));
    EXPECT_EQ(m.Fechado, Nullable<bool>(true));
    EXPECT_EQ(m.Observacoes, "Obs/1");
    // The extras are compared as one text, so the order of the members, their types and the values
    // for empty columns are all fixed by this check. ecf is trimmed here, while the cancellation
    // reason and the NFC-e status keep their blanks.
    EXPECT_EQ(m.Extras,
              R"({"tipo_documento_final":"NFCE","numero_caixa":"3","ecf":"7","dashboard_uuid":"ab:cd",)"
              R"("codpedido":9,"codpedidovenda":5,"codoperador":3,"numeronf":77,"numeronfmodelo0":0,)"
              R"("modelo":"65","serie":"1","dfe_status":"AUTORIZADA","contingencia":false,"valor_frete":4,)"
              R"("valor_seguro":0.5,"pagopor":"0","presenca_comprador":"1","troco_solidario":true,)"
              R"("cliente_documento":"123","informacao_fisco":"fisco","justificativa_cancelamento":" Desistiu ",)"
              R"("nfce_status":" transmitida ","nfce_cstat":"100","nfce_xmotivo":"Autorizado o uso",)"
              R"("nfce_chave":"3526","nfce_protocolo":"135"})");
    // The builder leaves the queue state blank. It is the store that fills it in when the movement
    // is saved.
    EXPECT_EQ(m.Status_fila, "");

    // An assertion and not an expectation, because the checks below index into the list.
    ASSERT_EQ(payload->Itens()->Count(), 2);
    const TDashboardMovimentoItem& a = (*payload->Itens())[0];
    EXPECT_EQ(a.Cancelado, Nullable<bool>(false));
    EXPECT_EQ(a.Sequencia, Nullable<int32_t>(ItemA));
    EXPECT_EQ(a.Cod_produto, Nullable<int32_t>(1));
    EXPECT_EQ(a.Cod_grupo, Nullable<int32_t>(3));
    EXPECT_EQ(a.Grupo, "Bebidas");
    EXPECT_EQ(a.Descricao, "Refri ");
    EXPECT_EQ(a.Quantidade, Nullable<double>(2));
    EXPECT_EQ(a.Valor_unitario, Nullable<double>(10)); // (21 - 1) / 2: before the item's surcharge
    // The total leaves out the surcharge: 21 - 1 + 0 = 20. The 0.5 reported as the discount on the
    // next line is not taken off here.
    EXPECT_EQ(a.Valor_total, Nullable<double>(20));
    EXPECT_EQ(a.Desconto, Nullable<double>(0.5));
    EXPECT_EQ(a.Acrescimo, Nullable<double>(1));
    EXPECT_EQ(a.Observacao, "sem gelo");
    EXPECT_EQ(a.Situacao, "ATIVO");
    EXPECT_EQ(a.Cod_funcionario, Nullable<int32_t>(3));
    EXPECT_EQ(a.Funcionario, "Ana");
    // The item has no IMEI of its own, so it takes the movement's.
    EXPECT_EQ(a.Imei, "POS-9");
    EXPECT_EQ(a.Unidade, "UN");
    // The extras show the item's stored IMEI, still empty, and not the "POS-9" that was filled in
    // above.
    EXPECT_EQ(a.Extras, R"({"codprodutovenda":44,"nitemnfe":1,"codbaixar":0,"quantidadebaixar":1.5,)"
                        R"("sequenciaapp":0,"sequenciapedido":6,"sequenciaentrega":0,"imei":""})");

    const TDashboardMovimentoItem& b = (*payload->Itens())[1];
    // The NFC-e is not cancelled, so this comes from the item's own flag. A single cancelled item
    // leaves the movement uncancelled.
    EXPECT_EQ(b.Cancelado, Nullable<bool>(true));
    EXPECT_EQ(b.Sequencia, Nullable<int32_t>(ItemB));
    EXPECT_EQ(b.Cod_grupo, Nullable<int32_t>());
    EXPECT_EQ(b.Grupo, "");
    EXPECT_EQ(b.Quantidade, Nullable<double>(0));
    EXPECT_EQ(b.Valor_unitario, Nullable<double>(8)); // no quantity: the unit price, never a non-number
    // The same sum as for the first item: stored total 0, less surcharge 0, plus descontoitem 1,
    // gives 1.
    EXPECT_EQ(b.Valor_total, Nullable<double>(1));
    EXPECT_EQ(b.Desconto, Nullable<double>(1));
    EXPECT_EQ(b.Acrescimo, Nullable<double>(0));
    EXPECT_EQ(b.Situacao, "CANCELADO");
    // The item's own IMEI comes before the movement's and is trimmed, while the extras just below
    // keep it as ' IMEI-ITEM '.
    EXPECT_EQ(b.Imei, "IMEI-ITEM");
    EXPECT_EQ(b.Extras, R"({"codprodutovenda":0,"nitemnfe":0,"codbaixar":0,"quantidadebaixar":0,)"
                        R"("sequenciaapp":3,"sequenciapedido":0,"sequenciaentrega":0,"imei":" IMEI-ITEM "})");

    ASSERT_EQ(payload->Pagamentos()->Count(), 2);
    const TDashboardMovimentoPgto& p1 = (*payload->Pagamentos())[0];
    // The payment's own key, codpgtomovimentoecf, serves as its sequence, so unlike the items it
    // is a known number.
    EXPECT_EQ(p1.Sequencia, Nullable<int32_t>(501));
    EXPECT_EQ(p1.Cod_forma_pagamento, Nullable<int32_t>(1));
    EXPECT_EQ(p1.Descricao_forma_pagamento, "Dinheiro");
    EXPECT_EQ(p1.Valor_pago, Nullable<double>(20));
    EXPECT_EQ(p1.Troco, Nullable<double>(2));
    EXPECT_EQ(p1.Data_pagamento, Opcional(Momento(2026, 3, 7, 14, 5, 30)));
    EXPECT_EQ(p1.Cancelado, Nullable<bool>(false));
    EXPECT_EQ(p1.Imei, "POS-9");
    EXPECT_EQ(p1.Cod_funcionario, Nullable<int32_t>(3));
    EXPECT_EQ(p1.Funcionario, "Ana");
    EXPECT_EQ(p1.Nome_pagador, "");
    // Without a terminal number the payment's own nsu is used. The second payment has both and
    // shows the terminal's number coming first.
    EXPECT_EQ(p1.Nsu, "N1");
    EXPECT_EQ(p1.Bandeira, "");
    EXPECT_EQ(p1.Tipo_operacao, "");
    EXPECT_EQ(p1.Documento_vinculado, "");
    EXPECT_EQ(p1.Tef, Nullable<bool>(false));
    EXPECT_EQ(p1.Numero_parcela, Nullable<int32_t>());
    EXPECT_EQ(p1.Data_vencimento, Nullable<TDateTime>());
    // canceladopos closes the text. When it is false no cancellation date follows it.
    EXPECT_EQ(p1.Extras,
              R"({"codpgtomovimentoecf":501,"ecf":"7","codcaixa":2,"status":"OK","prazo":false,"cheque":false,)"
              R"("guiacheque":false,"cartaopos":false,"pixpsp":false,"pay_tipo":"","pay_cnpj":"","pay_cartao":"",)"
              R"("pay_atk":"","pay_aid":"","pay_ns":"","pay_operacao":"","pix_psp":"","pix_chave":"",)"
              R"("pix_pagador":"","pix_pagador_documento":"","pix_endtoendid":"","pix_txid":"",)"
              R"("respostasipag":"","canceladopos":false})");

    const TDashboardMovimentoPgto& p2 = (*payload->Pagamentos())[1];
    EXPECT_EQ(p2.Sequencia, Nullable<int32_t>(502));
    EXPECT_EQ(p2.Descricao_forma_pagamento, "Cartao"); // the form's NFC-e name when the payment has none
    EXPECT_EQ(p2.Valor_pago, Nullable<double>(16.5));
    EXPECT_EQ(p2.Troco, Nullable<double>(3));
    // A payment without datahora has no payment date, and nothing such as the sale's date is put
    // in its place.
    EXPECT_EQ(p2.Data_pagamento, Nullable<TDateTime>());
    EXPECT_EQ(p2.Cancelado, Nullable<bool>(true));
    EXPECT_EQ(p2.Imei, "POS-9");
    EXPECT_EQ(p2.Nome_pagador, "João");
    // The terminal's number wins over 'N2' and is kept as it came, with its blanks and leading
    // zeros.
    EXPECT_EQ(p2.Nsu, " 000123 ");
    EXPECT_EQ(p2.Bandeira, "VISA");
    EXPECT_EQ(p2.Tipo_operacao, "CREDITO"); // a blank kind of operation gives way to the terminal's
    EXPECT_EQ(p2.Documento_vinculado, "DOC1");
    EXPECT_EQ(p2.Tef, Nullable<bool>(true));
    // The number of instalments is read from the text "3x". The first payment has no such text and
    // gives no value, not 0.
    EXPECT_EQ(p2.Numero_parcela, Nullable<int32_t>(3));
    EXPECT_EQ(p2.Extras,
              R"({"codpgtomovimentoecf":502,"ecf":"7","codcaixa":2,"status":"APROVADO","prazo":false,)"
              R"("cheque":false,"guiacheque":false,"cartaopos":true,"pixpsp":false,"pay_tipo":"TEF",)"
              R"("pay_cnpj":"01.234","pay_cartao":"4111","pay_atk":"ATK","pay_aid":"A0","pay_ns":"NS",)"
              R"("pay_operacao":"CREDITO","pix_psp":"","pix_chave":"","pix_pagador":"Jo\u00E3o",)"
              R"("pix_pagador_documento":"","pix_endtoendid":"","pix_txid":"","respostasipag":"r\/1",)"
              R"("canceladopos":true,"canceladopos_data":"2026-03-07T15:00:00.250-03:00"})");
}

// With the local time on UTC the offset is written as Z; without a date the
// member is left out.
TEST_F(PayloadVendaPdv, TheTerminalCancellationDateCarriesTheLocalOffsetOrZ)
{
    // The payment is built in memory, as the extras need nothing from the database. Only the end
    // of the text is compared, because the date is its last member.
    TPgtoVenda p;
    p.CanceladoPos = true;
    p.CanceladoPos_Data = Momento(2026, 3, 7, 9, 4, 5, 7);
    {
        // Each zone has its own block, so the former one is back in place before the next is set.
        FusoFixo fuso("UTC0");
        EXPECT_TRUE(CriarExtrasPagamentoVendaPdv(p).endsWith(R"("canceladopos_data":"2026-03-07T09:04:05.007Z"})"));
    }
    {
        // East of UTC the number in TZ is negative, so -5:30 stands for the +05:30 expected below.
        // The half hour shows that the minutes of the offset are written too.
        FusoFixo fuso("<+0530>-5:30");
        EXPECT_TRUE(
            CriarExtrasPagamentoVendaPdv(p).endsWith(R"("canceladopos_data":"2026-03-07T09:04:05.007+05:30"})"));
    }
    // A date can be missing in two ways, as no value at all or as a present zero date. Both must
    // leave the member out and not write the zero date.
    for (const Nullable<TDateTime>& semData : {Nullable<TDateTime>(), Nullable<TDateTime>(TDateTime())}) {
        p.CanceladoPos_Data = semData;
        EXPECT_TRUE(CriarExtrasPagamentoVendaPdv(p).endsWith(R"("canceladopos":true})"));
    }
}

// The NFC-e cancelled: the whole movement, every item and every payment are
// cancelled, on the NFC-e's receipt date, with the reason as the remarks.
TEST_F(PayloadVendaPdv, ACancelledNfceCancelsEveryItemAndPayment)
{
    Local("update nfce set status = 'Cancelada'");
    // The document type is left blank on purpose, and the movement then falls back to "PDV", both
    // in Tipo and in the extras.
    const auto payload = ConstruirPayloadVendaPdv(10, "cancelamento", "");
    const TDashboardMovimento& m = *payload->Movimento();
    EXPECT_EQ(m.Status_movimento, "Cancelada");
    EXPECT_EQ(m.Tipo, "PDV");
    EXPECT_EQ(m.Cancelado, Nullable<bool>(true));
    EXPECT_EQ(m.Fechado, Nullable<bool>(true));
    EXPECT_EQ(m.Data_fechamento, Opcional(Momento(2026, 3, 7, 14, 6)));
    EXPECT_EQ(m.Data_cancelamento, m.Data_fechamento);
    EXPECT_EQ(m.Observacoes, " Desistiu ");
    EXPECT_TRUE(m.Extras.startsWith(R"({"tipo_documento_final":"PDV",)")) << m.Extras.toStdString();
    // In the first case one item and one payment were still active. Here the cancelled NFC-e
    // overrides their own flags.
    for (const TDashboardMovimentoItem& i : *payload->Itens()) {
        EXPECT_EQ(i.Cancelado, Nullable<bool>(true));
        EXPECT_EQ(i.Situacao, "CANCELADO");
    }
    for (const TDashboardMovimentoPgto& p : *payload->Pagamentos())
        EXPECT_EQ(p.Cancelado, Nullable<bool>(true));

    // Without any NFC-e dates the movement closes at its opening, and without
    // an opening date at the time of the build.
    Local("delete from nfce; update venda set dfe_status = null, situacao = null");
    // With the NFC-e, dfe_status and situacao all gone, the status is derived from the operation,
    // so FINALIZACAO gives "Fechado". The closing date falls back from the missing receipt date to
    // the opening, 14:05:09.
    auto semNfce = ConstruirPayloadVendaPdv(10, "FINALIZACAO", "NFCE");
    EXPECT_EQ(semNfce->Movimento()->Status_movimento, "Fechado");
    EXPECT_EQ(semNfce->Movimento()->Data_fechamento, Opcional(Momento(2026, 3, 7, 14, 5, 9)));
    EXPECT_EQ(semNfce->Movimento()->Data_cancelamento, Nullable<TDateTime>());
    EXPECT_EQ(semNfce->Movimento()->Observacoes, "Obs/1");
    EXPECT_TRUE(semNfce->Movimento()->Extras.contains(R"("nfce_status":"")")) << "an empty record is still one";
    // Both the issue date and the exit date are removed, because the opening falls back from one
    // to the other. The issue time is still on the row, but a time without a date gives no
    // opening.
    Local("update venda set dataemisao = null, datasaida = null");
    semNfce = ConstruirPayloadVendaPdv(10, "FINALIZACAO", "NFCE");
    EXPECT_EQ(semNfce->Movimento()->Data_abertura, Nullable<TDateTime>());
    EXPECT_EQ(semNfce->Movimento()->Data_fechamento, Opcional(Momento(2026, 3, 8, 9, 30)));
}

// Operator 0: the register opening's employee, on the header, the items and
// the payments, over the employee logged in.
TEST_F(PayloadVendaPdv, TheRegisterOpeningNamesTheEmployeeWhenTheSaleHasNoOperator)
{
    // The three openings cover an employee who exists, a code 404 with no employee row, and no
    // employee at all. Setting the operator to 0 is what sends the search on to the opening.
    Local("insert into movimentoacumulado (codmovimentoacumulado, codcaixa, codfuncionario) "
          "values (120, 2, 7), (121, 2, 404), (122, 2, null); "
          "update venda set codoperador = 0");
    // Employee 9 is logged in and is also the sale's seller. An answer of 9 would show that the
    // opening had been passed over.
    DefinirSessaoDashboard(std::make_shared<SessaoFixa>(9));

    const auto payload = ConstruirPayloadVendaPdv(10, "FINALIZACAO", "NFCE");
    EXPECT_EQ(payload->Movimento()->Cod_funcionario, Nullable<int32_t>(7));
    EXPECT_EQ(payload->Movimento()->Funcionario, "Bia");
    for (const TDashboardMovimentoItem& i : *payload->Itens()) {
        EXPECT_EQ(i.Cod_funcionario, Nullable<int32_t>(7));
        EXPECT_EQ(i.Funcionario, "Bia");
    }
    for (const TDashboardMovimentoPgto& p : *payload->Pagamentos()) {
        EXPECT_EQ(p.Cod_funcionario, Nullable<int32_t>(7));
        EXPECT_EQ(p.Funcionario, "Bia");
    }

    // Whose sale it is: operator, opening, the one logged in, the seller.
    struct Caso {
        // The first four numbers are in the order in which they are tried. A candidate that is 0
        // or cannot be found hands over to the next, so {0, 121, 9, 1} passes the missing employee
        // 404 and ends at 9, Caio.
        int32_t operador, abertura, sessao, vendedor;
        int32_t esperado;
        const char* nome;
    } casos[] = {
        {3, 120, 9, 1, 3, "Ana"},  {0, 120, 9, 1, 7, "Bia"},  {0, 121, 9, 1, 9, "Caio"}, // operator row gone
        {0, 122, 9, 1, 9, "Caio"}, {0, 0, 9, 1, 9, "Caio"},   {0, 0, 0, 3, 3, "Ana"},
        {0, 0, 0, 0, 0, ""},
    };
    for (const Caso& c : casos) {
        // The session is shared state and not an argument, so each row of the table has to install
        // its own before the sale is looked up.
        DefinirSessaoDashboard(std::make_shared<SessaoFixa>(c.sessao));
        TVenda v;
        v.CodOperador = c.operador;
        v.CodMovimentoAcumulado = c.abertura;
        v.Codvendedor = c.vendedor;
        EXPECT_EQ(ObterCodFuncionarioVendaPdv(v), c.esperado) << c.operador << "/" << c.abertura;
        // The code and the name come from two separate calls. Checking both on the same sale shows
        // that they agree on whose sale it is.
        EXPECT_EQ(ObterNomeFuncionarioVendaPdv(v), c.nome) << c.operador << "/" << c.abertura;
    }

    // The outputs start with values that the call could not return by chance, so the check shows
    // that they were written.
    int32_t cod = -1;
    QString nome = "x";
    EXPECT_TRUE(CarregarFuncionarioMovimentoAcumulado(120, cod, nome));
    EXPECT_EQ(cod, 7);
    EXPECT_EQ(nome, "Bia");
    // On failure the outputs are cleared as well. The 7 and "Bia" left by the call before must not
    // remain as if they had been found.
    EXPECT_FALSE(CarregarFuncionarioMovimentoAcumulado(0, cod, nome));
    EXPECT_EQ(cod, 0);
    EXPECT_EQ(nome, "");
}

// A sale that is not there: one failure line, nothing queued; key 0: nothing
// at all. A sale that is there reaches the outbox under its key.
TEST_F(PayloadVendaPdv, TheEntryLogsAnUnknownSaleAndQueuesAKnownOne)
{
    // Standard error is captured around each call separately, since reading the captured text also
    // ends the capture.
    testing::internal::CaptureStderr();
    TDashboardSync::EnfileirarVendaPdv(0, "FINALIZACAO", "NFCE");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Log(), "");
    testing::internal::CaptureStderr();
    TDashboardSync::EnfileirarVendaPdv(404, "FINALIZACAO", "NFCE");
    // The line names the entry, its three arguments and the reason. The failure is reported here
    // and does not reach the caller as an exception.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "DashboardSync[EnfileirarVendaPdv 404 FINALIZACAO NFCE]: Venda PDV nao localizada para dashboard\n");
    EXPECT_TRUE(Log().contains("DashboardSync[EnfileirarVendaPdv 404 FINALIZACAO NFCE]")) << Log().toStdString();
    EXPECT_TRUE(Log().contains("Venda PDV nao localizada para dashboard")) << Log().toStdString();
    EXPECT_FALSE(PossuiEnfileiramentoPendente());
    EXPECT_EQ(Contar(), 0);

    TDashboardSync::EnfileirarVendaPdv(10, "FINALIZACAO", "NFCE");
    // The entry returns before the movement is stored, so the case waits for the row to appear. It
    // stops on a timeout and shows the log, because the counts below would mean nothing without
    // the header.
    ASSERT_TRUE(Aguardar([&] { return Contar() == 1; }, 10000)) << Log().toStdString();
    EXPECT_EQ(Contar("chave_integracao = '" + Cnpj + ":POS-9:PDV:ab-cd'"), 1);
    // The items and payments can be counted as soon as the header is visible, because the store
    // commits them together.
    EXPECT_EQ(Valor("select count(*) from dashboard_movimento_item").toInt(), 2);
    EXPECT_EQ(Valor("select count(*) from dashboard_movimento_pgto").toInt(), 2);
}

// ---------------------------------------------------------------- rules

TEST_F(PayloadVendaPdv, StatusNormalisationCancelledAndFinished)
{
    // Known statuses are matched without regard to case, outer blanks or the missing accent, and
    // come back in one spelling. An unknown text is only trimmed: " Pendente " gives "Pendente",
    // but "pendente" keeps its small letter. Every cancelled status also counts as finished, while
    // AUTORIZADA counts as neither.
    struct Caso {
        const char* status;
        const char* normal;
        bool cancelado, fechado;
    } casos[] = {
        {"Fechado", "Fechado", false, true},
        {" fechado ", "Fechado", false, true},
        {"CONTINGÊNCIA", "Contingência", false, true},
        {"contingência", "Contingência", false, true}, // the accented small letter too
        {"Contingencia", "Contingência", false, true},
        {"transmitida", "Transmitida", false, true},
        {"Cancelada", "Cancelada", true, true},
        {"CANCELADO", "Cancelado", true, true},
        {"Contingência Inut.", "Contingência Inut.", true, true},
        {"contingencia inut.", "Contingência Inut.", true, true},
        {"Inutilizada", "Inutilizada", true, true},
        {" Pendente ", "Pendente", false, false},
        {"pendente", "pendente", false, false},
        {"AUTORIZADA", "AUTORIZADA", false, false},
        {"", "", false, false},
        {"  ", "", false, false},
    };
    for (const Caso& c : casos) {
        const QString s = QString::fromUtf8(c.status);
        EXPECT_EQ(NormalizarStatusVendaPdv(s), QString::fromUtf8(c.normal)) << c.status;
        // The raw text goes in here too, not the normalised one, so callers need not normalise a
        // status before asking.
        EXPECT_EQ(StatusVendaPdvCancelado(s), c.cancelado) << c.status;
        EXPECT_EQ(StatusVendaPdvFechado(s), c.fechado) << c.status;
    }
}

TEST_F(PayloadVendaPdv, TheMovementStatusComesFromTheNfceTheSaleOrTheOperation)
{
    // The rows follow the order of the search: the NFC-e's status, the sale's dfe_status, its
    // situacao, a cancelling operation, contingency, and last "Fechado". A blank text passes to
    // the next source. A cancellation wins over contingency, as the fifth row shows.
    struct Caso {
        // When false a null NFC-e is passed, so the status written in the row must have no effect
        // on the result.
        bool comNfce;
        const char* nfce;
        const char* dfe;
        const char* situacao;
        bool contingencia;
        const char* operacao;
        const char* esperado;
    } casos[] = {
        {true, " transmitida ", "AUTORIZADA", "FECHADO", false, "FINALIZACAO", "Transmitida"},
        {true, " ", " Cancelada ", "FECHADO", false, "FINALIZACAO", "Cancelada"},
        {false, "Cancelada", "", " pendente ", false, "FINALIZACAO", "pendente"}, // no record: its status unseen
        {true, "", "", "", false, "cancelamento", "Cancelado"},
        {false, "", "", "", true, " Cancelamento ", "Cancelado"},
        {true, "", "", "", true, "FINALIZACAO", "Contingência"},
        {true, "", "", "", false, "FINALIZACAO", "Fechado"},
        {false, "", "", "", false, "", "Fechado"},
    };
    for (const Caso& c : casos) {
        TVenda v;
        v.Dfe_Status = c.dfe;
        v.Situacao = c.situacao;
        v.VendaEmContigencia = c.contingencia;
        TNFce n;
        n.Status = c.nfce;
        EXPECT_EQ(ObterStatusMovimentoVendaPdv(c.operacao, v, c.comNfce ? &n : nullptr), QString::fromUtf8(c.esperado))
            << c.nfce << "|" << c.dfe << "|" << c.situacao << "|" << c.operacao;
    }
}

TEST_F(PayloadVendaPdv, KeyForms)
{
    // A sale with its own identifier uses that. Otherwise the key is put together from register
    // number, date and time, opening and daily sequence. In the second row register 2 has number
    // 3, so the end is 3:20240301140509:120:15. Missing parts become SEM_CAIXA and SEM_DATA, so
    // the number of parts stays the same.
    struct Caso {
        const char* uuid;
        int32_t caixa;
        const char* ecf;
        TDateTime emissao;
        const char* hora;
        int32_t abertura, sequencia;
        QString esperado;
    } casos[] = {
        {" a1:b2 ", 2, "", TDateTime(), "", 120, 15, Cnpj + ":IMEI:PDV:a1-b2"},
        {"", 2, "", Momento(2024, 3, 1), "14:05:09", 120, 15, Cnpj + ":IMEI:PDV:3:20240301140509:120:15"},
        {"  ", 2, "", Momento(2024, 3, 1), "", 120, 15, Cnpj + ":IMEI:PDV:3:20240301000000:120:15"},
        {"", 99, " E:1 ", TDateTime(), "", 0, 0, Cnpj + ":IMEI:PDV:E-1:SEM_DATA:0:0"}, // no such register
        {"", 0, "", TDateTime(), "", 0, 0, Cnpj + ":IMEI:PDV:SEM_CAIXA:SEM_DATA:0:0"},
    };
    for (const Caso& c : casos) {
        TVenda v;
        v.Dashboard_uuid = c.uuid;
        v.CodCaixa = c.caixa;
        // The ECF is left unset when the row gives none, which is what leads to SEM_CAIXA when
        // there is no register either.
        if (*c.ecf)
            v.Ecf = QString(c.ecf);
        v.Dataemisao = vt::TDate(c.emissao.value);
        v.Horaemissao = c.hora;
        v.CodMovimentoAcumulado = c.abertura;
        v.SequenciaDiaria = c.sequencia;
        EXPECT_EQ(ConstruirChaveVendaPdv(v, Cnpj, "IMEI"), c.esperado) << c.uuid << "/" << c.caixa;
    }
    // The part is trimmed first and its colons are replaced afterwards. " : " therefore still has
    // content and gives "-", while a part of blanks alone gives the fallback.
    EXPECT_EQ(NormalizarParteChaveVendaPdv(" : ", "F"), "-");
    EXPECT_EQ(NormalizarParteChaveVendaPdv(" \t", "F"), "F");
}

TEST_F(PayloadVendaPdv, DateAndTimeCombined)
{
    const TDateTime dia = Momento(2024, 3, 1);
    // A time that cannot be read leaves the date as it was, including any time it already had. The
    // row with 10:00 and an empty text stays at 10:00, and "25:00" leaves midnight. Without a date
    // the result is empty whatever the time says.
    struct Caso {
        TDateTime data;
        const char* hora;
        TDateTime esperado;
    } casos[] = {
        {dia, "14:05:09", Momento(2024, 3, 1, 14, 5, 9)},
        {dia, " 8:30 ", Momento(2024, 3, 1, 8, 30)},
        {Momento(2024, 3, 1, 10), "14:05:09", Momento(2024, 3, 1, 14, 5, 9)}, // the day's own time is replaced
        {Momento(2024, 3, 1, 10), "", Momento(2024, 3, 1, 10)},
        {dia, "25:00", dia},
        {dia, "14h05", dia},
        {dia, "01/03/2024", dia}, // a date is no time of day
        {dia, "", dia},
        {TDateTime(), "14:05:09", TDateTime()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CombinarDataHoraVendaPdv(c.data, c.hora), c.esperado) << c.hora;

    // The opening: the issue date and time, else the exit date and time.
    TVenda v;
    v.Datasaida = vt::TDate(vt::EncodeDate(2024, 3, 2));
    v.Horasaida = QString("09:00");
    EXPECT_EQ(ObterDataAberturaVendaPdv(v), Momento(2024, 3, 2, 9));
    v.Dataemisao = vt::TDate(dia.value);
    // An unreadable issue time does not send the search on to the exit date. The issue date is
    // present, so it wins and stands at midnight.
    v.Horaemissao = "bad";
    EXPECT_EQ(ObterDataAberturaVendaPdv(v), dia);
    EXPECT_EQ(ObterDataAberturaVendaPdv(TVenda()), TDateTime());
}

TEST_F(PayloadVendaPdv, ChangeCustomerOrderAndRegisterNumber)
{
    struct Pgto {
        double troco;
        bool cancelado, canceladoPos;
    };
    vt::TObjectList<TPgtoVenda> pagamentos;
    // Both kinds of cancelled payment are left out of the change, so 2 + 0.5 = 2.5 and the 3 and
    // the 5 are not counted.
    for (const Pgto& p : {Pgto{2, false, false}, Pgto{3, false, true}, Pgto{5, true, false}, Pgto{0.5, false, false}}) {
        TPgtoVenda& novo = pagamentos.Add(std::make_unique<TPgtoVenda>());
        novo.Troco = p.troco;
        novo.Cancelado = p.cancelado;
        novo.CanceladoPos = p.canceladoPos;
    }
    EXPECT_DOUBLE_EQ(SomarTrocoPagamentosVendaPdv(&pagamentos), 2.5);
    EXPECT_EQ(SomarTrocoPagamentosVendaPdv(nullptr), 0);

    // The registered customer's name comes first, then the name typed on the sale, then
    // "Consumidor Final". Each one is trimmed before it is judged to be empty.
    struct Cliente {
        const char* doCliente;
        const char* daVenda;
        const char* esperado;
    } clientes[] = {
        {" Carla ", "Dora", "Carla"}, {" ", " Dora ", "Dora"}, {"", "\t", "Consumidor Final"}};
    for (const Cliente& c : clientes) {
        TVenda v;
        v.Cli_RazaoSocialNome = c.doCliente;
        v.Nome = c.daVenda;
        EXPECT_EQ(ObterClienteVendaPdv(v), c.esperado) << c.doCliente << "/" << c.daVenda;
    }

    TVenda v;
    // Both order codes are set, and codpedidovenda wins. codpedido is used once the first is 0.
    v.CodPedidoVenda = 5;
    v.CodPedido = 9;
    EXPECT_EQ(ObterCodPedidoVendaPdv(v), 5);
    v.CodPedidoVenda = 0;
    EXPECT_EQ(ObterCodPedidoVendaPdv(v), 9);

    // The register's number; the ECF when the register is unknown or has none.
    Local("insert into caixa (codcaixa, numerocaixa) values (4, null)");
    v.Ecf = QString(" 7 ");
    // Register 2 has a number, register 4 exists without one, 99 has no row, and 0 means no
    // register. The last three give the ECF, trimmed from " 7 " to "7".
    for (const auto& [caixa, numero] : {std::pair{2, "3"}, std::pair{4, "7"}, std::pair{99, "7"}, std::pair{0, "7"}}) {
        v.CodCaixa = caixa;
        EXPECT_EQ(ObterNumeroCaixaVendaPdv(v), numero) << caixa;
    }

    // The IMEI: the first payment that has one, else the register's fallback.
    v.CodCaixa = 2;
    // No payment has an IMEI yet, so the device name is made from the register's code, 2, and not
    // from its number, 3.
    EXPECT_EQ(ObterImeiVendaPdv(v, &pagamentos), "CAIXA2");
    // The second payment was cancelled at the terminal and still supplies the device. Its change
    // is left out of the sum, but its place in the list decides here.
    pagamentos[1].Imei = " P-2 ";
    pagamentos[2].Imei = "P-3";
    EXPECT_EQ(ObterImeiVendaPdv(v, &pagamentos), "P-2");
}

// Without an NFC-e record the sale's extras carry no NFC-e members.
TEST_F(PayloadVendaPdv, SaleExtrasWithoutAnNfceRecord)
{
    TVenda v;
    v.Dashboard_uuid = "u/1";
    const QString semNfce = CriarExtrasVendaPdv(v, nullptr, "PDV", "", "");
    EXPECT_TRUE(semNfce.endsWith(R"("justificativa_cancelamento":""})")) << semNfce.toStdString();
    EXPECT_TRUE(semNfce.contains(R"("dashboard_uuid":"u\/1")"));
    // An NFC-e object that is present but empty still adds its five members, with empty texts. A
    // null pointer, as in the call above, leaves them out.
    TNFce vazio;
    EXPECT_TRUE(CriarExtrasVendaPdv(v, &vazio, "PDV", "", "")
                    .endsWith(R"("nfce_status":"","nfce_cstat":"","nfce_xmotivo":"","nfce_chave":"","nfce_protocolo":""})"));
}

} // namespace
}  // namespace payload_venda_pdv_test
