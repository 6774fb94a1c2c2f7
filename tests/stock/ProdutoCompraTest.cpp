// The purchase items' stock adapter on the suite's local database: the nine
// columns it reads into a record (NULL as 0 or false), a purchase's items, and the
// write-back that touches only the four stock columns.
#include "Controller.ProdutoCompra.h"
#include "ProdutoCompraSuite.h"
#include "SqlTrace.h"

namespace {

using PC = TController_ProdutoCompra;

// Puts three purchase items in the table with SQL, reads them through the adapter as
// TOperacaoEntrada records and writes records back. Reads are compared as one short text per
// record, writes as two texts per row: Colunas for the four stock columns and SemEstoque for
// everything else. Sequencia carries the item's key and CodOperacao the purchase's, and the
// write-back finds its row by Sequencia alone.
class ProdutoCompra : public ProdutoCompraSuite {
protected:
    void SetUp() override
    {
        ProdutoCompraSuite::SetUp();
        Local("delete from produtocompra");
        // 11 and 12 belong to purchase 7, 13 to purchase 8; 12's stock columns are NULL.
        Local("insert into produtocompra (codprodutocompra, codcompra, codproduto, codcfop, quantidade, "
              "subiuestoque, codbaixarnoestoque, quantidadebaixar, codproducao, valortotal, cst, xml_ncm) values "
              "(11, 7, 3, 5, 2.5, true, 9, 1.25, 44, 30.5, '060', '21069090'), "
              "(12, 7, 4, null, 1, null, null, null, null, 8, '000', null), "
              "(13, 8, 3, 5, 6, false, 0, 0, null, 1, '010', null)");
    }
    // The whole row but its four stock columns, as one text.
    QString SemEstoque(int cod)
    {
        // Removing the four keys from the row's JSON leaves every other column in the comparison,
        // even ones the adapter does not know, such as cst or xml_ncm.
        return Valor(QString("select (to_jsonb(p) - 'subiuestoque' - 'codbaixarnoestoque' - 'quantidadebaixar' "
                             "- 'codproducao')::text from produtocompra p where codprodutocompra = %1")
                         .arg(cod))
            .toString();
    }
    static QString Texto(const TOperacaoEntrada& op)
    {
        // Numbers are written in their shortest form, so 2.5 gives "q2.5" and 6 gives "q6"; the
        // expected texts depend on this.
        return QString("%1/%2 p%3 cfop%4 q%5 %6 b%7 qb%8 pr%9")
            .arg(op.CodOperacao)
            .arg(op.Sequencia)
            .arg(op.CodProduto)
            .arg(op.CodCfop)
            .arg(op.Quantidade)
            .arg(op.SubiuEstoque ? "subiu" : "-")
            .arg(op.CodBaixar)
            .arg(op.QuantidadeBaixar)
            .arg(op.CodProducao);
    }
};

TEST_F(ProdutoCompra, OneItemReadsItsNineColumnsNullAsZeroAndAMissingKeyAsAllZero)
{
    // Item 12 exists with NULLs, so its codes stay and the rest reads as 0. Keys 99 and 0 match no
    // row and still give a record that can be dereferenced.
    const struct {
        int chave;
        const char* esperado;
    } casos[] = {
        {11, "7/11 p3 cfop5 q2.5 subiu b9 qb1.25 pr44"},
        {12, "7/12 p4 cfop0 q1 - b0 qb0 pr0"},
        {99, "0/0 p0 cfop0 q0 - b0 qb0 pr0"},
        {0, "0/0 p0 cfop0 q0 - b0 qb0 pr0"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Texto(*PC::GetDadosEstoque(c.chave)), c.esperado) << c.chave;
}

TEST_F(ProdutoCompra, APurchaseReadsItsOwnItemsAndNoneForZero)
{
    // The lists are compared in order, so item 11 must come before item 12.
    const struct {
        int compra;
        QStringList esperado;
    } casos[] = {
        {7, {"7/11 p3 cfop5 q2.5 subiu b9 qb1.25 pr44", "7/12 p4 cfop0 q1 - b0 qb0 pr0"}},
        {8, {"8/13 p3 cfop5 q6 - b0 qb0 pr0"}},
        {9, {}},
        {0, {}},  // 0 on the foreign key asks for NULL, which no row equals
    };
    for (const auto& c : casos) {
        QStringList lidos;
        const auto itens = PC::GetDadosEstoqueByCodCompra(c.compra);
        for (const TOperacaoEntrada& op : *itens)
            lidos << Texto(op);
        EXPECT_EQ(lidos, c.esperado) << c.compra;
    }
}

TEST_F(ProdutoCompra, TheWriteBackSetsOnlyTheFourStockColumnsWithProductionZeroAsNull)
{
    // Item 11 starts with all four columns filled and is cleared: the first three end as false and
    // 0, and only codproducao becomes NULL.
    const struct {
        int chave;
        bool subiu;
        int codBaixar;
        double quantidadeBaixar;
        int codProducao;
        const char* esperado;
    } casos[] = {
        {11, false, 0, 0, 0, "false:0:0:-"},
        {12, true, 3, 0.333333, 0, "true:3:0.333333:-"},
        {13, true, 0, 0, 55, "true:0:0:55"},
    };
    for (const auto& c : casos) {
        const QString antes = SemEstoque(c.chave);
        // The record's own fields are for reading: none of them is written.
        TOperacaoEntrada op;
        op.Sequencia = c.chave;
        // No row stores 99 in these columns, so writing any of them would change SemEstoque.
        op.CodOperacao = 99;
        op.CodProduto = 99;
        op.CodCfop = 99;
        op.Quantidade = 99;
        op.SubiuEstoque = c.subiu;
        op.CodBaixar = c.codBaixar;
        op.QuantidadeBaixar = c.quantidadeBaixar;
        op.CodProducao = c.codProducao;
        PC::SetDadosEstoque(op);
        EXPECT_EQ(Colunas(c.chave), c.esperado) << c.chave;
        EXPECT_EQ(SemEstoque(c.chave), antes) << c.chave;
    }
}

TEST_F(ProdutoCompra, ARowOfNullsReadAndWrittenBackUnchangedEndsAsFalseAndZeros)
{
    // Reading alone loses the difference between NULL and 0, so the row goes from "-:-:-:-" to
    // "false:0:0:-"; only codproducao gets its NULL back.
    PC::SetDadosEstoque(*PC::GetDadosEstoque(12));
    EXPECT_EQ(Colunas(12), "false:0:0:-");
}

TEST_F(ProdutoCompra, AWriteBackForAKeyNoRowHasChangesNothing)
{
    const QString antes = Valor("select string_agg(to_jsonb(p)::text, ';' order by codprodutocompra) "
                                "from produtocompra p")
                              .toString();
    TOperacaoEntrada op;
    op.Sequencia = 99;
    op.SubiuEstoque = true;
    op.CodBaixar = 3;
    vt::SqlTrace::Recorder rec(false);
    PC::SetDadosEstoque(op);
    // Exactly one statement: the adapter neither looks for the row first nor inserts one when the
    // update matches nothing. The count is taken before the next Valor runs its own query.
    EXPECT_EQ(rec.Statements().size(), 1) << rec.Statements().join("\n").toStdString();
    EXPECT_EQ(Valor("select string_agg(to_jsonb(p)::text, ';' order by codprodutocompra) from produtocompra p")
                  .toString(),
              antes);
}

} // namespace
