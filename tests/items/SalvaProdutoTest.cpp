// The delivery-item writer on the suite's local database: the row with its folded
// note, printing mark and stock; its add-on rows; a row saved again (its stored
// stock flags kept, given back and lowered afresh when its quantity changes); the
// caller's transaction; the failure message; and the printing request.
#include "ConexaoLocalSuite.h"
#include "Controller.ProdutoEntrega.h"
#include "MensagemDeErro.h"
#include "SqlTrace.h"
#include "vtFormatSettings.h"
#include "vtUnidadeConjunta.h"

#include <QRegularExpression>

namespace {

using PE = TController_ProdutoEntrega;
using testsupport::Mensagem;

class SalvaProduto : public testsupport::ConexaoLocalSuite {
protected:
    // Own products 1 (10) and 3 (10); add-on 4 lowers origin 21 (2 a unit).
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        vt::FormatSettings::setRegional(vt::FormatSettings::brazilian());
        Local("set client_min_messages = warning");
        Esvazia({"producaoproduto", "producao", "produtoentrega", "entrega", "produtoorigemfinal", "produto",
                 "configuracao", "configuracao2"});
        Local("insert into configuracao (utilizarbaixaestoquerestaurante, utilizabaixaautomaticacomposicao) "
              "values (true, true)");
        Local("insert into configuracao2 (codconfiguracao, identificacaoacrescimo, rest_quebrarlinhaobsitens) "
              "values (1, '', false)");
        Local("insert into produto (codproduto, descricao, tipo, quantidade) values "
              "(1, 'X-Burguer', 'Normal', 10), (3, 'Suco', 'Normal', 10), (4, 'Bacon', 'Acréscimo', 0), "
              "(21, 'Bacon kg', 'Normal', 100)");
        Local("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) values (21, 4, 2)");
        Local("insert into entrega (codentrega, status) values (7, 'Aberta'), (8, 'Aberta')");
    }
    static std::unique_ptr<TProdutoEntrega> Novo(int produto, double quantidade, const QString& obs = QString())
    {
        auto p = std::make_unique<TProdutoEntrega>();
        p->Codentrega = 7;
        p->Codproduto = produto;
        p->Quantidade = quantidade;
        p->Observacoes = obs;
        p->Sequenciaapp = 1;
        p->Imei = "disp-1";
        p->Codpedidoapp = 900;
        return p;
    }
    static void Acrescimo(TProdutoEntrega& p, int produto, double quantidade, double preco)
    {
        auto a = std::make_unique<TAcrescimo>();
        a->Codproduto = produto;
        a->Quantidade = quantidade;
        a->Preco = preco;
        a->Total = preco * quantidade;
        p.Acrescimos.Add(std::move(a));
    }
    QString Saldos()
    {
        return Valor("select string_agg(format('%s=%s', codproduto, round(quantidade::numeric, 3)), ' ' "
                     "order by codproduto) from produto")
            .toString();
    }
    // One line a row, by key: product, quantity, main item (0 or "M"), print mark,
    // lowered, returned, origin lowered and how much.
    QString Linhas(int principal = 0)
    {
        return Valor(QString("select string_agg(format('%s %s %s %s %s %s %s %s', codproduto, quantidade, "
                             "case when sequenciaacrescimo = %1 and %1 <> 0 then 'M' "
                             "else sequenciaacrescimo::text end, "
                             "coalesce(impressao, '-'), baixouestoque, voltouestoque, coalesce(codbaixar::text, '-'), "
                             "quantidadeproduto), '; ' order by sequencia) from produtoentrega")
                         .arg(principal))
            .toString();
    }
};

TEST_F(SalvaProduto, ASavedItemGetsItsRowNoteMarkAndStock)
{
    const struct Caso {
        const char* nome;
        const char* obs;
        const char* gravada;
    } casos[] = {
        {"a note", "sem cebola", "OBS: sem cebola\r\n"},
        {"a blank note", "   ", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Local("delete from produtoentrega");
        Local("update produto set quantidade = 10 where codproduto = 1");
        auto prod = Novo(1, 3, c.obs);
        PE::SalvaProduto(*prod, 0, false);

        const int seq = Valor("select max(sequencia) from produtoentrega").toInt();
        EXPECT_EQ(prod->Sequencia, seq);
        EXPECT_EQ(prod->Observacoes, QString(c.gravada));
        EXPECT_EQ(prod->Descricao, "X-Burguer");  // read back with its joins
        EXPECT_EQ(Valor(QString("select observacoes from produtoentrega where sequencia = %1").arg(seq)).toString(),
                  QString(c.gravada));
        EXPECT_EQ(Linhas(), "1 3.000 0 1 t f - 0.0000");
        EXPECT_EQ(Saldos(), "1=7.000 3=10.000 4=0.000 21=100.000");
    }
}

TEST_F(SalvaProduto, WithoutAppEverySaveIsANewRowLoweredAgain)
{
    auto prod = Novo(1, 3);
    PE::SalvaProduto(*prod, 0, false);
    const int primeiro = prod->Sequencia;
    PE::SalvaProduto(*prod, 0, false);
    EXPECT_NE(prod->Sequencia, primeiro);
    EXPECT_EQ(Linhas(), "1 3.000 0 1 t f - 0.0000; 1 3.000 0 1 t f - 0.0000");
    EXPECT_EQ(Saldos(), "1=4.000 3=10.000 4=0.000 21=100.000");
}

// A new row comes back from its insert with its product's kind: an own product
// is lowered without reading the row or the product again.
TEST_F(SalvaProduto, ANewOwnItemIsLoweredWithoutReadingItsRowAgain)
{
    auto prod = Novo(1, 3);
    vt::SqlTrace::Recorder rec(false);
    PE::SalvaProduto(*prod, 0, false);
    EXPECT_EQ(rec.Statements().filter(QRegularExpression("^\\s*select .*from produto(entrega)?\\s",
                                                                 QRegularExpression::CaseInsensitiveOption |
                                                                     QRegularExpression::DotMatchesEverythingOption)),
              QStringList())
        << rec.Statements().join('\n').toStdString();
    EXPECT_EQ(Linhas(), "1 3.000 0 1 t f - 0.0000");
    EXPECT_EQ(Saldos(), "1=7.000 3=10.000 4=0.000 21=100.000");
}

TEST_F(SalvaProduto, AddOnsBecomeRowsOfTheirOwnLinkedToTheMainItem)
{
    auto prod = Novo(1, 1);
    Acrescimo(*prod, 4, 1.5, 3);
    Acrescimo(*prod, 3, 1, 5);
    PE::SalvaProduto(*prod, 0, false);
    EXPECT_EQ(Linhas(prod->Sequencia), "1 1.000 0 1 t f - 0.0000; 4 1.500 M 1 t f 21 3.0000; 3 1.000 M 1 t f - 0.0000");
    EXPECT_EQ(Saldos(), "1=9.000 3=9.000 4=0.000 21=97.000");
    EXPECT_EQ(Valor(QString("select format('%s %s %s %s %s', codentrega, codpedidoapp, sequenciaapp, imei, "
                            "valortotal) from produtoentrega where codproduto = 4"))
                  .toString(),
              "7 900 1 disp-1 4.5000");
}

// An add-on row is found again by delivery, main item and product: a second add-on
// of the same product saves over it. The row keeps its stored stock flags; when its
// quantity changes it is given back and lowered afresh, so stock follows the row.
TEST_F(SalvaProduto, AnAddOnRowSavedAgainKeepsItsStockInStepWithItsQuantity)
{
    const struct Caso {
        const char* nome;
        double segunda;
        const char* linha;
        const char* saldo21;
    } casos[] = {
        {"same quantity", 1, "4 1.000 M 1 t f 21 2.0000", "21=98.000"},
        {"larger quantity", 2, "4 2.000 M 1 t f 21 4.0000", "21=96.000"},
        {"smaller quantity", 0.5, "4 0.500 M 1 t f 21 1.0000", "21=99.000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Local("delete from produtoentrega");
        Local("update produto set quantidade = 100 where codproduto = 21");
        auto prod = Novo(1, 1);
        Acrescimo(*prod, 4, 1, 3);
        Acrescimo(*prod, 4, c.segunda, 3);
        PE::SalvaProduto(*prod, 0, false);
        EXPECT_EQ(Linhas(prod->Sequencia), "1 1.000 0 1 t f - 0.0000; " + QString(c.linha));
        EXPECT_TRUE(Saldos().endsWith(c.saldo21)) << Saldos().toStdString();
    }
}

// With App the row of the same app item is saved over: its stored flags stay, and a
// lowered row whose quantity or product changed is given back and lowered again. The add-on
// rows are read whole, so what only the row holds (its note, its cancel flag,
// its insertion time) survives the save.
TEST_F(SalvaProduto, AnAppItemSavedAgainKeepsItsRowsAndItsStockInStep)
{
    auto prod = Novo(1, 3);
    Acrescimo(*prod, 4, 1, 3);
    PE::SalvaProduto(*prod, 0, true);
    const int seq = prod->Sequencia;
    const int acrescimo = Valor("select sequencia from produtoentrega where codproduto = 4").toInt();
    Local(QString("update produtoentrega set observacoes = 'da cozinha', cancelado = true, "
                  "datahorainsercao = '2026-12-01 10:00' where sequencia = %1")
              .arg(acrescimo));
    EXPECT_EQ(Saldos(), "1=7.000 3=10.000 4=0.000 21=98.000");

    auto denovo = Novo(1, 3);
    Acrescimo(*denovo, 4, 1, 3);
    PE::SalvaProduto(*denovo, 0, true);
    EXPECT_EQ(denovo->Sequencia, seq);
    EXPECT_EQ(Linhas(seq), "1 3.000 0 1 t f - 0.0000; 4 1.000 M 1 t f 21 2.0000");
    EXPECT_EQ(Saldos(), "1=7.000 3=10.000 4=0.000 21=98.000");
    EXPECT_EQ(Valor(QString("select format('%s %s %s', observacoes, cancelado, datahorainsercao) from produtoentrega "
                            "where sequencia = %1")
                        .arg(acrescimo))
                  .toString(),
              "da cozinha t 2026-12-01 10:00:00");

    auto mudou = Novo(1, 5);
    Acrescimo(*mudou, 4, 2, 3);
    PE::SalvaProduto(*mudou, 0, true);
    EXPECT_EQ(mudou->Sequencia, seq);
    EXPECT_EQ(Linhas(seq), "1 5.000 0 1 t f - 0.0000; 4 2.000 M 1 t f 21 4.0000");
    EXPECT_EQ(Saldos(), "1=5.000 3=10.000 4=0.000 21=96.000");

    // Another product: the first one comes back, the new one goes out.
    auto outro = Novo(3, 5);
    PE::SalvaProduto(*outro, 0, true);
    EXPECT_EQ(outro->Sequencia, seq);
    EXPECT_EQ(Saldos(), "1=10.000 3=5.000 4=0.000 21=96.000");

    // A row whose stock was given back stays so: nothing is lowered behind the
    // return.
    Local(QString("update produtoentrega set voltouestoque = true where sequencia = %1").arg(seq));
    auto devolvido = Novo(1, 4);
    PE::SalvaProduto(*devolvido, 0, true);
    EXPECT_EQ(Linhas(seq), "1 4.000 0 1 t t - 0.0000; 4 2.000 M 1 t f 21 4.0000");
    EXPECT_EQ(Saldos(), "1=10.000 3=5.000 4=0.000 21=96.000");
}

// Several new items go in with one insert and are then lowered in their
// order: rows, stock flags, production and balances are what saving them one
// by one leaves, also where an item finds the balance the one before it took
// (add-on 4 holds 1: the first takes it, the second lowers its origin), for a
// composed product made from its recipe, and for a product that is gone.
TEST_F(SalvaProduto, SeveralNewItemsStoredTogetherEndAsSavedOneByOne)
{
    Local("insert into produto (codproduto, descricao, tipo, quantidade) values (5, 'Combo', 'Composto', 0)");
    Local("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) values (21, 5, 0.5), "
          "(3, 5, 1)");
    const struct Caso {
        const char* nome;
        QList<QPair<int, double>> itens;  // product, quantity
        bool falha;
    } casos[] = {
        {"own products", {{1, 3}, {3, 1}}, false},
        {"the second finds what the first left", {{4, 1}, {1, 2}, {4, 1}}, false},
        {"a composed product", {{5, 2}, {1, 1}, {5, 1}}, false},
        {"a product that is gone", {{1, 1}, {99, 1}}, true},
    };
    // Rows by key (keys and their links aside) with their production, and the balances.
    auto estado = [this] {
        return Valor("select string_agg(format('%s %s %s %s %s %s %s %s', codproduto, quantidade, observacoes, "
                     "impressao, baixouestoque, voltouestoque, coalesce(codbaixar::text, '-'), "
                     "(select string_agg(format('%s:%s', pp.codprodutoproducao, pp.quantidadetot), ',' order by "
                     "pp.codprodutoproducao) from producaoproduto pp where pp.codproducao = pe.codproducao)), '; ' "
                     "order by sequencia) from produtoentrega pe")
                   .toString() +
               " | " + Saldos();
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString umAUm, juntos;
        for (const bool emLote : {false, true}) {
            Esvazia({"producaoproduto", "producao", "produtoentrega"});
            Local("update produto set quantidade = case codproduto when 4 then 1 when 21 then 100 when 5 then 0 "
                  "else 10 end");
            std::vector<std::unique_ptr<TProdutoEntrega>> itens;
            std::vector<TProdutoEntrega*> lista;
            for (const auto& [produto, quantidade] : c.itens) {
                itens.push_back(Novo(produto, quantidade, QStringLiteral("item %1").arg(itens.size())));
                lista.push_back(itens.back().get());
            }
            vt::SqlTrace::Recorder rec(false);
            const QString falha = Mensagem([&] {
                if (emLote) {
                    PE::SalvaProdutos(lista, 0);
                } else {
                    vt::TUnidadeConjunta unidade;
                    for (TProdutoEntrega* item : lista)
                        PE::SalvaProduto(*item, 0, false);
                    unidade.Commit();
                }
            });
            EXPECT_EQ(!falha.isEmpty(), c.falha) << falha.toStdString();
            (emLote ? juntos : umAUm) = estado();
            if (!emLote || c.falha)
                continue;
            EXPECT_EQ(rec.Statements().filter("INSERT INTO produtoentrega").size(), 1)
                << rec.Statements().join('\n').toStdString();
            // Each entity holds its own stored row, in the order given.
            for (size_t k = 0; k < itens.size(); ++k) {
                EXPECT_EQ(itens[k]->Observacoes, QStringLiteral("OBS: item %1\r\n").arg(k));
                EXPECT_EQ(Valor(QStringLiteral("select observacoes from produtoentrega where sequencia = %1")
                                    .arg(itens[k]->Sequencia))
                              .toString(),
                          itens[k]->Observacoes);
                EXPECT_FALSE(itens[k]->Descricao.isEmpty());
            }
        }
        EXPECT_EQ(juntos.toStdString(), umAUm.toStdString());
    }
}

TEST_F(SalvaProduto, TheCallersRollbackLeavesNoRowAndNoBalanceMoved)
{
    const QString antes = Saldos();
    Conn.StartTransaction();
    auto prod = Novo(1, 2);
    Acrescimo(*prod, 4, 1, 3);
    PE::SalvaProduto(*prod, 0, false);
    EXPECT_EQ(Valor("select count(*) from produtoentrega").toInt(), 2);
    Conn.Rollback();
    EXPECT_EQ(Valor("select count(*) from produtoentrega").toInt(), 0);
    EXPECT_EQ(Saldos(), antes);
}

// A failure reaches the caller with its message, and the rows and balances of the
// call are undone with it.
TEST_F(SalvaProduto, AFailureKeepsItsMessageAndLeavesNothingBehind)
{
    const QString antes = Saldos();
    {
        SCOPED_TRACE("the settings of the note");
        Local("delete from configuracao2");
        TProdutoEntrega so;
        so.Observacoes = "x";
        const QString esperada = Mensagem([&] { so.GetObsComAcrescimo(); });
        ASSERT_FALSE(esperada.isEmpty());
        auto prod = Novo(1, 2, "x");
        EXPECT_EQ(Mensagem([&] { PE::SalvaProduto(*prod, 0, false); }), esperada);
        Local("insert into configuracao2 (codconfiguracao, identificacaoacrescimo) values (1, '')");
    }
    {
        SCOPED_TRACE("an add-on whose product is gone");
        auto prod = Novo(1, 2);
        Acrescimo(*prod, 99, 1, 3);
        const QString msg = Mensagem([&] { PE::SalvaProduto(*prod, 0, false); });
        EXPECT_TRUE(msg.contains("não encontrado")) << msg.toStdString();
    }
    EXPECT_EQ(Valor("select count(*) from produtoentrega").toInt(), 0);
    EXPECT_EQ(Saldos(), antes);
}

// A folded note longer than its column is cut to it rather than failing the item.
TEST_F(SalvaProduto, ANoteLongerThanItsColumnIsCut)
{
    auto prod = Novo(1, 1, QString(5200, 'n'));
    ASSERT_NO_THROW(PE::SalvaProduto(*prod, 0, false));
    EXPECT_EQ(Valor("select length(observacoes) from produtoentrega").toInt(), 5000);
}

TEST_F(SalvaProduto, APrintingRequestClearsEveryRowOfTheDelivery)
{
    auto prod = Novo(1, 1);
    Acrescimo(*prod, 3, 1, 5);
    PE::SalvaProduto(*prod, 0, false);
    Local("insert into produtoentrega (codentrega, codproduto, quantidade, impressao, cancelado) "
          "values (7, 1, 1, '1', true), (8, 1, 1, '1', false)");

    PE::EnviaParaImpressao(0);
    EXPECT_EQ(Valor("select count(*) from produtoentrega where impressao = '1'").toInt(), 4);
    PE::EnviaParaImpressao(7);
    EXPECT_EQ(Valor("select string_agg(format('%s %s', codentrega, coalesce(impressao, '-')), '; ' "
                    "order by sequencia) from produtoentrega")
                  .toString(),
              "7 -; 7 -; 7 -; 8 1");
}

} // namespace
