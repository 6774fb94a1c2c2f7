// Payment rows on the suite's local database (the key from the sequence, the payment
// form's columns through the inner join, the reads of a delivery's or a table order's
// rows), the columns each side carries, and the add-on record's JSON.
#include "DTO.Acrescimo.h"
#include "DTO.PagamentoParcial.h"
#include "RecordsFixture.h"
#include "vtConexaoLocal.h"
#include "vtDAO.h"

#include <algorithm>

using namespace vt;
using orderstest::Registros;

namespace {

class Pagamento : public Registros {
protected:
    // The first form carries true and 31, so its joined columns can be told from a record's
    // untouched false and 0. Form 9, used further down, is not inserted.
    void SetUp() override
    {
        Registros::SetUp();
        Local("insert into formapagamento (codformapagamento, descricao, restlivrocaixa, codplanodecontascaixa) "
              "values (1, 'Dinheiro', true, 31), (2, 'Pix', false, 0)");
    }
};

TEST_F(Pagamento, NewRowTakesItsKeyFromTheSequenceAndReadsTheFormsColumns)
{
    // setval marks 70 as used, so the next key is 71.
    Local("select setval(pg_get_serial_sequence('pagamentoparcial', 'codpagamentoparcial'), 70)");
    TPagamentoParcial p;
    p.Codentrega = 9;
    p.Codformapagamento = 1;
    p.Valorpago = 30;
    p.Troco = 4.5;
    p.Descformapgto = "Dinheiro";
    TvtDAO<TPagamentoParcial>::New(&TConexaoLocal::Atual(), true)->InsertOrUpdate(p, 0);
    EXPECT_EQ(p.Codpagamentoparcial, 71);
    // These two members were not set on the record. They belong to the payment form and arrive
    // with the read that follows the insert.
    EXPECT_TRUE(p.RestLivroCaixa);
    EXPECT_EQ(p.CodPlanoDeContasCaixa, 31);
    // Unset links are written as null, not 0.
    EXPECT_EQ(Valor("select (codpedido is null) || '/' || (codcaixa is null) || '/' || valorpago || '/' || troco "
                    "from pagamentoparcial where codpagamentoparcial = 71"),
              "true/true/30.0000/4.5000");
}

TEST_F(Pagamento, ReadsOfADeliveryOrTableOrderLeaveOutCancelledRowsAndRowsWithoutForm)
{
    // The number 7 is used both as a delivery and as a table order, so a read on the wrong column
    // would bring the other's rows. Row 4 points at form 9, which does not exist.
    Local("insert into pagamentoparcial (codpagamentoparcial, codentrega, codpedido, codformapagamento, cancelado) "
          "values (1, 7, null, 1, false), (2, 7, null, 2, true), (3, 7, null, 1, null), "
          "(4, 7, null, 9, false), (5, 8, null, 1, false), (6, null, 7, 2, false), (7, null, 7, 1, true)");
    struct Caso {
        const char* nome;
        // Chooses which column the code is compared with, codentrega or codpedido.
        TDonoPagamento dono;
        int32_t codigo;
        bool cancelados;
        QList<int32_t> esperados;
    } casos[] = {
        {"delivery", TDonoPagamento::dpEntrega, 7, false, {1}},
        {"delivery with cancelled", TDonoPagamento::dpEntrega, 7, true, {1, 2, 3}},
        {"table order", TDonoPagamento::dpPedido, 7, false, {6}},
        {"table order with cancelled", TDonoPagamento::dpPedido, 7, true, {6, 7}},
        {"nothing", TDonoPagamento::dpEntrega, 70, true, {}},
    };
    for (const Caso& c : casos) {
        const auto lidos = GetPagamentosParciais(c.dono, c.codigo, c.cancelados);
        QList<int32_t> codigos;
        for (const TPagamentoParcial& p : *lidos)
            codigos << p.Codpagamentoparcial;
        // Sorted before comparing, so the order of the rows is left open.
        std::sort(codigos.begin(), codigos.end());
        EXPECT_EQ(codigos, c.esperados) << c.nome;
    }
}

TEST(PagamentoColunas, EachSideReadsAndWritesOnlyItsOwnColumns)
{
    const ClassInfo& info = TPagamentoParcial::StaticClassInfo();
    const QStringList pg = orderstest::SelectDe(info, true);
    // Of these 52 columns the two with the prefix fp come from the payment form. The insert below
    // leaves them out, which gives its 50.
    EXPECT_EQ(pg.size(), 52);
    EXPECT_EQ(pg.first(), "codpagamentoparcial");
    EXPECT_TRUE(pg.contains("fp.restlivrocaixa") && pg.contains("fp.codplanodecontascaixa"));
    EXPECT_FALSE(pg.contains("p.forma_pagamento"));
    const QStringList my = orderstest::SelectDe(info, false);
    // MySQL reads and writes the same number of columns, 49, as no joined column is carried on
    // that side.
    EXPECT_EQ(my.size(), 49);
    EXPECT_EQ(my.first(), "id");
    for (const char* fora : {"p.codpedido", "p.codcaixa", "fp.restlivrocaixa", "fp.codplanodecontascaixa"})
        EXPECT_FALSE(my.contains(fora)) << fora;

    TPagamentoParcial p;
    const QStringList insPg = orderstest::InsertDe(p, true);
    EXPECT_EQ(insPg.size(), 50) << insPg.join(", ").toStdString();
    // Here the names are looked up without a prefix, since an insert lists bare column names.
    for (const char* fora : {"forma_pagamento", "restlivrocaixa", "codplanodecontascaixa"})
        EXPECT_FALSE(insPg.contains(fora)) << fora;
    const QStringList insMy = orderstest::InsertDe(p, false);
    EXPECT_EQ(insMy.size(), 49) << insMy.join(", ").toStdString();
    for (const char* fora : {"codpedido", "codcaixa", "restlivrocaixa", "codplanodecontascaixa"})
        EXPECT_FALSE(insMy.contains(fora)) << fora;
}

TEST(AcrescimoRecord, JsonCarriesTheMembersThatAreNoColumns)
{
    // Seven members go to the JSON, but the select at the end of this test has only four.
    // Quantidade, Total and Inativo live in the record alone and have to be filled by code, not by
    // a read.
    EXPECT_EQ(TAcrescimo().ToJSON(),
              QStringLiteral(R"({"codproduto":0,"descricao":"","preco":0,"quantidade":0,"total":0,"inativo":false,)"
                             R"("tipo":""})"));
    TAcrescimo a;
    a.Codproduto = 3;
    a.Quantidade = 2;
    a.Total = 7.5;
    a.Inativo = true;
    // Whole numbers are written without decimals, 2 and not 2.0, while 7.5 keeps its fraction. The
    // comparison is by text, so this format counts.
    EXPECT_EQ(a.ToJSON(), QStringLiteral(R"({"codproduto":3,"descricao":"","preco":0,"quantidade":2,"total":7.5,)"
                                         R"("inativo":true,"tipo":""})"));
    EXPECT_EQ(orderstest::SelectDe(TAcrescimo::StaticClassInfo(), true),
              QStringList({"codproduto", "descricao", "preco", "tipo"}));
}

} // namespace
