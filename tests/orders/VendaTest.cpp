// Sales and sale payments on the suite's local database: the sale's three totals,
// the statements the two reads send (columns, qualifiers, aliases), the inner and
// left joins over rows that are gone, the customer's document apart from the sale's,
// the columns written as null, and the payments with and without the cancelled ones.
#include "Controller.PgtoVenda.h"
#include "Controller.Venda.h"
#include "RecordsFixture.h"
#include "SqlTrace.h"
#include "vtDateTime.h"

#include <algorithm>

using namespace vt;
using orderstest::Registros;

namespace {

// ---------------------------------------------------------------- totals

TEST(VendaTotais, SurchargeDiscountAndDocumentTotal)
{
    // Each row holds the signed adjustment, the items' surcharge and discount, then the two totals
    // expected. The sign picks the side: 2.5 joins the surcharge (1 + 2.5 = 3.5) and leaves the
    // discount at 3, while -2.5 joins the discount as a positive amount (3 + 2.5 = 5.5) and leaves
    // the surcharge at 1.
    struct Caso {
        double ajuste, acrescimoItens, descontoItens;
        double acrescimo, desconto;
    } casos[] = {
        {0, 1, 3, 1, 3},
        {2.5, 1, 3, 3.5, 3},
        {-2.5, 1, 3, 1, 5.5},
        {0, 0, 0, 0, 0},
        {-0.01, 0, 0, 0, 0.01},
    };
    for (const Caso& c : casos) {
        TVenda v;
        v.DescontoAcrescimoProduto = c.ajuste;
        v.AcrescimoItens = c.acrescimoItens;
        v.DescontoItens = c.descontoItens;
        EXPECT_DOUBLE_EQ(v.AcrescimoTotal(), c.acrescimo) << "adjustment " << c.ajuste;
        EXPECT_DOUBLE_EQ(v.DescontoTotal(), c.desconto) << "adjustment " << c.ajuste;
    }

    // The adjustment enters the document total with its own sign: 100 + 5 + 2 + 10 + 1 is 118,
    // which -8 turns into 110 and 8 into 126.
    struct Total {
        double produtos, st, ipi, frete, seguro, ajuste;
        double esperado;
    } totais[] = {
        {100, 5, 2, 10, 1, -8, 110}, // a discount lowers the document
        {100, 5, 2, 10, 1, 8, 126},  // a surcharge raises it
        {0, 0, 0, 0, 0, 0, 0},
        {0.1, 0.2, 0, 0, 0, 0, 0.1 + 0.2}, // nothing rounded
    };
    for (const Total& t : totais) {
        TVenda v;
        v.Valortotalproduto = t.produtos;
        v.Valorst = t.st;
        v.Valoripi = t.ipi;
        v.Valorfrete = t.frete;
        v.Valorseguro = t.seguro;
        v.DescontoAcrescimoProduto = t.ajuste;
        // None of these enter the document total.
        v.Valoriss = 7;
        v.Valoricms = 9;
        v.AcrescimoItens = 4;
        v.DescontoItens = 6;
        // A stale total is set beforehand, so the method must replace it and not add to it: the
        // row of zeros has to bring 999 down to 0.
        v.Valortotalnf = 999;
        v.AjustaValorTotal();
        // The comparison is exact on purpose. With 0.1 and 0.2 the sum is a double slightly above
        // 0.3, and a total rounded to cents would fail here.
        EXPECT_EQ(v.Valortotalnf, t.esperado) << "products " << t.produtos << " adjustment " << t.ajuste;
    }
}

// ---------------------------------------------------------------- columns

// The columns a record's select names without a table alias.
QStringList SemQualificador(const ClassInfo& info)
{
    // A property may have no column, so campo() is tested before it is used. Names are lower-cased
    // because PostgreSQL folds unquoted identifiers, and the catalogue query further down compares
    // them as stored there.
    QStringList nus;
    for (const PropInfo& p : info.properties())
        if (p.campo() && p.campo()->AliasPg.isEmpty() && !p.has(IgnorePg) && !p.has(CampoJoinPg))
            nus << p.campo()->NamePg.toLower();
    return nus;
}

// The expected select list, in the order the record declares its columns. It is used twice: split
// at ", " and compared item by item, and pasted whole into the expected statement. Separators must
// therefore stay exactly a comma and one space, and a new or moved column has to be placed here in
// the same position.
const QString kColunasVenda =
    "v.codvenda, v.codcliente, v.codmodeloserie, v.codformapagamento, v.codvendedor, v.codcfop, v.finalidade, "
    "v.numeronf, v.ecf, v.dataemisao, v.horaemissao, v.datasaida, v.horasaida, v.dashboard_uuid, v.situacao, "
    "v.basecalculoicms, v.valoricms, v.basecalculost, v.valorst, v.valoriss, v.valorfrete, v.valorseguro, "
    "v.valoripi, v.valortotalnf, v.descontoacrescimoproduto, v.valortotalproduto, v.pagopor, v.presencacomprador, "
    "v.informacaocomplementaradicional, v.informacaocomplementarfisco, v.acrescimoitens, v.descontoitens, "
    "v.codcaixa, v.valorpis, v.valorcofins, v.totalibpt, v.cnfe, cf.nomecfop, ms.modelo, ms.serie, v.cnpjcpf, "
    "v.nome, v.entrega, v.sincronizado, v.dfe_status, v.justificativacancelamento, v.codvendaorigemcontigencia, "
    "v.vendaemcontigencia, v.datahoraentradacontigencia, v.inautorizacaosolicitacao, autorizacaofp, "
    "retornoconfirmacaofp, cupomvinculadofp, nuautorizacao, mensagemretornofp, codfarmaciapopular, "
    "codmovimentoacumulado, codoperador, codpedido, v.trocosolidario, v.codpedidovenda, v.sequenciadiaria, "
    "v.codcupomdesconto, v.valorcupomdesconto, v.capturavideo_arquivo, versaoapp, numeronfmodelo0, "
    "cli.razaosocialnome as cli_razaosocialnome, cli.cnpjcpf as cli_cnpjcpf, cli.email as cli_email, "
    "cli.telefone as cli_telefone, v.vicmsmono, v.vicmsmonoreten, v.vicmsmonoret, v.qbcmono, v.qbcmonoret, "
    "v.valoroutrasdespesas, v.entrega_obs, v.entrega_volumes, v.vfcp, v.irrf, v.vicmsdeson, v.vfunttel, v.vfust, "
    "v.vretpis, v.vretcofins, v.vretcsll, tipooperacao_id, istot_vis, ibscbstot_vbcibscbs, "
    "ibscbstot_gibs_gibsuftot_vdif, ibscbstot_gibs_gibsuftot_vdevtrib, ibscbstot_gibs_gibsuftot_vibsuf, "
    "ibscbstot_gibs_gibsmuntot_vdif, ibscbstot_gibs_gibsmuntot_vdevtrib, ibscbstot_gibs_gibsmuntot_vibsmun, "
    "ibscbstot_gibs_vibs, ibscbstot_gibs_vcredpres, ibscbstot_gibs_vcredprescondsus, ibscbstot_gcbs_vdif, "
    "ibscbstot_gcbs_vdevtrib, ibscbstot_gcbs_vcbs, ibscbstot_gcbs_vcredpres, ibscbstot_gcbs_vcredprescondsus, "
    "ibscbstot_gmono_vibsmono, ibscbstot_gmono_vcbsmono, ibscbstot_gmono_vibsmonoreten, "
    "ibscbstot_gmono_vcbsmonoreten, ibscbstot_gmono_vibsmonoret, ibscbstot_gmono_vcbsmonoret, "
    "ibscbstot_gestornocred_vibsestcred, ibscbstot_gestornocred_vcbsestcred, vnftot, "
    "vendaestornocreditoregimeespecial, v.codenderecoentrega";

// Same use as the sale's list. The fp columns come from the joined payment form and the pg ones
// from the payment itself; codpedidocomanda, the last, is the one sent without an alias.
const QString kColunasPgto =
    "pg.codpgtomovimentoecf, pg.codvenda, pg.codformapagamento, pg.formapagamento, fp.nomepagamentonfce, "
    "pg.valorpago, pg.troco, pg.ecf, pg.vinculado, pg.cancelado, pg.datahora, pg.nsu, pg.codcaixa, pg.prazo, "
    "pg.cheque, pg.tef, pg.guiacheque, pg.cartaopos, pg.codmovimentoacumulado, pg.status, pg.pay_tipo_operacao, "
    "pg.valordescontocupom, pg.valoracrescimocupom, pg.codpromocao, pg.codrespostatef, "
    "pg.codrespostatefcancelamento, pg.pixpsp, pg.codpedidovenda, pg.codpgtopedidovenda, fp.pdvlivrocaixa, "
    "fp.codplanodecontascaixa, fp.tipotratamento, pg.sequenciaapp, pg.imei, pg.pay_cnpj, pg.pay_bandeira, "
    "pg.pay_cartao, pg.pay_operacao, pg.pay_valor, pg.pay_tipo, pg.pay_data, pg.pay_hora, pg.pay_nsu, pg.pay_aid, "
    "pg.pay_ns, pg.pay_parcelas, pg.pay_atk, pg.pay_documentovinculado, pg.pix_psp, pg.pix_chave, pg.pix_pagador, "
    "pg.pix_pagador_documento, pg.pix_endtoendid, pg.pix_txid, pg.respostasipag, pg.canceladopos, "
    "pg.canceladopos_data, pg.arqbackup, pg.codtransacaopagamento, codpedidocomanda";

TEST(VendaColunas, BareColumnsAndJsonKeys)
{
    // Both sides are lists, so a column that is missing, extra, out of order or under another
    // alias fails the comparison.
    EXPECT_EQ(orderstest::SelectDe(TVenda::StaticClassInfo(), true), kColunasVenda.split(", "));
    EXPECT_EQ(orderstest::SelectDe(TPgtoVenda::StaticClassInfo(), true), kColunasPgto.split(", "));
    // The 38 are the names without a prefix in kColunasVenda, from autorizacaofp to
    // vendaestornocreditoregimeespecial. A column added without an alias changes both this count
    // and that list.
    EXPECT_EQ(SemQualificador(TVenda::StaticClassInfo()).size(), 38);
    EXPECT_EQ(SemQualificador(TPgtoVenda::StaticClassInfo()), QStringList({"codpedidocomanda"}));

    // Columns declared in mixed case are lower-cased in JSON too.
    const QString json = TVenda().ToJSON();
    // The fragments also fix how an untouched sale is written: 0 for a plain number, an empty
    // string for text and null for a nullable amount. The opening quote is part of each fragment,
    // so "cnpjcpf" cannot be found inside "cli_cnpjcpf" and both keys have to be there.
    for (const char* membro : {R"("sequenciadiaria":0)", R"("inautorizacaosolicitacao":"")", R"("vicmsdeson":null)",
                               R"("cli_cnpjcpf":"")", R"("cnpjcpf":"")"})
        EXPECT_TRUE(json.contains(QLatin1String(membro))) << membro;
}

// ---------------------------------------------------------------- reads

// Sale 1: model 1, operation 5102, customer 5, its own document apart from the
// customer's. Sale 2: its customer gone, no operation. Sales 3 and 4: no model
// and a model that is gone.
class Vendas : public Registros {
protected:
    // Sale 3 has a null model and sale 4 points to model 9, which is not inserted; sale 2 points
    // to customer 99, also absent. The later tests rely on these keys.
    void SetUp() override
    {
        Registros::SetUp();
        // The base SetUp, which has to run first, already clears the customers and the payment
        // forms; these are the other tables whose rows are inserted with fixed keys here or in the
        // derived fixture. Rows left by an earlier case would collide with those keys.
        Esvazia({"pgtomovimentoecf", "venda", "modeloserie", "cfop"});
        // After setval to 40 the sequence hands out 41 next, clear of the keys 1 to 4 written by
        // hand. Columns left out of the insert, such as vicmsdeson and numeronfmodelo0, stay null,
        // and the read test depends on that.
        Local("insert into modeloserie (codmodeloserie, modelo, serie) values (1, '65', '1'); "
              "insert into cfop (codcfop, codigo, nomecfop) values (5102, 5102, 'Venda de mercadoria'); "
              "insert into cliente (codcliente, razaosocialnome, cnpjcpf, email, telefone) "
              "values (5, 'Carla', '123.456.789-09', 'c@x', '1133'); "
              "insert into venda (codvenda, codmodeloserie, codcfop, codcliente, cnpjcpf, nome, numeronf, "
              "sequenciadiaria, situacao, codpedido, versaoapp, vnftot, vretpis, descontoacrescimoproduto, "
              "acrescimoitens, descontoitens, dataemisao, inautorizacaosolicitacao) values "
              "(1, 1, 5102, 5, '98765432100', 'Dora', 77, 12, 'AUTORIZADA', 10, '3.1', 99.5, 1.25, -2.5, 1, 3, "
              "'2026-03-07', 'pedido 4'), "
              "(2, 1, null, 99, null, null, 78, null, null, null, null, null, null, 0, 0, 0, null, null), "
              "(3, null, 5102, 5, null, null, 79, null, null, null, null, null, null, 0, 0, 0, null, null), "
              "(4, 9, 5102, 5, null, null, 80, null, null, null, null, null, null, 0, 0, 0, null, null); "
              // A sale saved with key 0 takes the next one from the sequence.
              "select setval(pg_get_serial_sequence('venda', 'codvenda'), 40)");
    }
};

TEST_F(Vendas, TheReadSendsEveryColumnQualifiedOrBareAsDeclared)
{
    // The recorder is created after SetUp has run and just before the call, so the single entry
    // expected below means the sale and its joined data come from one statement.
    SqlTrace::Recorder rec;
    TController_Venda::GetVenda(1);
    ASSERT_EQ(rec.Entries().size(), 1);
    // The whole text is compared, including the double spaces between the joins and the line break
    // before the where. A change in spacing alone fails this test.
    EXPECT_EQ(rec.Entries()[0].Sql,
              "SELECT " + kColunasVenda +
                  "  FROM venda v  left join cfop cf on cf.codcfop=v.codcfop  inner join modeloserie ms on "
                  "ms.codmodeloserie = v.codmodeloserie  left join cliente cli on cli.codcliente = v.codcliente  \n"
                  " where (v.codvenda = :p_0)");
    ASSERT_EQ(rec.Entries()[0].Params.size(), 1);
    // The key travels as a bound value; the statement's text carries only the placeholder :p_0.
    EXPECT_EQ(rec.Entries()[0].Params[0].second, QVariant(1));
}

TEST_F(Vendas, ASaleNeedsItsModelButNotItsCustomerOrOperation)
{
    // The joins explain the results. The model is an inner join, so a null key (sale 3) or one
    // without a row (sale 4) removes the sale itself. Customer and operation are left joins, so
    // sale 2 is still read, with their texts empty.
    struct Caso {
        int32_t codigo;
        int32_t lido; // 0: not found
        const char* cliente;
        const char* cfop;
    } casos[] = {
        {1, 1, "Carla", "Venda de mercadoria"},
        {2, 2, "", ""},
        {3, 0, "", ""}, // no model
        {4, 0, "", ""}, // a model that is gone
        {99, 0, "", ""},
        {0, 0, "", ""},
        {-1, 0, "", ""},
    };
    for (const Caso& c : casos) {
        const auto v = TController_Venda::GetVenda(c.codigo);
        // A sale that is not found is still an object, with Codvenda 0 and empty texts. Callers
        // have to look at the key and not at the pointer.
        ASSERT_NE(v, nullptr) << c.codigo;
        EXPECT_EQ(v->Codvenda, c.lido) << c.codigo;
        EXPECT_EQ(v->Cli_RazaoSocialNome, c.cliente) << c.codigo;
        EXPECT_EQ(v->NomeCfop, c.cfop) << c.codigo;
    }

    const auto v = TController_Venda::GetVenda(1);
    EXPECT_EQ(v->Modelo, "65");
    EXPECT_EQ(v->serie, "1");
    // The two documents have the same column name in their tables and differ only by alias, so
    // distinct values show that neither was read into the other's field.
    EXPECT_EQ(v->CnpjCpf, "98765432100");
    EXPECT_EQ(v->Cli_CnpjCpf, "123.456.789-09");
    EXPECT_EQ(v->Nome, "Dora");
    EXPECT_EQ(v->Cli_Email, "c@x");
    EXPECT_EQ(v->Cli_Telefone, "1133");
    EXPECT_EQ(v->SequenciaDiaria, 12);
    EXPECT_EQ(v->InAutorizacaoSolicitacao, "pedido 4");
    EXPECT_EQ(v->CodPedido, 10);
    EXPECT_EQ(v->VersaoApp, "3.1");
    EXPECT_DOUBLE_EQ(v->Vnftot, 99.5);
    EXPECT_EQ(v->Dataemisao, TDate(EncodeDate(2026, 3, 7)));
    // Null and zero are kept apart in the nullable amounts: this column was never written and has
    // no value, while vretpis brings back its 1.25.
    EXPECT_FALSE(v->vICMSDeson.GetHasValue());
    EXPECT_DOUBLE_EQ(v->vRetPIS.GetValueOrDefault(), 1.25);
    EXPECT_FALSE(v->NumeroNfModelo0.GetHasValue());
    // The totals work on the stored values too: with adjustment -2.5 and item amounts 1 and 3, the
    // surcharge is 1 and the discount 3 + 2.5 = 5.5.
    EXPECT_DOUBLE_EQ(v->AcrescimoTotal(), 1);
    EXPECT_DOUBLE_EQ(v->DescontoTotal(), 5.5);
}

TEST_F(Vendas, TheCustomersDocumentAndTheSalesAreApartInCriteria)
{
    // Each document is searched under both names. The two rows that expect nothing matter as much
    // as the others: if a criterion went to the wrong table, they would find sale 1.
    struct Caso {
        const char* coluna;
        const char* valor;
        QList<int32_t> vendas;
    } casos[] = {{"cnpjcpf", "98765432100", {1}},
                 {"cnpjcpf", "123.456.789-09", {}},
                 {"cli_cnpjcpf", "123.456.789-09", {1}},
                 {"cli_cnpjcpf", "98765432100", {}}};
    for (const Caso& c : casos) {
        QList<int32_t> achadas;
        // The variable keeps the DAO alive for the whole loop over what the chained call returns.
        // It is fetched inside the loop so that each case adds its criterion to the DAO obtained
        // for that case.
        auto dao = TController_Venda::GetDao();
        for (const TVenda& v : dao->AddWhere(c.coluna, QString(c.valor), TCVWhere::twIgual).Find(0).Itens())
            achadas << v.Codvenda;
        EXPECT_EQ(achadas, c.vendas) << c.coluna << " = " << c.valor;
    }
}

TEST_F(Vendas, AZeroDailyNumberAndAnEmptySituationAreStoredAsNull)
{
    // The expected text is the stored number and situation joined by a slash, with the word null
    // for a database null.
    struct Caso {
        int32_t sequencia;
        const char* situacao;
        const char* gravado;
    } casos[] = {{0, "", "null/null"}, {3, "Cancelada", "3/Cancelada"}, {0, "Cancelada", "null/Cancelada"}};
    for (const Caso& c : casos) {
        TVenda v;
        // The model is needed for the read back at the end of the loop: without it the inner join
        // would drop the new sale and Modelo would come back empty.
        v.Codmodeloserie = 1;
        v.SequenciaDiaria = c.sequencia;
        v.Situacao = c.situacao;
        TController_Venda::GetDao()->InsertOrUpdate(v, 0);
        // The sale went in with key 0, and the key the sequence gave it is now in the object. The
        // statements below use it to find the row.
        ASSERT_GT(v.Codvenda, 40);
        // The coalesce is what tells null from empty: a situation stored as an empty string would
        // give "null/" and not "null/null". Without it, one null operand would also turn the whole
        // concatenation into null.
        EXPECT_EQ(Valor(QString("select coalesce(sequenciadiaria::text, 'null') || '/' || coalesce(situacao, 'null') "
                                "from venda where codvenda = %1")
                            .arg(v.Codvenda))
                      .toString(),
                  c.gravado)
            << c.sequencia << " " << c.situacao;
        EXPECT_EQ(TController_Venda::GetVenda(v.Codvenda)->Modelo, "65");
    }
}

TEST_F(Vendas, NoColumnReadBareExistsInAJoinedTable)
{
    // A column sent without an alias works only while one table of the join has it; once a joined
    // table gains a column of that name, PostgreSQL refuses the statement as ambiguous. The tables
    // listed are the ones each read joins.
    struct Caso {
        const ClassInfo& info;
        const char* juntas;
    } casos[] = {{TVenda::StaticClassInfo(), "'cfop', 'modeloserie', 'cliente'"},
                 {TPgtoVenda::StaticClassInfo(), "'formapagamento'"}};
    for (const Caso& c : casos) {
        const QString nus = "'" + SemQualificador(c.info).join("', '") + "'";
        // The live schema is asked, not a list kept here. string_agg over no rows is null, which
        // reads as an empty string; otherwise the failure shows each clash as table.column.
        EXPECT_EQ(Valor(QString("select string_agg(table_name || '.' || column_name, ', ') from "
                                "information_schema.columns where table_schema = current_schema() and "
                                "table_name in (%1) and column_name in (%2)")
                            .arg(c.juntas, nus))
                      .toString(),
                  QString())
            << c.info.name().toStdString();
    }
}

// ---------------------------------------------------------------- payments

// Payments of sale 1: 1 kept, 2 cancelled, 3 with a null flag, 4 cancelled on the
// card terminal only, 5 without form, 6 whose form is gone; 7 of sale 2, 8 stored
// with sale 0, 9 with no sale.
class PagamentosVenda : public Vendas {
protected:
    void SetUp() override
    {
        Vendas::SetUp();
        // Form 9, used by payment 6, is left uninserted, and payment 5 has a null form: both are
        // lost in the inner join with the forms. Payment 8 really stores 0 as its sale, to show
        // that asking for sale 0 does not find it.
        Local("insert into formapagamento (codformapagamento, descricao, nomepagamentonfce, pdvlivrocaixa, "
              "codplanodecontascaixa, tipotratamento) values (1, 'Dinheiro', 'Dinheiro', true, 31, 'DINHEIRO'), "
              "(2, 'Cartão', 'Cartão de Crédito', false, 0, 'CARTAO'); "
              "insert into pgtomovimentoecf (codpgtomovimentoecf, codvenda, codformapagamento, valorpago, troco, "
              "cancelado, canceladopos, codpedidocomanda) values "
              "(1, 1, 1, 50, 8, false, false, 4), (2, 1, 2, 30, 0, true, false, null), "
              "(3, 1, 1, 20, 0, null, false, null), (4, 1, 2, 10, 0, false, true, null), "
              "(5, 1, null, 10, 0, false, false, null), (6, 1, 9, 10, 0, false, false, null), "
              "(7, 2, 1, 10, 0, false, false, null), (8, 0, 1, 10, 0, false, false, null), "
              "(9, null, 1, 10, 0, false, false, null)");
    }
    // The read sends no ORDER BY, so the server may return the rows in any order. The keys are
    // sorted here to compare with expected lists written in ascending order.
    static QList<int32_t> Codigos(const TObjectList<TPgtoVenda>& lista)
    {
        QList<int32_t> r;
        for (const TPgtoVenda& p : lista)
            r << p.Codpgtomovimentoecf;
        std::sort(r.begin(), r.end());
        return r;
    }
};

TEST_F(PagamentosVenda, CancelledOnlyWhenAskedAndNeverWithoutAForm)
{
    // Without the cancelled ones the criterion is cancelado = false, which a null flag does not
    // satisfy, so payment 3 goes out together with 2. Payment 4 stays, since the terminal's own
    // flag is not part of the criterion. Payments 5 and 6 are missing even when the cancelled ones
    // are asked for, because of the join.
    struct Caso {
        int32_t venda;
        bool cancelados;
        QList<int32_t> esperados;
    } casos[] = {
        {1, false, {1, 4}},
        {1, true, {1, 2, 3, 4}},
        {2, false, {7}},
        {0, true, {}}, // 0 is bound as null: the row stored with 0 is no sale's
        {0, false, {}},
        {99, true, {}},
    };
    for (const Caso& c : casos) {
        const auto lidos = TController_PgtoVenda::GetPagamentos(c.venda, c.cancelados);
        ASSERT_NE(lidos, nullptr);
        EXPECT_EQ(Codigos(*lidos), c.esperados) << "sale " << c.venda << " cancelled " << c.cancelados;
    }

    const auto lidos = TController_PgtoVenda::GetPagamentos(1, false);
    for (const TPgtoVenda& p : *lidos) {
        // The list holds payments 1 and 4, as checked in the cases above, so the else branch is
        // about payment 4: paid by card, cancelled on the terminal but not in the sale.
        if (p.Codpgtomovimentoecf == 1) {
            EXPECT_EQ(p.NomePagamentoNfce, "Dinheiro");
            EXPECT_TRUE(p.PdvLivroCaixa);
            EXPECT_EQ(p.CodPlanoDeContasCaixa, 31);
            EXPECT_EQ(p.TipoTratamento, "DINHEIRO");
            EXPECT_DOUBLE_EQ(p.Valorpago, 50);
            EXPECT_DOUBLE_EQ(p.Troco, 8);
            EXPECT_EQ(p.Codpedidocomanda.GetValueOrDefault(), 4);
            EXPECT_FALSE(p.CanceladoPos);
        } else {
            EXPECT_EQ(p.NomePagamentoNfce, "Cartão de Crédito");
            EXPECT_TRUE(p.CanceladoPos);
            EXPECT_FALSE(p.Cancelado);
            EXPECT_FALSE(p.Codpedidocomanda.GetHasValue());
        }
    }
}

TEST_F(PagamentosVenda, TheReadSendsTheFormsColumnsAndItsCriteria)
{
    SqlTrace::Recorder rec;
    TController_PgtoVenda::GetPagamentos(1, false);
    TController_PgtoVenda::GetPagamentos(0, true);
    ASSERT_EQ(rec.Entries().size(), 2);
    const QString base = "SELECT " + kColunasPgto +
                         "  FROM pgtomovimentoecf pg  inner join formapagamento fp on fp.codformapagamento = "
                         "pg.codformapagamento  \n";
    // Leaving the cancelled ones out adds a second criterion, bound as false. Asking for them
    // removes that criterion instead of binding true, which would return the cancelled payments
    // alone.
    EXPECT_EQ(rec.Entries()[0].Sql, base + " where (pg.codvenda = :p_0) and (pg.cancelado = :p_1)");
    ASSERT_EQ(rec.Entries()[0].Params.size(), 2);
    EXPECT_EQ(rec.Entries()[0].Params[0].second, QVariant(1));
    EXPECT_EQ(rec.Entries()[0].Params[1].second, QVariant(false));
    EXPECT_EQ(rec.Entries()[1].Sql, base + " where (pg.codvenda = :p_0)");
    ASSERT_EQ(rec.Entries()[1].Params.size(), 1);
    // Sale 0 is still sent to the server, with null as its value. In SQL an equality with null is
    // true for no row, so the result is empty.
    EXPECT_TRUE(rec.Entries()[1].Params[0].second.isNull());
}

} // namespace
